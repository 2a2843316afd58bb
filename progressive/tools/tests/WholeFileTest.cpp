// Outputs are whole or absent: a full disk (a small tmpfs in a mount namespace of the test's
// own) and kills at random moments never leave a piece of a file under its final name, never
// spoil a good file that was there, and a later run clears what a killed one left.
#include "WholeFile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kHomer = std::string(QXPM_REPO_MESHES) + "/homer.off";
const std::string kArgs = " --levels 100%,50%,25%,10% --jobs 1";

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> Files(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

bool IsTemporary(const std::string& name)
{
    return name.find(".part") != std::string::npos;
}

// Runs `body` in a child process with a tmpfs of `kilobytes` mounted on `folder`, seen by
// that child (and what it starts) alone. The child's text comes back: empty when all held,
// "skip" when this machine gives no mount namespace.
std::string InSmallDisk(const fs::path& folder, int kilobytes, const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string said;
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(kilobytes) + "k").c_str()) != 0)
            said = "skip";
        else
            said = body();
        (void)!write(fds[1], said.data(), said.size());
        _exit(0);
    }
    close(fds[1]);
    std::string said;
    char chunk[512];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        said += "the child died";
    return said;
}

// Fills what is left of the file system at `folder` but `spare` bytes.
void FillBut(const fs::path& folder, uintmax_t spare)
{
    std::ofstream filler(folder / "filler", std::ios::binary);
    const uintmax_t free = fs::space(folder).available;
    const std::string block(4096, 'x');
    for (uintmax_t at = 0; at + spare < free && filler; at += block.size())
        filler.write(block.data(), (std::streamsize)block.size());
}

class WholeFile : public TestFolder {
protected:
    WholeFile() : TestFolder("qxpm-whole") {}
};

TEST_F(WholeFile, AFullDiskKeepsTheGoodFileAndLeavesNoPiece)
{
    const fs::path disk = dir_ / "disk";
    fs::create_directory(disk);
    const std::string said = InSmallDisk(disk, 256, [&]() -> std::string {
        const std::string path = (disk / "level.obj").string(), good = "v 0 0 0\n";
        std::string error;
        if (!WriteWholeFile(path, good, &error))
            return "the first write failed: " + error;
        FillBut(disk, 16 * 1024);
        if (WriteWholeFile(path, std::string(100 * 1024, 'v'), &error))
            return "a write beyond the disk's room succeeded";
        if (error.find("No space left on device") == std::string::npos || error.find(path) == std::string::npos)
            return "the message does not say what happened: " + error;
        if (ReadBytes(path) != good)
            return "the good file was spoilt";
        for (const auto& entry : fs::directory_iterator(disk))
            if (IsTemporary(entry.path().filename().string()))
                return "a temporary was left: " + entry.path().string();
        return "";
    });
    if (said == "skip")
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(said, "");
}

TEST_F(WholeFile, LeftoversOfGoneWritersAreRemovedAndHeldOnesKept)
{
    // A temporary whose writer is gone goes; one whose lock is held stays, whatever its name.
    const std::string left = "a.obj.part-4321", held = "c.obj.part-4321";
    for (const std::string& name : {left, held, std::string("notes.part-x"), std::string("d.obj")})
        std::ofstream(dir_ / name) << "x";
    const int lock = open((dir_ / held).c_str(), O_RDONLY);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    EXPECT_EQ(RemoveLeftovers(dir_.string()), 1u);
    EXPECT_FALSE(fs::exists(dir_ / left));
    for (const std::string& name : {held, std::string("notes.part-x"), std::string("d.obj")})
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    close(lock);
}

std::string Qxpm(const std::string& args)
{
    return std::string(QXPM_PROGRAM) + " convert " + kHomer + kArgs + args + " >/dev/null 2>&1";
}

// qxpm itself on a disk that fills at several points of a run: the files already there stay
// as they were, every file under a final name is the whole one, and nothing else is left.
TEST_F(WholeFile, QxpmOnAFullDiskLeavesOnlyWholeFiles)
{
    const fs::path reference = dir_ / "reference", disk = dir_ / "disk";
    fs::create_directory(reference);
    fs::create_directory(disk);
    ASSERT_EQ(std::system(Qxpm(" --out " + reference.string()).c_str()), 0);
    const std::map<std::string, std::string> whole = Files(reference);
    ASSERT_EQ(whole.size(), 5u);

    for (int spare_kb : {0, 150, 400, 700}) {
        SCOPED_TRACE(spare_kb);
        const std::string said = InSmallDisk(disk, 2048, [&]() -> std::string {
            // A first run of fewer levels, then a fuller one with little room left.
            if (std::system(Qxpm(" --levels 50% --out " + disk.string()).c_str()) != 0)
                return "the first run failed";
            FillBut(disk, (uintmax_t)spare_kb * 1024);
            if (WEXITSTATUS(std::system(Qxpm(" --out " + disk.string()).c_str())) != 1)
                return "a run on a full disk did not end with status 1";
            fs::remove(disk / "filler");
            std::string faults;
            const std::map<std::string, std::string> files = Files(disk);
            for (const auto& [name, bytes] : files)
                if (!whole.count(name) || whole.at(name) != bytes)
                    faults += " " + name;
            if (!files.count("homer-2465.obj"))
                faults += " homer-2465.obj lost";
            return faults;
        });
        if (said == "skip")
            GTEST_SKIP() << "no mount namespace here";
        EXPECT_EQ(said, "") << "files that are not whole or should not be there";
    }
}

// Kills at random moments of a run: under every final name the whole file, and the next run
// leaves no temporary.
TEST_F(WholeFile, KillsAtAnyMomentLeaveOnlyWholeFiles)
{
    const fs::path reference = dir_ / "reference", out = dir_ / "out";
    fs::create_directory(reference);
    fs::create_directory(out);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system(Qxpm(" --out " + reference.string()).c_str()), 0);
    const double run_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::map<std::string, std::string> whole = Files(reference);

    std::mt19937 random(27);
    int cut = 0, temporaries = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);  // the workers with it, so that one kill ends them all
            execl("/bin/sh", "sh", "-c", ("exec " + Qxpm(" --out " + out.string())).c_str(), (char*)nullptr);
            _exit(127);
        }
        setpgid(pid, pid);
        std::this_thread::sleep_for(
            std::chrono::duration<double, std::milli>(std::uniform_real_distribution<double>(0, run_ms * 1.2)(random)));
        kill(-pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        cut += WIFSIGNALED(status);
        for (const auto& [name, bytes] : Files(out)) {
            if (IsTemporary(name)) {
                ++temporaries;
                continue;
            }
            ASSERT_TRUE(whole.count(name) && whole.at(name) == bytes) << name << " is not whole, trial " << trial;
        }
    }
    EXPECT_GT(cut, 0) << "no run was cut short";
    ASSERT_EQ(std::system(Qxpm(" --out " + out.string()).c_str()), 0);
    const std::map<std::string, std::string> last = Files(out);
    EXPECT_EQ(last.size(), whole.size()) << "leftovers remain";
    EXPECT_TRUE(last == whole);
    std::printf("%d of 40 runs cut short, %d temporaries seen after the kills\n", cut, temporaries);
}

}  // namespace
