#include "DirectPlay8Client.h"

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "DirectPlay8Address.h"
#include "EnumPacket.h"
#include "UdpSocket.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr DWORD KNOWN_INITIALIZE_FLAGS = 0x7;  // DISABLEPARAMVAL, HINT_LANSESSION, DISABLELINKTUNING
constexpr size_t TRACKED_QUERIES = 64;         // recent queries whose answers are accepted
constexpr int RECEIVE_SLICE_MS = 20;           // how soon the receiver notices the end
// At the end, datagrams still waiting in the socket arrived in time and are read too, but
// for no longer than this: a flood that goes on must not hold the search open.
constexpr int FINAL_READ_MS = 100;

// Set on a dispatching thread while it serves a client, so that Close can refuse to wait for
// the very handler it is called from.
thread_local const void* t_dispatchingFor = nullptr;

std::atomic<size_t> g_lastSearchOverflow{0};

struct SentQuery {
    uint16_t payload;
    Clock::time_point sentAt;
};

struct PendingAnswer {
    std::vector<uint8_t> datagram;
    Ipv4Endpoint from;
    DWORD roundTripMs;
};

// Everything one EnumHosts call shares with its threads.
struct Search {
    const void* owner = nullptr;
    UdpSocket socket;
    bool checkApplication = false;
    uint8_t applicationGuid[16] = {};
    PFNDPNMESSAGEHANDLER handler = nullptr;
    PVOID handlerContext = nullptr;
    PVOID userContext = nullptr;
    IDirectPlay8Address* device = nullptr;

    std::mutex lock;
    std::condition_variable ready;
    std::atomic<bool> stopped{false};  // written under lock, read by the receiver without it
    bool received = false;             // the receiver has read its last datagram
    bool cancelled = false;            // Close ended the search: what is queued is dropped
    std::vector<SentQuery> sent;
    std::set<std::array<uint8_t, 16>> instances;  // sessions accepted: queued or delivered
    std::set<std::array<uint8_t, 16>> overflow;   // sessions counted once instances was full
    std::map<uint32_t, size_t> sessionsOf;        // sessions accepted or counted, by sender address
    std::deque<PendingAnswer> pending;            // at most one answer per accepted session
};

void guidToBytes(const GUID& g, uint8_t out[16])
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(g.Data1 >> (8 * i));
    out[4] = uint8_t(g.Data2);
    out[5] = uint8_t(g.Data2 >> 8);
    out[6] = uint8_t(g.Data3);
    out[7] = uint8_t(g.Data3 >> 8);
    std::memcpy(out + 8, g.Data4, 8);
}

GUID guidFromBytes(const uint8_t b[16])
{
    GUID g;
    g.Data1 = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    g.Data2 = uint16_t(b[4] | (b[5] << 8));
    g.Data3 = uint16_t(b[6] | (b[7] << 8));
    std::memcpy(g.Data4, b + 8, 8);
    return g;
}

bool isNullGuid(const GUID& g)
{
    uint8_t bytes[16];
    guidToBytes(g, bytes);
    for (uint8_t b : bytes)
        if (b != 0)
            return false;
    return true;
}

// A UTF-16 text of the datagram in a buffer of its own: aligned, and with its NUL.
std::vector<DPWCHAR> textOf(const ByteSpan& bytes)
{
    std::vector<DPWCHAR> text(bytes.size / 2 + 1, 0);
    for (size_t i = 0; i < bytes.size / 2; ++i)
        text[i] = DPWCHAR(bytes.data[2 * i] | (bytes.data[2 * i + 1] << 8));
    return text;
}

// Queues one datagram when it is an answer to this search from a session not yet accepted,
// and there is room for it. Only an accepted answer takes a session's slot, so that answers
// refused for want of room leave every slot to the servers that come later.
void accept(Search& s, const uint8_t* datagram, size_t size, const Ipv4Endpoint& from, Clock::time_point now)
{
    EnumResponsePacket r;
    if (!ParseEnumResponse(datagram, size, r))
        return;
    if (s.checkApplication && std::memcmp(r.applicationGuid, s.applicationGuid, 16) != 0)
        return;

    std::lock_guard<std::mutex> guard(s.lock);
    const SentQuery* query = nullptr;
    for (const SentQuery& q : s.sent)
        if (q.payload == r.payload)
            query = &q;
    if (query == nullptr)
        return;  // not an answer to anything we asked
    std::array<uint8_t, 16> instance;
    std::memcpy(instance.data(), r.instanceGuid, 16);
    if (s.instances.count(instance) != 0 || s.overflow.count(instance) != 0)
        return;                                     // a repeat: the first answer is on its way
    auto sender = s.sessionsOf.find(from.address);  // only accepted or counted senders get an entry
    const size_t fromSender = sender != s.sessionsOf.end() ? sender->second : 0;
    if (fromSender >= ENUM_MAX_SESSIONS_PER_SENDER)
        return;
    if (s.instances.size() >= ENUM_MAX_INSTANCES) {
        // Nothing is accepted from here on, so counting takes no slot from anyone.
        if (s.overflow.size() < ENUM_MAX_COUNTED_OVERFLOW) {
            s.overflow.insert(instance);
            ++s.sessionsOf[from.address];
        }
        return;
    }
    s.instances.insert(instance);
    ++s.sessionsOf[from.address];
    auto rtt = std::chrono::duration_cast<std::chrono::milliseconds>(now - query->sentAt);
    s.pending.push_back({std::vector<uint8_t>(datagram, datagram + size), from, DWORD(rtt.count())});
    s.ready.notify_one();
}

// Reads datagrams until the search stops, then what is still waiting in the socket, and
// queues the answers that belong to the search.
void receiveAnswers(Search& s)
{
    std::vector<uint8_t> buffer(ENUM_MAX_DATAGRAM);
    Clock::time_point finalReadEnds{};
    for (;;) {
        const bool stopping = s.stopped;
        if (stopping && finalReadEnds == Clock::time_point{})
            finalReadEnds = Clock::now() + std::chrono::milliseconds(FINAL_READ_MS);
        if (stopping && Clock::now() >= finalReadEnds)
            break;
        Ipv4Endpoint from;
        long size = s.socket.Receive(buffer.data(), buffer.size(), from, stopping ? 0 : RECEIVE_SLICE_MS);
        if (size < 0) {
            if (stopping)
                break;  // nothing left that came in time
            continue;
        }
        accept(s, buffer.data(), size_t(size), from, Clock::now());
    }
    std::lock_guard<std::mutex> guard(s.lock);
    s.received = true;
    s.ready.notify_all();
}

void deliver(Search& s, PendingAnswer& answer)
{
    EnumResponsePacket r;
    bool parsed = ParseEnumResponse(answer.datagram.data(), answer.datagram.size(), r);
    if (!parsed)
        return;  // checked on receipt; cannot happen

    std::vector<DPWCHAR> sessionName, password;
    DPN_APPLICATION_DESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = r.flags;
    desc.guidInstance = guidFromBytes(r.instanceGuid);
    desc.guidApplication = guidFromBytes(r.applicationGuid);
    desc.dwMaxPlayers = r.maxPlayers;
    desc.dwCurrentPlayers = r.currentPlayers;
    if (r.sessionName.data != nullptr) {
        sessionName = textOf(r.sessionName);
        desc.pwszSessionName = sessionName.data();
    }
    if (r.password.data != nullptr) {
        password = textOf(r.password);
        desc.pwszPassword = password.data();
    }
    desc.pvReservedData = const_cast<uint8_t*>(r.reservedData.data);
    desc.dwReservedDataSize = uint32_t(r.reservedData.size);
    desc.pvApplicationReservedData = const_cast<uint8_t*>(r.applicationReservedData.data);
    desc.dwApplicationReservedDataSize = uint32_t(r.applicationReservedData.size);

    IDirectPlay8Address* sender = DirectPlay8Address::MakeTcpIp(FormatIpv4(answer.from.address), answer.from.port);
    DPNMSG_ENUM_HOSTS_RESPONSE message;
    std::memset(&message, 0, sizeof message);
    message.dwSize = sizeof message;
    message.pAddressSender = sender;
    message.pAddressDevice = s.device;
    message.pApplicationDescription = &desc;
    message.pvResponseData = const_cast<uint8_t*>(r.replyData.data);
    message.dwResponseDataSize = DWORD(r.replyData.size);
    message.pvUserContext = s.userContext;
    message.dwRoundTripLatencyMS = answer.roundTripMs;
    s.handler(s.handlerContext, DPN_MSGID_ENUM_HOSTS_RESPONSE, &message);
    sender->Release();
}

// Hands queued answers to the handler, one at a time in arrival order, until the receiver
// has read its last datagram and the queue is empty: every answer that came in time is
// delivered. Only Close drops what is still queued.
void dispatchAnswers(Search& s)
{
    t_dispatchingFor = s.owner;
    for (;;) {
        PendingAnswer answer;
        {
            std::unique_lock<std::mutex> guard(s.lock);
            s.ready.wait(guard, [&] { return s.cancelled || s.received || !s.pending.empty(); });
            if (s.cancelled || s.pending.empty())
                break;
            answer = std::move(s.pending.front());
            s.pending.pop_front();
        }
        deliver(s, answer);
    }
    t_dispatchingFor = nullptr;
}

}  // namespace

size_t LastSearchOverflow()
{
    return g_lastSearchOverflow;
}

DirectPlay8Client::~DirectPlay8Client()
{
    if (m_initialized)
        Close(0);
}

uint32_t DirectPlay8Client::AddRef()
{
    return ++m_refs;
}

uint32_t DirectPlay8Client::Release()
{
    uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DirectPlay8Client::Initialize(PVOID pvUserContext, PFNDPNMESSAGEHANDLER pfn, DWORD dwFlags)
{
    if (pfn == nullptr)
        return DPNERR_INVALIDPARAM;
    if (dwFlags & ~KNOWN_INITIALIZE_FLAGS)
        return DPNERR_INVALIDFLAGS;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_initialized)
        return DPNERR_ALREADYINITIALIZED;
    if (!StartSocketLayer())
        return DPNERR_GENERIC;
    m_handler = pfn;
    m_context = pvUserContext;
    m_initialized = true;
    return DPN_OK;
}

HRESULT DirectPlay8Client::SetClientInfo(const DPN_PLAYER_INFO* pdpnPlayerInfo, PVOID, DPNHANDLE* pAsyncHandle,
                                         DWORD dwFlags)
{
    if (pdpnPlayerInfo == nullptr)
        return DPNERR_INVALIDPOINTER;
    if (!(dwFlags & DPNSETCLIENTINFO_SYNC))
        return DPNERR_UNSUPPORTED;
    if (pAsyncHandle != nullptr || pdpnPlayerInfo->dwSize != sizeof(DPN_PLAYER_INFO))
        return DPNERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_initialized)
        return DPNERR_UNINITIALIZED;
    if (pdpnPlayerInfo->dwInfoFlags & DPNINFO_NAME) {
        m_playerName.clear();
        for (const DPWCHAR* p = pdpnPlayerInfo->pwszName; p != nullptr && *p != 0; ++p)
            m_playerName += char16_t(*p);
    }
    return DPN_OK;
}

HRESULT DirectPlay8Client::EnumHosts(DPN_APPLICATION_DESC* pApplicationDesc, IDirectPlay8Address* pAddrHost,
                                     IDirectPlay8Address* pDeviceInfo, PVOID pUserEnumData, DWORD dwUserEnumDataSize,
                                     DWORD dwEnumCount, DWORD dwRetryInterval, DWORD dwTimeOut, PVOID pvUserContext,
                                     DPNHANDLE* pAsyncHandle, DWORD dwFlags)
{
    if (!(dwFlags & DPNENUMHOSTS_SYNC))
        return DPNERR_UNSUPPORTED;
    if (pAsyncHandle != nullptr)
        return DPNERR_INVALIDPARAM;
    if (pApplicationDesc == nullptr)
        return DPNERR_INVALIDPOINTER;
    if (pApplicationDesc->dwSize != sizeof(DPN_APPLICATION_DESC))
        return DPNERR_INVALIDPARAM;
    if (dwUserEnumDataSize > ENUM_MAX_USER_DATA || (dwUserEnumDataSize != 0 && pUserEnumData == nullptr))
        return DPNERR_INVALIDPARAM;

    // Where the query goes: the named host, or a broadcast on every interface.
    uint16_t port = DPNSVR_PORT;
    std::vector<uint32_t> targets;
    if (pAddrHost != nullptr) {
        const DirectPlay8Address* host = dynamic_cast<const DirectPlay8Address*>(pAddrHost);
        if (host == nullptr || !host->HasSP(CLSID_DP8SP_TCPIP))
            return DPNERR_INVALIDHOSTADDRESS;
        uint32_t value = 0;
        if (host->GetPort(value)) {
            if (value == 0 || value > 0xFFFF)
                return DPNERR_INVALIDHOSTADDRESS;
            port = uint16_t(value);
        }
        std::string name;
        if (host->GetHostName(name) && !name.empty()) {
            uint32_t address = 0;
            if (!ResolveIpv4(name.c_str(), address))
                return DPNERR_INVALIDHOSTADDRESS;
            targets.push_back(address);
        }
    }
    uint16_t localPort = 0;
    if (pDeviceInfo != nullptr) {
        const DirectPlay8Address* device = dynamic_cast<const DirectPlay8Address*>(pDeviceInfo);
        if (device == nullptr || !device->HasSP(CLSID_DP8SP_TCPIP))
            return DPNERR_INVALIDDEVICEADDRESS;
        uint32_t value = 0;
        if (device->GetPort(value)) {
            if (value > 0xFFFF)
                return DPNERR_INVALIDDEVICEADDRESS;
            localPort = uint16_t(value);
        }
    }
    DWORD count = dwEnumCount != 0 ? dwEnumCount : ENUM_DEFAULT_COUNT;
    DWORD retryMs = dwRetryInterval != 0 ? dwRetryInterval : ENUM_DEFAULT_RETRY_MS;
    DWORD timeoutMs = dwTimeOut != 0 ? dwTimeOut : ENUM_DEFAULT_TIMEOUT_MS;

    Search s;
    s.owner = this;
    s.userContext = pvUserContext;
    s.checkApplication = !isNullGuid(pApplicationDesc->guidApplication);
    guidToBytes(pApplicationDesc->guidApplication, s.applicationGuid);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_initialized)
            return DPNERR_UNINITIALIZED;
        if (m_closing)
            return DPNERR_USERCANCEL;
        s.handler = m_handler;
        s.handlerContext = m_context;
        ++m_searches;
    }
    auto endSearch = [this] {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            --m_searches;
        }
        m_changed.notify_all();
    };
    if (!s.socket.Open(localPort, true, false)) {
        endSearch();
        return DPNERR_INVALIDDEVICEADDRESS;  // e.g. its port is taken
    }
    s.socket.AskReceiveBuffer(ENUM_RECEIVE_BUFFER);
    if (targets.empty())
        targets = BroadcastAddresses();
    DirectPlay8Address* device = new DirectPlay8Address;
    uint32_t boundPort = s.socket.LocalPort();
    device->SetSP(&CLSID_DP8SP_TCPIP);
    device->AddComponent(DPNA_KEY_PORT, &boundPort, sizeof boundPort, DPNA_DATATYPE_DWORD);
    s.device = device;

    std::thread receiver(receiveAnswers, std::ref(s));
    std::thread dispatcher(dispatchAnswers, std::ref(s));

    std::mt19937 random(std::random_device{}());
    uint16_t payload = uint16_t(random());
    bool cancelled = false;
    for (DWORD k = 0; k < count && !cancelled; ++k) {
        EnumQueryPacket query;
        query.payload = payload;
        payload = uint16_t(payload + 1 + random() % 0x7FFF);  // the next one differs from the last
        query.hasApplicationGuid = s.checkApplication;
        std::memcpy(query.applicationGuid, s.applicationGuid, 16);
        query.userData = {static_cast<const uint8_t*>(pUserEnumData), dwUserEnumDataSize};
        std::vector<uint8_t> datagram = BuildEnumQuery(query);
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (s.sent.size() == TRACKED_QUERIES)
                s.sent.erase(s.sent.begin());
            s.sent.push_back({query.payload, Clock::now()});
        }
        for (uint32_t target : targets)
            s.socket.SendTo({target, port}, datagram.data(), datagram.size());

        // The time-out counts from the last query; the retry interval separates the others.
        DWORD waitMs = k + 1 < count ? retryMs : timeoutMs;
        std::unique_lock<std::mutex> guard(m_lock);
        cancelled = m_changed.wait_for(guard, std::chrono::milliseconds(waitMs), [this] { return m_closing; });
    }

    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.stopped = true;
        s.cancelled = cancelled;
    }
    s.ready.notify_all();
    receiver.join();
    dispatcher.join();
    g_lastSearchOverflow = s.overflow.size();
    s.socket.Close();
    device->Release();
    endSearch();
    return cancelled ? DPNERR_USERCANCEL : DPN_OK;
}

HRESULT DirectPlay8Client::Close(DWORD)
{
    if (t_dispatchingFor == this)
        return DPNERR_INVALIDPARAM;
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_initialized)
        return DPNERR_UNINITIALIZED;
    m_closing = true;
    m_changed.notify_all();
    m_changed.wait(guard, [this] { return m_searches == 0; });
    m_initialized = false;
    m_closing = false;
    m_handler = nullptr;
    m_context = nullptr;
    m_playerName.clear();
    guard.unlock();
    StopSocketLayer();
    return DPN_OK;
}
