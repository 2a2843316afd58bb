// The process-wide list of servers found by a LAN search, and the logic that turns one
// enumeration answer into a record. Free of DirectPlay itself: the answer's address object and
// the reverse DNS lookup are handed in, so tests need neither DirectPlay nor a network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "DirectPlayTypes.h"
#include "HostListLock.h"

constexpr size_t HOST_TEXT_SIZE = 128;  // szLevel, szHostName: 127 bytes and a NUL

// One server found, held by value. A new record starts with every byte zero.
struct HostRecord {
    // As received, with pwszSessionName, pwszPassword and pvReservedData null and
    // dwReservedDataSize 0. pvApplicationReservedData still points into the answer and must
    // never be read once AddHostResponse has returned.
    DPN_APPLICATION_DESC appDesc;
    IDirectPlay8Address* pAddress;  // owned duplicate of the responder's address, may be null
    char szLevel[HOST_TEXT_SIZE];   // the session name in the narrow code page; "" if none
    // The reverse DNS name cut at LocalDomainSuffix, or the dotted IPv4 address when the lookup
    // gave no name, failed, ran past its deadline or gave a name that does not fit; "" only when
    // the answer's address names no IPv4 address.
    char szHostName[HOST_TEXT_SIZE];
    int32_t nGameType;  // 1..3, 0 when the answer names none of them
    int32_t nPlayers;   // dwCurrentPlayers - 1
};

// The content of one enumeration answer. Nothing of it is kept after AddHostResponse returns
// except the duplicate of the address.
struct HostResponse {
    DPN_APPLICATION_DESC appDesc;           // the received description's fixed fields
    const DPWCHAR* pwszSessionName;         // null when the answer carries none
    const void* pvApplicationReservedData;  // null when the answer carries none
    uint32_t dwApplicationReservedDataSize;
    IDirectPlay8Address* pAddressSender;  // duplicated, never kept; may be null
};

// Reverse lookup of an IPv4 address (address[0] is the first byte of the dotted form).
// Writes the NUL-terminated name into name (nameSize bytes, cut to fit) and returns true, or
// returns false when there is no answer. Called on threads of its own, without any lock, and
// for several addresses at once.
typedef bool (*ReverseLookupFn)(const uint8_t address[4], char* name, size_t nameSize);

// The platform's own reverse lookup (getnameinfo on Linux, gethostbyaddr on Windows, where
// the socket layer must have been started).
bool LookupHostByAddress(const uint8_t address[4], char* name, size_t nameSize);

extern std::vector<HostRecord> g_HostList;
// Guards g_HostList against the DirectPlay handler threads. The only lock of the launcher;
// never held while taking another.
extern HostListLock g_HostListLock;

// Adds a record for a server whose instance GUID is not listed yet; a repeated answer adds
// nothing, so the first answer of a server wins. The duplicate scan and the append happen
// under g_HostListLock in one go, so two answers of one server can never both be added. The
// record is added at once with the dotted address as its host name; the reverse lookup of
// that address then runs on a thread of its own, outside the lock (one lookup per address
// and search, several addresses at once), and AwaitHostNames puts the names it found in.
void AddHostResponse(const HostResponse& response, ReverseLookupFn lookup);

// Waits at most timeoutMs for the reverse lookups started since the last ClearHosts, then
// writes the names found into their records (under the lock) and abandons the rest: their
// records keep the dotted address, and a lookup that answers later changes nothing. When
// every lookup answered in time, their threads have ended by the time it returns. Called
// once a search's answers are all in, before the list is read.
void AwaitHostNames(unsigned timeoutMs);

// The synchronous form for a single address URL: fills hostName (HOST_TEXT_SIZE bytes) from
// the "hostname=" value of a DirectPlay address URL by reverse lookup of its IPv4 address,
// cut where LocalDomainSuffix begins; the dotted address when the lookup gives no name (or
// there is no lookup function) or the name does not fit; empty when the value names no
// address.
void ResolveHostName(const char* url, char* hostName, ReverseLookupFn lookup);

// The game type named by the text before its first "/", compared without regard to case:
// 1 Deathmatch, 2 TeamDeathmatch, 3 ArtefactHunt, 0 for anything else ("UNKNOWN" included).
int ParseGameType(const char* text);

// Releases every record's address and empties the list, freeing its storage, and abandons
// the lookups still running for it. Takes the lock.
void ClearHosts();

// Read access for the client page. Taken without the lock: only between searches, when no
// DirectPlay handler can run.
size_t GetHostCount();
const HostRecord* GetHostRecord(size_t index);  // null when index is out of range
