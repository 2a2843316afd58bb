#include "HostList.h"

#include <cctype>
#include <cstring>
#include <string>

#include "GameType.h"
#include "LocalDomainSuffix.h"
#include "WideText.h"

std::vector<HostRecord> g_HostList;
HostListLock g_HostListLock;

namespace {

constexpr size_t URL_SIZE = 1024;        // the URL and the hostname value: 1023 characters
constexpr size_t GAME_TYPE_TEXT_SIZE = 1024;
constexpr size_t LOOKUP_NAME_SIZE = 1025;  // room for any DNS name

// A number read in the manner of atoi, reduced to its low 8 bits. Reducing as we go keeps an
// overlong run of digits defined; the low 8 bits come out the same.
uint8_t ReadAddressByte(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  unsigned value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = (value * 10 + static_cast<unsigned>(*p - '0')) & 0xFF;
  if (negative) value = (0x100 - value) & 0xFF;
  return static_cast<uint8_t>(value);
}

// Copies at most size - 1 bytes of text and a NUL.
void CopyText(char* dst, size_t size, const char* src, size_t length) {
  if (length > size - 1) length = size - 1;
  std::memcpy(dst, src, length);
  dst[length] = '\0';
}

bool EqualIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

}  // namespace

void ResolveHostName(const char* url, char* hostName, ReverseLookupFn lookup) {
  hostName[0] = '\0';
  if (url == nullptr || lookup == nullptr) return;
  const char* key = std::strstr(url, "hostname=");
  if (key == nullptr) return;
  const char* begin = key + std::strlen("hostname=");
  const char* semicolon = std::strchr(begin, ';');
  const size_t length = semicolon != nullptr ? static_cast<size_t>(semicolon - begin) : std::strlen(begin);
  char value[URL_SIZE];
  CopyText(value, sizeof value, begin, length);

  // Four numbers: the first from the start, each further one from behind the next dot.
  uint8_t address[4];
  const char* p = value;
  address[0] = ReadAddressByte(p);
  for (int i = 1; i < 4; ++i) {
    p = std::strchr(p, '.');
    if (p == nullptr) return;
    ++p;
    address[i] = ReadAddressByte(p);
  }

  char name[LOOKUP_NAME_SIZE] = "";
  if (!lookup(address, name, sizeof name)) return;
  name[sizeof name - 1] = '\0';
  CopyText(hostName, HOST_TEXT_SIZE, name, std::strlen(name));

  // Wherever the suffix stands in the name, not only at its end. An empty suffix cuts nothing.
  const std::string suffix = LocalDomainSuffix();
  if (!suffix.empty()) {
    char* at = std::strstr(hostName, suffix.c_str());
    if (at != nullptr) *at = '\0';
  }
}

int ParseGameType(const char* text) {
  if (text == nullptr) return GAME_TYPE_UNKNOWN;
  char name[GAME_TYPE_TEXT_SIZE];
  CopyText(name, sizeof name, text, std::strlen(text));
  if (char* slash = std::strchr(name, '/')) *slash = '\0';
  // "END_LIST" closes the table and is not a name.
  for (int type = GAME_TYPE_UNKNOWN; type <= GAME_TYPE_ARTEFACTHUNT; ++type)
    if (EqualIgnoringCase(name, GAME_TYPE_NAMES[type])) return type;
  return GAME_TYPE_UNKNOWN;
}

void AddHostResponse(const HostResponse& response, ReverseLookupFn lookup) {
  // Held from the duplicate scan to the append, so two answers of one server racing on
  // different handler threads cannot both be added.
  std::lock_guard<HostListLock> guard(g_HostListLock);
  for (const HostRecord& listed : g_HostList)
    if (listed.appDesc.guidInstance == response.appDesc.guidInstance) return;

  HostRecord record;
  std::memset(&record, 0, sizeof record);

  IDirectPlay8Address* duplicate = nullptr;
  if (response.pAddressSender != nullptr && response.pAddressSender->Duplicate(&duplicate) >= 0)
    record.pAddress = duplicate;

  record.appDesc = response.appDesc;
  record.appDesc.pwszSessionName = nullptr;
  record.appDesc.pwszPassword = nullptr;
  record.appDesc.pvReservedData = nullptr;
  record.appDesc.dwReservedDataSize = 0;

  char url[URL_SIZE] = "";
  if (record.pAddress != nullptr) {
    DPDWORD size = URL_SIZE;
    if (record.pAddress->GetURLA(url, &size) < 0) url[0] = '\0';
    url[URL_SIZE - 1] = '\0';  // a URL that filled the buffer is cut, never read past it
  }
  ResolveHostName(url, record.szHostName, lookup);

  // Unsigned arithmetic: a count of 0 comes out as -1.
  record.nPlayers = static_cast<int32_t>(response.appDesc.dwCurrentPlayers - 1u);
  record.nGameType = GAME_TYPE_UNKNOWN;
  if (response.pvApplicationReservedData != nullptr) {
    // The text ends at its first NUL and never runs past the data.
    const char* data = static_cast<const char*>(response.pvApplicationReservedData);
    const size_t size = response.dwApplicationReservedDataSize;
    size_t length = 0;
    while (length < size && length < GAME_TYPE_TEXT_SIZE - 1 && data[length] != '\0') ++length;
    char text[GAME_TYPE_TEXT_SIZE];
    CopyText(text, sizeof text, data, length);
    record.nGameType = ParseGameType(text);
  }
  if (response.pwszSessionName != nullptr)
    WideToNarrow(response.pwszSessionName, record.szLevel, sizeof record.szLevel);

  g_HostList.push_back(record);
}

void ClearHosts() {
  std::lock_guard<HostListLock> guard(g_HostListLock);
  for (HostRecord& record : g_HostList)
    if (record.pAddress != nullptr) record.pAddress->Release();
  std::vector<HostRecord>().swap(g_HostList);  // frees the storage too
}

size_t GetHostCount() { return g_HostList.size(); }

const HostRecord* GetHostRecord(size_t index) {
  return index < g_HostList.size() ? &g_HostList[index] : nullptr;
}
