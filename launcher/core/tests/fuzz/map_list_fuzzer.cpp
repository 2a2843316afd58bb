// Any bytes as the content of map_list.ltx, and as a text that the tokenizer walks without
// a terminating zero byte. Both copies are exactly as large as the input, so that ASan sees
// any read past the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "MapList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MapList maps;
    std::unique_ptr<char[]> file(new char[size]);
    if (size > 0)
        std::memcpy(file.get(), data, size);
    ParseMapList(file.get(), size, &maps);
    for (int type = 1; type <= 3; ++type) {
        if (maps.Count(type) < 0 || maps.Count(type) > MAX_MAPS_PER_TYPE)
            __builtin_trap();
        for (int i = 0; i < maps.Count(type); ++i)
            if (std::memchr(maps.Name(type, i), 0, MAP_NAME_SIZE) == nullptr)
                __builtin_trap();
    }

    const char* cursor = file.get();
    const char* end = file.get() + size;
    char token[TOKEN_SIZE];
    while (GetToken(&cursor, end, token)) {
        if (cursor < file.get() || cursor > end)
            __builtin_trap();
        if (std::memchr(token, 0, TOKEN_SIZE) == nullptr)
            __builtin_trap();
    }
    return 0;
}
