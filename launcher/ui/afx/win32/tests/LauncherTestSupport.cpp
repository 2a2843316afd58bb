#include "LauncherTestSupport.h"

#include <tlhelp32.h>

#include <atomic>
#include <random>
#include <thread>

#include "EnumPacket.h"
#include "StandInResponder.h"
#include "StartEngine.h"
#include "UdpSocket.h"

namespace wintest {

// ---- engine starts --------------------------------------------------------------------------

static std::vector<std::string> g_lines;
// There is one slot for the starter and one list of lines, so just one CapturedEngineStarts may
// live at a time. A second would save CaptureStart itself as the previous starter.
static EngineStarterFn g_previousStarter = nullptr;

static void CaptureStart(const char* commandLine)
{
    g_lines.push_back(commandLine);
}

CapturedEngineStarts::CapturedEngineStarts()
{
    g_lines.clear();
    g_previousStarter = SetEngineStarter(CaptureStart);
}

CapturedEngineStarts::~CapturedEngineStarts()
{
    SetEngineStarter(g_previousStarter);
}

const std::vector<std::string>& CapturedEngineStarts::Lines() const
{
    return g_lines;
}

// ---- stand-in engines -----------------------------------------------------------------------

static const char STANDIN[] = "qx_3da.exe";

// Ends every stand-in engine that this process started (the launcher's WinExec included).
static void EndOwnStandIns()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is filled in.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId() || lstrcmpiA(entry.szExeFile, STANDIN) != 0)
            continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process == nullptr)
            continue;
        TerminateProcess(process, 0);
        // TerminateProcess returns before the process has ended, so this waits, for five seconds
        // at most.
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

StandIns::StandIns(const ScratchFolder& folder) : m_log(folder.Path("qx_3da.log"))
{
    SetEnvironmentVariableA("DRIFTER_STANDIN_LOG", m_log.c_str());
}

StandIns::~StandIns()
{
    for (HANDLE host : m_hosts) {
        TerminateProcess(host, 0);
        WaitForSingleObject(host, 5000);
        CloseHandle(host);
    }
    EndOwnStandIns();
    SetEnvironmentVariableA("DRIFTER_STANDIN_LOG", nullptr);
}

std::vector<std::string> StandIns::RecordedLines() const
{
    std::vector<std::string> lines;
    HANDLE file = CreateFileA(m_log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        content.append(buffer, read);
    CloseHandle(file);
    std::size_t start = 0;
    // Takes only lines closed by a newline. From "one\ntwo" it returns "one"; "two" follows in a
    // later call, once its newline has been written.
    for (std::size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(content.substr(start, end - start));
    return lines;
}

bool StandIns::WaitForLines(std::size_t count) const
{
    // Reads the whole log again at each check, and is content with more lines than asked for.
    return WaitUntil([&] { return RecordedLines().size() >= count; });
}

void StandIns::Host(const std::string& serverArguments, const std::vector<std::string>& environment)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
    // The child needs the write end only, so the read end is taken out of what it inherits.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    // The child is started with a copy of this process's environment, so the settings are put
    // there for the moment of the start and removed right after it. Each is split at its first
    // '=': "A=b=c" sets A to "b=c".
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
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    for (const std::string& setting : environment)
        SetEnvironmentVariableA(setting.substr(0, setting.find('=')).c_str(), nullptr);
    // With this copy open, the pipe would still have a writer after the child's death, and the
    // reading loop below would wait for ever.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        FAIL() << "cannot start " << program;
    }
    CloseHandle(process.hThread);
    m_hosts.push_back(process.hProcess);

    // The stand-in says "hosting" once its port is bound; reading ends when it does, or when
    // it gives up and ends.
    std::string said;
    char buffer[512];
    DWORD read = 0;
    // The text is gathered over several reads, since the word may arrive in pieces, such as "hos"
    // and "ting".
    while (said.find("hosting") == std::string::npos && ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
        said.append(buffer, read);
    CloseHandle(readEnd);
    ASSERT_NE(said.find("hosting"), std::string::npos) << said;
}

struct AnsweringServer::State {
    StandInSession session;
    UdpSocket socket;
    // Set by the destructor and read by the thread, hence atomic.
    std::atomic<bool> stop{false};
    std::thread thread;
};

AnsweringServer::AnsweringServer(const std::string& map, const std::string& gameDescription,
                                 unsigned currentPlayers)
    : m_state(new State)
{
    StandInSession& session = m_state->session;
    ParseGuidText("{0218FA8B-515B-4BF2-9A5F-2F079D1759F3}", session.applicationGuid);
    std::random_device random;
    // A fresh random id for each server, so that two of them don't pass for the same session.
    for (uint8_t& b : session.instanceGuid)
        b = static_cast<uint8_t>(random());
    // Widens byte by byte, which is right for ASCII map names.
    const std::u16string name(map.begin(), map.end());
    session.sessionName = Utf16LeWithTerminator(name.c_str());
    session.gameDescription = gameDescription;
    session.flags = 0x0041;
    session.maxPlayers = 32;
    session.currentPlayers = currentPlayers;
    EXPECT_TRUE(StartSocketLayer());
    EXPECT_TRUE(m_state->socket.Open(5445, true, true));
    // The thread gets the pointer to the state itself, so it doesn't depend on the AnsweringServer
    // object.
    State* state = m_state;
    m_state->thread = std::thread([state] {
        std::vector<uint8_t> buffer(65536);
        while (!state->stop) {
            Ipv4Endpoint from;
            const long size = state->socket.Receive(buffer.data(), buffer.size(), from, 50);
            // A negative size means there is nothing to answer, and the loop goes back to look at
            // the stop flag.
            if (size < 0)
                continue;
            for (const std::vector<uint8_t>& answer : AnswerQuery(state->session, buffer.data(), static_cast<size_t>(size)))
                state->socket.SendTo(from, answer.data(), answer.size());
        }
    });
}

AnsweringServer::~AnsweringServer()
{
    m_state->stop = true;
    // The thread uses the socket and the state until it ends, so the join has to come before both
    // are closed and deleted.
    m_state->thread.join();
    m_state->socket.Close();
    StopSocketLayer();
    delete m_state;
}

// ---- the main window ------------------------------------------------------------------------

LauncherWindow::LauncherWindow(const std::string& mapList)
{
    // An empty list writes no file at all, which is a different case from an empty file.
    if (!mapList.empty())
        m_folder.Write("map_list.ltx", mapList);
    m_dlg = new CLauncherDlg;
    EXPECT_TRUE(m_dlg->Create(IDD_DRIFTER_NET_DIALOG));
}

LauncherWindow::~LauncherWindow()
{
    // The window goes before its object, because messages sent during its destruction still reach
    // the dialog's code. Pump then handles what is left in the queue.
    m_dlg->DestroyWindow();
    delete m_dlg;
    Pump();
}

std::vector<std::string> ListEntries(const CListBox& list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string text;
        list.GetText(i, text);
        entries.push_back(text);
    }
    return entries;
}

// Numbers the choices from 1 in the order of the array: deathmatch 1, team deathmatch 2, artefact
// hunt 3. If more than one were checked, the first would count.
int CheckedGameType(SVGameTypeDlg& page)
{
    const CButton* choices[] = {&page.m_radioDeathmatch, &page.m_radioTeamDeathmatch, &page.m_radioArtefactHunt};
    for (int i = 0; i < 3; ++i)
        if (choices[i]->GetCheck() == BST_CHECKED)
            return i + 1;
    return 0;
}

std::vector<std::vector<std::string>> Rows(const CListCtrl& list)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::vector<std::string> texts;
        // Reads four columns in each row, so a row has four texts whatever the list shows.
        for (int column = 0; column < 4; ++column)
            texts.push_back(list.GetItemText(row, column));
        rows.push_back(texts);
    }
    return rows;
}

}  // namespace wintest
