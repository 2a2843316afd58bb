/*
 * Drives the controls of the calling thread as a user would and reads back what they show, so
 * tests can compare windows with what is expected. Simulated clicks and keys are sent straight to
 * a control's window procedure once Refuse has let them through, while RealClick injects system
 * input that has to find its way back through the message queue. A modal loop blocks its caller,
 * so thread timers do the work from inside it, with file-level variables carrying the state
 * between the timer callbacks and the objects or functions that start them. The dialog reader
 * walks a compiled template with a moving cursor, so its reads must follow the stored field order
 * exactly.
 */
#include "Win32TestSupport.h"

#include <cstdio>
#include <cstring>

namespace wintest {

void Pump()
{
    MSG msg;
    // Timers set without a window arrive here too: DispatchMessageA calls their callbacks, so
    // pumping can close message boxes or run a pending modal action.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The queue is drained before each test of the condition, and the condition is tested at least
// once, even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (condition())
            return true;
        // The unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
        // 0x20, which is 32 ms.
        if (static_cast<int>(GetTickCount() - start) > timeoutMs)
            return false;
        // Wakes for any message of this thread, or after a short while for other processes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

bool Reachable(HWND hWnd)
{
    return hWnd != nullptr && IsWindowVisible(hWnd) && IsWindowEnabled(hWnd);
}

// Returns true when the action must be dropped. A sent message would reach even a hidden or
// disabled control, which a user could not operate. ADD_FAILURE does not leave the function, so
// callers have to return themselves.
static bool Refuse(HWND hWnd, const char* action)
{
    if (Reachable(hWnd))
        return false;
    ADD_FAILURE() << action << ": control " << GetDlgCtrlID(hWnd) << " \"" << Text(hWnd) << "\" is "
                  << (hWnd == nullptr              ? "missing"
                          : !IsWindowVisible(hWnd) ? "hidden"
                                                   : "disabled");
    return true;
}

void Click(HWND button)
{
    if (Refuse(button, "Click"))
        return;
    // Sent, not posted: the parent's click handler has finished when this returns. If that handler
    // opens a message box, the call blocks until something closes the box, so a closer must
    // already be set up.
    SendMessageA(button, BM_CLICK, 0, 0);
}

void ClickAt(HWND window, POINT at)
{
    if (Refuse(window, "ClickAt"))
        return;
    // The point is in client coordinates, as mouse button messages carry it.
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageA(window, WM_LBUTTONUP, 0, where);
}

void PressKey(HWND window, UINT virtualKey)
{
    if (Refuse(window, "PressKey"))
        return;
    SendMessageA(window, WM_KEYDOWN, virtualKey, 1);
    // Bits 30 and 31 mark a key that was down and is now being released; the low word is a repeat
    // count of 1.
    SendMessageA(window, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
}

void TypeText(HWND edit, const std::string& text)
{
    if (Refuse(edit, "TypeText"))
        return;
    // Selecting everything makes the first character replace the old text. With an empty text no
    // character follows, so a backspace deletes the selection instead.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    if (text.empty())
        SendMessageA(edit, WM_CHAR, VK_BACK, 1);
    for (char c : text)
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

static POINT Centre(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void SelectTab(const CTabCtrl& tab, int index)
{
    RECT rect = {};
    // A failed assertion returns from this helper only; the calling test carries on unless it
    // checks for the failure.
    ASSERT_TRUE(SendMessageA(tab.m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)))
        << "no tab " << index;
    ClickAt(tab.m_hWnd, Centre(rect));
}

void SelectListEntry(const CListBox& list, int index)
{
    RECT rect = {};
    ASSERT_NE(SendMessageA(list.m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)),
              LB_ERR)
        << "no entry " << index;
    ClickAt(list.m_hWnd, Centre(rect));
}

// A negative row asks for a click on the empty area under the rows.
void ClickListRow(const CListCtrl& list, int row)
{
    RECT rect = {};
    POINT at = {};
    if (row >= 0) {
        // The message reads from rect.left which part of the row is wanted, then overwrites the
        // rectangle with the answer.
        rect.left = LVIR_BOUNDS;
        ASSERT_TRUE(
            SendMessageA(list.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)))
            << "no row " << row;
        at = POINT{rect.left + 4, (rect.top + rect.bottom) / 2};
    } else {
        // Below the last row, or below the header when there is none.
        const int count = static_cast<int>(SendMessageA(list.m_hWnd, LVM_GETITEMCOUNT, 0, 0));
        if (count > 0) {
            rect.left = LVIR_BOUNDS;
            SendMessageA(list.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&rect));
        } else {
            HWND header = reinterpret_cast<HWND>(SendMessageA(list.m_hWnd, LVM_GETHEADER, 0, 0));
            GetClientRect(header, &rect);
        }
        // Six pixels under the last row or header: a bottom edge at 60 gives y = 66, which must
        // still lie inside the client area.
        at = POINT{4, rect.bottom + 6};
        RECT client;
        GetClientRect(list.m_hWnd, &client);
        ASSERT_LT(at.y, client.bottom) << "no room below the last row";
    }
    ClickAt(list.m_hWnd, at);
}

// Goes without the Refuse check: the system delivers the click to whatever window it finds at that
// point of the screen.
void RealClick(HWND window, POINT at)
{
    ClientToScreen(window, &at);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    for (INPUT& i : input) {
        i.type = INPUT_MOUSE;
        // Absolute mouse input spans 65536 units per screen axis, and adding half the width rounds
        // to nearest. On a screen 1000 wide, x = 1 gives 66, which maps back to pixel 1; the
        // truncated 65 would map back to 0.
        i.mi.dx = (at.x * 65536 + width / 2) / width;
        i.mi.dy = (at.y * 65536 + height / 2) / height;
    }
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, input, sizeof(INPUT));
    Pump();
}

void RealClickCentre(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    RealClick(window, Centre(rect));
}

std::string Text(HWND hWnd)
{
    const int length = static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
    // WM_GETTEXT counts the terminator in the buffer size but not in its result, hence one extra
    // character here and the cut to the copied length below. A null window yields an empty string.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied =
        static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

bool Shown(const CWnd& wnd)
{
    return wnd.m_hWnd != nullptr && IsWindowVisible(wnd.m_hWnd);
}

bool Enabled(const CWnd& wnd)
{
    return wnd.m_hWnd != nullptr && IsWindowEnabled(wnd.m_hWnd);
}

std::string ClassName(HWND hWnd)
{
    char name[64] = "";
    GetClassNameA(hWnd, name, sizeof name);
    return name;
}

// ---- message boxes ------------------------------------------------------------------------

static std::vector<MessageBoxSeen> g_closed;
static UINT_PTR g_closerTimer = 0;

// A message box: a dialog with an OK button and its text in the static 0xFFFF.
static BOOL CALLBACK CloseIfMessageBox(HWND hWnd, LPARAM)
{
    if (ClassName(hWnd) != "#32770" || !IsWindowVisible(hWnd))
        return TRUE;
    HWND text = GetDlgItem(hWnd, 0xFFFF);
    HWND ok = GetDlgItem(hWnd, IDOK);
    if (text == nullptr || ok == nullptr)
        return TRUE;
    // Both texts are read before the click, because the click ends the box and destroys its
    // controls.
    g_closed.push_back(MessageBoxSeen{Text(text), Text(hWnd)});
    SendMessageA(ok, BM_CLICK, 0, 0);
    return TRUE;
}

static void CALLBACK CloseMessageBoxes(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), CloseIfMessageBox, 0);
}

ClosedMessageBoxes::ClosedMessageBoxes()
{
    g_closed.clear();
    // A timer without a window posts to this thread's queue, so the message box's own modal loop
    // dispatches it while the code that opened the box is blocked.
    g_closerTimer = SetTimer(nullptr, 0, 20, CloseMessageBoxes);
}

ClosedMessageBoxes::~ClosedMessageBoxes()
{
    KillTimer(nullptr, g_closerTimer);
}

// Refers to the shared list, which the next ClosedMessageBoxes object empties when it is made.
const std::vector<MessageBoxSeen>& ClosedMessageBoxes::Seen() const
{
    return g_closed;
}

static std::function<void()> g_modalAction;
static UINT_PTR g_modalTimer = 0;

static void CALLBACK RunModalAction(HWND, UINT, UINT_PTR, DWORD)
{
    // The timer goes first and the action is moved out before it runs: an action that enters
    // another message loop would otherwise be started again, and this way it may register a new
    // one.
    KillTimer(nullptr, g_modalTimer);
    std::function<void()> action = std::move(g_modalAction);
    g_modalAction = nullptr;
    if (action)
        action();
}

// The action runs in whichever loop next dispatches the timer, Pump included, so the modal call
// should follow without pumping in between.
void DuringNextModalLoop(std::function<void()> action)
{
    g_modalAction = std::move(action);
    g_modalTimer = SetTimer(nullptr, 0, 1, RunModalAction);
}

void CancelModalLoopAction()
{
    KillTimer(nullptr, g_modalTimer);
    // KillTimer leaves a timer message that is already queued; with the action cleared,
    // RunModalAction then does nothing.
    g_modalAction = nullptr;
}

// ---- dialog resources ---------------------------------------------------------------------

namespace {

struct Reader {
    const BYTE* p;
    WORD Word()
    {
        WORD v;
        std::memcpy(&v, p, 2);
        p += 2;
        return v;
    }
    DWORD Dword()
    {
        DWORD v;
        std::memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    short Short() { return static_cast<short>(Word()); }
    void AlignDword(const BYTE* base)
    {
        // Alignment counts from the start of the template, not from address zero: offset 26 moves
        // to 28, and 28 stays.
        while ((p - base) % 4 != 0)
            ++p;
    }
    std::wstring WideString()
    {
        std::wstring s;
        for (WORD c = Word(); c != 0; c = Word())
            s += static_cast<wchar_t>(c);
        return s;
    }
    // A name or an ordinal: 0 none, 0xFFFF and a number, or a string.
    std::wstring NameOrOrdinal(WORD* ordinal)
    {
        *ordinal = 0;
        WORD first;
        // Only peeks: if the word is neither 0 nor 0xFFFF it is the string's first character,
        // which WideString must still read.
        std::memcpy(&first, p, 2);
        if (first == 0) {
            p += 2;
            return L"";
        }
        if (first == 0xFFFF) {
            p += 2;
            *ordinal = Word();
            return L"";
        }
        return WideString();
    }
};

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return "";
    // A length of -1 includes the terminator in n, so a two-byte character gives n = 3 and the
    // last byte is dropped below.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::string PredefinedClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x80:
        return "Button";
    case 0x81:
        return "Edit";
    case 0x82:
        return "Static";
    case 0x83:
        return "ListBox";
    case 0x84:
        return "ScrollBar";
    case 0x85:
        return "ComboBox";
    }
    char text[16];
    std::snprintf(text, sizeof text, "#%u", ordinal);
    return text;
}

}  // namespace

// A missing resource, or one that is not in the extended form, comes back with nothing filled in
// by this function.
TemplateDialog ReadDialogResource(UINT id)
{
    TemplateDialog dialog;
    HRSRC info = FindResourceA(nullptr, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL loaded = info != nullptr ? LoadResource(nullptr, info) : nullptr;
    const BYTE* base = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (base == nullptr)
        return dialog;
    Reader r{base};
    const WORD version = r.Word();
    const WORD signature = r.Word();
    if (version != 1 || signature != 0xFFFF)
        return dialog;  // only the extended form is made here
    dialog.found = true;
    r.Dword();  // help id
    dialog.exStyle = r.Dword();
    dialog.style = r.Dword();
    const WORD count = r.Word();
    dialog.x = r.Short();
    dialog.y = r.Short();
    dialog.cx = r.Short();
    dialog.cy = r.Short();
    WORD ordinal;
    r.NameOrOrdinal(&ordinal);  // menu
    r.NameOrOrdinal(&ordinal);  // class
    dialog.caption = Utf8(r.WideString());
    // The font fields are stored only when the style announces them; reading them regardless would
    // shift everything after.
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog.pointSize = r.Word();
        r.Word();  // weight
        r.p += 2;  // italic, charset
        dialog.fontFace = Utf8(r.WideString());
    }
    for (WORD i = 0; i < count; ++i) {
        // Each control record starts on a DWORD boundary, while the strings before it can end on
        // any word.
        r.AlignDword(base);
        TemplateControl c;
        r.Dword();  // help id
        c.exStyle = r.Dword();
        c.style = r.Dword();
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        c.id = static_cast<int>(r.Dword());
        std::wstring cls = r.NameOrOrdinal(&ordinal);
        // A nonzero ordinal means a predefined class, and cls is then empty.
        c.className = ordinal != 0 ? PredefinedClass(ordinal) : Utf8(cls);
        std::wstring title = r.NameOrOrdinal(&ordinal);
        c.text = Utf8(title);
        const WORD extra = r.Word();
        // The creation data is skipped unread; its byte count leaves out the count word itself.
        r.p += extra;
        dialog.controls.push_back(c);
    }
    return dialog;
}

// ---- files ----------------------------------------------------------------------------------

std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Cuts the last backslash too, so C:\a\b.exe gives C:\a.
    return folder.substr(0, folder.find_last_of('\\'));
}

}  // namespace wintest
