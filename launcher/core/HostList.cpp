// Winsock 2 before any header that brings windows.h (the SDK's dplay8.h does).
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <sys/socket.h>
#endif

#include "HostList.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "GameType.h"
#include "LocalDomainSuffix.h"
#include "TextCompare.h"
#include "WideText.h"

std::vector<HostRecord> g_HostList;
HostListLock g_HostListLock;

namespace {

constexpr size_t URL_SIZE = 1024;  // the URL and the hostname value: 1023 characters
constexpr size_t GAME_TYPE_TEXT_SIZE = 1024;
constexpr size_t LOOKUP_NAME_SIZE = 1025;  // room for any DNS name
// Reverse lookups running at once, over every search. A silent name server holds each of
// them for the resolver's whole time-out (10 s and more by default), so lookups abandoned by
// one search may still run during the next; the cap keeps their threads few.
constexpr int MAX_LOOKUP_THREADS = 32;

// A number read in the manner of atoi, reduced to its low 8 bits. Reducing as we go keeps an
// overlong run of digits defined; the low 8 bits come out the same.
uint8_t ReadAddressByte(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = (value * 10 + static_cast<unsigned>(*p - '0')) & 0xFF;
    if (negative)
        value = (0x100 - value) & 0xFF;
    return static_cast<uint8_t>(value);
}

// Copies at most size - 1 bytes of text and a NUL.
void CopyText(char* dst, size_t size, const char* src, size_t length)
{
    if (length > size - 1)
        length = size - 1;
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

// The IPv4 address of a URL's first "hostname=" value: four numbers, the first from the
// start of the value, each further one from behind the next dot. False when there is no
// such value or it holds fewer than three dots.
bool ReadHostAddress(const char* url, uint8_t address[4])
{
    if (url == nullptr)
        return false;
    const char* key = std::strstr(url, "hostname=");
    if (key == nullptr)
        return false;
    const char* begin = key + std::strlen("hostname=");
    const char* semicolon = std::strchr(begin, ';');
    const size_t length = semicolon != nullptr ? static_cast<size_t>(semicolon - begin) : std::strlen(begin);
    char value[URL_SIZE];
    CopyText(value, sizeof value, begin, length);
    const char* p = value;
    address[0] = ReadAddressByte(p);
    for (int i = 1; i < 4; ++i) {
        p = std::strchr(p, '.');
        if (p == nullptr)
            return false;
        ++p;
        address[i] = ReadAddressByte(p);
    }
    return true;
}

void FormatDotted(const uint8_t address[4], char* hostName)
{
    in_addr a;
    std::memcpy(&a, address, 4);
    if (inet_ntop(AF_INET, &a, hostName, HOST_TEXT_SIZE) == nullptr)
        hostName[0] = '\0';
}

// Puts a looked-up name in place of the dotted address in hostName, cut where the local
// domain suffix begins (anywhere in the name, not only at its end). A name that is empty
// after the cut, or does not fit the field, leaves the dotted address: a cut name could
// reach another machine, or none. Called under g_HostListLock, which guards the suffix.
void ApplyLookedUpName(const char* name, char* hostName)
{
    std::string kept = name;
    const std::string suffix = LocalDomainSuffix();
    if (!suffix.empty()) {
        const size_t at = kept.find(suffix);
        if (at != std::string::npos)
            kept.resize(at);
    }
    if (kept.empty() || kept.size() > HOST_TEXT_SIZE - 1)
        return;
    CopyText(hostName, HOST_TEXT_SIZE, kept.c_str(), kept.size());
}

// One reverse lookup, shared by every record of its address within one search.
struct NameLookup {
    uint8_t address[4] = {};
    ReverseLookupFn lookup = nullptr;
    bool done = false;
    bool found = false;
    char name[LOOKUP_NAME_SIZE] = "";
};

// The lookups of one search. Its own lock guards it, never taken together with
// g_HostListLock. Lookup threads hold a reference, so a batch outlives a search whose
// lookups were abandoned.
struct LookupBatch {
    // The threads of an abandoned batch run on alone (a silent name server can hold one for
    // the resolver's whole time-out); the last of them may be the one that destroys it.
    ~LookupBatch()
    {
        for (std::thread& worker : workers)
            worker.detach();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::deque<NameLookup> lookups;  // a deque: pointers into it stay valid as it grows
    std::map<uint32_t, NameLookup*> byAddress;
    std::vector<std::pair<size_t, const NameLookup*>> records;  // record index, its lookup
    size_t next = 0;                                            // the first lookup no thread has taken yet
    size_t finished = 0;                                        // lookups done
    int threads = 0;
    // Joined once every lookup is done, so that no thread of a search outlives it where it
    // need not; detached otherwise.
    std::vector<std::thread> workers;
    bool closed = false;  // abandoned or awaited: nothing more is taken or read
};

std::atomic<int> g_lookupThreads{0};
std::shared_ptr<LookupBatch> g_lookups;  // the current search's; guarded by g_HostListLock

void RunLookups(std::shared_ptr<LookupBatch> batch)
{
    std::unique_lock<std::mutex> guard(batch->lock);
    while (!batch->closed && batch->next < batch->lookups.size()) {
        NameLookup& job = batch->lookups[batch->next++];
        guard.unlock();
        char name[LOOKUP_NAME_SIZE] = "";
        const bool found = job.lookup(job.address, name, sizeof name);
        name[sizeof name - 1] = '\0';
        guard.lock();
        job.found = found;
        std::memcpy(job.name, name, sizeof name);
        job.done = true;
        ++batch->finished;
        batch->changed.notify_all();
    }
    --batch->threads;
    guard.unlock();
    --g_lookupThreads;
}

// Queues the lookup of a record's address, or joins the one already queued for it, and
// starts another thread when the lookups outnumber the threads and the cap allows. A lookup that gets no thread
// before the search is awaited leaves its records with the dotted address.
void StartLookup(const std::shared_ptr<LookupBatch>& batch, size_t index, const uint8_t address[4],
                 ReverseLookupFn lookup)
{
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(batch->lock);
        if (batch->closed)
            return;
        uint32_t key;
        std::memcpy(&key, address, 4);
        NameLookup*& job = batch->byAddress[key];
        if (job == nullptr) {
            batch->lookups.emplace_back();
            job = &batch->lookups.back();
            std::memcpy(job->address, address, 4);
            job->lookup = lookup;
        }
        batch->records.emplace_back(index, job);
        // A thread that has taken a lookup is held by it until the name server answers, so every
        // lookup not yet finished needs a thread of its own, up to the cap.
        const size_t unfinished = batch->lookups.size() - batch->finished;
        if (static_cast<size_t>(batch->threads) < unfinished) {
            if (g_lookupThreads.fetch_add(1) < MAX_LOOKUP_THREADS) {
                ++batch->threads;
                start = true;
            } else {
                --g_lookupThreads;
            }
        }
    }
    if (!start)
        return;
    std::thread worker;
    try {
        worker = std::thread(RunLookups, batch);
    } catch (const std::system_error&) {  // no thread to be had: the lookup waits for another
        std::lock_guard<std::mutex> guard(batch->lock);
        --batch->threads;
        --g_lookupThreads;
        return;
    }
    std::lock_guard<std::mutex> guard(batch->lock);
    if (batch->closed)
        worker.detach();  // awaited meanwhile: the thread finds nothing to take and ends
    else
        batch->workers.push_back(std::move(worker));
}

void Abandon(const std::shared_ptr<LookupBatch>& batch)
{
    if (batch == nullptr)
        return;
    std::lock_guard<std::mutex> guard(batch->lock);
    batch->closed = true;
}

}  // namespace

void ResolveHostName(const char* url, char* hostName, ReverseLookupFn lookup)
{
    hostName[0] = '\0';
    uint8_t address[4];
    if (!ReadHostAddress(url, address))
        return;
    FormatDotted(address, hostName);
    char name[LOOKUP_NAME_SIZE] = "";
    if (lookup == nullptr || !lookup(address, name, sizeof name))
        return;
    name[sizeof name - 1] = '\0';
    ApplyLookedUpName(name, hostName);
}

int ParseGameType(const char* text)
{
    if (text == nullptr)
        return GAME_TYPE_UNKNOWN;
    char name[GAME_TYPE_TEXT_SIZE];
    CopyText(name, sizeof name, text, std::strlen(text));
    if (char* slash = std::strchr(name, '/'))
        *slash = '\0';
    // "END_LIST" closes the table and is not a name.
    for (int type = GAME_TYPE_UNKNOWN; type <= GAME_TYPE_ARTEFACTHUNT; ++type)
        if (CompareNoCase(name, GAME_TYPE_NAMES[type]) == 0)
            return type;
    return GAME_TYPE_UNKNOWN;
}

void AddHostResponse(const HostResponse& response, ReverseLookupFn lookup)
{
    std::shared_ptr<LookupBatch> batch;
    size_t index = 0;
    uint8_t address[4] = {};
    {
        // Held from the duplicate scan to the append, so two answers of one server racing on
        // different handler threads cannot both be added. The lookup runs after it.
        std::lock_guard<HostListLock> guard(g_HostListLock);
        for (const HostRecord& listed : g_HostList)
            if (listed.appDesc.guidInstance == response.appDesc.guidInstance)
                return;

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
            if (record.pAddress->GetURLA(url, &size) < 0)
                url[0] = '\0';
            url[URL_SIZE - 1] = '\0';  // a URL that filled the buffer is cut, never read past it
        }
        const bool hasAddress = ReadHostAddress(url, address);
        if (hasAddress)
            FormatDotted(address, record.szHostName);

        // Unsigned arithmetic: a count of 0 comes out as -1.
        record.nPlayers = static_cast<int32_t>(response.appDesc.dwCurrentPlayers - 1u);
        record.nGameType = GAME_TYPE_UNKNOWN;
        if (response.pvApplicationReservedData != nullptr) {
            // The text ends at its first NUL and never runs past the data.
            const char* data = static_cast<const char*>(response.pvApplicationReservedData);
            const size_t size = response.dwApplicationReservedDataSize;
            size_t length = 0;
            while (length < size && length < GAME_TYPE_TEXT_SIZE - 1 && data[length] != '\0')
                ++length;
            char text[GAME_TYPE_TEXT_SIZE];
            CopyText(text, sizeof text, data, length);
            record.nGameType = ParseGameType(text);
        }
        if (response.pwszSessionName != nullptr)
            WideToNarrow(response.pwszSessionName, record.szLevel, sizeof record.szLevel);

        g_HostList.push_back(record);
        index = g_HostList.size() - 1;
        if (hasAddress && lookup != nullptr) {
            if (g_lookups == nullptr)
                g_lookups = std::make_shared<LookupBatch>();
            batch = g_lookups;
        }
    }
    if (batch != nullptr)
        StartLookup(batch, index, address, lookup);
}

void AwaitHostNames(unsigned timeoutMs)
{
    std::shared_ptr<LookupBatch> batch;
    {
        std::lock_guard<HostListLock> guard(g_HostListLock);
        batch = g_lookups;
    }
    if (batch == nullptr)
        return;
    std::vector<std::pair<size_t, std::string>> names;
    std::vector<std::thread> workers;
    bool allDone = false;
    {
        std::unique_lock<std::mutex> guard(batch->lock);
        batch->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                [&] { return batch->finished == batch->lookups.size(); });
        batch->closed = true;
        allDone = batch->finished == batch->lookups.size();
        workers.swap(batch->workers);
        for (const auto& [index, job] : batch->records)
            if (job->done && job->found)
                names.emplace_back(index, job->name);
    }
    // With every lookup done, each thread is on its way out: joined, it has let go of the
    // batch when the search ends (a thread still ending while a leak check of the process runs
    // would hold the batch where no check sees it). A thread still waiting for its name server
    // cannot be joined without waiting for the resolver: it is left to end alone.
    for (std::thread& worker : workers) {
        if (allDone)
            worker.join();
        else
            worker.detach();
    }
    std::lock_guard<HostListLock> guard(g_HostListLock);
    if (g_lookups != batch)
        return;           // the list was cleared meanwhile
    g_lookups = nullptr;  // answers that still come start a batch of their own
    for (const auto& [index, name] : names)
        if (index < g_HostList.size())
            ApplyLookedUpName(name.c_str(), g_HostList[index].szHostName);
}

void ClearHosts()
{
    std::shared_ptr<LookupBatch> abandoned;
    {
        std::lock_guard<HostListLock> guard(g_HostListLock);
        for (HostRecord& record : g_HostList)
            if (record.pAddress != nullptr)
                record.pAddress->Release();
        std::vector<HostRecord>().swap(g_HostList);  // frees the storage too
        abandoned.swap(g_lookups);
    }
    Abandon(abandoned);
}

size_t GetHostCount()
{
    return g_HostList.size();
}

const HostRecord* GetHostRecord(size_t index)
{
    return index < g_HostList.size() ? &g_HostList[index] : nullptr;
}
