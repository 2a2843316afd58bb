// Test helpers for the client layer over loopback unicast: a server thread that answers
// each query with whatever the test asks for, and a handler that records every message.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DirectPlay8Address.h"
#include "DirectPlay8Client.h"
#include "EnumPacket.h"
#include "UdpSocket.h"

constexpr uint32_t LOOPBACK = 0x7F000001;

// Answers every query that reaches its port (on 127.0.0.1) by calling respond, from its
// own thread, until it is destroyed.
class LoopbackServer {
public:
    using Respond = std::function<void(UdpSocket& socket, const Ipv4Endpoint& from, const EnumQueryPacket& query)>;

    // Port 0 lets the system choose a free port, which the test reads from port(). m_ok is settled
    // before the thread starts; check ok() before relying on the port.
    explicit LoopbackServer(Respond respond) : m_respond(std::move(respond))
    {
        StartSocketLayer();
        m_ok = m_socket.OpenAt({LOOPBACK, 0}, false, false);
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackServer()
    {
        // The thread must have ended before the socket is closed, as it may be inside Receive or
        // respond. A respond that blocks holds up this destructor too.
        m_stop = true;
        m_thread.join();
        m_socket.Close();
        StopSocketLayer();
    }
    bool ok() const { return m_ok; }
    uint16_t port() const { return m_socket.LocalPort(); }
    // Returns a copy, because the server thread may append at any moment. Entry i belongs to entry
    // i of userData(), but the two calls lock separately, so the later one may return more
    // entries.
    std::vector<EnumQueryPacket> queries()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_queries;
    }
    std::vector<std::vector<uint8_t>> userData()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_userData;
    }

private:
    void run()
    {
        std::vector<uint8_t> buffer(65536);
        while (!m_stop) {
            Ipv4Endpoint from;
            // The 20 ms limit is what lets the loop notice m_stop when no query arrives.
            long n = m_socket.Receive(buffer.data(), buffer.size(), from, 20);
            EnumQueryPacket q;
            if (n < 0 || !ParseEnumQuery(buffer.data(), size_t(n), q))
                continue;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_queries.push_back(q);
                // A parsed packet refers to its user data by pointer and size only, so the bytes
                // are copied here before the buffer is used for the next datagram.
                m_userData.emplace_back(q.userData.data, q.userData.data + q.userData.size);
            }
            // Called with the lock released, so respond may itself call queries() or userData(),
            // and a slow one does not block the test's thread.
            m_respond(m_socket, from, q);
        }
    }

    Respond m_respond;
    UdpSocket m_socket;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<EnumQueryPacket> m_queries;
    std::vector<std::vector<uint8_t>> m_userData;
    std::thread m_thread;
};

// One DPNMSG_ENUM_HOSTS_RESPONSE as the handler saw it, copied.
struct SeenAnswer {
    std::thread::id thread;
    // A plain struct copy: its pointers still refer to the message's memory. After the handler has
    // returned, use name and appReserved instead.
    DPN_APPLICATION_DESC desc;
    // Tells a session without a name (null pointer) from one whose name is empty.
    bool hasName = false;
    std::u16string name;
    std::vector<uint8_t> appReserved, reply;
    std::string senderUrl, deviceUrl;
    PVOID userContext = nullptr;
    // The GUID's 16 raw bytes, zeros included, as a string that can be compared or used as a key.
    std::string instance() const { return std::string(reinterpret_cast<const char*>(&desc.guidInstance), 16); }
};

// Collects what the client's handler receives. Hold lock when reading answers or otherMessages
// while a search may be running; changed is notified after each new answer.
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<SeenAnswer> answers;
    std::vector<DWORD> otherMessages;
    // Set it before the search starts, since the handler reads it without the lock.
    std::function<void(Recorder&)> onAnswer;  // runs inside the handler, after recording

    static std::string urlOf(IDirectPlay8Address* a)
    {
        char text[1024] = "";
        uint32_t size = sizeof text;
        // A null address and a failed conversion both give an empty string.
        if (a == nullptr || a->GetURLA(text, &size) < 0)
            return "";
        return text;
    }

    static HRESULT WINAPI Handler(PVOID context, DWORD type, PVOID message)
    {
        Recorder& self = *static_cast<Recorder*>(context);
        if (type != DPN_MSGID_ENUM_HOSTS_RESPONSE) {
            std::lock_guard<std::mutex> g(self.lock);
            self.otherMessages.push_back(type);
            return DPN_OK;
        }
        const DPNMSG_ENUM_HOSTS_RESPONSE& m = *static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message);
        SeenAnswer a;
        a.thread = std::this_thread::get_id();
        a.desc = *m.pApplicationDescription;
        if (a.desc.pwszSessionName != nullptr) {
            a.hasName = true;
            for (const DPWCHAR* p = a.desc.pwszSessionName; *p != 0; ++p)
                a.name += char16_t(*p);
        }
        const uint8_t* reserved = static_cast<const uint8_t*>(a.desc.pvApplicationReservedData);
        a.appReserved.assign(reserved, reserved + a.desc.dwApplicationReservedDataSize);
        const uint8_t* reply = static_cast<const uint8_t*>(m.pvResponseData);
        a.reply.assign(reply, reply + m.dwResponseDataSize);
        a.senderUrl = urlOf(m.pAddressSender);
        a.deviceUrl = urlOf(m.pAddressDevice);
        a.userContext = m.pvUserContext;
        {
            std::lock_guard<std::mutex> g(self.lock);
            self.answers.push_back(a);
        }
        // The answer is stored and the lock released by now, so a woken waiter finds it, and
        // onAnswer below can take the lock without deadlock.
        self.changed.notify_all();
        if (self.onAnswer)
            self.onAnswer(self);
        return DPN_OK;
    }
};

// A client, initialised with the recorder's handler, released at the end.
struct ClientHandle {
    // Stays null if creation fails, so tests should check it before use. The recorder's address is
    // handed to Initialize, so the recorder must outlive this handle: declare it first.
    IDirectPlay8Client* client = nullptr;
    explicit ClientHandle(Recorder& recorder)
    {
        DirectPlay8Create(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client,
                          reinterpret_cast<void**>(&client));
        if (client != nullptr)
            client->Initialize(&recorder, Recorder::Handler, 0);
    }
    ~ClientHandle()
    {
        if (client != nullptr) {
            client->Close(0);
            client->Release();
        }
    }
};

// The caller owns the returned reference and must release it. With a null host, or when MakeTcpIp
// returns null, the address carries only the service provider and the port, the form used for the
// local device.
inline IDirectPlay8Address* MakeAddress(const char* host, uint32_t port)
{
    DirectPlay8Address* a = host != nullptr ? DirectPlay8Address::MakeTcpIp(host, port) : nullptr;
    if (a == nullptr) {
        a = new DirectPlay8Address;
        a->SetSP(&CLSID_DP8SP_TCPIP);
        a->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
    }
    return a;
}

// Runs a blocking search of one loopback port. DPNENUMHOSTS_SYNC makes EnumHosts return only when
// the search is over, so the description can live on the stack, both addresses can be released
// straight afterwards, and no asynchronous handle is needed.
inline HRESULT EnumLoopback(IDirectPlay8Client* client, uint16_t port, const GUID& application, DWORD count,
                            DWORD retryMs, DWORD timeoutMs, PVOID userContext = nullptr, const void* userData = nullptr,
                            DWORD userDataSize = 0)
{
    IDirectPlay8Address* host = MakeAddress("127.0.0.1", port);
    IDirectPlay8Address* device = MakeAddress(nullptr, 0);
    DPN_APPLICATION_DESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.guidApplication = application;
    // The interface takes user data through a non-const pointer, hence the cast.
    HRESULT hr = client->EnumHosts(&desc, host, device, const_cast<void*>(userData), userDataSize, count, retryMs,
                                   timeoutMs, userContext, nullptr, DPNENUMHOSTS_SYNC);
    host->Release();
    device->Release();
    return hr;
}
