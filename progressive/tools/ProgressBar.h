// One line per finished file, and on a terminal a bar below them that counts the files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class ProgressBar {
public:
    // The bar is drawn on standard error, and only when that is a terminal.
    explicit ProgressBar(size_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Prints `line` to `stream` above the bar, then counts one more file done.
    void Done(FILE* stream, const std::string& line);

private:
    void Draw();
    void Erase();

    size_t total_, done_ = 0;
    bool shown_;
};
