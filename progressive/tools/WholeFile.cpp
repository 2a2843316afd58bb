#include "WholeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr char kMark[] = ".part-";

// NAME.part-PID; the PID only keeps the names of two processes apart.
bool IsTemporaryName(const std::string& name)
{
    const size_t at = name.rfind(kMark);
    if (at == std::string::npos || at == 0)
        return false;
    const std::string digits = name.substr(at + sizeof kMark - 1);
    return !digits.empty() && digits.size() <= 10 && digits.find_first_not_of("0123456789") == std::string::npos;
}

// A temporary may go when no writer holds its lock. (Whether the PID in its name is alive
// says nothing: in a container without an init that reaps them, a killed worker stays a
// zombie whose PID answers.)
bool IsLeftover(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool unlocked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return unlocked;
}

std::string FolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Opens the temporary, locked. Where the file system allows, the file is made without a name
// and locked before it takes one, so that a later run never sees it unlocked while this
// process lives; elsewhere it is made under its name and locked at once. -1 with errno set.
int OpenTemporary(const std::string& path, const std::string& temporary)
{
#ifdef O_TMPFILE
    const int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        flock(fd, LOCK_EX);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int failed = errno;
        close(fd);
        if (failed == EEXIST)
            return errno = EEXIST, -1;
        // No /proc, or a file system that links no unnamed file: the plain way below.
    }
#endif
    const int named = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (named >= 0)
        flock(named, LOCK_EX);
    return named;
}

std::string Failure(const std::string& what, const std::string& path, int error_number)
{
    return "cannot " + what + " " + path + ": " + std::strerror(error_number);
}

void SyncFolder(const std::string& path)
{
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);  // some file systems cannot sync a folder; the rename is done either way
        close(fd);
    }
}

}  // namespace

std::string TemporaryName(const std::string& path)
{
    return path + kMark + std::to_string(getpid());
}

bool WriteWholeFile(const std::string& path, const WriteContent& write, std::string* error, const CheckWritten& check)
{
    const std::string temporary = TemporaryName(path);
    int fd = OpenTemporary(path, temporary);
    if (fd < 0 && errno == EEXIST) {
        // This PID's name is taken: a leftover of an earlier process that had the same PID,
        // unless a writer of this process holds it.
        if (!IsLeftover(temporary)) {
            *error = "cannot write " + path + ": it is being written by this process already";
            return false;
        }
        unlink(temporary.c_str());
        fd = OpenTemporary(path, temporary);
    }
    if (fd < 0) {
        *error = Failure("write", temporary, errno);
        return false;
    }

    const int stream_fd = dup(fd);
    FILE* file = stream_fd >= 0 ? fdopen(stream_fd, "wb") : nullptr;
    bool ok = file != nullptr;
    if (!ok) {
        *error = Failure("write", temporary, errno);
        if (stream_fd >= 0)
            close(stream_fd);
    }
    errno = 0;
    if (ok && !write(file, error))
        ok = false;
    if (ok && (std::ferror(file) || std::fflush(file) != 0)) {
        // A stream error keeps no errno of its own; fflush's (ENOSPC mostly) is the one.
        *error = Failure("write", path, errno ? errno : EIO);
        ok = false;
    }
    if (ok && fsync(fd) != 0) {
        *error = Failure("write", path, errno);
        ok = false;
    }
    if (file && std::fclose(file) != 0 && ok) {
        *error = Failure("write", path, errno);
        ok = false;
    }
    if (ok && check && !check(temporary, error))
        ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = Failure("rename " + temporary + " to", path, errno);
        ok = false;
    }
    if (!ok)
        unlink(temporary.c_str());
    else
        SyncFolder(path);
    close(fd);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error)
{
    return WriteWholeFile(
        path,
        [&](FILE* file, std::string*) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            return true;
        },
        error);
}

size_t RemoveLeftovers(const std::string& folder)
{
    size_t removed = 0;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        const std::string name = entry.path().filename().string();
        if (IsTemporaryName(name) && entry.is_regular_file(failed) && IsLeftover(entry.path().string()) &&
            std::filesystem::remove(entry.path(), failed))
            ++removed;
    }
    return removed;
}
