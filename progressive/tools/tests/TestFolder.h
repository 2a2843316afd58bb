// What the qxpm tests that run the program or write files share: a folder of the test's own
// under /tmp, made before each test and removed after it, and a file read whole.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixture whose tests each get an empty folder `dir_`, named after `prefix` so that a
// folder left by a crashed run says which suite made it.
class TestFolder : public ::testing::Test {
protected:
    explicit TestFolder(const char* prefix) : prefix_(prefix) {}

    void SetUp() override
    {
        std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};
