#include "LocalDomainSuffix.h"

#include <mutex>

#include "HostList.h"

#ifndef DRIFTER_LOCAL_DOMAIN_SUFFIX
#define DRIFTER_LOCAL_DOMAIN_SUFFIX ""
#endif

namespace {

std::string& Suffix() {
  // Found once, at first use; the machine's domain costs a name-service query.
  static std::string suffix = [] {
    std::string built = DRIFTER_LOCAL_DOMAIN_SUFFIX;
    return built.empty() ? MachineDomainSuffix() : built;
  }();
  return suffix;
}

}  // namespace

std::string LocalDomainSuffix() { return Suffix(); }

void SetLocalDomainSuffix(const std::string& suffix) {
  std::lock_guard<std::mutex> guard(g_HostListLock);
  Suffix() = suffix;
}
