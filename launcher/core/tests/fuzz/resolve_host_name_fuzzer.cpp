// Any text as an address URL (and as a game type text). The reverse lookup is a stand-in that
// never touches the network: it answers for some addresses, with names that are sometimes
// longer than the field and sometimes hold the domain suffix.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "HostList.h"
#include "LocalDomainSuffix.h"

namespace {

bool Lookup(const uint8_t a[4], char* name, size_t size)
{
    if (a[0] % 3 == 0)
        return false;
    if (a[0] % 3 == 1) {
        std::snprintf(name, size, "h%u-%u-%u.corp.example.x", a[1], a[2], a[3]);
        return true;
    }
    const std::string longName(static_cast<size_t>(a[1]) * 4, 'n');
    std::snprintf(name, size, "%s.corp.example", longName.c_str());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLocalDomainSuffix(".corp.example");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> url(new char[size + 1]);
    if (size > 0)
        std::memcpy(url.get(), data, size);
    url[size] = '\0';

    char hostName[HOST_TEXT_SIZE + 1];
    hostName[HOST_TEXT_SIZE] = 0x55;  // a guard byte just past the field
    ResolveHostName(url.get(), hostName, Lookup);
    if (std::memchr(hostName, 0, HOST_TEXT_SIZE) == nullptr || hostName[HOST_TEXT_SIZE] != 0x55)
        __builtin_trap();
    if (std::strstr(hostName, ".corp.example") != nullptr)
        __builtin_trap();

    const int type = ParseGameType(url.get());
    if (type < 0 || type > 3)
        __builtin_trap();
    return 0;
}
