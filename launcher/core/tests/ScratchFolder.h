// A folder of the test's own, made the working directory while the object lives and removed
// with everything in it at the end. Shared by the core tests and the GUI tests of both
// platforms.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#define DRIFTER_TEST_PID _getpid()
#else
#include <unistd.h>
#define DRIFTER_TEST_PID getpid()
#endif

class ScratchFolder {
public:
    // A new folder each time: tests in PID namespaces of their own share the process ids, so a
    // random part makes the name, and only a folder this object made is taken.
    ScratchFolder() : m_previous(std::filesystem::current_path())
    {
        std::random_device random;
        do {
            m_path = std::filesystem::temp_directory_path() /
                ("drifter-test-" + std::to_string(DRIFTER_TEST_PID) + "-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
        std::filesystem::current_path(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder itself for an empty name.
    std::string Path(const std::string& name = "") const
    {
        return name.empty() ? m_path.string() : (m_path / name).string();
    }
    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream file(Path(name), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};
