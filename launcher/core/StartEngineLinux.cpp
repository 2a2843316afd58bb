/*
 * Starts the engine as a child process on Linux. PlatformStartEngine lets EngineArguments split
 * the line and resolve its first word to a file, with a further PATH search for wine when that
 * file is a Windows program; it then spawns the result and leaves the exit to a detached thread.
 * An empty program string is how a failed lookup reaches the spawn step, which then does nothing.
 */
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "StartEngine.h"

extern char** environ;

static bool IsProgramFile(const std::string& path)
{
    struct stat info;
    // The regular-file test matters because a directory can pass the X_OK check too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

static std::string OwnFolder()
{
    char path[4096];
    // readlink writes no terminating NUL, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    std::string self(path, static_cast<std::size_t>(n));
    return self.substr(0, self.find_last_of('/'));
}

static std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return "";
    std::string folders = path;
    std::size_t start = 0;
    // For "/a::/b" start takes the values 0, 3 (empty entry, skipped) and 4; then end is 6, start
    // becomes 7 and the loop ends.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry would mean the working directory, which is where the map list
        // lies, not where programs are looked for.
        if (end > start) {
            std::string candidate = folders.substr(start, end - start) + "/" + name;
            if (IsProgramFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

std::string FindEngineProgram(const std::string& name)
{
    if (name.empty())
        return "";
    // A name with a slash is used as a path as it stands, without any search; a relative one
    // counts from the working directory.
    if (name.find('/') != std::string::npos)
        return IsProgramFile(name) ? name : "";
    std::string own = OwnFolder() + "/" + name;
    if (IsProgramFile(own))
        return own;
    return FindOnPath(name);
}

static bool IsWindowsProgram(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[2] = {0, 0};
    file.read(magic, 2);
    return file.gcount() == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

std::vector<std::string> EngineArguments(const char* commandLine, std::string* program)
{
    std::vector<std::string> words;
    const std::string line = commandLine != nullptr ? commandLine : "";
    std::size_t start = 0;
    for (;;) {
        std::size_t blank = line.find(' ', start);
        // Runs at least once, so words[0] exists even for an empty or null line.
        words.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }

    program->clear();
    std::string file = FindEngineProgram(words[0]);
    if (file.empty())
        return {};
    if (!IsWindowsProgram(file)) {
        *program = file;
        return words;
    }
    std::string wine = FindOnPath("wine");
    if (wine.empty())
        return {};
    *program = wine;
    // The words "x.exe", "-i" become "wine", the path found for x.exe, "-i".
    words[0] = file;
    words.insert(words.begin(), "wine");
    return words;
}

void PlatformStartEngine(const char* commandLine)
{
    std::string program;
    std::vector<std::string> arguments = EngineArguments(commandLine, &program);
    if (program.empty())
        return;
    // These pointers lead into the strings of arguments, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return;
    // Not waited for by the launcher; a thread of its own collects the exit, so that no
    // finished engine stays behind as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}
