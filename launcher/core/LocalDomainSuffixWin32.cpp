#include <windows.h>

#include "LocalDomainSuffix.h"

// The primary DNS suffix of the machine, as the system holds it; no query goes out.
std::string MachineDomainSuffix()
{
    char domain[256] = "";
    DWORD size = sizeof domain;
    if (!GetComputerNameExA(ComputerNameDnsDomain, domain, &size) || domain[0] == '\0')
        return std::string();
    return std::string(".") + domain;
}
