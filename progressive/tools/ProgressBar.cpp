/*
 * Keeps a progress bar below the printed lines by erasing it, printing, and drawing it again. When
 * standard error is no terminal, drawing and erasing do nothing.
 */
#include "ProgressBar.h"

#include <unistd.h>

ProgressBar::ProgressBar(size_t total) : total_(total), shown_(isatty(2) == 1)
{
    Draw();
}

ProgressBar::~ProgressBar()
{
    Erase();
}

void ProgressBar::Done(FILE* stream, const std::string& line)
{
    Erase();
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
    ++done_;
    Draw();
}

void ProgressBar::Draw()
{
    if (!shown_)
        return;
    constexpr size_t kWidth = 30;
    // 3 of 10 files fill 3 * 30 / 10 = 9 cells; a total of 0 shows a full bar instead of dividing
    // by zero.
    const size_t filled = total_ ? done_ * kWidth / total_ : kWidth;
    std::string bar(filled, '#');
    bar.append(kWidth - filled, '.');
    std::fprintf(stderr, "[%s] %zu/%zu files", bar.c_str(), done_, total_);
    std::fflush(stderr);
}

void ProgressBar::Erase()
{
    if (!shown_)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}
