// The two datagrams of DirectPlay 8 LAN host enumeration, as they travel on UDP:
// the query a client broadcasts and the response a host sends back.
// Integers are little-endian; GUIDs are kept as their 16 wire bytes (Windows layout:
// Data1, Data2, Data3 little-endian, Data4 as is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t ENUM_QUERY_COMMAND = 0x02;
constexpr uint8_t ENUM_RESPONSE_COMMAND = 0x03;
constexpr uint8_t ENUM_QUERY_WITH_GUID = 0x01;  // only hosts of the named application answer
constexpr uint8_t ENUM_QUERY_ANY = 0x02;        // every host answers

constexpr size_t ENUM_QUERY_HEADER_SIZE = 5;      // lead, command, payload, query type
constexpr size_t ENUM_RESPONSE_FIXED_SIZE = 92;   // up to the end of the application GUID
constexpr uint32_t ENUM_RESPONSE_DESC_SIZE = 80;  // 12 DWORDs and 2 GUIDs of the description
// Every offset in a response counts from byte 4 (the end of EnumPayload).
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

std::vector<uint8_t> BuildEnumQuery(const EnumQueryPacket& query);
std::vector<uint8_t> BuildEnumResponse(const EnumResponsePacket& response);

// Both parsers read only inside [data, data + size) and return false for anything that is
// not a well-formed packet of their kind. Spans in the result point into the datagram.
bool ParseEnumQuery(const uint8_t* data, size_t size, EnumQueryPacket& query);
bool ParseEnumResponse(const uint8_t* data, size_t size, EnumResponsePacket& response);

// UTF-16LE bytes of a text, with its NUL terminator, ready for sessionName.
std::vector<uint8_t> Utf16LeWithTerminator(const char16_t* text);
