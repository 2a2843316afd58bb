// The GUI suite's driver for the wxWidgets backend under Xvfb: the user's actions as the
// controls' own events (deterministic, no timing), and real input through the X server
// (XTest) where a test needs the window system's own handling. Used by the demo driver too,
// so nothing here depends on the test framework.
#include "GuiDriver.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/iconbndl.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "afx/wx/WxWindows.h"
#include "resource.h"

namespace gui {

namespace {

wxWindow* Native(const CWnd& wnd)
{
    return AfxWx::Window(wnd.m_hWnd);
}

template <class T> T* Native(const CWnd& wnd)
{
    return dynamic_cast<T*>(Native(wnd));
}

bool Reachable(const char* action, const CWnd& control)
{
    if (control.m_hWnd != nullptr && control.IsWindowVisible() && Native(control)->IsEnabled())
        return true;
    ReportUnreachable(action, control);
    return false;
}

void Send(wxWindow* window, wxEvent& event)
{
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
    Pump();
}

void RealClickAt(wxWindow* window, wxPoint inWindow)
{
    WaitUntil([window] { return window->IsShownOnScreen(); }, 5000);
    wxUIActionSimulator input;
    input.MouseMove(window->ClientToScreen(inWindow));
    Pump();
    input.MouseClick();
    Pump();
}

}  // namespace

void Pump()
{
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    wxStopWatch watch;
    for (;;) {
        wxTheApp->Yield(true);
        if (condition())
            return true;
        if (watch.Time() > timeoutMs)
            return false;
        wxMilliSleep(2);  // a poll interval, not a synchronisation: the loop waits for the condition
    }
}

// A check box changes its state before it tells; GTK moves a radio group's mark to the
// clicked button before telling anyone.
void Click(CWnd& control)
{
    if (!Reachable("Click", control))
        return;
    wxWindow* window = Native(control);
    if (auto* box = dynamic_cast<wxCheckBox*>(window)) {
        box->SetValue(!box->GetValue());
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetInt(box->GetValue());
        Send(box, click);
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
        radio->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, radio->GetId());
        click.SetInt(1);
        Send(radio, click);
    } else {
        wxCommandEvent click(wxEVT_BUTTON, window->GetId());
        Send(window, click);
    }
}

void SelectListEntry(CListBox& list, int index)
{
    if (!Reachable("SelectListEntry", list))
        return;
    auto* box = Native<wxListBox>(list);
    box->SetSelection(index);
    wxCommandEvent select(wxEVT_LISTBOX, box->GetId());
    select.SetInt(index);
    Send(box, select);
}

static wxNotebook* Strip(const CTabCtrl& tab)
{
    return AfxWx::Info(tab.m_hWnd)->notebook;
}

void SelectTab(CTabCtrl& tab, int index)
{
    if (!Reachable("SelectTab", tab))
        return;
    Strip(tab)->SetSelection(static_cast<size_t>(index));  // sends the notebook's events
    Pump();
}

// The generic list's rows lie in a child window of their own, which takes the clicks.
void ClickListRow(CListCtrl& list, int row)
{
    if (!Reachable("ClickListRow", list))
        return;
    auto* control = Native<wxListCtrl>(list);
    wxWindow* rows = control->GetChildren().empty() ? nullptr : control->GetChildren().front();
    wxRect rect;
    if (rows == nullptr || (row >= 0 && !control->GetItemRect(row, rect))) {
        ReportUnreachable("ClickListRow (no such row)", list);
        return;
    }
    const wxPoint at = row >= 0
        ? rows->ScreenToClient(control->ClientToScreen(rect.GetPosition() + wxPoint(10, rect.GetHeight() / 2)))
        : wxPoint(10, rows->GetClientSize().GetHeight() - 5);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetPosition(at);
        mouse.SetEventObject(rows);
        mouse.m_leftDown = type == wxEVT_LEFT_DOWN;
        rows->ProcessWindowEvent(mouse);
    }
    Pump();
}

void TypeText(CEdit& edit, const std::string& text)
{
    if (!Reachable("TypeText", edit))
        return;
    Native<wxTextCtrl>(edit)->SetValue(wxString::FromUTF8(text));
    Pump();
}

// Real keys, so that the box's own filter sees them.
void TypeKeys(CEdit& edit, const std::string& text)
{
    if (!Reachable("TypeKeys", edit))
        return;
    auto* box = Native<wxTextCtrl>(edit);
    RealClickCentre(edit);
    box->SelectAll();
    wxUIActionSimulator input;
    input.Text(text.c_str());
    Pump();
}

void TypeKeys(CComboBox& combo, const std::string& text)
{
    if (!Reachable("TypeKeys", combo))
        return;
    auto* box = Native<wxComboBox>(combo);
    box->SetFocus();
    Pump();
    box->SelectAll();
    wxUIActionSimulator input;
    if (text.empty())
        input.Char(WXK_BACK);
    else
        input.Text(text.c_str());
    WaitUntil([] { return false; }, 30);  // the X server's round trip
}

// A real key: GTK moves the focus, with the backend watching.
void PressTab()
{
    wxUIActionSimulator input;
    input.Char(WXK_TAB);
    WaitUntil([] { return false; }, 30);  // the X server's round trip
}

bool HasFocus(const CWnd& control)
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus != nullptr && control.m_hWnd != nullptr &&
        (focus == Native(control) || focus->GetParent() == Native(control));
}

int FocusedControlId()
{
    wxWindow* focus = wxWindow::FindFocus();
    if (focus != nullptr && AfxWx::Info(focus) == nullptr)
        focus = focus->GetParent();
    return focus != nullptr && AfxWx::Info(focus) != nullptr ? AfxWx::Info(focus)->id : -1;
}

ScreenArea AreaOf(const CWnd& control)
{
    const wxRect rect = Native(control)->GetScreenRect();
    return ScreenArea{rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), Native(control)};
}

// Through ImageMagick's import, from the X server's root window (Xvfb composes nothing, so
// the root holds what every window shows).
std::vector<std::uint32_t> ReadScreen(const ScreenArea& area)
{
    const std::string command = "import -silent -window root -crop " + std::to_string(area.width) + "x" +
        std::to_string(area.height) + "+" + std::to_string(area.x) + "+" + std::to_string(area.y) + " -depth 8 rgb:-";
    std::vector<std::uint32_t> pixels;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return pixels;
    unsigned char rgb[3];
    while (std::fread(rgb, 1, 3, pipe) == 3)
        pixels.push_back(static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
    pclose(pipe);
    return pixels;
}

// A real key: GTK's slider answers the keys as the Win32 trackbar does (PageUp lowers it).
void PressKey(CWnd& control, Key key)
{
    if (!Reachable("PressKey", control))
        return;
    wxWindow* window = Native(control);
    window->SetFocus();
    Pump();
    int code = WXK_DOWN;
    switch (key) {
    case Key::Home:
        code = WXK_HOME;
        break;
    case Key::End:
        code = WXK_END;
        break;
    case Key::PageUp:
        code = WXK_PAGEUP;
        break;
    case Key::PageDown:
        code = WXK_PAGEDOWN;
        break;
    case Key::Left:
        code = WXK_LEFT;
        break;
    case Key::Right:
        code = WXK_RIGHT;
        break;
    case Key::Down:
        code = WXK_DOWN;
        break;
    }
    wxUIActionSimulator input;
    input.Char(code);
    WaitUntil([] { return false; }, 30);  // the X server's round trip
}

// Through xdotool, a program of its own: XTest from this process is for its own thread.
void RealKeys(KeyChord chord)
{
    const char* keys = "Escape";
    switch (chord) {
    case KeyChord::Escape:
        break;
    case KeyChord::CtrlTab:
        keys = "ctrl+Tab";
        break;
    case KeyChord::CtrlShiftTab:
        keys = "ctrl+shift+Tab";
        break;
    case KeyChord::CtrlPageDown:
        keys = "ctrl+Next";
        break;
    case KeyChord::CtrlPageUp:
        keys = "ctrl+Prior";
        break;
    }
    const std::string command = std::string("xdotool key --clearmodifiers ") + keys;
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "%s failed\n", command.c_str());
}

void RealClickCentre(CWnd& control)
{
    wxWindow* window = Native(control);
    const wxSize size = window->GetClientSize();
    RealClickAt(window, wxPoint(size.GetWidth() / 2, size.GetHeight() / 2));
}

void RealClickListRow(CListCtrl& list, int row)
{
    auto* control = Native<wxListCtrl>(list);
    wxRect rect;
    if (!control->GetItemRect(row, rect)) {
        ReportUnreachable("RealClickListRow (no such row)", list);
        return;
    }
    RealClickAt(control, wxPoint(rect.GetX() + 20, rect.GetY() + rect.GetHeight() / 2));
}

// The generic list's column headers are a child window of their own, after the rows area;
// each header is as wide as its column.
void RealClickColumnHeader(CListCtrl& list, int column)
{
    auto* control = Native<wxListCtrl>(list);
    const wxWindowList& children = control->GetChildren();
    if (children.size() < 2 || column < 0 || column >= control->GetColumnCount()) {
        ReportUnreachable("RealClickColumnHeader (no such column)", list);
        return;
    }
    wxWindow* header = children[1];
    WaitUntil([] { return false; }, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 50);
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += control->GetColumnWidth(c);
    RealClickAt(header, wxPoint(left + control->GetColumnWidth(column) / 2, header->GetClientSize().GetHeight() / 2));
}

// Where the theme has put the tab, as the strip itself tells.
void RealClickTab(CTabCtrl& tab, int index)
{
    wxNotebook* strip = Strip(tab);
    WaitUntil([strip] { return strip->IsShownOnScreen(); }, 5000);
    const int y = strip->GetCharHeight();
    for (int x = 0; x < strip->GetClientSize().GetWidth(); x += 2) {
        if (strip->HitTest(wxPoint(x, y)) == index) {
            RealClickAt(strip, wxPoint(x + strip->GetCharWidth(), y));
            return;
        }
    }
    ReportUnreachable("RealClickTab (no such tab)", tab);
}

// The thumb lies where the position puts it along the slider, in the upper part of it (the
// ticks are below).
ThumbDrag::ThumbDrag(CSliderCtrl& slider) : m_slider(slider)
{
    if (!Reachable("ThumbDrag", slider))
        return;
    auto* control = Native<wxSlider>(slider);
    WaitUntil([control] { return control->IsShownOnScreen(); }, 5000);
    const wxSize size = control->GetClientSize();
    const int range = std::max(1, control->GetMax() - control->GetMin());
    m_x = size.GetWidth() * (control->GetValue() - control->GetMin()) / range;
    m_y = size.GetHeight() / 3;
    wxUIActionSimulator input;
    input.MouseMove(control->ClientToScreen(wxPoint(m_x, m_y)));
    Pump();
    input.MouseDown();
    Pump();
    m_held = true;
}

ThumbDrag::~ThumbDrag()
{
    Release();
}

void ThumbDrag::MoveBy(int percentOfWidth)
{
    wxWindow* control = Native(m_slider);
    m_x += control->GetClientSize().GetWidth() * percentOfWidth / 100;
    wxUIActionSimulator input;
    input.MouseMove(control->ClientToScreen(wxPoint(m_x, m_y)));
    Pump();
}

void ThumbDrag::Release()
{
    if (!m_held)
        return;
    m_held = false;
    wxUIActionSimulator input;
    input.MouseUp();
    Pump();
}

// ---- modal loops and real message boxes ---------------------------------------------------
// One poller, run by a timer inside whatever loop is running: first the action for
// the next modal loop, once a window of it shows; then the message boxes that show, each
// closed by a real click on its OK button.

namespace {

std::function<void()> g_modalAction;
bool g_closing = false;
std::vector<MessageBoxSeen> g_closed;
std::vector<wxWindow*> g_handled;

wxTopLevelWindow* ShownTopLevel()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShownOnScreen())
            return dynamic_cast<wxTopLevelWindow*>(top);
    return nullptr;
}

void Poll()
{
    if (g_modalAction && ShownTopLevel() != nullptr) {
        std::function<void()> action = std::move(g_modalAction);
        g_modalAction = nullptr;
        action();
    }
    if (g_closing && !g_modalAction) {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxGenericMessageDialog*>(top);
            if (box == nullptr || !box->IsShownOnScreen())
                continue;
            // Recorded once; clicked until it goes (a click can come before the box takes input).
            if (std::find(g_handled.begin(), g_handled.end(), box) == g_handled.end()) {
                g_handled.push_back(box);
                MessageBoxSeen seen;
                seen.caption = box->GetTitle().utf8_string();
                for (wxWindow* child : box->GetChildren())
                    if (auto* label = dynamic_cast<wxStaticText*>(child))
                        seen.text += label->GetLabel().utf8_string();
                g_closed.push_back(seen);
            }
            if (auto* ok = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK))) {
                const wxSize size = ok->GetClientSize();
                wxUIActionSimulator input;
                input.MouseMove(ok->ClientToScreen(wxPoint(size.GetWidth() / 2, size.GetHeight() / 2)));
                wxMilliSleep(20);
                input.MouseClick();
                wxMilliSleep(20);
            }
            break;
        }
    }
}

// A timer, since its events come in every loop, a modal one's included.
struct Poller : wxTimer {
    void Notify() override { Poll(); }
};
Poller* g_poller = nullptr;

void StartPolling()
{
    if (g_poller == nullptr)
        g_poller = new Poller;
    if (!g_poller->IsRunning())
        g_poller->Start(20);
}

void StopPollingWhenIdle()
{
    if (g_poller != nullptr && !g_modalAction && !g_closing)
        g_poller->Stop();
}

}  // namespace

RealMessageBoxes::RealMessageBoxes()
{
    g_closed.clear();
    g_handled.clear();
    g_closing = true;
    StartPolling();
}

RealMessageBoxes::~RealMessageBoxes()
{
    g_closing = false;
    StopPollingWhenIdle();
}

const std::vector<MessageBoxSeen>& RealMessageBoxes::Seen() const
{
    return g_closed;
}

DuringNextModalLoop::DuringNextModalLoop(std::function<void()> action)
{
    g_modalAction = std::move(action);
    StartPolling();
}

DuringNextModalLoop::~DuringNextModalLoop()
{
    g_modalAction = nullptr;
    StopPollingWhenIdle();
}

int TopLevelWindows()
{
    return static_cast<int>(wxTopLevelWindows.GetCount());
}

bool IsModal(const CWnd& dialog)
{
    auto* window = Native<wxDialog>(dialog);
    return window != nullptr && window->IsModal();
}

bool ShowsProgramIcon(const CWnd& dialog)
{
    auto* top = Native<wxTopLevelWindow>(dialog);
    const auto* icon = reinterpret_cast<const wxIcon*>(AfxGetApp()->LoadIcon(IDR_MAINFRAME));
    if (top == nullptr || icon == nullptr || top->GetIcons().IsEmpty())
        return false;
    const wxIconBundle& icons = top->GetIcons();
    for (size_t i = 0; i < icons.GetIconCount(); ++i)
        if (!icons.GetIconByIndex(i).IsSameAs(*icon))
            return false;
    return true;
}

// The keys reach the dialog as every key does first, through its character hook.
void Leave(CWnd& dialog, WayOut way)
{
    wxWindow* window = Native(dialog);
    if (way == WayOut::CloseBox) {
        window->Close();
        return;
    }
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = way == WayOut::Escape ? WXK_ESCAPE : WXK_RETURN;
    key.SetEventObject(window);
    window->ProcessWindowEvent(key);
}

// Without a window manager nothing gives the window the keyboard: it asks for it.
void WaitUntilShown(CWnd& topLevel)
{
    wxWindow* window = Native(topLevel);
    WaitUntil([window] { return window->IsShownOnScreen(); }, 5000);
    window->Raise();
    WaitUntil([window] { return static_cast<wxTopLevelWindow*>(window)->IsActive(); }, 1000);
    Pump();
}

}  // namespace gui
