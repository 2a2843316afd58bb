// The whole search between real processes: stand-in engines hosting in one network
// namespace, drifter-scan searching from another, joined by a veth pair. The namespaces
// are made by each test and deleted after it, so no packet reaches a real network.
// Needs root (CI runs as root); skipped otherwise, or where namespaces cannot be made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramFolder.h"

namespace {

const char TCPIP[] = "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D";

// Goes through the shell with all output thrown away; true only if the command ran and exited with
// 0.
bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Rows are ordered by level alone, so servers in one test need different map names for rows[0],
// rows[1] and so on to be predictable.
struct Row {
    std::string name, level, gameType, players, url;
    bool operator<(const Row& o) const { return level < o.level; }
};

// Keeps empty fields: n separators always give n + 1 parts, so "a", two tabs and "b" give three,
// the middle one empty. The scan relies on this when it counts columns.
std::vector<std::string> split(const std::string& line, char c)
{
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == c)
            out.emplace_back();
        else
            out.back() += ch;
    }
    return out;
}

class EndToEnd : public ::testing::Test {
protected:
    // The process id goes into every name made on the machine, so test programs running side by
    // side do not collide.
    std::string client, server, bin = binFolder(), tag = std::to_string(getpid());
    std::vector<pid_t> standIns;
    std::vector<FILE*> outputs;
    bool made = false;

    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "creating network namespaces needs root";
        client = "drifter-c" + tag;
        server = "drifter-s" + tag;
        if (!run("ip netns add " + client))
            GTEST_SKIP() << "network namespaces are not available here (ip netns add failed)";
        // Set as soon as the first namespace exists, so TearDown cleans up even if a later step of
        // the set-up fails.
        made = true;
        // Linux limits interface names to 15 characters, hence prefixes much shorter than those of
        // the namespaces.
        std::string vc = "dc" + tag, vs = "ds" + tag;
        // The chain stops at the first failure. Each end of the pair is created inside its
        // namespace, given its address and then brought up; lo has to be brought up too, as it
        // starts down in a new namespace.
        bool ok = run("ip netns add " + server) &&
            run("ip link add " + vc + " netns " + client + " type veth peer name " + vs + " netns " + server) &&
            run("ip -n " + client + " addr add 10.99.0.1/24 dev " + vc) &&
            run("ip -n " + server + " addr add 10.99.0.2/24 dev " + vs) && run("ip -n " + client + " link set lo up") &&
            run("ip -n " + server + " link set lo up") && run("ip -n " + client + " link set " + vc + " up") &&
            run("ip -n " + server + " link set " + vs + " up");
        ASSERT_TRUE(ok) << "could not join the two namespaces";
        // ip netns exec puts this file in place of /etc/hosts: the reverse lookup of the server.
        ASSERT_TRUE(run("mkdir -p /etc/netns/" + client));
        // These names are what the scan shows in its Name column: standin-pc for the server side,
        // and localhost or drifter-pc for a server on the searching side.
        std::ofstream("/etc/netns/" + client + "/hosts")
            << "127.0.0.1 localhost\n10.99.0.1 drifter-pc\n10.99.0.2 standin-pc\n";
    }

    void TearDown() override
    {
        // The processes are stopped and reaped before the namespaces they run in are deleted.
        // Their output pipes are closed after that, so none of them writes to a pipe without a
        // reader.
        for (pid_t pid : standIns) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        for (FILE* f : outputs)
            std::fclose(f);
        if (!made)
            return;
        // The results are ignored on purpose: after a set-up that stopped halfway, some of these
        // do not exist. Deleting a namespace takes its end of the veth pair with it.
        run("ip netns del " + client);
        run("ip netns del " + server);
        run("rm -rf /etc/netns/" + client);
        std::remove(logPath().c_str());
    }

    std::string logPath() const { return "/tmp/drifter-e2e-" + tag + ".log"; }

    // Starts the stand-in engine in a namespace and returns once it is listening.
    void startStandIn(const std::string& ns, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {})
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child's standard output becomes the pipe, and both original descriptors are closed
        // because the copy is enough.
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            setenv("DRIFTER_STANDIN_LOG", logPath().c_str(), 1);
            // putenv keeps the pointer it is given instead of copying the text, so each string is
            // duplicated and left allocated until the exec replaces the process.
            for (const std::string& e : env)
                putenv(strdup(e.c_str()));
            std::vector<std::string> all = {"ip", "netns", "exec", ns, bin + "/qx_3da.exe"};
            all.insert(all.end(), args.begin(), args.end());
            // The pointers lead into the strings of all, which must not change from here on;
            // execvp needs the null at the end.
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("ip", argv.data());
            // Reached only if execvp failed. _exit skips the exit handlers and buffered output
            // that the child inherited from the test program.
            _exit(127);
        }
        close(out[1]);
        // Recorded before the wait for its output, so that TearDown stops the process even if it
        // never reports hosting.
        standIns.push_back(pid);
        FILE* lines = fdopen(out[0], "r");
        char line[2048];
        std::string seen;
        bool hosting = false;
        while (!hosting && std::fgets(line, sizeof line, lines) != nullptr) {
            seen += line;
            hosting = std::strstr(line, "hosting ") != nullptr;
        }
        // Its few later lines (one per query answered) fit in the pipe; it is read no further.
        outputs.push_back(lines);
        ASSERT_TRUE(hosting) << "the stand-in did not host:\n" << seen;
    }

    // Runs drifter-scan in the client namespace; its rows, sorted by level.
    std::vector<Row> scan()
    {
        std::string output;
        // Standard error is merged in, so the table and the summary line are both found in output
        // whichever stream they use.
        FILE* p = popen(("ip netns exec " + client + " " + bin + "/drifter-scan 2>&1").c_str(), "r");
        if (p == nullptr) {
            ADD_FAILURE() << "cannot run drifter-scan";
            return {};
        }
        char line[2048];
        while (std::fgets(line, sizeof line, p) != nullptr)
            output += line;
        int status = pclose(p);
        // EXPECT is used here because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        std::vector<Row> rows;
        bool header = false;
        for (std::string l : split(output, '\n')) {
            std::vector<std::string> f = split(l, '\t');
            // Exactly five columns mark a line of the table; the summary and other messages are
            // skipped. The first such line must be the header, and those after it are servers.
            if (f.size() != 5)
                continue;
            if (!header) {
                EXPECT_EQ(l, "Name\tLevel\tGame Type\tPlayers\tAddress");
                header = true;
                continue;
            }
            rows.push_back({f[0], f[1], f[2], f[3], f[4]});
        }
        EXPECT_TRUE(header) << output;
        // The number in the summary must match the rows parsed, so a row lost to a wrong column
        // count does not go unnoticed.
        EXPECT_NE(output.find("drifter-scan: " + std::to_string(rows.size()) + " server(s) answered"),
                  std::string::npos)
            << output;
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static std::vector<std::string> serverForm(const std::string& map, const std::string& game, const std::string& name,
                                               bool dedicated = false)
    {
        // As the launcher hands the line on: split at blanks, a double blank giving an empty word.
        std::vector<std::string> args =
            dedicated ? std::vector<std::string>{"-dedicated", ""} : std::vector<std::string>{""};
        for (const char* a : {"-ltx", "user_net.ltx", "-external", "-start"})
            args.push_back(a);
        args.push_back("Server(" + map + "/" + game + ")");
        args.push_back("client(localhost/name=" + name + ")");
        return args;
    }
};

const std::string SERVER_URL = std::string(TCPIP) + ";hostname=10.99.0.2;port=5445";

}  // namespace

TEST_F(EndToEnd, OneServerIsListedAsItAnnouncesItself)
{
    startStandIn(server, serverForm("testmap", "Deathmatch/fraglimit=20/ffire=100", "Player1"));
    std::vector<Row> rows = scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "standin-pc");
    EXPECT_EQ(rows[0].level, "testmap");
    EXPECT_EQ(rows[0].gameType, "Deathmatch");
    EXPECT_EQ(rows[0].players, "1");  // the host and its own client, less one
    EXPECT_EQ(rows[0].url, SERVER_URL);
    std::ifstream log(logPath());
    std::string line;
    std::getline(log, line);
    // The two blanks after the program name come from the empty first argument, which the log must
    // preserve.
    EXPECT_EQ(line,
              "qx_3da.exe  -ltx user_net.ltx -external -start "
              "Server(testmap/Deathmatch/fraglimit=20/ffire=100) client(localhost/name=Player1)");
}

TEST_F(EndToEnd, SeveralServersHereAndThereAreAllListed)
{
    startStandIn(server,
                 serverForm("arena2", "ArtefactHunt/timelimit=30/ffire=150/anum=10/ardelta=0/astime=5", "Bob", true),
                 {"DRIFTER_STANDIN_PLAYERS=5"});
    startStandIn(server, serverForm("dm_city", "TeamDeathmatch/ffire=100", "Ann"));
    startStandIn(client, serverForm("local_map", "Deathmatch/ffire=100", "Me"));  // this very machine
    std::vector<Row> rows = scan();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].level, "arena2");
    EXPECT_EQ(rows[0].gameType, "ArtefactHunt");
    // Five players are set and one is taken off, as for the single server above.
    EXPECT_EQ(rows[0].players, "4");
    EXPECT_EQ(rows[0].name, "standin-pc");
    EXPECT_EQ(rows[0].url, SERVER_URL);
    EXPECT_EQ(rows[1].level, "dm_city");
    EXPECT_EQ(rows[1].gameType, "TeamDeathmatch");
    EXPECT_EQ(rows[1].players, "1");
    // The server on this machine hears the query on lo and on the veth; whichever answer
    // comes first names it.
    EXPECT_EQ(rows[2].level, "local_map");
    // The expected address follows from the name shown, so name and address must come from the
    // same answer.
    std::string local = rows[2].name == "localhost" ? "127.0.0.1" : "10.99.0.1";
    EXPECT_EQ(rows[2].url, std::string(TCPIP) + ";hostname=" + local + ";port=5445");
    EXPECT_TRUE(rows[2].name == "localhost" || rows[2].name == "drifter-pc") << rows[2].name;
}

TEST_F(EndToEnd, NoServerGivesAnEmptyListAndSuccess)
{
    // The scan itself also checks for exit code 0, the header and a summary that counts 0 servers.
    EXPECT_TRUE(scan().empty());
}

TEST_F(EndToEnd, AServerAnsweringTwiceIsListedOnce)
{
    // The repeated answer must be merged into one row, and the summary has to count one server as
    // well.
    startStandIn(server, serverForm("testmap", "Deathmatch/ffire=100", "P"), {"DRIFTER_STANDIN_REPEAT=2"});
    std::vector<Row> rows = scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].level, "testmap");
}

TEST_F(EndToEnd, AServerOfAnotherGameIsNotListed)
{
    // ANSWER_ALL makes the foreign server reply although the query names another application, so
    // leaving it out is up to the scan. The second server shows that the search did work.
    startStandIn(server, serverForm("foreign", "Deathmatch/ffire=100", "P"),
                 {"DRIFTER_STANDIN_APP_GUID={12345678-9ABC-DEF0-1122-334455667788}", "DRIFTER_STANDIN_ANSWER_ALL=1"});
    startStandIn(server, serverForm("ours", "Deathmatch/ffire=100", "P"));
    std::vector<Row> rows = scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].level, "ours");
}

TEST_F(EndToEnd, BrokenAnswersMixedInAreDropped)
{
    // The broken answers are sent ahead of the good one, so the scan has to get past them to find
    // this row.
    startStandIn(server, serverForm("testmap", "TeamDeathmatch/ffire=100", "P"), {"DRIFTER_STANDIN_MALFORMED=1"});
    std::vector<Row> rows = scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].level, "testmap");
    EXPECT_EQ(rows[0].gameType, "TeamDeathmatch");
    EXPECT_EQ(rows[0].url, SERVER_URL);
}

// The client form and anything unrecognised open no socket: no namespace needed.
TEST(StandInEngine, RecordsEveryLineAndHostsOnlyForTheServerForm)
{
    std::string log = "/tmp/drifter-standin-" + std::to_string(getpid()) + ".log";
    // A file left by an earlier process with the same id would put old lines ahead of the two read
    // below.
    std::remove(log.c_str());
    std::string exe = "DRIFTER_STANDIN_LOG=" + log + " " + binFolder() + "/qx_3da.exe";
    // The shell runs this line: the single quotes protect the parentheses and pass '' on as an
    // empty argument.
    FILE* p = popen((exe +
                     " -i '' -ltx user_net.ltx -external -start 'Server(arena2/deathmatch)' "
                     "'client(HOSTPC/name=Player1)'")
                        .c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char line[1024];
    while (std::fgets(line, sizeof line, p) != nullptr)
        output += line;
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("would join \"arena2\" on \"HOSTPC\" as \"Player1\""), std::string::npos) << output;
    // A Server(...) without the rest of the form is not recognised: exit code 2, but the line must
    // still be logged, which the second line read below checks.
    status = std::system((exe + " -start 'Server(x)' >/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    std::ifstream in(log);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // Arguments are joined by single blanks, so the empty one after -i shows as two blanks and the
    // shell's quotes are gone.
    EXPECT_EQ(
        first,
        "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(arena2/deathmatch) client(HOSTPC/name=Player1)");
    EXPECT_EQ(second, "qx_3da.exe -start Server(x)");
    std::remove(log.c_str());
}
