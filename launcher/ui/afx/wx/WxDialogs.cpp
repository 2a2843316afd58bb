// Dialogs and their controls from templates, laid out in dialog units, and the translation
// of wxWidgets events into the layer's Win32-form messages.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "../AfxBackend.h"
#include "../CWnd.h"
#include "../TabPageKeys.h"
#include "WxWindows.h"

namespace AfxWx {

WindowInfo* Info(wxWindow* window)
{
    if (window == nullptr)
        return nullptr;
    return dynamic_cast<WindowInfo*>(static_cast<wxEvtHandler*>(window)->GetClientObject());
}

// Set while the dialog manager moves the focus: by the Tab key (BindDialog), whose move GTK
// makes once the key's handler has returned, or by the program (MoveFocus). It lasts until
// the events of that move are handled.
static bool g_tabKeyBeingHandled = false;

static bool TabKeyBeingHandled()
{
    return g_tabKeyBeingHandled;
}

static void MarkFocusMove()
{
    if (g_tabKeyBeingHandled)
        return;
    g_tabKeyBeingHandled = true;
    wxTheApp->CallAfter([] { g_tabKeyBeingHandled = false; });
}

static void MoveFocus(wxWindow* to)
{
    MarkFocusMove();
    to->SetFocus();
}

static WindowInfo* Attach(wxWindow* window, Kind kind, int id, DWORD style, wxWindow* dialog)
{
    auto* info = new WindowInfo;
    info->kind = kind;
    info->id = id;
    info->style = style;
    info->dialog = dialog;
    static_cast<wxEvtHandler*>(window)->SetClientObject(info);
    return info;
}

void NotifyCommand(wxWindow* control, UINT code)
{
    WindowInfo* info = Info(control);
    if (info == nullptr || info->dialog == nullptr)
        return;
    AfxDispatchMessage(Handle(info->dialog), WM_COMMAND,
                       MAKEWPARAM(static_cast<WORD>(info->id), static_cast<WORD>(code)),
                       reinterpret_cast<LPARAM>(Handle(control)));
}

void NotifyHeader(wxWindow* control, UINT code, NMHDR* header)
{
    WindowInfo* info = Info(control);
    if (info == nullptr || info->dialog == nullptr)
        return;
    header->hwndFrom = Handle(control);
    header->idFrom = static_cast<UINT_PTR>(info->id);
    header->code = code;
    AfxDispatchMessage(Handle(info->dialog), WM_NOTIFY, static_cast<WPARAM>(info->id),
                       reinterpret_cast<LPARAM>(header));
}

// Sends WM_DESTROY and WM_NCDESTROY when a window the backend made goes. wxWidgets destroys
// a parent before its children, as Win32 does.
static void WatchDestruction(wxWindow* window)
{
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != window)
            return;
        if (WindowInfo* info = Info(window)) {
            for (wxWindow* page : info->pages)
                if (WindowInfo* pageInfo = Info(page))
                    pageInfo->tab = nullptr;
            info->pages.clear();
        }
        ForgetPage(window);
        AfxDispatchMessage(Handle(window), WM_DESTROY, 0, 0);
        AfxDispatchMessage(Handle(window), WM_NCDESTROY, 0, 0);
    });
}

// Dialog units to pixels with the dialog's font, as the Win32 dialog manager converts them.
static wxRect ToPixels(wxWindow* dialog, short x, short y, short cx, short cy)
{
    wxPoint pos = dialog->ConvertDialogToPixels(wxPoint(x, y));
    wxSize size = dialog->ConvertDialogToPixels(wxSize(cx, cy));
    return wxRect(pos, size);
}

// ---- tab control ----------------------------------------------------------------------

// The tab strip is a wxNotebook with an empty page per tab. The program's page windows stay
// children of the dialog that made them and are laid over the notebook's page area: moving
// a GTK widget to another parent after it exists loses the input of the widgets inside it.
// The program shows and hides the pages itself, as it does on Win32.
static wxRect DisplayArea(WindowInfo& tab, wxWindow* wrapper)  // in the wrapper's coordinates
{
    wxWindow* first = tab.notebook->GetPageCount() > 0 ? tab.notebook->GetPage(0) : nullptr;
    if (first != nullptr && first->GetSize().GetWidth() > 0)
        return wxRect(tab.notebook->GetPosition() + first->GetPosition(), first->GetSize());
    // Before GTK has laid the notebook out: the usual strip height of the theme.
    wxSize size = wrapper->GetClientSize();
    int strip = tab.notebook->GetCharHeight() * 2 + 4;
    return wxRect(2, strip, size.GetWidth() - 4, size.GetHeight() - strip - 2);
}

static void PlacePages(wxWindow* wrapper)
{
    WindowInfo* tab = Info(wrapper);
    if (tab == nullptr)
        return;
    const wxRect area = DisplayArea(*tab, wrapper);
    for (wxWindow* page : tab->pages) {
        const wxPoint at = wrapper->GetPosition() + area.GetPosition();
        if (page->GetPosition() != at)
            page->Move(at);
    }
}

// A tab control is no tab stop (its templates do not make it one): the Tab key passes its
// strip and the strip's empty pages, where the focus would show nowhere, and goes on to the
// shown page's controls. (GTK's notebook, once entered, would not let the key out again
// past pages that take no focus, so it is left out of the panel's focus chain.)
class StripWithoutTabStop : public wxNotebook {
public:
    using wxNotebook::wxNotebook;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

// wxWidgets hands the focus to the page it switches to; the strip's pages are empty and
// keep the focus where it was.
class EmptyPage : public wxPanel {
public:
    using wxPanel::wxPanel;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    void SetFocus() override {}
};

static wxWindow* CreateTabControl(wxWindow* parent, wxWindow* dialog, const AfxDialogControl& c, const wxRect& rect)
{
    auto* wrapper = new wxPanel(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxTAB_TRAVERSAL | wxBORDER_NONE);
    WindowInfo* info = Attach(wrapper, Kind::Tab, c.id, c.style, dialog);
    info->notebook = new StripWithoutTabStop(wrapper, wxID_ANY, wxPoint(0, 0), rect.GetSize());
    info->notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [wrapper, nb = info->notebook](wxBookCtrlEvent& event) {
        if (event.GetEventObject() != nb) {
            event.Skip();
            return;
        }
        NMHDR header = {};
        NotifyHeader(wrapper, TCN_SELCHANGE, &header);
    });
    return wrapper;
}

void InsertTab(WindowInfo& tab, int index, const wxString& text)
{
    auto* page = new EmptyPage(tab.notebook, wxID_ANY);
    int count = static_cast<int>(tab.notebook->GetPageCount());
    if (index < 0 || index > count)
        index = count;
    tab.notebook->InsertPage(static_cast<size_t>(index), page, text, false);
    wxWindow* wrapper = tab.notebook->GetParent();
    page->Bind(wxEVT_SIZE, [wrapper](wxSizeEvent& event) {
        event.Skip();
        PlacePages(wrapper);
    });
    PlacePages(wrapper);
}

void PlaceOnTab(wxWindow* page, wxWindow* wrapper)
{
    WindowInfo* tab = Info(wrapper);
    WindowInfo* info = Info(page);
    if (tab == nullptr || info == nullptr)
        return;
    if (page->GetParent() != wrapper->GetParent())
        page->Reparent(wrapper->GetParent());
    info->tab = wrapper;
    tab->pages.push_back(page);
    PlacePages(wrapper);
    page->Raise();
}

void ForgetPage(wxWindow* page)
{
    WindowInfo* info = Info(page);
    if (info == nullptr || info->tab == nullptr)
        return;
    if (WindowInfo* tab = Info(info->tab))
        std::erase(tab->pages, page);
    info->tab = nullptr;
}

// ---- controls -------------------------------------------------------------------------

static wxWindow* CreateButton(wxWindow* parent, wxWindow* dialog, const AfxDialogControl& c, const wxRect& rect,
                              std::shared_ptr<RadioGroup>& openGroup)
{
    const DWORD type = c.style & BS_TYPEMASK;
    const wxString text = FromNarrow(c.text);
    if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
        auto* box = new wxCheckBox(parent, wxID_ANY, text, rect.GetPosition(), rect.GetSize());
        Attach(box, Kind::CheckBox, c.id, c.style, dialog);
        box->Bind(wxEVT_CHECKBOX, [box, type](wxCommandEvent&) {
            if (type == BS_CHECKBOX)  // a plain check box changes only when the program sets it
                box->SetValue(!box->GetValue());
            NotifyCommand(box, BN_CLICKED);
        });
        return box;
    }
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        const bool first = openGroup == nullptr;
        auto* radio =
            new wxRadioButton(parent, wxID_ANY, text, rect.GetPosition(), rect.GetSize(), first ? wxRB_GROUP : 0);
        WindowInfo* info = Attach(radio, Kind::RadioButton, c.id, c.style, dialog);
        if (first)
            openGroup = std::make_shared<RadioGroup>();
        info->group = openGroup;
        radio->Bind(wxEVT_RADIOBUTTON, [radio, type](wxCommandEvent&) {
            WindowInfo* self = Info(radio);
            if (self == nullptr)
                return;
            if (type == BS_RADIOBUTTON) {
                // GTK has moved the group's mark already; a plain radio button keeps the
                // program's state until the handler sets it.
                if (self->group->checked != nullptr)
                    self->group->checked->SetValue(true);
            } else {
                self->group->checked = radio;
            }
            NotifyCommand(radio, BN_CLICKED);
        });
        return radio;
    }
    auto* button = new wxButton(parent, wxID_ANY, text, rect.GetPosition(), rect.GetSize());
    Attach(button, Kind::PushButton, c.id, c.style, dialog);
    button->Bind(wxEVT_BUTTON, [button](wxCommandEvent&) { NotifyCommand(button, BN_CLICKED); });
    return button;
}

// Closes a run of radio buttons: adds the hidden member that stands for "none set" and
// sets it, since a template's radio buttons start cleared.
static void CloseRadioGroup(wxWindow* parent, std::shared_ptr<RadioGroup>& openGroup)
{
    if (openGroup == nullptr)
        return;
    auto* none = new wxRadioButton(parent, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(1, 1));
    none->Hide();
    none->SetValue(true);
    openGroup->none = none;
    openGroup->checked = none;
    openGroup = nullptr;
}

static wxWindow* CreateListView(wxWindow* parent, wxWindow* dialog, const AfxDialogControl& c, const wxRect& rect)
{
    long style = wxLC_REPORT | wxBORDER_SUNKEN;
    if (c.style & LVS_SINGLESEL)
        style |= wxLC_SINGLE_SEL;
    auto* list = new wxListCtrl(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), style);
    Attach(list, Kind::ListView, c.id, c.style, dialog);

    // NM_CLICK: a click of the left button in the rows area, on a row or not. The list's
    // own handling (the selection) runs first, on the button going down. The rows area is
    // the generic list's first child (the column headers come after it).
    if (!list->GetChildren().empty()) {
        wxWindow* rows = list->GetChildren().front();
        rows->Bind(wxEVT_LEFT_UP, [list, rows](wxMouseEvent& event) {
            event.Skip();
            int flags = 0;
            // The generic list's hit test takes the rows area's own coordinates.
            long row = list->HitTest(event.GetPosition(), flags);
            NMITEMACTIVATE click = {};
            click.iItem = (flags & wxLIST_HITTEST_ONITEM) != 0 ? static_cast<int>(row) : -1;
            click.ptAction = {event.GetX(), event.GetY()};
            NotifyHeader(list, NM_CLICK, &click.hdr);
        });
    }
    list->Bind(wxEVT_LIST_COL_CLICK, [list](wxListEvent& event) {
        NMLISTVIEW click = {};
        click.iItem = -1;
        click.iSubItem = event.GetColumn();
        NotifyHeader(list, LVN_COLUMNCLICK, &click.hdr);
    });
    return list;
}

static void BindSlider(wxSlider* slider)
{
    struct Code {
        wxEventTypeTag<wxScrollEvent> type;
        WORD code;
    };
    static const Code codes[] = {
        {wxEVT_SCROLL_TOP, TB_TOP},
        {wxEVT_SCROLL_BOTTOM, TB_BOTTOM},
        {wxEVT_SCROLL_LINEUP, TB_LINEUP},
        {wxEVT_SCROLL_LINEDOWN, TB_LINEDOWN},
        {wxEVT_SCROLL_PAGEUP, TB_PAGEUP},
        {wxEVT_SCROLL_PAGEDOWN, TB_PAGEDOWN},
        {wxEVT_SCROLL_THUMBTRACK, TB_THUMBTRACK},
        {wxEVT_SCROLL_THUMBRELEASE, TB_THUMBPOSITION},
        {wxEVT_SCROLL_CHANGED, TB_ENDTRACK},
    };
    for (const Code& entry : codes) {
        slider->Bind(entry.type, [slider, code = entry.code](wxScrollEvent&) {
            WindowInfo* info = Info(slider);
            if (info == nullptr || info->dialog == nullptr)
                return;
            WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(slider->GetValue()) : 0;
            AfxDispatchMessage(Handle(info->dialog), WM_HSCROLL, MAKEWPARAM(code, pos),
                               reinterpret_cast<LPARAM>(Handle(slider)));
        });
    }
}

static wxWindow* CreateControl(wxWindow* parent, wxWindow* dialog, const AfxDialogControl& c,
                               std::shared_ptr<RadioGroup>& openGroup)
{
    const wxRect rect = ToPixels(dialog, c.x, c.y, c.cx, c.cy);
    const wxString text = FromNarrow(c.text);
    const char* cls = c.className;

    const bool isRadio = std::strcmp(cls, "Button") == 0 &&
        ((c.style & BS_TYPEMASK) == BS_RADIOBUTTON || (c.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON);
    if (!isRadio || (c.style & WS_GROUP) != 0)
        CloseRadioGroup(parent, openGroup);

    wxWindow* window = nullptr;
    if (std::strcmp(cls, "Button") == 0) {
        window = CreateButton(parent, dialog, c, rect, openGroup);
    } else if (std::strcmp(cls, "Edit") == 0) {
        auto* edit = new wxTextCtrl(parent, wxID_ANY, text, rect.GetPosition(), rect.GetSize());
        if (c.style & ES_NUMBER) {
            wxTextValidator digits(wxFILTER_DIGITS);
            edit->SetValidator(digits);
        }
        Attach(edit, Kind::Edit, c.id, c.style, dialog);
        window = edit;
    } else if (std::strcmp(cls, "Static") == 0) {
        auto* label = new wxStaticText(parent, wxID_ANY, text, rect.GetPosition(), rect.GetSize(), wxST_NO_AUTORESIZE);
        // The default GUI font here is wider for its height than the one the templates were
        // made for: a label keeps its line whole instead of wrapping out of sight.
        const wxSize best = label->GetBestSize();
        if (best.GetWidth() > rect.GetWidth())
            label->SetSize(best.GetWidth(), rect.GetHeight());
        Attach(label, Kind::Static, c.id, c.style, dialog);
        window = label;
    } else if (std::strcmp(cls, "ListBox") == 0) {
        long style = wxLB_SINGLE;
        if (c.style & LBS_SORT)
            style |= wxLB_SORT;
        auto* list = new wxListBox(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), 0, nullptr, style);
        Attach(list, Kind::ListBox, c.id, c.style, dialog);
        // GTK selects the first entry of a list without a selection when the dialog manager
        // brings the focus in; a Win32 list box only takes the focus. That selection is not told
        // to the page, and undone once GTK is done with the key.
        list->Bind(wxEVT_LISTBOX, [list](wxCommandEvent&) {
            if (TabKeyBeingHandled()) {
                list->CallAfter([list] { list->SetSelection(wxNOT_FOUND); });
                return;
            }
            if (Info(list) != nullptr && (Info(list)->style & LBS_NOTIFY) != 0)
                NotifyCommand(list, LBN_SELCHANGE);
        });
        window = list;
    } else if (std::strcmp(cls, "ComboBox") == 0) {
        long style = wxCB_DROPDOWN;
        if (c.style & CBS_SORT)
            style |= wxCB_SORT;
        // The template's height is that of the dropped list; the box itself takes the
        // height of one line, as on Win32.
        auto* combo = new wxComboBox(parent, wxID_ANY, wxEmptyString, rect.GetPosition(), wxSize(rect.GetWidth(), -1),
                                     0, nullptr, style);
        Attach(combo, Kind::ComboBox, c.id, c.style, dialog);
        combo->Bind(wxEVT_COMBOBOX, [combo](wxCommandEvent&) { NotifyCommand(combo, CBN_SELCHANGE); });
        window = combo;
    } else if (std::strcmp(cls, "SysTabControl32") == 0) {
        window = CreateTabControl(parent, dialog, c, rect);
    } else if (std::strcmp(cls, "msctls_trackbar32") == 0) {
        auto* slider = new wxSlider(parent, wxID_ANY, 0, 0, 100, rect.GetPosition(), rect.GetSize(),
                                    wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_BOTTOM);
        slider->ClearTicks();
        Attach(slider, Kind::Trackbar, c.id, c.style, dialog);
        BindSlider(slider);
        window = slider;
    } else if (std::strcmp(cls, "SysListView32") == 0) {
        window = CreateListView(parent, dialog, c, rect);
    } else {
        return nullptr;
    }
    if (c.style & WS_DISABLED)
        window->Disable();
    if (!(c.style & WS_VISIBLE))
        window->Hide();
    WatchDestruction(window);
    return window;
}

// ---- dialogs --------------------------------------------------------------------------

static wxWindow* CreateDialogFrame(const AfxDialogTemplate& t, wxWindow* owner)
{
    const bool topLevel = (t.style & WS_CAPTION) != 0 || owner == nullptr;
    wxWindow* window;
    if (topLevel) {
        long style = wxCAPTION | wxCLOSE_BOX;
        if (t.style & WS_SYSMENU)
            style |= wxSYSTEM_MENU;
        if (t.style & WS_MINIMIZEBOX)
            style |= wxMINIMIZE_BOX;
        window = new wxDialog(owner, wxID_ANY, FromNarrow(t.caption != nullptr ? t.caption : ""), wxDefaultPosition,
                              wxDefaultSize, style);
    } else {
        window = new wxPanel(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
        window->Hide();
    }
    Attach(window, topLevel ? Kind::Dialog : Kind::Page, IDC_STATIC, t.style, window);
    const wxRect rect = ToPixels(window, t.x, t.y, t.cx, t.cy);
    window->SetClientSize(rect.GetSize());
    window->Move(rect.GetPosition());
    return window;
}

// The dialog manager's tab stops, in the templates' order: the controls that are tab stops
// (and the set button of a radio group, which the dialog manager makes one), shown and
// enabled; a shown page's stops count in its place among its owner's (a tab control itself
// is no tab stop).
static void AddTabStops(wxWindow* dialog, std::vector<wxWindow*>& stops)
{
    for (wxWindow* child : dialog->GetChildren()) {
        WindowInfo* info = Info(child);
        if (info == nullptr || !child->IsShown() || !child->IsEnabled())
            continue;
        if (info->kind == Kind::Page)
            AddTabStops(child, stops);
        else if ((info->style & WS_TABSTOP) != 0 ||
                 (info->kind == Kind::RadioButton && info->group != nullptr && info->group->checked == child))
            stops.push_back(child);
    }
}

static std::vector<wxWindow*> TabStops(wxWindow* dialog)
{
    std::vector<wxWindow*> stops;
    AddTabStops(dialog, stops);
    return stops;
}

// The dialog manager's first focus.
static wxWindow* FirstTabStop(wxWindow* dialog)
{
    const std::vector<wxWindow*> stops = TabStops(dialog);
    return stops.empty() ? nullptr : stops.front();
}

// The backend's window that has the focus, or holds the part of it that has it.
static wxWindow* FocusedWindow()
{
    for (wxWindow* window = wxWindow::FindFocus(); window != nullptr; window = window->GetParent())
        if (Info(window) != nullptr)
            return window;
    return nullptr;
}

static void BindDialog(wxWindow* window)
{
    window->Bind(wxEVT_PAINT, [window](wxPaintEvent&) { AfxDispatchMessage(Handle(window), WM_PAINT, 0, 0); });
    if (Info(window)->kind != Kind::Dialog)
        return;
    window->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent& event) {
        if (event.CanVeto())
            event.Veto();
        AfxDispatchMessage(Handle(window), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    });
    // The dialog manager's keys: Escape cancels; Enter clicks the focused push button, or
    // else gives the dialog's OK command.
    window->Bind(wxEVT_CHAR_HOOK, [window](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // The page keys, before GTK takes Ctrl+Tab for Tab.
        const UINT virtualKey = key == WXK_TAB ? VK_TAB
            : key == WXK_PAGEDOWN              ? VK_NEXT
            : key == WXK_PAGEUP                ? VK_PRIOR
                                               : 0;
        if (AfxIsTabPageKey(virtualKey, event.RawControlDown(), event.AltDown()) &&
            AfxTabPageKey(Handle(FocusedWindow()), virtualKey, event.ShiftDown()))
            return;
        if (key == WXK_TAB) {
            MarkFocusMove();
            event.Skip();
            return;
        }
        if (event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        if (key == WXK_ESCAPE) {
            AfxDispatchMessage(Handle(window), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return;
        }
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            wxWindow* focus = wxWindow::FindFocus();
            WindowInfo* info = Info(focus);
            if (info != nullptr && info->kind == Kind::PushButton) {
                NotifyCommand(focus, BN_CLICKED);
                return;
            }
            AfxDispatchMessage(Handle(window), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
            return;
        }
        event.Skip();
    });
}

// GTK's focus-visible state of a top-level window, which wxWidgets does not expose.
static void ShowFocus(wxWindow* topLevel)
{
    using SetFocusVisible = void (*)(void*, int);
    auto setFocusVisible = reinterpret_cast<SetFocusVisible>(dlsym(RTLD_DEFAULT, "gtk_window_set_focus_visible"));
    if (setFocusVisible != nullptr && topLevel->GetHandle() != nullptr)
        setFocusVisible(topLevel->GetHandle(), 1);
}

static HWND MakeDialog(const AfxDialogTemplate& t, HWND hWndOwner, CWnd* pDialog)
{
    wxWindow* window = CreateDialogFrame(t, Window(hWndOwner));
    std::shared_ptr<RadioGroup> openGroup;
    for (int i = 0; i < t.controlCount; ++i)
        CreateControl(window, window, t.controls[i], openGroup);
    CloseRadioGroup(window, openGroup);

    WatchDestruction(window);
    BindDialog(window);
    HWND hWnd = Handle(window);
    pDialog->Attach(hWnd);
    // OnInitDialog's true leaves the focus to the dialog manager, which gives it to the first
    // tab stop once the window shows (GTK would pick a window of its own, or none), and the
    // focus shows from the start (GTK draws it only once a key has been pressed).
    const bool focusFirstTabStop = AfxDispatchMessage(hWnd, WM_INITDIALOG, 0, 0) != 0;
    if (focusFirstTabStop && Info(window)->kind == Kind::Dialog)
        window->CallAfter([window] {
            if (wxWindow* first = FirstTabStop(window))
                first->SetFocus();
            ShowFocus(window);
        });
    return hWnd;
}

}  // namespace AfxWx

using namespace AfxWx;

HWND AfxBackend::CreateDialogWindow(const AfxDialogTemplate& t, HWND hWndOwner, CWnd* pDialog)
{
    HWND hWnd = MakeDialog(t, hWndOwner, pDialog);
    if (hWnd != nullptr && (t.style & WS_VISIBLE) != 0 && pDialog->m_hWnd == hWnd)
        Window(hWnd)->Show();
    return hWnd;
}

int AfxBackend::RunModalDialog(const AfxDialogTemplate& t, HWND hWndOwner, CWnd* pDialog)
{
    HWND hWnd = MakeDialog(t, hWndOwner, pDialog);
    auto* dialog = dynamic_cast<wxDialog*>(Window(hWnd));
    if (dialog == nullptr) {
        if (hWnd != nullptr)
            DestroyWindow(hWnd);
        return -1;
    }
    int result = dialog->ShowModal();
    delete dialog;  // at once, as a modal run on Win32 ends with its window gone
    return result;
}

void AfxBackend::EndModalDialog(HWND hWnd, int nResult)
{
    auto* dialog = dynamic_cast<wxDialog*>(Window(hWnd));
    if (dialog != nullptr && dialog->IsModal())
        dialog->EndModal(nResult);
    else if (dialog != nullptr)
        dialog->Hide();
}

void AfxBackend::DestroyWindow(HWND hWnd)
{
    wxWindow* window = Window(hWnd);
    if (window == nullptr)
        return;
    if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal())
        dialog->EndModal(IDCANCEL);
    delete window;
}

static wxWindow* FindItem(wxWindow* window, wxWindow* dialog, int id)
{
    for (wxWindow* child : window->GetChildren()) {
        WindowInfo* info = Info(child);
        if (info != nullptr && info->dialog == dialog && info->id == id && child != dialog)
            return child;
        if (info != nullptr && (info->kind == Kind::Page || info->kind == Kind::Dialog))
            continue;  // another dialog's controls
        if (wxWindow* found = FindItem(child, dialog, id))
            return found;
    }
    return nullptr;
}

HWND AfxBackend::GetDlgItem(HWND hDlg, int nID)
{
    if (hDlg == nullptr || nID == IDC_STATIC)
        return nullptr;
    return Handle(FindItem(Window(hDlg), Window(hDlg), nID));
}

int AfxBackend::GetDlgCtrlID(HWND hWnd)
{
    WindowInfo* info = Info(hWnd);
    return info != nullptr ? info->id : 0;
}

HWND AfxBackend::GetParent(HWND hWnd)
{
    WindowInfo* info = Info(hWnd);
    if (info != nullptr && info->tab != nullptr)
        return Handle(info->tab);
    return Handle(Window(hWnd)->GetParent());
}

void AfxBackend::SetParent(HWND hWnd, HWND hWndParent)
{
    wxWindow* window = Window(hWnd);
    wxWindow* parent = Window(hWndParent);
    WindowInfo* info = Info(parent);
    if (parent == nullptr || window->IsTopLevel())
        return;
    if (info != nullptr && info->kind == Kind::Tab) {
        PlaceOnTab(window, parent);
        return;
    }
    ForgetPage(window);
    window->Reparent(parent);
}

HWND AfxBackend::GetFocus()
{
    return Handle(FocusedWindow());
}

void AfxBackend::NextDlgCtrl(HWND hDlg, bool previous)
{
    const std::vector<wxWindow*> stops = TabStops(Window(hDlg));
    if (stops.empty())
        return;
    const auto at = std::find(stops.begin(), stops.end(), FocusedWindow());
    std::size_t next = previous ? stops.size() - 1 : 0;  // from outside the dialog: its first (last) stop
    if (at != stops.end()) {
        const std::size_t i = static_cast<std::size_t>(at - stops.begin());
        next = previous ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    }
    MoveFocus(stops[next]);
}

void AfxBackend::GotoDlgCtrl(HWND, HWND hCtl)
{
    MoveFocus(Window(hCtl));
}

HWND AfxBackend::FirstDlgTabStop(HWND hDlg)
{
    return Handle(FirstTabStop(Window(hDlg)));
}

void AfxBackend::EnableWindow(HWND hWnd, bool bEnable)
{
    Window(hWnd)->Enable(bEnable);
}

bool AfxBackend::IsWindowEnabled(HWND hWnd)
{
    return Window(hWnd)->IsThisEnabled();
}

void AfxBackend::ShowWindow(HWND hWnd, int nCmdShow)
{
    Window(hWnd)->Show(nCmdShow != SW_HIDE);
}

bool AfxBackend::IsWindowVisible(HWND hWnd)
{
    for (wxWindow* window = Window(hWnd); window != nullptr; window = window->GetParent()) {
        if (!window->IsShown())
            return false;
        if (window->IsTopLevel())
            break;
    }
    return true;
}

bool AfxBackend::IsIconic(HWND hWnd)
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(Window(hWnd));
    return top != nullptr && top->IsIconized();
}

RECT AfxBackend::GetWindowRect(HWND hWnd)
{
    wxWindow* window = Window(hWnd);
    wxRect r = window->GetRect();
    if (window->IsShownOnScreen()) {
        r = window->GetScreenRect();
    } else if (!window->IsTopLevel()) {
        // Not on the screen yet (a dialog being set up): where it will be, from the
        // positions of its parents.
        for (wxWindow* parent = window->GetParent(); parent != nullptr; parent = parent->GetParent()) {
            r.Offset(parent->IsTopLevel() ? parent->GetPosition() + parent->GetClientAreaOrigin()
                                          : parent->GetPosition());
            if (parent->IsTopLevel())
                break;
        }
    }
    return RECT{r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()};
}

RECT AfxBackend::GetClientRect(HWND hWnd)
{
    wxSize size = Window(hWnd)->GetClientSize();
    return RECT{0, 0, size.GetWidth(), size.GetHeight()};
}

// Painted now, as Win32's RedrawWindow does (the generic list lays its rows out first).
void AfxBackend::RedrawWindow(HWND hWnd)
{
    Window(hWnd)->Refresh();
    Window(hWnd)->Update();
}
