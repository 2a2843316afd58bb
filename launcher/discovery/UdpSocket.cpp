#include "UdpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketHandle = SOCKET;
static const intptr_t NO_SOCKET = intptr_t(INVALID_SOCKET);
static void closeHandle(intptr_t h)
{
    closesocket(SOCKET(h));
}
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketHandle = int;
static const intptr_t NO_SOCKET = -1;
static void closeHandle(intptr_t h)
{
    ::close(int(h));
}
#endif

bool StartSocketLayer()
{
#ifdef _WIN32
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    if (data.wVersion != MAKEWORD(2, 2)) {
        WSACleanup();
        return false;
    }
#endif
    return true;
}

void StopSocketLayer()
{
#ifdef _WIN32
    WSACleanup();
#endif
}

std::string FormatIpv4(uint32_t address)
{
    in_addr a;
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = "";
    if (inet_ntop(AF_INET, &a, text, sizeof text) == nullptr)
        return std::string();
    return text;
}

bool ParseIpv4(const char* text, uint32_t& address)
{
    in_addr a;
    if (inet_pton(AF_INET, text, &a) != 1)
        return false;
    address = ntohl(a.s_addr);
    return true;
}

bool ResolveIpv4(const char* hostName, uint32_t& address)
{
    if (ParseIpv4(hostName, address))
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

static void addOnce(std::vector<uint32_t>& list, uint32_t address)
{
    if (std::find(list.begin(), list.end(), address) == list.end())
        list.push_back(address);
}

std::vector<uint32_t> BroadcastAddresses()
{
    std::vector<uint32_t> list{IPV4_LIMITED_BROADCAST};
    // The directed broadcast of an interface is its address with every host bit set. The
    // loopback interface does not claim to broadcast, but its 127.255.255.255 reaches the
    // servers that run on this machine.
#ifdef _WIN32
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return list;
    INTERFACE_INFO interfaces[64];
    DWORD bytes = 0;
    if (WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces, sizeof interfaces, &bytes, nullptr, nullptr) == 0) {
        for (DWORD i = 0; i < bytes / sizeof(INTERFACE_INFO); ++i) {
            const INTERFACE_INFO& info = interfaces[i];
            if (!(info.iiFlags & IFF_UP) || !(info.iiFlags & (IFF_BROADCAST | IFF_LOOPBACK)))
                continue;
            if (info.iiAddress.Address.sa_family != AF_INET)
                continue;
            uint32_t address = ntohl(info.iiAddress.AddressIn.sin_addr.s_addr);
            uint32_t mask = ntohl(info.iiNetmask.AddressIn.sin_addr.s_addr);
            addOnce(list, address | ~mask);
        }
    }
    closesocket(s);
#else
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return list;
    for (ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_netmask == nullptr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & (IFF_BROADCAST | IFF_LOOPBACK)))
            continue;
        uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        uint32_t mask = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        if (mask == 0xFFFFFFFFu)
            continue;  // a point-to-point /32 has no broadcast address
        addOnce(list, address | ~mask);
    }
    freeifaddrs(all);
#endif
    return list;
}

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Open(uint16_t port, bool broadcast, bool shareable)
{
    return OpenAt({0, port}, broadcast, shareable);
}

bool UdpSocket::OpenAt(const Ipv4Endpoint& local, bool broadcast, bool shareable)
{
    Close();
    SocketHandle s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (intptr_t(s) == NO_SOCKET)
        return false;
    int on = 1;
    if (broadcast)
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    if (shareable)
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    // A flood of answers should wait in the kernel rather than be lost; the system may
    // grant less than this.
    int receiveBuffer = 1 << 20;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(local.port);
    at.sin_addr.s_addr = htonl(local.address);
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        closeHandle(intptr_t(s));
        return false;
    }
#ifdef _WIN32
    u_long nonBlocking = 1;  // Receive reads without waiting first
    ioctlsocket(s, FIONBIO, &nonBlocking);
#endif
    m_handle = intptr_t(s);
    return true;
}

void UdpSocket::Close()
{
    if (m_handle != NO_SOCKET)
        closeHandle(m_handle);
    m_handle = NO_SOCKET;
}

bool UdpSocket::IsOpen() const
{
    return m_handle != NO_SOCKET;
}

uint16_t UdpSocket::LocalPort() const
{
    sockaddr_in at{};
    socklen_t size = sizeof at;
    if (getsockname(SocketHandle(m_handle), reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return 0;
    return ntohs(at.sin_port);
}

int UdpSocket::AskReceiveBuffer(int bytes)
{
    const SocketHandle s = SocketHandle(m_handle);
#ifdef SO_RCVBUFFORCE
    if (setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
#endif
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
    int granted = 0;
    socklen_t size = sizeof granted;
    if (getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &size) != 0)
        return 0;
    return granted;
}

bool UdpSocket::SendTo(const Ipv4Endpoint& to, const uint8_t* data, size_t size)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(to.port);
    at.sin_addr.s_addr = htonl(to.address);
    return sendto(SocketHandle(m_handle), reinterpret_cast<const char*>(data), int(size), 0,
                  reinterpret_cast<sockaddr*>(&at), sizeof at) == long(size);
}

// Reads one datagram without waiting. Sets none when nothing is waiting; otherwise returns
// its size, or -1 for one that is not to be handed on.
static long readOne(intptr_t handle, uint8_t* buffer, size_t capacity, Ipv4Endpoint& from, bool& none)
{
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    none = false;
#ifdef _WIN32
    // The socket is non-blocking (OpenAt).
    int got = recvfrom(SOCKET(handle), reinterpret_cast<char*>(buffer), int(capacity), 0,
                       reinterpret_cast<sockaddr*>(&sender), &senderSize);
    // WSAEMSGSIZE: the datagram did not fit and was cut; WSAECONNRESET: an ICMP error for an
    // earlier send. Neither is a datagram to hand on.
    if (got < 0) {
        none = WSAGetLastError() == WSAEWOULDBLOCK;
        return -1;
    }
#else
    // MSG_TRUNC makes the result the datagram's real size, so a cut one can be told apart.
    ssize_t got = recvfrom(int(handle), buffer, capacity, MSG_TRUNC | MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&sender), &senderSize);
    if (got < 0) {
        none = errno == EAGAIN || errno == EWOULDBLOCK;
        return -1;
    }
    if (size_t(got) > capacity)
        return -1;
#endif
    if (sender.sin_family != AF_INET)
        return -1;
    from.address = ntohl(sender.sin_addr.s_addr);
    from.port = ntohs(sender.sin_port);
    return long(got);
}

// A datagram already waiting is read at once: under a flood the wait costs a call per datagram
// (under Wine a trip to the wineserver each), which is what limits how fast answers are read.
long UdpSocket::Receive(uint8_t* buffer, size_t capacity, Ipv4Endpoint& from, int timeoutMs)
{
    bool none = false;
    long got = readOne(m_handle, buffer, capacity, from, none);
    if (!none || timeoutMs <= 0)
        return got;
#ifdef _WIN32
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(SOCKET(m_handle), &readable);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (select(0, &readable, nullptr, nullptr, &limit) != 1)
        return -1;
#else
    pollfd waiting{int(m_handle), POLLIN, 0};
    if (poll(&waiting, 1, timeoutMs) != 1 || !(waiting.revents & POLLIN))
        return -1;
#endif
    return readOne(m_handle, buffer, capacity, from, none);
}
