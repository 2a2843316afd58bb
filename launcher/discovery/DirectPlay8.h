// The DirectPlay 8 client interface as the launcher's search uses it, with the SDK's names,
// shapes and constants, on top of the address and description types of the core.
//
// Without DRIFTER_SDK_DPLAY8 the objects behind it are the project's own: a client that sends
// and reads the real enumeration datagrams over UDP (DirectPlay8Client.h) and an address
// object that speaks DirectPlay's URL form (DirectPlay8Address.h). With it, the platform's
// DirectPlay takes their place through COM, and code written against this header is
// unchanged. Objects are made by DirectPlay8Create, which has CoCreateInstance's shape; it
// has a name of its own so that it can sit beside COM's declarations on Windows.
#pragma once

#include "DirectPlayTypes.h"

#if defined(DRIFTER_SDK_DPLAY8)

#include <objbase.h>
#include <dpaddr.h>
#include <dplay8.h>

inline HRESULT DirectPlay8Create(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    return CoCreateInstance(rclsid, pUnkOuter, dwClsContext, riid, ppv);
}

#else

#include <cstdint>

#if defined(_WIN32)
#include <objbase.h>  // CLSCTX_INPROC_SERVER; DWORD, PVOID and WINAPI come with it
#else
typedef uint32_t DWORD;
typedef void* PVOID;
#define WINAPI
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
#endif

typedef DWORD DPNHANDLE;

// Failures of our own objects. The values lie in the ranges the SDK uses; only their sign is
// meant to be looked at.
constexpr HRESULT DPNERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DPNERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DPNERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DPNERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DPNERR_CLASSNOTREGISTERED = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DPNERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x80158010u);
constexpr HRESULT DPNERR_INVALIDFLAGS = static_cast<HRESULT>(0x801583E0u);
constexpr HRESULT DPNERR_INVALIDHOSTADDRESS = static_cast<HRESULT>(0x80158410u);
constexpr HRESULT DPNERR_INVALIDDEVICEADDRESS = static_cast<HRESULT>(0x80158380u);
constexpr HRESULT DPNERR_DOESNOTEXIST = static_cast<HRESULT>(0x80158210u);
constexpr HRESULT DPNERR_USERCANCEL = static_cast<HRESULT>(0x80158890u);
constexpr HRESULT DPNERR_UNINITIALIZED = static_cast<HRESULT>(0x80158870u);

constexpr DWORD DPN_MSGID_OFFSET = 0xFFFF0000u;
constexpr DWORD DPN_MSGID_ENUM_HOSTS_RESPONSE = DPN_MSGID_OFFSET | 0x000B;

constexpr DWORD DPNENUMHOSTS_SYNC = 0x80000000u;
constexpr DWORD DPNSETCLIENTINFO_SYNC = 0x80000000u;
constexpr DWORD DPNINFO_NAME = 0x0001;
constexpr DWORD DPNINFO_DATA = 0x0002;

constexpr DWORD DPNSESSION_CLIENT_SERVER = 0x0001;
constexpr DWORD DPNSESSION_MIGRATE_HOST = 0x0004;
constexpr DWORD DPNSESSION_NODPNSVR = 0x0040;
constexpr DWORD DPNSESSION_REQUIREPASSWORD = 0x0080;

constexpr uint32_t DPNA_DATATYPE_GUID = 0x00000003;
constexpr uint32_t DPNA_DATATYPE_BINARY = 0x00000004;
constexpr uint32_t DPNA_DATATYPE_STRING_ANSI = 0x00000005;

inline constexpr GUID CLSID_DirectPlay8Client = {
    0x743F1DC6, 0x5ABA, 0x429F, {0x8B, 0xDF, 0xC5, 0x4D, 0x03, 0x25, 0x3D, 0xC2}};
inline constexpr GUID IID_IDirectPlay8Client = {
    0x5102DACD, 0x241B, 0x11D3, {0xAE, 0xA7, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};
inline constexpr GUID CLSID_DirectPlay8Address = {
    0x934A9523, 0xA3CA, 0x4BC5, {0xAD, 0xA0, 0xD6, 0xD9, 0x5D, 0x97, 0x94, 0x21}};
inline constexpr GUID IID_IDirectPlay8Address = {
    0x83783300, 0x4063, 0x4C8A, {0x9D, 0xB3, 0x82, 0x83, 0x0A, 0x7F, 0xEB, 0x31}};

typedef HRESULT(WINAPI* PFNDPNMESSAGEHANDLER)(PVOID pvUserContext, DWORD dwMessageType, PVOID pMessage);

struct DPN_PLAYER_INFO {
    DWORD dwSize;
    DWORD dwInfoFlags;
    DPWCHAR* pwszName;
    PVOID pvData;
    DWORD dwDataSize;
    DWORD dwPlayerFlags;
};

// One answer to an enumeration. Everything it points to lives only while the handler runs;
// a handler that keeps an address must AddRef (or Duplicate) it.
struct DPNMSG_ENUM_HOSTS_RESPONSE {
    DWORD dwSize;
    IDirectPlay8Address* pAddressSender;
    IDirectPlay8Address* pAddressDevice;
    const DPN_APPLICATION_DESC* pApplicationDescription;
    PVOID pvResponseData;
    DWORD dwResponseDataSize;
    PVOID pvUserContext;
    DWORD dwRoundTripLatencyMS;
};

class IDirectPlay8Client {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT Initialize(PVOID pvUserContext, PFNDPNMESSAGEHANDLER pfn, DWORD dwFlags) = 0;
    virtual HRESULT EnumHosts(DPN_APPLICATION_DESC* pApplicationDesc, IDirectPlay8Address* pAddrHost,
                              IDirectPlay8Address* pDeviceInfo, PVOID pUserEnumData, DWORD dwUserEnumDataSize,
                              DWORD dwEnumCount, DWORD dwRetryInterval, DWORD dwTimeOut, PVOID pvUserContext,
                              DPNHANDLE* pAsyncHandle, DWORD dwFlags) = 0;
    virtual HRESULT SetClientInfo(const DPN_PLAYER_INFO* pdpnPlayerInfo, PVOID pvAsyncContext, DPNHANDLE* pAsyncHandle,
                                  DWORD dwFlags) = 0;
    virtual HRESULT Close(DWORD dwFlags) = 0;

protected:
    virtual ~IDirectPlay8Client() = default;  // destroyed through Release only
};

// Makes a client (CLSID_DirectPlay8Client, IID_IDirectPlay8Client) or an address
// (CLSID_DirectPlay8Address, IID_IDirectPlay8Address) with a reference count of one.
// No aggregation; the context must include CLSCTX_INPROC_SERVER.
HRESULT DirectPlay8Create(const GUID& rclsid, void* pUnkOuter, DWORD dwClsContext, const GUID& riid, void** ppv);

// Puts another maker of objects behind DirectPlay8Create, so that tests can hand out fakes;
// null restores the layer's own objects.
typedef HRESULT (*DirectPlay8Factory)(const GUID& rclsid, const GUID& riid, void** ppv);
void SetDirectPlay8Factory(DirectPlay8Factory factory);

#endif
