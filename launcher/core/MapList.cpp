#include "MapList.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Reads at most capacity bytes of the named file when it is a regular file; anything else by
// that name (a folder, a FIFO, a device) reads as no file. A FIFO's plain open would wait for
// a writer, before the window appears, for ever: the open does not wait, and only then is the
// kind looked at, on what was opened.
size_t ReadRegularFile(const char* name, char* data, size_t capacity)
{
    size_t size = 0;
#ifdef _WIN32
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return 0;
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG)
        size = std::fread(data, 1, capacity, file);
    std::fclose(file);
#else
    const int file = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return 0;
    struct stat info;
    if (fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
        while (size < capacity) {
            const ssize_t got = read(file, data + size, capacity - size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            size += static_cast<size_t>(got);
        }
    }
    close(file);
#endif
    return size;
}

// Every byte that is at most 32 as a signed 8-bit number: the control bytes and the blank, and
// also every byte from 128 up. So an unquoted name ends at its first non-ASCII byte.
bool IsSeparator(char c)
{
    return static_cast<signed char>(c) <= 32;
}

void CopyToken(const char* begin, const char* end, char* token)
{
    size_t length = static_cast<size_t>(end - begin);
    if (length > TOKEN_SIZE - 1)
        length = TOKEN_SIZE - 1;
    std::memcpy(token, begin, length);
    token[length] = '\0';
}

int SectionGameType(const char* word)
{
    if (std::strcmp(word, "deathmatch") == 0)
        return GAME_TYPE_DEATHMATCH;
    if (std::strcmp(word, "teamdeathmatch") == 0)
        return GAME_TYPE_TEAMDEATHMATCH;
    if (std::strcmp(word, "artefacthunt") == 0)
        return GAME_TYPE_ARTEFACTHUNT;
    return GAME_TYPE_UNKNOWN;
}

bool NoToken(const char** cursor, const char* end)
{
    *cursor = end;
    return false;
}

}  // namespace

void MapList::Clear()
{
    for (int& count : counts)
        count = 0;
}

int MapList::Count(int gameType) const
{
    return IsPlayableGameType(gameType) ? counts[gameType - 1] : 0;
}

const char* MapList::Name(int gameType, int index) const
{
    if (index < 0 || index >= Count(gameType))
        return nullptr;
    return names[gameType - 1][index];
}

bool GetToken(const char** cursor, const char* end, char* token)
{
    const char* p = *cursor;
    for (;;) {
        while (p < end && IsSeparator(*p))
            ++p;
        if (p >= end)
            return NoToken(cursor, end);

        const bool twoBytes = p + 1 < end;
        if (*p == ';' || *p == '#' || (*p == '/' && twoBytes && p[1] == '/')) {
            while (p < end && *p != '\n')
                ++p;
            if (p >= end)
                return NoToken(cursor, end);
            ++p;
            continue;
        }
        if (*p == '/' && twoBytes && p[1] == '*') {
            // The search starts behind the "/*", so "/*/" does not close itself.
            const char* q = p + 2;
            while (q + 1 < end && !(q[0] == '*' && q[1] == '/'))
                ++q;
            if (q + 1 >= end)
                return NoToken(cursor, end);
            p = q + 2;
            continue;
        }
        if (*p == '"' || *p == '\'') {
            const char quote = *p;
            const char* q = p + 1;
            while (q < end && *q != quote)
                ++q;
            if (q >= end)
                return NoToken(cursor, end);
            CopyToken(p + 1, q, token);
            *cursor = q + 1;
            return true;
        }
        const char* q = p;
        while (q < end && !IsSeparator(*q) && *q != ';')
            ++q;
        if (q >= end)
            return NoToken(cursor, end);
        CopyToken(p, q, token);
        *cursor = q;  // a ";" here starts a comment on the next call
        return true;
    }
}

void ParseMapList(const char* data, size_t size, MapList* maps)
{
    maps->Clear();
    if (size > MAP_LIST_READ_LIMIT)
        size = MAP_LIST_READ_LIMIT;
    if (size == 0)
        return;

    // The text ends at the first zero byte; a file of 1024 bytes or more is cut at 1023 so that
    // the terminating zero still fits the read buffer.
    char text[MAP_LIST_READ_LIMIT];
    size_t length = 0;
    while (length < size && length < MAP_LIST_READ_LIMIT - 1 && data[length] != '\0')
        ++length;
    std::memcpy(text, data, length);
    text[length] = '\0';
    const char* cursor = text;
    const char* end = text + length + 1;  // the zero byte is the last byte the tokenizer sees

    char token[TOKEN_SIZE];
    for (;;) {
        if (!GetToken(&cursor, end, token))
            return;
        const int gameType = SectionGameType(token);
        if (gameType == GAME_TYPE_UNKNOWN)
            return;  // also ends at an upper-case or misspelt word
        if (!GetToken(&cursor, end, token) || std::strcmp(token, "{") != 0)
            return;

        int& count = maps->counts[gameType - 1];
        count = 0;  // a second section for the same game type replaces the first
        for (;;) {
            if (!GetToken(&cursor, end, token))
                return;
            if (std::strcmp(token, "}") == 0)
                break;
            if (std::strcmp(token, "mapname") != 0)
                continue;
            if (!GetToken(&cursor, end, token))
                return;
            if (count == MAX_MAPS_PER_TYPE)
                continue;  // the page shows at most 20; more are dropped
            static_assert(TOKEN_SIZE <= MAP_NAME_SIZE, "a token always fits a name slot");
            std::memcpy(maps->names[gameType - 1][count], token, std::strlen(token) + 1);
            ++count;
        }
    }
}

void ReadMapList(MapList* maps)
{
    maps->Clear();
    char data[MAP_LIST_READ_LIMIT];
    const size_t size = ReadRegularFile("map_list.ltx", data, sizeof data);
    ParseMapList(data, size, maps);
}
