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

// Removes every message of one range from the thread's queue.
void DropMessages(UINT first, UINT last)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, first, last, PM_REMOVE)) {}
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
    // (Wine reads it from the display only now); it is dropped, not handled late.
    DropMessages(WM_KEYFIRST, WM_KEYLAST);
    DropMessages(WM_MOUSEFIRST, WM_MOUSELAST);
    DropMessages(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
    SetCursor(g_cursorBeforeBusy != nullptr ? g_cursorBeforeBusy : LoadCursorA(nullptr, IDC_ARROW));
}
