// The map list file "map_list.ltx": map names grouped by game type, and its tokenizer.
#pragma once

#include <cstddef>

#include "GameType.h"

constexpr int MAX_MAPS_PER_TYPE = 20;         // further names of one section are dropped
constexpr size_t MAP_NAME_SIZE = 1024;        // 1023 bytes of name and a NUL
constexpr size_t MAP_LIST_READ_LIMIT = 1024;  // bytes read from the file; the text holds 1023
constexpr size_t TOKEN_SIZE = 1024;

// Up to MAX_MAPS_PER_TYPE names for each game type 1 to 3, in file order, kept byte for byte.
struct MapList {
    char names[GAME_TYPE_COUNT][MAX_MAPS_PER_TYPE][MAP_NAME_SIZE];
    int counts[GAME_TYPE_COUNT];

    void Clear();
    int Count(int gameType) const;                    // 0 for numbers outside 1..3
    const char* Name(int gameType, int index) const;  // null when out of range
};

// Reads the next token of the text [*cursor, end) into token (TOKEN_SIZE bytes), skipping
// separators and comments, and moves *cursor past it. end lies just past the text's
// terminating zero byte. Returns false when no token is left. A token longer than 1023 bytes
// (only possible in a text longer than the file's) is cut to 1023 bytes.
bool GetToken(const char** cursor, const char* end, char* token);

// Parses file content as read: the text is what precedes the first zero byte among the first
// MAP_LIST_READ_LIMIT bytes, and at most 1023 bytes of it (a longer file is cut there).
void ParseMapList(const char* data, size_t size, MapList* maps);

// Empties maps and fills it from "map_list.ltx" in the working directory; a missing or empty
// file, or anything by that name that is not a regular file, leaves every game type without
// maps.
void ReadMapList(MapList* maps);
