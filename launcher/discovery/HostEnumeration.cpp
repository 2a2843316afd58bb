/*
 * Runs a DirectPlay 8 host search around two file-level pointers, the client object and the
 * launcher's own device address. InitDirectPlay fills them, EnumerateHosts uses them for a
 * blocking enumeration, and ShutdownDirectPlay releases and nulls them, so the calls go in that
 * order. While the enumeration blocks, DirectPlay calls OnDirectPlayMessage, which hands each host
 * answer to the host list.
 */
#include "HostEnumeration.h"

#include <cstring>

#include "HostList.h"

static const DPWCHAR PLAYER_NAME[] = DPW_TEXT("Drifter_net");

static IDirectPlay8Client* g_pClient = nullptr;
static IDirectPlay8Address* g_pDeviceAddress = nullptr;

// A TCP/IP address object with the given port.
static HRESULT CreatePortAddress(DWORD port, IDirectPlay8Address** ppAddress)
{
    HRESULT hr = DirectPlay8Create(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Address,
                                   reinterpret_cast<void**>(ppAddress));
    if (hr < 0) {
        *ppAddress = nullptr;
        return hr;
    }
    // From here a failure leaves the object in *ppAddress, so a caller must release a non-null
    // pointer even when the result is negative.
    hr = (*ppAddress)->SetSP(&CLSID_DP8SP_TCPIP);
    if (hr >= 0)
        hr = (*ppAddress)->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD);
    return hr;
}

bool InitDirectPlay()
{
    // Overwrites g_pClient without releasing an earlier object, so ShutdownDirectPlay must come
    // between two set-ups.
    HRESULT hr = DirectPlay8Create(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client,
                                   reinterpret_cast<void**>(&g_pClient));
    if (hr < 0) {
        g_pClient = nullptr;
        return false;
    }
    hr = g_pClient->Initialize(nullptr, OnDirectPlayMessage, 0);
    if (hr >= 0)
        hr = CreatePortAddress(CLIENT_PORT, &g_pDeviceAddress);
    if (hr >= 0) {
        DPN_PLAYER_INFO info;
        std::memset(&info, 0, sizeof(info));
        info.dwSize = sizeof(info);
        info.dwInfoFlags = DPNINFO_NAME;
        info.pwszName = const_cast<DPWCHAR*>(PLAYER_NAME);
        info.pvData = nullptr;
        info.dwDataSize = 0;
        info.dwPlayerFlags = 0;
        hr = g_pClient->SetClientInfo(&info, nullptr, nullptr, DPNSETCLIENTINFO_SYNC);
    }
    // hr holds the first failure of the three steps above, since each runs only if the one before
    // it succeeded.
    if (hr < 0) {
        ShutdownDirectPlay();
        return false;
    }
    return true;
}

bool EnumerateHosts()
{
    if (g_pClient == nullptr)
        return false;
    // The host address names no host, so the query goes out as a broadcast. Without it no
    // query is sent and the search simply finds nothing.
    IDirectPlay8Address* pHostAddress = nullptr;
    if (CreatePortAddress(HOST_PORT, &pHostAddress) >= 0) {
        DPN_APPLICATION_DESC desc;
        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = sizeof(desc);
        desc.guidApplication = GAME_APP_GUID;
        GUID userData = GAME_APP_GUID;  // its 16 bytes in memory order are the user data
        // The queries leave at 0, 250, 500, 750 and 1000 ms, and the last waits 1500 - 4 * 250 =
        // 500 ms. The synchronous flag keeps desc and userData alive for the whole call. The
        // result is not examined, so a failed enumeration still returns true.
        g_pClient->EnumHosts(&desc, pHostAddress, g_pDeviceAddress, &userData, sizeof(userData), ENUM_QUERY_COUNT,
                             ENUM_RETRY_MS, ENUM_LAST_QUERY_WAIT_MS, nullptr, nullptr, DPNENUMHOSTS_SYNC);
        AwaitHostNames(HOST_NAME_WAIT_MS);
    }
    if (pHostAddress != nullptr)
        pHostAddress->Release();
    return true;
}

void ShutdownDirectPlay()
{
    if (g_pClient != nullptr) {
        g_pClient->Close(0);
        g_pClient->Release();
    }
    // Nulling the pointer makes a repeated call do nothing and makes EnumerateHosts return false.
    g_pClient = nullptr;
    if (g_pDeviceAddress != nullptr)
        g_pDeviceAddress->Release();
    g_pDeviceAddress = nullptr;
}

HRESULT WINAPI OnDirectPlayMessage(PVOID, DWORD dwMessageType, PVOID pMessage)
{
    if (dwMessageType != DPN_MSGID_ENUM_HOSTS_RESPONSE || pMessage == nullptr)
        return DPN_OK;
    const DPNMSG_ENUM_HOSTS_RESPONSE* pResponse = static_cast<const DPNMSG_ENUM_HOSTS_RESPONSE*>(pMessage);
    if (pResponse->pApplicationDescription == nullptr)
        return DPN_OK;
    HostResponse response;
    std::memset(&response, 0, sizeof(response));
    // This copy is shallow: the name, reserved data and sender address still belong to
    // DirectPlay's message, which is valid only until the handler returns.
    response.appDesc = *pResponse->pApplicationDescription;
    response.pwszSessionName = pResponse->pApplicationDescription->pwszSessionName;
    response.pvApplicationReservedData = pResponse->pApplicationDescription->pvApplicationReservedData;
    response.dwApplicationReservedDataSize = pResponse->pApplicationDescription->dwApplicationReservedDataSize;
    response.pAddressSender = pResponse->pAddressSender;
    AddHostResponse(response, LookupHostByAddress);
    return DPN_OK;
}
