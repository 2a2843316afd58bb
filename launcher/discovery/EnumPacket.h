// The two datagrams of DirectPlay 8 LAN host enumeration, as they travel on UDP:
// the query a client broadcasts and the response a host sends back.
// Integers are little-endian; GUIDs are kept as their 16 wire bytes (Windows layout:
// Data1, Data2, Data3 little-endian, Data4 as is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t ENUM_LEAD_BYTE = 0x00;  // a non-zero lead byte belongs to the session layer
constexpr uint8_t ENUM_QUERY_COMMAND = 0x02;
constexpr uint8_t ENUM_RESPONSE_COMMAND = 0x03;
constexpr uint8_t ENUM_QUERY_WITH_GUID = 0x01;  // only hosts of the named application answer
constexpr uint8_t ENUM_QUERY_ANY = 0x02;        // every host answers

// The query, byte by byte:
//   0  u8       lead byte, 0x00
//   1  u8       command, ENUM_QUERY_COMMAND
//   2  u16      EnumPayload: picked by the querier, echoed by every response
//   4  u8       query type: ENUM_QUERY_WITH_GUID or ENUM_QUERY_ANY
//   5  16 bytes application GUID, only with ENUM_QUERY_WITH_GUID
//   5 or 21     the caller's user data: the rest of the datagram, no length field
constexpr size_t QUERY_LEAD = 0;
constexpr size_t QUERY_COMMAND = 1;
constexpr size_t QUERY_PAYLOAD = 2;
constexpr size_t QUERY_TYPE = 4;
constexpr size_t QUERY_APPLICATION_GUID = 5;
constexpr size_t ENUM_QUERY_HEADER_SIZE = 5;

// The response's fixed part, byte by byte. Each variable item is an (offset, size) pair of
// u32s; its offset counts from byte 4 (the end of EnumPayload), and offset 0 or size 0 means
// the item is absent. Items may lie anywhere behind the fixed part, so readers follow the
// offsets; our builder draws them in the order of ENUM_RESPONSE_ITEMS.
//   0  u8       lead byte, 0x00
//   1  u8       command, ENUM_RESPONSE_COMMAND
//   2  u16      EnumPayload of the query answered
//   4  u32 x 2  ApplicationData (the host's reply blob, pvResponseData): offset, size
//  12  u32      ApplicationDescSize, ENUM_RESPONSE_DESC_SIZE
//  16  u32      flags (DPNSESSION_*)
//  20  u32      maximum players
//  24  u32      current players
//  28  u32 x 2  session name: UTF-16LE, with its NUL
//  36  u32 x 2  password: UTF-16LE
//  44  u32 x 2  reserved data
//  52  u32 x 2  application reserved data
//  60  16 bytes instance GUID
//  76  16 bytes application GUID
//  92           variable data
constexpr size_t RESPONSE_LEAD = 0;
constexpr size_t RESPONSE_COMMAND = 1;
constexpr size_t RESPONSE_PAYLOAD = 2;
constexpr size_t RESPONSE_REPLY_DATA = 4;
constexpr size_t RESPONSE_DESC_SIZE = 12;
constexpr size_t RESPONSE_FLAGS = 16;
constexpr size_t RESPONSE_MAX_PLAYERS = 20;
constexpr size_t RESPONSE_CURRENT_PLAYERS = 24;
constexpr size_t RESPONSE_SESSION_NAME = 28;
constexpr size_t RESPONSE_PASSWORD = 36;
constexpr size_t RESPONSE_RESERVED_DATA = 44;
constexpr size_t RESPONSE_APP_RESERVED_DATA = 52;
constexpr size_t RESPONSE_INSTANCE_GUID = 60;
constexpr size_t RESPONSE_APPLICATION_GUID = 76;
constexpr size_t ENUM_RESPONSE_FIXED_SIZE = 92;
constexpr uint32_t ENUM_RESPONSE_DESC_SIZE = 80;  // 12 DWORDs and 2 GUIDs of the description
constexpr size_t ENUM_RESPONSE_OFFSET_BASE = 4;

struct ByteSpan {
    const uint8_t* data = nullptr;  // null: the item is absent
    size_t size = 0;
};

struct EnumQueryPacket {
    uint16_t payload = 0;  // echoed by every response to this query
    bool hasApplicationGuid = false;
    uint8_t applicationGuid[16] = {};
    ByteSpan userData;  // the rest of the datagram; it has no length field of its own
};

struct EnumResponsePacket {
    uint16_t payload = 0;
    uint32_t flags = 0;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    uint8_t instanceGuid[16] = {};
    uint8_t applicationGuid[16] = {};
    // UTF-16LE code units as bytes. The parser stops a name at its first NUL and leaves the
    // NUL out; the builder sends the bytes as given, so callers include the terminator.
    ByteSpan sessionName;
    ByteSpan password;
    ByteSpan reservedData;
    ByteSpan applicationReservedData;
    ByteSpan replyData;  // the host's reply blob (pvResponseData)
};

// The variable items of a response: where each one's (offset, size) pair stands, in the
// order the builder draws them.
struct EnumResponseItem {
    size_t field;
    ByteSpan EnumResponsePacket::*item;
};
inline constexpr EnumResponseItem ENUM_RESPONSE_ITEMS[] = {
    {RESPONSE_SESSION_NAME, &EnumResponsePacket::sessionName},
    {RESPONSE_PASSWORD, &EnumResponsePacket::password},
    {RESPONSE_RESERVED_DATA, &EnumResponsePacket::reservedData},
    {RESPONSE_APP_RESERVED_DATA, &EnumResponsePacket::applicationReservedData},
    {RESPONSE_REPLY_DATA, &EnumResponsePacket::replyData},
};

std::vector<uint8_t> BuildEnumQuery(const EnumQueryPacket& query);
std::vector<uint8_t> BuildEnumResponse(const EnumResponsePacket& response);

// Both parsers read only inside [data, data + size) and return false for anything that is
// not a well-formed packet of their kind. Spans in the result point into the datagram.
bool ParseEnumQuery(const uint8_t* data, size_t size, EnumQueryPacket& query);
bool ParseEnumResponse(const uint8_t* data, size_t size, EnumResponsePacket& response);

// UTF-16LE bytes of a text, with its NUL terminator, ready for sessionName.
std::vector<uint8_t> Utf16LeWithTerminator(const char16_t* text);
