// The end-to-end search, driven from outside: this program starts Drifter_net.exe (from its
// own folder, where the stand-in engine lies too) the way a player would, turns the pages
// with Ctrl+Tab and back, switches to the Client tab, presses "Find LAN Servers", clicks the
// server found with the real mouse, sets the player name and the input flag, presses "Join"
// and checks the line the stand-in engine recorded, and where the focus is after the search
// and after Join. The server is the one the calling script hosts in the same network
// namespace; its map name is in DRIFTER_E2E_MAP.
//
// Only messages without pointers cross to the launcher's process (Win32 marshals none of the
// controls' own), so rows are counted, never read; the row is clicked through the input
// queue.
//
// With DRIFTER_SCREENSHOT_DIR set it also saves the main window as it is on the screen, at
// start (launcher-windows.bmp) and with the server found and chosen
// (launcher-windows-client.bmp).
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string OwnFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\'));
}

bool WaitUntil(bool (*condition)(void*), void* context, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition(context)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);  // another process: nothing of ours to wait on
    }
    return true;
}

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindMainWindow(HWND hWnd, LPARAM context)
{
    Found* found = reinterpret_cast<Found*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(hWnd, &process);
    char title[64] = "";
    GetWindowTextA(hWnd, title, sizeof title);
    if (process == found->process && std::string(title) == "Drifter_net" && IsWindowVisible(hWnd)) {
        found->window = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The page of the tab control that holds the control with this id.
HWND PageHolding(HWND tab, int id)
{
    for (HWND child = GetWindow(tab, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, id) != nullptr)
            return child;
    return nullptr;
}

void RealClick(POINT screen)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    for (INPUT& i : input) {
        i.type = INPUT_MOUSE;
        i.mi.dx = (screen.x * 65536 + width / 2) / width;
        i.mi.dy = (screen.y * 65536 + height / 2) / height;
        i.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The window as the screen shows it, once it has painted, as a 24-bit .bmp file.
void SaveScreenshot(HWND window, const char* name)
{
    const char* folder = std::getenv("DRIFTER_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0')
        return;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, previous);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom row first, as .bmp files keep them
    info.biPlanes = 1;
    info.biBitCount = 24;
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::string pixels(stride * static_cast<DWORD>(height), '\0');
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(std::string(folder) + "\\" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Keys pressed together through the input queue, to the window that has the focus.
void PressKeys(std::initializer_list<WORD> held, WORD key)
{
    std::vector<INPUT> input;
    auto add = [&](WORD vk, DWORD up) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.dwFlags = up;
        input.push_back(i);
    };
    for (WORD vk : held)
        add(vk, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    for (auto it = std::rbegin(held); it != std::rend(held); ++it)
        add(*it, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

HWND FocusOf(DWORD thread)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// A button press as the launcher's own thread handles it; returns once it has been handled.
void Press(HWND button)
{
    ASSERT_TRUE(IsWindowVisible(button) && IsWindowEnabled(button)) << "button " << GetDlgCtrlID(button);
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &result));
}

TEST(EndToEnd, DrifterNetFindsTheServerOnTheNetworkAndJoinsIt)
{
    const char* map = std::getenv("DRIFTER_E2E_MAP");
    ASSERT_NE(map, nullptr) << "DRIFTER_E2E_MAP names the hosted map";

    // A folder of its own as the launcher's working directory, with its map list, and the
    // stand-in engine's log there.
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "drifter-e2e-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    std::ofstream(folder + "\\map_list.ltx")
        << "deathmatch { mapname testmap mapname arena2 mapname bunker }\nteamdeathmatch { mapname dm_city }\n";
    const std::string log = folder + "\\qx_3da.log";
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("DRIFTER_STANDIN_LOG", log.c_str());

    const std::string program = OwnFolder() + "\\Drifter_net.exe";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION launcher = {};
    std::string commandLine = "Drifter_net.exe";
    ASSERT_TRUE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                               &startup, &launcher))
        << program;
    WaitForInputIdle(launcher.hProcess, 30000);

    Found found = {launcher.dwProcessId, nullptr};
    auto mainWindowUp = [](void* context) {
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(context));
        return static_cast<Found*>(context)->window != nullptr;
    };
    ASSERT_TRUE(WaitUntil(mainWindowUp, &found, 30000)) << "no main window";
    HWND main = found.window;
    HWND tabs = GetDlgItem(main, 1000);
    HWND clientPage = PageHolding(tabs, 1012);
    ASSERT_NE(clientPage, nullptr);
    EXPECT_FALSE(IsWindowVisible(clientPage));
    SaveScreenshot(main, "launcher-windows.bmp");

    // The page keys, through the launcher's own dialog loop: Ctrl+Tab shows the Client page
    // with the focus on its first control, Ctrl+Shift+Tab the Server page again.
    SetForegroundWindow(main);
    PressKeys({VK_CONTROL}, VK_TAB);
    auto visible = [](void* window) { return IsWindowVisible(static_cast<HWND>(window)) != FALSE; };
    EXPECT_TRUE(WaitUntil(visible, clientPage, 10000)) << "Ctrl+Tab did not show the Client page";
    struct Focus {
        DWORD thread;
        HWND window;
    } findFocused = {launcher.dwThreadId, GetDlgItem(clientPage, 1012)};
    auto focused = [](void* context) {
        const Focus* f = static_cast<const Focus*>(context);
        return FocusOf(f->thread) == f->window;
    };
    EXPECT_TRUE(WaitUntil(focused, &findFocused, 10000));
    PressKeys({VK_CONTROL, VK_SHIFT}, VK_TAB);
    auto hidden = [](void* window) { return IsWindowVisible(static_cast<HWND>(window)) == FALSE; };
    EXPECT_TRUE(WaitUntil(hidden, clientPage, 10000)) << "Ctrl+Shift+Tab did not show the Server page";

    // The Client tab.
    SendMessageA(tabs, TCM_SETCURFOCUS, 1, 0);
    ASSERT_TRUE(IsWindowVisible(clientPage));
    HWND find = GetDlgItem(clientPage, 1012);
    HWND join = GetDlgItem(clientPage, 1011);
    HWND list = GetDlgItem(clientPage, 1016);
    EXPECT_FALSE(IsWindowEnabled(join));

    // One search; the launcher's thread is inside it until the enumeration is over.
    Press(find);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1) << "the server was not found";
    EXPECT_TRUE(IsWindowEnabled(find));
    EXPECT_FALSE(IsWindowEnabled(join));
    EXPECT_EQ(FocusOf(launcher.dwThreadId), find) << "the search did not give the focus back";

    // A real click on the row, just below the list's header.
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT below;
    GetWindowRect(header, &below);
    RealClick(POINT{below.left + 12, below.bottom + 7});
    auto joinEnabled = [](void* button) { return IsWindowEnabled(static_cast<HWND>(button)) != FALSE; };
    ASSERT_TRUE(WaitUntil(joinEnabled, join, 10000)) << "the click on the row did not enable Join";
    SaveScreenshot(main, "launcher-windows-client.bmp");

    // The player settings, typed in the main window, then Join.
    HWND name = GetDlgItem(main, 1021);
    for (char c : std::string("Player1"))
        SendMessageA(name, WM_CHAR, static_cast<unsigned char>(c), 1);
    SendMessageA(GetDlgItem(main, 1001), BM_CLICK, 0, 0);
    Press(join);
    EXPECT_FALSE(IsWindowEnabled(join));
    EXPECT_EQ(FocusOf(launcher.dwThreadId), find) << "Join took the focus with it";

    // The stand-in engine beside the launcher records the client line and ends.
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    const unsigned char loopback[4] = {127, 0, 0, 1};
    const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(loopback), 4, AF_INET);
    // Without a reverse entry the launcher names the server by its dotted address.
    const std::string hostName = host != nullptr ? host->h_name : "127.0.0.1";
    const std::string expected = std::string("qx_3da.exe -i  -ltx user_net.ltx -external -start Server(") + map +
        "/deathmatch) client(" + hostName + "/name=Player1)\n";
    struct Wait {
        std::string log;
        std::size_t size;
    } wait = {log, expected.size()};
    auto recorded = [](void* context) {
        const Wait* w = static_cast<const Wait*>(context);
        return ReadFile(w->log).size() >= w->size;
    };
    EXPECT_TRUE(WaitUntil(recorded, &wait, 20000));
    EXPECT_EQ(ReadFile(log), expected);

    // The close box ends the launcher.
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForSingleObject(launcher.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(launcher.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(launcher.hThread);
    CloseHandle(launcher.hProcess);
    DeleteFileA(log.c_str());
    DeleteFileA((folder + "\\map_list.ltx").c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
