// The stand-in for the engine qx_3da.exe, for development, demos and tests.
//
// It records the command line it was started with, on standard output and as one line
// appended to the log file (qx_3da.log in the working directory, or DRIFTER_STANDIN_LOG).
// Started with the server form it hosts: it answers DirectPlay 8 enumeration queries on
// UDP 5445 until it is ended (Ctrl+C or SIGTERM on Linux; on Windows, where it is a program
// without a window or console, by ending its process), or until the process named by
// DRIFTER_STANDIN_END_WITH has ended. Started with the client form it prints what it would
// join and ends. Anything else is recorded and refused with exit status 2.
//
// Test behaviour comes from the environment, since the launcher composes the command line:
//   DRIFTER_STANDIN_LOG=<file>        the log file
//   DRIFTER_STANDIN_PLAYERS=<n>       dwCurrentPlayers to announce (default 1 dedicated, else 2)
//   DRIFTER_STANDIN_APP_GUID=<guid>   host under another application GUID
//   DRIFTER_STANDIN_ANSWER_ALL=1      answer queries for any application GUID
//   DRIFTER_STANDIN_REPEAT=<n>        answers per query (default 1)
//   DRIFTER_STANDIN_MALFORMED=1       send broken answers before each good one
//   DRIFTER_STANDIN_PORT=<n>          the UDP port (default 5445)
//   DRIFTER_STANDIN_END_WITH=<pid>    stop hosting once the process <pid> has ended: a
//                                     server lives as long as the launcher that started it
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#else
#include <sys/types.h>
#include <signal.h>
#endif

#include "EngineCommandLine.h"
#include "EnumPacket.h"
#include "GameSession.h"
#include "StandInResponder.h"
#include "UdpSocket.h"
#include "WideText.h"

constexpr uint32_t MAX_PLAYERS = 32;

static std::atomic<bool> g_stop{false};

#ifndef _WIN32
static void onSignal(int)
{
    g_stop = true;
}
#endif

#ifdef _WIN32
// A program of the GUI subsystem reads its messages, and whoever starts it by WinExec waits
// until it does (up to 30 s, taking no input meanwhile): the stand-in, which has no window,
// waits for messages from its start and between datagrams, as a real engine's message loop
// would, and hands on whatever comes.
static void ReadMessages()
{
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
#endif

static void say(const std::string& text)
{
    std::printf("qx_3da stand-in: %s\n", text.c_str());
    std::fflush(stdout);
}

// A whole non-negative decimal number within [0, limit], or the fallback.
static unsigned long envNumber(const char* name, unsigned long fallback, unsigned long limit)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == 0)
        return fallback;
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text, &end, 10);
    if (*end != 0 || errno != 0 || value > limit || text[0] == '-') {
        say(std::string("ignoring ") + name + "=" + text);
        return fallback;
    }
    return value;
}

static bool envFlag(const char* name)
{
    return envNumber(name, 0, 1) == 1;
}

// The process that DRIFTER_STANDIN_END_WITH names, watched while hosting: a real engine's
// server outlives the launcher, but the stand-ins of a session should not.
class EndWith {
public:
    EndWith() : m_pid(envNumber("DRIFTER_STANDIN_END_WITH", 0, 0x7FFFFFFFul))
    {
#ifdef _WIN32
        if (m_pid != 0)
            m_process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(m_pid));
#endif
    }
    ~EndWith()
    {
#ifdef _WIN32
        if (m_process != nullptr)
            CloseHandle(m_process);
#endif
    }
    EndWith(const EndWith&) = delete;
    EndWith& operator=(const EndWith&) = delete;

    bool Watching() const
    {
        return m_pid != 0;
    }
    // True once the process has ended (or never was there to open).
    bool Ended() const
    {
        if (m_pid == 0)
            return false;
#ifdef _WIN32
        return m_process == nullptr || WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0;
#else
        // An ended process counts once its parent has collected it (a shell does at once).
        return kill(pid_t(m_pid), 0) != 0 && errno == ESRCH;
#endif
    }
    unsigned long Pid() const
    {
        return m_pid;
    }

private:
    unsigned long m_pid;
#ifdef _WIN32
    HANDLE m_process = nullptr;
#endif
};

// The map name in UTF-16LE with its NUL, from the line's narrow text (the ANSI code page on
// Windows, UTF-8 elsewhere).
static std::vector<uint8_t> sessionNameOf(const std::string& map)
{
    return Utf16LeWithTerminator(NarrowToWide(map.c_str()).c_str());
}

static void appendToLog(const std::string& line)
{
    const char* path = std::getenv("DRIFTER_STANDIN_LOG");
    if (path == nullptr || *path == 0)
        path = "qx_3da.log";
    FILE* log = std::fopen(path, "ab");
    if (log == nullptr) {
        say(std::string("cannot write the log file ") + path);
        return;
    }
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
}

static int host(const EngineCommandLine& line)
{
    StandInSession session;
    GuidWireBytes(GAME_APP_GUID, session.applicationGuid);
    if (const char* text = std::getenv("DRIFTER_STANDIN_APP_GUID")) {
        if (!ParseGuidText(text, session.applicationGuid))
            say(std::string("ignoring DRIFTER_STANDIN_APP_GUID=") + text);
    }
    std::random_device random;
    for (uint8_t& b : session.instanceGuid)
        b = uint8_t(random());
    session.instanceGuid[7] = uint8_t((session.instanceGuid[7] & 0x0F) | 0x40);  // version 4
    session.instanceGuid[8] = uint8_t((session.instanceGuid[8] & 0x3F) | 0x80);
    session.sessionName = sessionNameOf(line.map);
    session.gameDescription = line.gameDescription;
    session.flags = GAME_SESSION_FLAGS;
    session.maxPlayers = MAX_PLAYERS;
    session.currentPlayers = uint32_t(envNumber("DRIFTER_STANDIN_PLAYERS", line.dedicated ? 1 : 2, 0xFFFFFFFFul));
    session.answersPerQuery = int(envNumber("DRIFTER_STANDIN_REPEAT", 1, 100));
    session.answerAnyApplication = envFlag("DRIFTER_STANDIN_ANSWER_ALL");
    session.malformedFirst = envFlag("DRIFTER_STANDIN_MALFORMED");
    uint16_t port = uint16_t(envNumber("DRIFTER_STANDIN_PORT", HOST_PORT, 65535));

    if (!StartSocketLayer()) {
        say("the socket layer did not start");
        return 1;
    }
    UdpSocket socket;
    if (!socket.Open(port, true, true)) {
        say("cannot bind UDP port " + std::to_string(port));
        StopSocketLayer();
        return 1;
    }
    say("hosting \"" + line.map + "\" (" + line.gameDescription + ") as session " +
        FormatGuidText(session.instanceGuid) + " of " + FormatGuidText(session.applicationGuid) + ", " +
        std::to_string(session.currentPlayers) + " players, on UDP port " + std::to_string(socket.LocalPort()));

    EndWith endWith;
    if (endWith.Watching())
        say("ends with process " + std::to_string(endWith.Pid()));

    std::vector<uint8_t> buffer(65536);
    while (!g_stop && !endWith.Ended()) {
#ifdef _WIN32
        ReadMessages();
#endif
        Ipv4Endpoint from;
        long size = socket.Receive(buffer.data(), buffer.size(), from, 200);
        if (size < 0)
            continue;
        std::vector<std::vector<uint8_t>> answers = AnswerQuery(session, buffer.data(), size_t(size));
        for (const std::vector<uint8_t>& answer : answers)
            socket.SendTo(from, answer.data(), answer.size());
        if (!answers.empty())
            say("answered " + FormatIpv4(from.address) + ":" + std::to_string(from.port));
    }
    socket.Close();
    StopSocketLayer();
    say("ended");
    return 0;
}

int main(int argc, char** argv)
{
    std::string line, args;
#ifdef _WIN32
    ReadMessages();
    // The line exactly as the launcher handed it to WinExec.
    line = GetCommandLineA();
    size_t at = 0;
    if (!line.empty() && line[0] == '"') {
        at = line.find('"', 1);
        at = at == std::string::npos ? line.size() : at + 1;
    } else {
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
    }
    args = line.substr(at);
    (void)argc;
    (void)argv;
#else
    // The launcher splits the line at blanks, so joining the arguments with one blank each
    // gives it back (a double blank arrives as an empty argument).
    const char* program = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
    line = program != nullptr ? program + 1 : argc > 0 ? argv[0] : "qx_3da.exe";
    for (int i = 1; i < argc; ++i) {
        args += (i > 1 ? " " : "");
        args += argv[i];
    }
    if (argc > 1)
        line += " " + args;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
#endif
    say("command line: " + line);
    appendToLog(line);

    EngineCommandLine parsed = ParseEngineCommandLine(args);
    switch (parsed.form) {
    case EngineCommandLine::SERVER:
        return host(parsed);
    case EngineCommandLine::CLIENT:
        say("would join \"" + parsed.map + "\" on \"" + parsed.host + "\" as \"" + parsed.playerName + "\"");
        return 0;
    default:
        say("not an engine command line the launcher composes");
        return 2;
    }
}
