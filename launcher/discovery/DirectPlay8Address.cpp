/*
 * Keeps an address as an optional provider GUID and an ordered list of named values, and writes
 * them out as URL text. AddComponent is where components are checked and brought into stored form;
 * URL, GetPort and GetHostName rely on that and look only at the type before reading the bytes.
 * Objects start with one reference and delete themselves when Release drops the last.
 */
#include "DirectPlay8Address.h"

#include <cstdio>
#include <cstring>

#include "TextCompare.h"
#include "WideText.h"

namespace {

// Values must not contain the URL's own separators; they and every byte outside printable
// ASCII are written as %XX.
void appendEscaped(std::string& out, const uint8_t* bytes, size_t size)
{
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < size; ++i) {
        uint8_t c = bytes[i];
        // The range test comes first because strchr would also match a zero byte, at the list's
        // terminator. The percent sign is in the list so that an escaped value stays unambiguous:
        // % becomes %25.
        if (c <= 0x20 || c >= 0x7F || std::strchr("&/@#:?=;%", c) != nullptr) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
}

bool sameKey(const std::string& a, const char* b)
{
    return CompareNoCase(a.c_str(), b) == 0;
}

// Reads little-endian at any alignment: 45 15 00 00 (hex) gives 0x1545, which is 5445.
uint32_t getU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

std::string FormatUrlGuid(const GUID& g)
{
    // The text is 42 characters, 36 for the GUID and 3 for each escaped brace, so it fits with its
    // terminator.
    char text[64];
    std::snprintf(text, sizeof text, "%%7B%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X%%7D", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

uint32_t DirectPlay8Address::AddRef()
{
    return ++m_refs;
}

uint32_t DirectPlay8Address::Release()
{
    // The result is kept in a local because the members are gone after the delete. The atomic
    // decrement lets just one caller see zero.
    uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DirectPlay8Address::Duplicate(IDirectPlay8Address** ppdpaNewAddress)
{
    if (ppdpaNewAddress == nullptr)
        return DPNERR_INVALIDPOINTER;
    // The copy has its own count of one, which the caller must release, and later changes to
    // either object do not reach the other.
    DirectPlay8Address* copy = new DirectPlay8Address;
    copy->m_hasSP = m_hasSP;
    copy->m_sp = m_sp;
    copy->m_components = m_components;
    *ppdpaNewAddress = copy;
    return DPN_OK;
}

std::string DirectPlay8Address::URL() const
{
    std::string url = "x-directplay:/";
    bool first = true;
    if (m_hasSP) {
        url += "provider=" + FormatUrlGuid(m_sp);
        first = false;
    }
    for (const Component& c : m_components) {
        if (!first)
            url += ';';
        first = false;
        url += c.name + '=';
        // Reading fixed offsets is in bounds here and for GUIDs, since AddComponent stores exactly
        // 4 or 16 bytes for these types.
        if (c.type == DPNA_DATATYPE_DWORD) {
            url += std::to_string(getU32(c.value.data()));
        } else if (c.type == DPNA_DATATYPE_GUID) {
            GUID g;
            g.Data1 = getU32(c.value.data());
            g.Data2 = uint16_t(c.value[4] | (c.value[5] << 8));
            g.Data3 = uint16_t(c.value[6] | (c.value[7] << 8));
            std::memcpy(g.Data4, c.value.data() + 8, 8);
            url += FormatUrlGuid(g);
        } else {
            appendEscaped(url, c.value.data(), c.value.size());
        }
    }
    return url;
}

HRESULT DirectPlay8Address::GetURLA(char* pszURL, uint32_t* pdwNumChars)
{
    if (pdwNumChars == nullptr)
        return DPNERR_INVALIDPOINTER;
    std::string url = URL();
    uint32_t needed = uint32_t(url.size() + 1);
    // Sizes include the terminator. A caller can pass null to learn the size, then call again; a
    // buffer that is too small is left untouched.
    if (pszURL == nullptr || *pdwNumChars < needed) {
        *pdwNumChars = needed;
        return DPNERR_BUFFERTOOSMALL;
    }
    std::memcpy(pszURL, url.c_str(), needed);
    *pdwNumChars = needed;
    return DPN_OK;
}

HRESULT DirectPlay8Address::SetSP(const GUID* pguidSP)
{
    if (pguidSP == nullptr)
        return DPNERR_INVALIDPOINTER;
    m_sp = *pguidSP;
    m_hasSP = true;
    return DPN_OK;
}

HRESULT DirectPlay8Address::AddComponent(const DPWCHAR* pwszName, const void* lpvData, uint32_t dwDataSize,
                                         uint32_t dwDataType)
{
    if (pwszName == nullptr || (lpvData == nullptr && dwDataSize != 0))
        return DPNERR_INVALIDPOINTER;
    // Filled in completely before the list is touched, so a refused call leaves the address as it
    // was.
    Component c;
    // Keys are plain ASCII words ("hostname", "port"); one holding the URL's separators
    // could not be read back.
    for (const DPWCHAR* p = pwszName; *p != 0; ++p) {
        uint16_t u = uint16_t(*p);
        // The range is tested before narrowing to char; otherwise a unit such as 0x0126 would be
        // taken for 0x26, an ampersand. Names may have up to 64 characters.
        if (u <= 0x20 || u >= 0x7F || std::strchr("&/@#:?=;%", char(u)) != nullptr || c.name.size() >= 64)
            return DPNERR_INVALIDPARAM;
        c.name += char(u);
    }
    // URL writes the GUID from SetSP under this name, so a component may not use it too.
    if (c.name.empty() || sameKey(c.name, "provider"))
        return DPNERR_INVALIDPARAM;
    const uint8_t* data = static_cast<const uint8_t*>(lpvData);
    c.type = dwDataType;
    switch (dwDataType) {
    case DPNA_DATATYPE_DWORD:
        // The exact size also rules out a null pointer, which the first check lets through only
        // with size 0.
        if (dwDataSize != 4)
            return DPNERR_INVALIDPARAM;
        c.value.assign(data, data + 4);
        break;
    case DPNA_DATATYPE_GUID:
        if (dwDataSize != 16)
            return DPNERR_INVALIDPARAM;
        c.value.assign(data, data + 16);
        break;
    case DPNA_DATATYPE_STRING: {
        if (dwDataSize < sizeof(DPWCHAR) || dwDataSize % sizeof(DPWCHAR) != 0)
            return DPNERR_INVALIDPARAM;
        // Copied because the caller's bytes need not be aligned for DPWCHAR. Passing the count
        // bounds the read if the terminator is absent.
        std::vector<DPWCHAR> units(dwDataSize / sizeof(DPWCHAR));
        std::memcpy(units.data(), data, dwDataSize);
        std::string text = WideToNarrow(units.data(), units.size());
        c.value.assign(text.begin(), text.end());
        break;
    }
    case DPNA_DATATYPE_STRING_ANSI: {
        // Ends at the first zero or at the given size, so no terminator is required. Null with
        // size 0 gives an empty value.
        size_t n = 0;
        while (n < dwDataSize && data[n] != 0)
            ++n;
        c.value.assign(data, data + n);
        break;
    }
    default:
        return DPNERR_INVALIDPARAM;
    }
    // A match in any case is overwritten, type included, but keeps its position and its first
    // spelling in the URL.
    for (Component& old : m_components) {
        if (sameKey(old.name, c.name.c_str())) {
            old.type = c.type;
            old.value = std::move(c.value);
            return DPN_OK;
        }
    }
    m_components.push_back(std::move(c));
    return DPN_OK;
}

// The pointer leads into the vector, so it must not be kept across an AddComponent call, which may
// move the elements.
const DirectPlay8Address::Component* DirectPlay8Address::find(const char* name) const
{
    for (const Component& c : m_components)
        if (sameKey(c.name, name))
            return &c;
    return nullptr;
}

bool DirectPlay8Address::HasSP(const GUID& sp) const
{
    return m_hasSP && m_sp == sp;
}

bool DirectPlay8Address::GetPort(uint32_t& port) const
{
    const Component* c = find("port");
    if (c == nullptr || c->type != DPNA_DATATYPE_DWORD)
        return false;
    // The whole 32-bit value is handed out; EnumHosts does its own range check. On failure port is
    // left unchanged.
    port = getU32(c->value.data());
    return true;
}

bool DirectPlay8Address::GetHostName(std::string& hostName) const
{
    const Component* c = find("hostname");
    if (c == nullptr || (c->type != DPNA_DATATYPE_STRING && c->type != DPNA_DATATYPE_STRING_ANSI))
        return false;
    // An empty name still counts as present and returns true, so callers must test for it.
    hostName.assign(c->value.begin(), c->value.end());
    return true;
}

DirectPlay8Address* DirectPlay8Address::MakeTcpIp(const std::string& hostName, uint32_t port)
{
    // The caller owns the single reference and must release it.
    DirectPlay8Address* a = new DirectPlay8Address;
    a->SetSP(&CLSID_DP8SP_TCPIP);
    std::vector<DPWCHAR> wide(hostName.begin(), hostName.end());  // dotted IPv4: ASCII
    wide.push_back(0);
    a->AddComponent(DPNA_KEY_HOSTNAME, wide.data(), uint32_t(wide.size() * sizeof(DPWCHAR)), DPNA_DATATYPE_STRING);
    a->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
    return a;
}
