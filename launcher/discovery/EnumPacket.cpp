/*
 * Turns enumeration queries and responses into datagrams and back. The builders add up the size
 * first, then write the fixed fields at their named offsets and append the variable parts. The
 * parsers check size, lead byte and command before they read further, and fill a local packet that
 * is assigned to the caller's only on success, so a rejected datagram leaves the caller's packet
 * untouched. Integers pass through the byte helpers, which makes the layout independent of the
 * machine's byte order and alignment.
 */
#include "EnumPacket.h"

#include <cassert>
#include <cstring>

static void putU16(uint8_t* at, uint16_t v)
{
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

static void putU32(uint8_t* at, uint32_t v)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

static uint16_t getU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

static uint32_t getU32(const uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

static bool present(const ByteSpan& item)
{
    return item.data != nullptr && item.size != 0;
}

std::vector<uint8_t> BuildEnumQuery(const EnumQueryPacket& query)
{
    const size_t guidSize = query.hasApplicationGuid ? 16 : 0;
    const size_t userSize = present(query.userData) ? query.userData.size : 0;
    // With a GUID and 16 bytes of user data this makes 5 + 16 + 16 = 37 bytes; with neither, the
    // bare 5.
    std::vector<uint8_t> out(ENUM_QUERY_HEADER_SIZE + guidSize + userSize);
    out[QUERY_LEAD] = ENUM_LEAD_BYTE;
    out[QUERY_COMMAND] = ENUM_QUERY_COMMAND;
    putU16(&out[QUERY_PAYLOAD], query.payload);
    out[QUERY_TYPE] = query.hasApplicationGuid ? ENUM_QUERY_WITH_GUID : ENUM_QUERY_ANY;
    if (query.hasApplicationGuid)
        std::memcpy(&out[QUERY_APPLICATION_GUID], query.applicationGuid, 16);
    // Without user data the index would equal out.size(), one past the last element, so the copy
    // must be skipped.
    if (userSize != 0)
        std::memcpy(&out[ENUM_QUERY_HEADER_SIZE + guidSize], query.userData.data, userSize);
    return out;
}

std::vector<uint8_t> BuildEnumResponse(const EnumResponsePacket& r)
{
    size_t size = ENUM_RESPONSE_FIXED_SIZE;
    // Counts an item by the same test as the writing loop below; if the two differed, that loop
    // would run past the buffer or leave a gap.
    for (const EnumResponseItem& item : ENUM_RESPONSE_ITEMS)
        if (present(r.*item.item))
            size += (r.*item.item).size;

    std::vector<uint8_t> out(size, 0);  // an absent item stays offset 0, size 0
    out[RESPONSE_LEAD] = ENUM_LEAD_BYTE;
    out[RESPONSE_COMMAND] = ENUM_RESPONSE_COMMAND;
    putU16(&out[RESPONSE_PAYLOAD], r.payload);
    putU32(&out[RESPONSE_DESC_SIZE], ENUM_RESPONSE_DESC_SIZE);
    putU32(&out[RESPONSE_FLAGS], r.flags);
    putU32(&out[RESPONSE_MAX_PLAYERS], r.maxPlayers);
    putU32(&out[RESPONSE_CURRENT_PLAYERS], r.currentPlayers);
    std::memcpy(&out[RESPONSE_INSTANCE_GUID], r.instanceGuid, 16);
    std::memcpy(&out[RESPONSE_APPLICATION_GUID], r.applicationGuid, 16);
    size_t next = ENUM_RESPONSE_FIXED_SIZE;
    for (const EnumResponseItem& item : ENUM_RESPONSE_ITEMS) {
        const ByteSpan& data = r.*item.item;
        if (!present(data))
            continue;
        // The first item starts at byte 92, so its stored offset is 92 - 4 = 88. If it is 10 bytes
        // long, the next one starts at byte 102 and stores 98.
        putU32(&out[item.field], uint32_t(next - ENUM_RESPONSE_OFFSET_BASE));
        putU32(&out[item.field + 4], uint32_t(data.size));
        std::memcpy(&out[next], data.data, data.size);
        next += data.size;
    }
    assert(next == out.size());
    return out;
}

bool ParseEnumQuery(const uint8_t* data, size_t size, EnumQueryPacket& query)
{
    if (size < ENUM_QUERY_HEADER_SIZE || data[QUERY_LEAD] != ENUM_LEAD_BYTE ||
        data[QUERY_COMMAND] != ENUM_QUERY_COMMAND)
        return false;
    EnumQueryPacket q;
    q.payload = getU16(data + QUERY_PAYLOAD);
    size_t at = ENUM_QUERY_HEADER_SIZE;
    if (data[QUERY_TYPE] == ENUM_QUERY_WITH_GUID) {
        if (size < QUERY_APPLICATION_GUID + 16)
            return false;
        q.hasApplicationGuid = true;
        std::memcpy(q.applicationGuid, data + QUERY_APPLICATION_GUID, 16);
        at = QUERY_APPLICATION_GUID + 16;
    } else if (data[QUERY_TYPE] != ENUM_QUERY_ANY) {
        return false;
    }
    // With nothing behind the header or GUID, the span keeps its null data and reads as absent.
    if (size > at)
        q.userData = {data + at, size - at};
    query = q;
    return true;
}

// Reads the (offset, size) pair at `field` and checks that the item lies wholly inside the
// variable part of the datagram. Offset 0 or size 0 means the item is absent.
static bool readItem(const uint8_t* data, size_t size, size_t field, ByteSpan& item)
{
    uint64_t offset = getU32(data + field);
    uint64_t length = getU32(data + field + 4);
    item = {};
    if (offset == 0 || length == 0)
        return true;
    uint64_t begin = offset + ENUM_RESPONSE_OFFSET_BASE;  // 64-bit: no wrap-around
    // Offset 88 with length 10 covers bytes 92 to 101 and needs a datagram of at least 102 bytes.
    // Offset 84 would begin at byte 88, inside the fixed part, and is refused.
    if (begin < ENUM_RESPONSE_FIXED_SIZE || begin + length > size)
        return false;
    item = {data + begin, size_t(length)};
    return true;
}

// A UTF-16 text must have an even size and a NUL code unit; it ends at its first NUL.
static bool trimText(ByteSpan& text)
{
    if (text.data == nullptr)
        return true;
    if (text.size % 2 != 0)
        return false;
    // Steps by whole code units, so the bytes 41 00 00 01 are not mistaken for a terminator
    // although two zeros stand side by side.
    for (size_t i = 0; i < text.size; i += 2) {
        if (text.data[i] == 0 && text.data[i + 1] == 0) {
            text.size = i;
            return true;
        }
    }
    return false;
}

bool ParseEnumResponse(const uint8_t* data, size_t size, EnumResponsePacket& response)
{
    if (size < ENUM_RESPONSE_FIXED_SIZE || data[RESPONSE_LEAD] != ENUM_LEAD_BYTE ||
        data[RESPONSE_COMMAND] != ENUM_RESPONSE_COMMAND)
        return false;
    if (getU32(data + RESPONSE_DESC_SIZE) != ENUM_RESPONSE_DESC_SIZE)
        return false;
    EnumResponsePacket r;
    r.payload = getU16(data + RESPONSE_PAYLOAD);
    r.flags = getU32(data + RESPONSE_FLAGS);
    r.maxPlayers = getU32(data + RESPONSE_MAX_PLAYERS);
    r.currentPlayers = getU32(data + RESPONSE_CURRENT_PLAYERS);
    // One item that lies out of bounds rejects the whole response, not just that item.
    for (const EnumResponseItem& item : ENUM_RESPONSE_ITEMS)
        if (!readItem(data, size, item.field, r.*item.item))
            return false;
    // Only these two items are text; the other three are raw bytes and keep their full size.
    if (!trimText(r.sessionName) || !trimText(r.password))
        return false;
    std::memcpy(r.instanceGuid, data + RESPONSE_INSTANCE_GUID, 16);
    std::memcpy(r.applicationGuid, data + RESPONSE_APPLICATION_GUID, 16);
    response = r;
    return true;
}

std::vector<uint8_t> Utf16LeWithTerminator(const char16_t* text)
{
    std::vector<uint8_t> out;
    // The end is tested after the unit is written, so the terminator is included: "A" gives 41 00
    // 00 00 and an empty text gives 00 00. The text must not be null.
    for (const char16_t* p = text;; ++p) {
        out.push_back(uint8_t(*p));
        out.push_back(uint8_t(*p >> 8));
        if (*p == 0)
            return out;
    }
}
