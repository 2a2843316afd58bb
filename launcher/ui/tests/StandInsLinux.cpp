// The stand-in engines of a test on Linux: started with posix_spawn, ended by their process
// ids; those the launcher started are found among this process's children.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GuiSuite.h"
#include "StartEngine.h"

extern char** environ;

namespace gui {

static std::string StandInProgram()
{
    return (std::filesystem::canonical("/proc/self/exe").parent_path() / "qx_3da.exe").string();
}

// The engines the launcher started are this process's children; each is ended by its id.
static std::vector<int> ChildProcesses()
{
    std::vector<int> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        int pid;
        while (list >> pid)
            children.push_back(pid);
    }
    return children;
}

StandIns::StandIns(const ScratchFolder& folder) : m_folder(folder), m_log(folder.Path("qx_3da.log"))
{
    setenv("DRIFTER_STANDIN_LOG", m_log.c_str(), 1);
}

StandIns::~StandIns()
{
    const std::string standIn = std::filesystem::canonical(StandInProgram());
    for (int pid : ChildProcesses()) {
        std::error_code error;
        auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        if (!error && exe == standIn)
            kill(pid, SIGTERM);
    }
    for (std::intptr_t pid : m_hosts)
        waitpid(static_cast<pid_t>(pid), nullptr, 0);
    unsetenv("DRIFTER_STANDIN_LOG");
}

void StandIns::Host(const std::string& serverArguments, const std::vector<std::string>& environment)
{
    const std::string name = "host" + std::to_string(m_hosts.size()) + ".out";
    const std::string out = m_folder.Path(name);
    // The line split as the launcher's own engine start splits it; the program is the
    // stand-in beside this one.
    std::string program;
    std::vector<std::string> words = EngineArguments(("qx_3da.exe " + serverArguments).c_str(), &program);
    ASSERT_EQ(program, StandInProgram());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, StandInProgram().c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    m_hosts.push_back(pid);
    // The stand-in says "hosting" once its port is bound.
    ASSERT_TRUE(WaitUntil([&] { return m_folder.Read(name).find("hosting") != std::string::npos; }))
        << "the stand-in server did not start hosting";
}

}  // namespace gui
