// Start-up and clean-up, the program's file name, icons, painting, message boxes and the
// busy state, on the platform's own functions.
#include <string>
#include <vector>

#include "../AfxBackend.h"
#include "Win32Windows.h"

using namespace AfxWin32;

namespace {

struct OpenPaint {
    HWND hWnd;
    PAINTSTRUCT paint;
};
std::vector<OpenPaint> g_paints;  // WM_PAINT handlers may nest (a paint that sends a message)

int g_busyDepth = 0;
HCURSOR g_cursorBeforeBusy = nullptr;

// A close the user gave: Escape, Alt+F4, a press on the close box.
bool IsCloseRequest(const MSG& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
        return msg.wParam == VK_ESCAPE;
    case WM_SYSKEYDOWN:
        return msg.wParam == VK_F4 && (msg.lParam & KF_ALTDOWN << 16) != 0;
    case WM_NCLBUTTONDOWN:
        return msg.wParam == HTCLOSE;
    default:
        return false;
    }
}

// Removes every message of one range from the thread's queue; the top-level window of the
// last close request among them, if any, goes to closing.
void DropMessages(UINT first, UINT last, HWND& closing)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, first, last, PM_REMOVE))
        if (IsCloseRequest(msg) && msg.hwnd != nullptr)
            closing = GetAncestor(msg.hwnd, GA_ROOT);
}

}  // namespace

bool AfxBackend::Startup(int&, char**)
{
    // Without a window system (Wine without a display) no top-level window can be made;
    // a hidden probe window tells, and costs nothing when it can.
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, ResourceModule(), nullptr);
    if (probe == nullptr)
        return false;
    ::DestroyWindow(probe);
    return true;
}

void AfxBackend::Shutdown()
{
}

std::string AfxBackend::ModuleFileName()
{
    char path[MAX_PATH + 1] = "";
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n <= MAX_PATH ? n : 0);
}

HICON AfxBackend::LoadIconResource(UINT nID)
{
    return LoadIconA(ResourceModule(), MAKEINTRESOURCEA(nID));
}

HDC AfxBackend::BeginPaint(HWND hWnd)
{
    g_paints.push_back(OpenPaint{hWnd, {}});
    return ::BeginPaint(hWnd, &g_paints.back().paint);
}

void AfxBackend::EndPaint(HWND hWnd, HDC hDC)
{
    for (auto it = g_paints.rbegin(); it != g_paints.rend(); ++it) {
        if (it->hWnd == hWnd && it->paint.hdc == hDC) {
            ::EndPaint(hWnd, &it->paint);
            g_paints.erase(std::next(it).base());
            return;
        }
    }
}

void AfxBackend::DrawIcon(HDC hDC, int x, int y, HICON hIcon)
{
    if (hDC != nullptr && hIcon != nullptr)
        ::DrawIcon(hDC, x, y, hIcon);
}

int AfxBackend::ShowMessageBox(HWND hWndOwner, const char* text, const char* caption, UINT type)
{
    MessageBoxA(hWndOwner, text, caption, type);
    return IDOK;
}

void AfxBackend::BeginWaitCursor()
{
    if (g_busyDepth++ == 0)
        g_cursorBeforeBusy = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void AfxBackend::EndWaitCursor()
{
    if (--g_busyDepth != 0)
        return;
    // What the user typed or clicked while the thread was busy is waiting in the queue
    // (Wine reads it from the display only now); it is dropped, not handled late. A close
    // is not lost with it: the window gets it as its close box's command, once the work that
    // made the thread busy has returned.
    HWND closing = nullptr;
    DropMessages(WM_KEYFIRST, WM_KEYLAST, closing);
    DropMessages(WM_MOUSEFIRST, WM_MOUSELAST, closing);
    DropMessages(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, closing);
    if (closing != nullptr)
        PostMessageA(closing, WM_SYSCOMMAND, SC_CLOSE, 0);
    SetCursor(g_cursorBeforeBusy != nullptr ? g_cursorBeforeBusy : LoadCursorA(nullptr, IDC_ARROW));
}
