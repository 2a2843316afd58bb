// A stand-in for a DirectPlay address object: a fixed URL, a reference count, and switches
// for the failures the host list must survive. Counts the live objects, so that tests see
// every duplicate released.
#pragma once

#include <atomic>
#include <cstring>
#include <string>

#include "DirectPlayTypes.h"

class FakeAddress final : public IDirectPlay8Address {
public:
    static inline std::atomic<int> live{0};        // FakeAddress objects not yet destroyed
    static inline std::atomic<int> duplicates{0};  // successful Duplicate calls

    explicit FakeAddress(std::string url) : m_url(std::move(url)) { ++live; }

    bool failDuplicate = false;
    bool failGetURL = false;
    int tag = 0;  // copied into duplicates, for tests that follow one answer through the list

    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    HRESULT Duplicate(IDirectPlay8Address** out) override
    {
        if (out == nullptr)
            return DPNERR_INVALIDPOINTER;
        *out = nullptr;
        if (failDuplicate)
            return DPNERR_GENERIC;
        FakeAddress* copy = new FakeAddress(m_url);
        copy->failGetURL = failGetURL;
        copy->tag = tag;
        *out = copy;
        ++duplicates;
        return DPN_OK;
    }
    HRESULT GetURLA(char* url, uint32_t* chars) override
    {
        if (chars == nullptr)
            return DPNERR_INVALIDPOINTER;
        if (failGetURL)
            return DPNERR_GENERIC;
        const uint32_t needed = static_cast<uint32_t>(m_url.size() + 1);
        if (url == nullptr || *chars < needed) {
            *chars = needed;
            return DPNERR_BUFFERTOOSMALL;
        }
        std::memcpy(url, m_url.c_str(), needed);
        *chars = needed;
        return DPN_OK;
    }
    HRESULT SetSP(const GUID*) override { return DPN_OK; }
    HRESULT AddComponent(const DPWCHAR*, const void*, uint32_t, uint32_t) override { return DPN_OK; }

private:
    ~FakeAddress() override { --live; }
    std::string m_url;
    std::atomic<uint32_t> m_refs{1};
};
