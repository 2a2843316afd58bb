#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "HostList.h"

// getnameinfo is the resolver's thread-safe interface. NI_NAMEREQD: an address without a
// name is no answer, rather than its dotted form.
bool LookupHostByAddress(const uint8_t address[4], char* name, size_t nameSize)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    std::memcpy(&peer.sin_addr, address, 4);
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), sizeof peer, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return false;
    if (nameSize == 0)
        return true;
    std::strncpy(name, host, nameSize - 1);
    name[nameSize - 1] = '\0';
    return true;
}
