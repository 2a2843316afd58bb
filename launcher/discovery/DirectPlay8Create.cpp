/*
 * Hands out the layer's own DirectPlay client and address objects by class id, unless a factory
 * has been installed, which then answers the requests that pass the argument checks. The factory
 * pointer is the file's only state, atomic so that one thread may swap it while another creates
 * objects.
 */
#include "DirectPlay8.h"

#include <atomic>

#include "DirectPlay8Address.h"
#include "DirectPlay8Client.h"

static std::atomic<DirectPlay8Factory> s_factory{nullptr};

void SetDirectPlay8Factory(DirectPlay8Factory factory)
{
    s_factory = factory;
}

HRESULT DirectPlay8Create(const GUID& rclsid, void* pUnkOuter, DWORD dwClsContext, const GUID& riid, void** ppv)
{
    if (ppv == nullptr)
        return DPNERR_INVALIDPOINTER;
    *ppv = nullptr;
    if (pUnkOuter != nullptr)
        return DPNERR_INVALIDPARAM;  // no aggregation
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return DPNERR_CLASSNOTREGISTERED;
    if (DirectPlay8Factory factory = s_factory)
        return factory(rclsid, riid, ppv);
    if (rclsid == CLSID_DirectPlay8Client) {
        if (riid != IID_IDirectPlay8Client)
            return DPNERR_NOINTERFACE;
        *ppv = static_cast<IDirectPlay8Client*>(new DirectPlay8Client);
        // The new object starts with one reference, which now belongs to the caller.
        return DPN_OK;
    }
    if (rclsid == CLSID_DirectPlay8Address) {
        if (riid != IID_IDirectPlay8Address)
            return DPNERR_NOINTERFACE;
        *ppv = static_cast<IDirectPlay8Address*>(new DirectPlay8Address);
        return DPN_OK;
    }
    return DPNERR_CLASSNOTREGISTERED;
}
