// The stand-in engines of a test on Windows: started with CreateProcess, ended by their
// handles; those the launcher started (by WinExec) are found among this process's children.
#include "GuiSuite.h"

#include <tlhelp32.h>

namespace gui {

// Serves both as the file to start and as the process name to look for, so the two cannot drift
// apart.
static const char STANDIN[] = "qx_3da.exe";

// The folder of the running test program, without a closing backslash: "C:\t\tests.exe" gives
// "C:\t". Callers add the separator.
static std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\'));
}

// Ends every stand-in engine that this process started (the launcher's WinExec included).
static void EndOwnStandIns()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        // Both tests are needed: the parent id spares engines of other programs, and the name
        // spares this process's other children.
        if (entry.th32ParentProcessID != GetCurrentProcessId() || lstrcmpiA(entry.szExeFile, STANDIN) != 0)
            continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process == nullptr)
            continue;
        TerminateProcess(process, 0);
        // TerminateProcess returns before the process is gone, so its end is awaited, for 5
        // seconds at most.
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

// Children inherit the environment, so engines started from now on get the log's path, whoever in
// this process starts them.
StandIns::StandIns(const ScratchFolder& folder) : m_folder(folder), m_log(folder.Path("qx_3da.log"))
{
    SetEnvironmentVariableA("DRIFTER_STANDIN_LOG", m_log.c_str());
}

StandIns::~StandIns()
{
    // The hosts are ended through their kept handles; the sweep afterwards finds the launcher's
    // engines, for which there is no handle here.
    for (std::intptr_t host : m_hosts) {
        HANDLE process = reinterpret_cast<HANDLE>(host);
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    EndOwnStandIns();
    SetEnvironmentVariableA("DRIFTER_STANDIN_LOG", nullptr);
}

void StandIns::Host(const std::string& serverArguments, const std::vector<std::string>& environment)
{
    // Numbered by the hosts started so far: host0.out, then host1.out.
    const std::string out = m_folder.Path("host" + std::to_string(m_hosts.size()) + ".out");
    // The engine can write to the file only if the handle is inheritable and CreateProcess is told
    // to pass handles on.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE outFile = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(outFile, INVALID_HANDLE_VALUE);

    // The child receives a copy of this process's environment, so the settings are put there just
    // for the start and removed after it. The split is at the first "=", so a value may contain
    // more of them.
    for (const std::string& setting : environment) {
        const std::size_t eq = setting.find('=');
        SetEnvironmentVariableA(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str());
    }
    const std::string program = ProgramFolder() + "\\" + STANDIN;
    std::string line = std::string(STANDIN) + " " + serverArguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outFile;
    startup.hStdError = outFile;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    for (const std::string& setting : environment)
        SetEnvironmentVariableA(setting.substr(0, setting.find('=')).c_str(), nullptr);
    CloseHandle(outFile);
    ASSERT_TRUE(started) << "cannot start " << program;
    CloseHandle(process.hThread);
    // Stored before the wait, so that a host that never reports is still ended by the destructor.
    m_hosts.push_back(reinterpret_cast<std::intptr_t>(process.hProcess));

    // The stand-in says "hosting" once its port is bound.
    const std::string name = out.substr(out.find_last_of('\\') + 1);
    ASSERT_TRUE(WaitUntil([&] { return m_folder.Read(name).find("hosting") != std::string::npos; }))
        << "the stand-in server did not start hosting: " << m_folder.Read(name);
}

}  // namespace gui
