// A UDP/IPv4 socket over POSIX sockets or Windows Sockets, with what enumeration needs:
// broadcast sending, receiving with a time limit, and the broadcast address of every
// interface that can broadcast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Ipv4Endpoint {
    uint32_t address = 0;  // host byte order: 127.0.0.1 is 0x7F000001
    uint16_t port = 0;
};

constexpr uint32_t IPV4_LIMITED_BROADCAST = 0xFFFFFFFFu;

// Windows Sockets must be started before any socket call; elsewhere these do nothing.
// Calls nest: each successful start needs one stop.
bool StartSocketLayer();
void StopSocketLayer();

std::string FormatIpv4(uint32_t address);
bool ParseIpv4(const char* text, uint32_t& address);        // dotted quad only
bool ResolveIpv4(const char* hostName, uint32_t& address);  // dotted quad or a name

// The limited broadcast address, then the directed broadcast address of every IPv4
// interface that is up and can broadcast, loopback included (127.255.255.255), without
// repeats.
std::vector<uint32_t> BroadcastAddresses();

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds 0.0.0.0:port (0: any free port). shareable lets several servers on one machine
    // bind the same port, so that each receives the broadcasts.
    bool Open(uint16_t port, bool broadcast, bool shareable);
    // Binds a given local address, e.g. 127.0.0.5 to answer from it.
    bool OpenAt(const Ipv4Endpoint& local, bool broadcast, bool shareable);
    void Close();
    bool IsOpen() const;
    uint16_t LocalPort() const;

    // Asks for a kernel receive buffer of the given size, past the system's limit where the
    // process may (Linux: as root), and returns the size granted (as the system counts it:
    // Linux doubles the request for its bookkeeping).
    int AskReceiveBuffer(int bytes);

    bool SendTo(const Ipv4Endpoint& to, const uint8_t* data, size_t size);

    // Waits at most timeoutMs for one datagram (0: takes only one already waiting). Returns its
    // size, or -1 when nothing came. Datagrams larger than the buffer are discarded, never
    // returned cut short.
    long Receive(uint8_t* buffer, size_t capacity, Ipv4Endpoint& from, int timeoutMs);

private:
    intptr_t m_handle = -1;
};
