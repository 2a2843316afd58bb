#include "LocalDomainSuffix.h"

#include <mutex>

#include "HostList.h"

#ifndef DRIFTER_LOCAL_DOMAIN_SUFFIX
#define DRIFTER_LOCAL_DOMAIN_SUFFIX ""
#endif

namespace {

// Read under g_HostListLock during a search (ResolveHostName runs inside AddHostResponse),
// written under it by SetLocalDomainSuffix.
struct Setting {
    bool known = false;
    std::string suffix;
};
Setting g_setting;

}  // namespace

std::string LocalDomainSuffix()
{
    if (!g_setting.known) {
        // Only when nothing was set: the machine's domain may cost a name-service query.
        const std::string built = DRIFTER_LOCAL_DOMAIN_SUFFIX;
        g_setting.suffix = built.empty() ? MachineDomainSuffix() : built;
        g_setting.known = true;
    }
    return g_setting.suffix;
}

void SetLocalDomainSuffix(const std::string& suffix)
{
    std::lock_guard<HostListLock> guard(g_HostListLock);
    g_setting.suffix = suffix;
    g_setting.known = true;
}
