#include <winsock2.h>

#include <cstring>

#include "HostList.h"

// Needs the socket layer, which the launcher starts at start-up. The answer lives in
// per-thread storage of the socket layer and is copied out at once.
bool LookupHostByAddress(const uint8_t address[4], char* name, size_t nameSize)
{
    const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(address), 4, AF_INET);
    if (host == nullptr || host->h_name == nullptr)
        return false;
    if (nameSize == 0)
        return true;
    std::strncpy(name, host->h_name, nameSize - 1);
    name[nameSize - 1] = '\0';
    return true;
}
