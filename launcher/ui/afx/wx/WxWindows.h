// Private to the wxWidgets backend: what it keeps about every window it made, and the
// conversions between the layer's handles and texts and wxWidgets' own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/clntdata.h>
#include <wx/string.h>
#include <wx/window.h>

#include "../AfxTypes.h"

class wxNotebook;
class wxPanel;
class wxRadioButton;

namespace AfxWx {

enum class Kind {
    Dialog,  // a top-level dialog (wxDialog)
    Page,    // a dialog without caption, made as a child panel (wxPanel)
    PushButton,
    CheckBox,
    RadioButton,
    Edit,
    Static,
    ListBox,
    ComboBox,
    Tab,  // a panel holding the tab strip (a wxNotebook of empty pages)
    Trackbar,
    ListView,
};

// Radio buttons that the program sets (BS_RADIOBUTTON) share one GTK group, which always
// has one member set; a hidden extra member stands for "none set".
struct RadioGroup {
    wxRadioButton* checked = nullptr;  // the member the program set, or `none`
    wxRadioButton* none = nullptr;
};

struct WindowInfo : wxClientData {
    Kind kind = Kind::Static;
    int id = IDC_STATIC;
    DWORD style = 0;
    wxWindow* dialog = nullptr;  // the dialog whose template made this window (a dialog: itself)

    // tab control: its strip, and the page windows laid over its page area
    wxNotebook* notebook = nullptr;
    std::vector<wxWindow*> pages;
    // a page: the tab control it was given as parent
    wxWindow* tab = nullptr;

    // radio button
    std::shared_ptr<RadioGroup> group;  // shared by the group's members

    // trackbar: ticks set by TBM_SETTIC, in the order given
    std::vector<int> ticks;

    // top-level dialog
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
};

inline wxWindow* Window(HWND hWnd)
{
    return reinterpret_cast<wxWindow*>(hWnd);
}
inline HWND Handle(wxWindow* window)
{
    return reinterpret_cast<HWND>(window);
}

WindowInfo* Info(wxWindow* window);  // null for windows the backend did not make
inline WindowInfo* Info(HWND hWnd)
{
    return hWnd != nullptr ? Info(Window(hWnd)) : nullptr;
}

// Narrow text is UTF-8; bytes that are not UTF-8 are carried through private-use
// characters, so that any byte string comes back from a control as it went in.
wxString FromNarrow(const char* text);
std::string ToNarrow(const wxString& text);

// Copies text into a caller's buffer of `capacity` characters (capacity < 0: large enough),
// always terminated; returns the number of characters copied.
int CopyOut(const std::string& text, char* buffer, int capacity);

// Delivers a notification from a control to the dialog that holds it.
void NotifyCommand(wxWindow* control, UINT code);
void NotifyHeader(wxWindow* control, UINT code, NMHDR* header);

// Adds a tab (an empty notebook page) to a tab control.
void InsertTab(WindowInfo& tab, int index, const wxString& text);
// A page given a tab control as its parent: laid over the tab control's page area.
void PlaceOnTab(wxWindow* page, wxWindow* tab);
void ForgetPage(wxWindow* page);

}  // namespace AfxWx
