#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "LocalDomainSuffix.h"

// The part of the machine's fully qualified name from its first dot: the host name itself
// when it holds a dot, otherwise its canonical name from the resolver.
std::string MachineDomainSuffix()
{
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0)
        return std::string();
    if (const char* dot = std::strchr(host, '.'))
        return dot;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0)
        return std::string();
    std::string suffix;
    if (result != nullptr && result->ai_canonname != nullptr)
        if (const char* dot = std::strchr(result->ai_canonname, '.'))
            suffix = dot;
    freeaddrinfo(result);
    return suffix;
}
