// The GUI suite's driver for the Win32 backend under Wine: the user's actions as the window
// messages a player's input makes (Win32TestSupport), real input through SendInput.
#include <vector>

#include "GuiDriver.h"
#include "Win32TestSupport.h"
#include "resource.h"

namespace gui {

namespace {

bool Reachable(const char* action, const CWnd& control)
{
    if (wintest::Reachable(control.m_hWnd))
        return true;
    ReportUnreachable(action, control);
    return false;
}

POINT Centre(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

UINT VirtualKey(Key key)
{
    switch (key) {
    case Key::Home:
        return VK_HOME;
    case Key::End:
        return VK_END;
    case Key::PageUp:
        return VK_PRIOR;
    case Key::PageDown:
        return VK_NEXT;
    case Key::Left:
        return VK_LEFT;
    case Key::Right:
        return VK_RIGHT;
    case Key::Down:
        return VK_DOWN;
    }
    return 0;
}

}  // namespace

void Pump()
{
    wintest::Pump();
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return wintest::WaitUntil(condition, timeoutMs);
}

// BM_CLICK is what a click does to a push button, a check box and a radio button alike.
void Click(CWnd& control)
{
    if (Reachable("Click", control))
        wintest::Click(control.m_hWnd);
}

void SelectListEntry(CListBox& list, int index)
{
    if (Reachable("SelectListEntry", list))
        wintest::SelectListEntry(list, index);
}

void SelectTab(CTabCtrl& tab, int index)
{
    if (Reachable("SelectTab", tab))
        wintest::SelectTab(tab, index);
}

void ClickListRow(CListCtrl& list, int row)
{
    if (Reachable("ClickListRow", list))
        wintest::ClickListRow(list, row);
}

void TypeText(CEdit& edit, const std::string& text)
{
    if (Reachable("TypeText", edit))
        wintest::TypeText(edit.m_hWnd, text);
}

// The edit control gets one WM_CHAR per key, as typing makes them.
void TypeKeys(CEdit& edit, const std::string& text)
{
    TypeText(edit, text);
}

// The key as the program's modal loop hands it to the dialog manager (IsDialogMessage); the
// test's own loop does not.
void PressTab()
{
    HWND focus = GetFocus();
    if (focus == nullptr)
        return;
    HWND dialog = GetAncestor(focus, GA_ROOT);
    MSG down = {focus, WM_KEYDOWN, VK_TAB, 0x000F0001, 0, {0, 0}};
    IsDialogMessageA(dialog, &down);
    MSG up = {focus, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u), 0, {0, 0}};
    IsDialogMessageA(dialog, &up);
    Pump();
}

bool HasFocus(const CWnd& control)
{
    HWND focus = GetFocus();
    return focus != nullptr && control.m_hWnd != nullptr && (focus == control.m_hWnd || IsChild(control.m_hWnd, focus));
}

int FocusedControlId()
{
    HWND focus = GetFocus();
    return focus != nullptr ? GetDlgCtrlID(focus) : -1;
}

ScreenArea AreaOf(const CWnd& control)
{
    RECT rect = {};
    GetWindowRect(control.m_hWnd, &rect);
    return ScreenArea{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, control.m_hWnd};
}

// From the window's own device context (under Wine the screen's is read from the X server,
// which gets a busy thread's painting only later) into a bitmap of this function's own.
std::vector<std::uint32_t> ReadScreen(const ScreenArea& area)
{
    std::vector<std::uint32_t> pixels;
    HWND window = static_cast<HWND>(const_cast<void*>(area.window));
    HDC screen = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = area.width;
    info.bmiHeader.biHeight = -area.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, area.width, area.height, screen, 0, 0, SRCCOPY)) {
            GdiFlush();
            const auto* first = static_cast<const std::uint32_t*>(bits);
            for (std::size_t i = 0; i < static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
                 ++i)
                pixels.push_back(first[i] & 0xFFFFFFu);
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

// A drop-down box's edit field is its child window.
void TypeKeys(CComboBox& combo, const std::string& text)
{
    if (Reachable("TypeKeys", combo))
        wintest::TypeText(FindWindowExA(combo.m_hWnd, nullptr, "Edit", nullptr), text);
}

void PressKey(CWnd& control, Key key)
{
    if (!Reachable("PressKey", control))
        return;
    SetFocus(control.m_hWnd);
    wintest::PressKey(control.m_hWnd, VirtualKey(key));
}

void RealClickCentre(CWnd& control)
{
    wintest::RealClickCentre(control.m_hWnd);
}

void RealClickListRow(CListCtrl& list, int row)
{
    RECT rect = {};
    rect.left = LVIR_BOUNDS;
    if (!SendMessageA(list.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect))) {
        ReportUnreachable("RealClickListRow (no such row)", list);
        return;
    }
    wintest::RealClick(list.m_hWnd, POINT{rect.left + 4, (rect.top + rect.bottom) / 2});
}

void RealClickColumnHeader(CListCtrl& list, int column)
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(list.m_hWnd, LVM_GETHEADER, 0, 0));
    RECT rect = {};
    if (header == nullptr ||
        !SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rect))) {
        ReportUnreachable("RealClickColumnHeader (no such column)", list);
        return;
    }
    WaitUntil([] { return false; }, static_cast<int>(GetDoubleClickTime()) + 50);
    wintest::RealClick(header, Centre(rect));
}

void RealClickTab(CTabCtrl& tab, int index)
{
    RECT rect = {};
    if (!SendMessageA(tab.m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect))) {
        ReportUnreachable("RealClickTab (no such tab)", tab);
        return;
    }
    wintest::RealClick(tab.m_hWnd, Centre(rect));
}

// SendInput, which any thread may call: the keys go to the thread of the focused window.
void RealKeys(KeyChord chord)
{
    std::vector<WORD> held;
    WORD key = VK_ESCAPE;
    switch (chord) {
    case KeyChord::Escape:
        break;
    case KeyChord::CtrlTab:
        held = {VK_CONTROL};
        key = VK_TAB;
        break;
    case KeyChord::CtrlShiftTab:
        held = {VK_CONTROL, VK_SHIFT};
        key = VK_TAB;
        break;
    case KeyChord::CtrlPageDown:
        held = {VK_CONTROL};
        key = VK_NEXT;
        break;
    case KeyChord::CtrlPageUp:
        held = {VK_CONTROL};
        key = VK_PRIOR;
        break;
    }
    std::vector<INPUT> input;
    auto add = [&](WORD vk, bool up) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (vk == VK_NEXT || vk == VK_PRIOR ? KEYEVENTF_EXTENDEDKEY : 0);
        input.push_back(i);
    };
    for (WORD vk : held)
        add(vk, false);
    add(key, false);
    add(key, true);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        add(*it, true);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// The trackbar's own mouse handling, by the messages the mouse makes.
ThumbDrag::ThumbDrag(CSliderCtrl& slider) : m_slider(slider)
{
    if (!Reachable("ThumbDrag", slider))
        return;
    RECT thumb = {};
    SendMessageA(slider.m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const POINT at = Centre(thumb);
    m_x = at.x;
    m_y = at.y;
    SendMessageA(slider.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(m_x, m_y));
    m_held = true;
}

ThumbDrag::~ThumbDrag()
{
    Release();
}

void ThumbDrag::MoveBy(int percentOfWidth)
{
    RECT client;
    GetClientRect(m_slider.m_hWnd, &client);
    m_x += (client.right - client.left) * percentOfWidth / 100;
    SendMessageA(m_slider.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m_x, m_y));
}

void ThumbDrag::Release()
{
    if (!m_held)
        return;
    m_held = false;
    SendMessageA(m_slider.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(m_x, m_y));
}

// Exactly one closer at a time: its boxes are those of the object alive.
static wintest::ClosedMessageBoxes* g_closer = nullptr;

RealMessageBoxes::RealMessageBoxes()
{
    g_closer = new wintest::ClosedMessageBoxes;
}

RealMessageBoxes::~RealMessageBoxes()
{
    delete g_closer;
    g_closer = nullptr;
}

const std::vector<MessageBoxSeen>& RealMessageBoxes::Seen() const
{
    return g_closer->Seen();
}

DuringNextModalLoop::DuringNextModalLoop(std::function<void()> action)
{
    wintest::DuringNextModalLoop(std::move(action));
}

DuringNextModalLoop::~DuringNextModalLoop()
{
    wintest::CancelModalLoopAction();
}

// A plain function: a lambda does not turn into the stdcall pointer Win32 calls back.
static BOOL CALLBACK CountDialog(HWND hWnd, LPARAM counter)
{
    if (wintest::ClassName(hWnd) == "#32770")
        ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int TopLevelWindows()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountDialog, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Win32 keeps no flag for it: a dialog in its modal run is shown and takes input.
bool IsModal(const CWnd& dialog)
{
    return IsWindowVisible(dialog.m_hWnd) && IsWindowEnabled(dialog.m_hWnd);
}

bool ShowsProgramIcon(const CWnd& dialog)
{
    const HICON icon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    return icon != nullptr && reinterpret_cast<HICON>(SendMessageA(dialog.m_hWnd, WM_GETICON, ICON_BIG, 0)) == icon &&
        reinterpret_cast<HICON>(SendMessageA(dialog.m_hWnd, WM_GETICON, ICON_SMALL, 0)) == icon;
}

// A key goes to the focused control, through the dialog manager's keyboard handling; the
// close box through the system menu's command.
void Leave(CWnd& dialog, WayOut way)
{
    switch (way) {
    case WayOut::Escape:
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    case WayOut::Enter:
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
        break;
    case WayOut::CloseBox:
        PostMessageA(dialog.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

void WaitUntilShown(CWnd&)
{
    Pump();
}

}  // namespace gui
