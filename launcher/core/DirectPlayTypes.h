// The DirectPlay 8 types that the launcher's host list works with, declared with the SDK's
// names, field order and method shapes so that a Windows build can put the SDK's own
// declarations in their place (DRIFTER_SDK_DPLAY8) without touching any code that uses them.
//
// Without the SDK these are our own declarations: the address interface is an abstract class
// that the DirectPlay binding implements over its own address object and tests implement
// with a fake. Only what the host list and the search set-up need is declared here.
#pragma once

#include <cstdint>

#if defined(DRIFTER_SDK_DPLAY8)

#include <dplay8.h>
typedef WCHAR DPWCHAR;
typedef DWORD DPDWORD;
#define DPW_TEXT(s) L##s

#else

// The SDK's DWORD parameters are 32-bit unsigned; code that must build against either
// declaration names their type DPDWORD.
typedef uint32_t DPDWORD;

#if defined(_WIN32)
// GUID and HRESULT come from the platform, so that files which also need the Win32
// headers see one declaration of each.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
typedef wchar_t DPWCHAR;  // 16 bits on Windows: DirectPlay's WCHAR
#define DPW_TEXT(s) L##s
#else
// DirectPlay's wide strings are UTF-16 on every platform.
typedef char16_t DPWCHAR;
#define DPW_TEXT(s) u##s

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// All 16 bytes, as IsEqualGUID compares them.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

typedef int32_t HRESULT;  // negative means failure
#endif

constexpr HRESULT DPN_OK = 0;
constexpr HRESULT DPNERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DPNERR_INVALIDPOINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT DPNERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x80158100u);

struct DPN_APPLICATION_DESC {
    uint32_t dwSize;
    uint32_t dwFlags;
    GUID guidInstance;
    GUID guidApplication;
    uint32_t dwMaxPlayers;
    uint32_t dwCurrentPlayers;
    DPWCHAR* pwszSessionName;
    DPWCHAR* pwszPassword;
    void* pvReservedData;
    uint32_t dwReservedDataSize;
    void* pvApplicationReservedData;
    uint32_t dwApplicationReservedDataSize;
};

// A DirectPlay address: a service provider plus key/value components, readable as a URL
// ("x-directplay:/provider=...;hostname=...;port=..."). Reference counted; Release of the
// last reference destroys it.
class IDirectPlay8Address {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // A new address with the same content and a reference count of one.
    virtual HRESULT Duplicate(IDirectPlay8Address** ppdpaNewAddress) = 0;
    // Writes the URL with its NUL into pszURL. *pdwNumChars is the buffer size in characters on
    // entry and the needed size (NUL included) on return; DPNERR_BUFFERTOOSMALL when it did not fit.
    virtual HRESULT GetURLA(char* pszURL, uint32_t* pdwNumChars) = 0;
    virtual HRESULT SetSP(const GUID* pguidSP) = 0;
    virtual HRESULT AddComponent(const DPWCHAR* pwszName, const void* lpvData, uint32_t dwDataSize,
                                 uint32_t dwDataType) = 0;

protected:
    virtual ~IDirectPlay8Address() = default;  // destroyed through Release only
};

constexpr uint32_t DPNA_DATATYPE_STRING = 0x00000001;
constexpr uint32_t DPNA_DATATYPE_DWORD = 0x00000002;

inline constexpr DPWCHAR DPNA_KEY_PORT[] = DPW_TEXT("port");
inline constexpr DPWCHAR DPNA_KEY_HOSTNAME[] = DPW_TEXT("hostname");

// {EBFE7BA0-628D-11D2-AE0F-006097B01411}, the TCP/IP service provider.
inline constexpr GUID CLSID_DP8SP_TCPIP = {
    0xEBFE7BA0, 0x628D, 0x11D2, {0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};

#endif
