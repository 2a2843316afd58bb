// The local DNS domain suffix (a dot and the domain, e.g. ".corp.example") that is cut from
// resolved server names.
//
// Its value is, in this order: what SetLocalDomainSuffix last set; the build-time value
// DRIFTER_LOCAL_DOMAIN_SUFFIX when it is not empty; otherwise the machine's own DNS domain,
// found once at first use. An empty suffix cuts nothing.
#pragma once

#include <string>

// The suffix in effect. Read by ResolveHostName: during a search under g_HostListLock, and
// otherwise only on the thread that sets it.
std::string LocalDomainSuffix();

// Overrides the suffix (a binding setting, or tests). Takes g_HostListLock, so it must not be
// called while holding it.
void SetLocalDomainSuffix(const std::string& suffix);

// The machine's own DNS domain with a leading dot, or "" when it has none (platform file).
std::string MachineDomainSuffix();
