// The layer's own DirectPlay address: a service provider and key/value components, written
// out as DirectPlay's URL text, e.g.
//   x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D;hostname=10.0.0.7;port=5445
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "DirectPlay8.h"

class DirectPlay8Address final : public IDirectPlay8Address {
public:
    DirectPlay8Address() = default;

    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT Duplicate(IDirectPlay8Address** ppdpaNewAddress) override;
    HRESULT GetURLA(char* pszURL, uint32_t* pdwNumChars) override;
    HRESULT SetSP(const GUID* pguidSP) override;
    // Takes DWORD, GUID, STRING (UTF-16 with its NUL, size in bytes) and STRING_ANSI values.
    // A name already present gets the new value in its old place.
    HRESULT AddComponent(const DPWCHAR* pwszName, const void* lpvData, uint32_t dwDataSize,
                         uint32_t dwDataType) override;

    // What the client reads back when it sends: the TCP/IP provider, the port, the host.
    bool HasSP(const GUID& sp) const;
    bool GetPort(uint32_t& port) const;
    bool GetHostName(std::string& hostName) const;  // a STRING or STRING_ANSI value as narrow text

    std::string URL() const;

    // An address of the TCP/IP provider with hostname (dotted IPv4) and port, as the sender
    // of an answer is described to the handler.
    static DirectPlay8Address* MakeTcpIp(const std::string& hostName, uint32_t port);

private:
    struct Component {
        std::string name;  // ASCII key, as given
        uint32_t type;
        std::vector<uint8_t> value;  // DWORD: 4 bytes LE; GUID: 16; STRING: narrow text; ANSI: bytes
    };
    ~DirectPlay8Address() override = default;
    const Component* find(const char* name) const;

    std::atomic<uint32_t> m_refs{1};
    bool m_hasSP = false;
    GUID m_sp{};
    std::vector<Component> m_components;
};

// "%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D": a GUID as a URL value.
std::string FormatUrlGuid(const GUID& guid);
