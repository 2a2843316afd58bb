// The layer's own DirectPlay 8 client: enough of IDirectPlay8Client for a synchronous LAN
// host enumeration, speaking the real enumeration datagrams over UDP.
//
// EnumHosts sends the query (a broadcast on every interface, or to the host the host address
// names), and while it waits, a receiving thread reads the answers and queues the valid ones
// for a dispatching thread, which calls the message handler with
// DPN_MSGID_ENUM_HOSTS_RESPONSE in the order the answers arrived. (One dispatcher is enough:
// the launcher's handler is short, and a second one could let a later answer overtake an
// earlier one, where the first answer of a server must win.) Each session (instance GUID) is
// handed on once per search, with its first answer; repeats are dropped before they are
// queued. When the time-out after the last query has passed, the receiver reads what is
// still waiting in the socket (for at most 100 ms), every answer queued by then is delivered,
// the threads end and EnumHosts returns; no handler runs after that. Close cancels a search
// that is running on another thread, drops what is queued, and returns once its handlers
// have finished.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "DirectPlay8.h"

// Limits of one search, so that a flood of answers cannot exhaust memory or time.
constexpr size_t ENUM_MAX_DATAGRAM = 65536;  // larger datagrams are not UDP/IPv4 ones
constexpr size_t ENUM_MAX_INSTANCES = 1024;  // distinct sessions; answers of more are dropped
// Distinct sessions one sender address may have accepted in a search. A machine may host a
// few servers, not hundreds: a sender that makes up sessions (with any source port) takes at
// most this many of the slots above and never pushes out the servers of other machines.
constexpr size_t ENUM_MAX_SESSIONS_PER_SENDER = 16;
// Only the first answer of each accepted session waits for the handler, so the queue holds
// at most ENUM_MAX_INSTANCES answers of at most ENUM_MAX_DATAGRAM bytes (64 MB at the very
// worst, from 64 or more sender addresses); it needs no cap of its own, and a burst of big
// answers never pushes out a small one. The socket asks for a receive buffer of the same
// size, so that such a burst waits in the kernel rather than being dropped there, good answers
// with it: the system's default is far smaller (on Linux a few MB; granted past it only to
// root), and 64 KB answers from a few dozen hosts at once would fill it.
constexpr int ENUM_RECEIVE_BUFFER = int(ENUM_MAX_INSTANCES * ENUM_MAX_DATAGRAM);
// Sessions that answered once the search had ENUM_MAX_INSTANCES are counted, not kept (each
// sender's within its ENUM_MAX_SESSIONS_PER_SENDER), so that a tool can say that more servers
// answered than it shows; counted up to this many.
constexpr size_t ENUM_MAX_COUNTED_OVERFLOW = 64 * 1024;

// The sessions that answered the last search to end in this process but found its list full:
// answered, not handed on. Never more than ENUM_MAX_COUNTED_OVERFLOW.
size_t LastSearchOverflow();
constexpr size_t ENUM_MAX_USER_DATA = 1024;  // the caller's payload in the query

// What 0 stands for in EnumHosts' count, retry interval and time-out.
constexpr DWORD ENUM_DEFAULT_COUNT = 5;
constexpr DWORD ENUM_DEFAULT_RETRY_MS = 1500;
constexpr DWORD ENUM_DEFAULT_TIMEOUT_MS = 1500;
// A host address without a port sends the query to the DPNSVR port, as DirectPlay does.
constexpr uint16_t DPNSVR_PORT = 6073;

class DirectPlay8Client final : public IDirectPlay8Client {
public:
    DirectPlay8Client() = default;

    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT Initialize(PVOID pvUserContext, PFNDPNMESSAGEHANDLER pfn, DWORD dwFlags) override;
    // Only the synchronous form (DPNENUMHOSTS_SYNC, no async handle). The application GUID of
    // the description, when not all zero, is sent and answers of other applications are
    // dropped. Returns DPN_OK after the time-out, DPNERR_USERCANCEL when Close ended it.
    HRESULT EnumHosts(DPN_APPLICATION_DESC* pApplicationDesc, IDirectPlay8Address* pAddrHost,
                      IDirectPlay8Address* pDeviceInfo, PVOID pUserEnumData, DWORD dwUserEnumDataSize,
                      DWORD dwEnumCount, DWORD dwRetryInterval, DWORD dwTimeOut, PVOID pvUserContext,
                      DPNHANDLE* pAsyncHandle, DWORD dwFlags) override;
    // Only the synchronous form; the name is kept for the session a client would join.
    HRESULT SetClientInfo(const DPN_PLAYER_INFO* pdpnPlayerInfo, PVOID pvAsyncContext, DPNHANDLE* pAsyncHandle,
                          DWORD dwFlags) override;
    // Cancels running searches and waits for them. Refused (DPNERR_INVALIDPARAM, nothing done)
    // when called from inside the message handler, which the wait would dead-lock.
    HRESULT Close(DWORD dwFlags) override;

private:
    ~DirectPlay8Client() override;

    std::atomic<uint32_t> m_refs{1};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_initialized = false;
    bool m_closing = false;
    int m_searches = 0;  // EnumHosts calls running
    PFNDPNMESSAGEHANDLER m_handler = nullptr;
    PVOID m_context = nullptr;
    std::u16string m_playerName;
};
