#include "EnumPacket.h"

#include <cassert>
#include <cstring>

static void putU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

static void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

static void putBytes(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
  if (size != 0) out.insert(out.end(), data, data + size);
}

static uint16_t getU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

static uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::vector<uint8_t> BuildEnumQuery(const EnumQueryPacket& query) {
  std::vector<uint8_t> out;
  out.push_back(0x00);
  out.push_back(ENUM_QUERY_COMMAND);
  putU16(out, query.payload);
  out.push_back(query.hasApplicationGuid ? ENUM_QUERY_WITH_GUID : ENUM_QUERY_ANY);
  if (query.hasApplicationGuid) putBytes(out, query.applicationGuid, 16);
  putBytes(out, query.userData.data, query.userData.size);
  return out;
}

std::vector<uint8_t> BuildEnumResponse(const EnumResponsePacket& r) {
  // The variable items follow the fixed part in this order; each offset is relative to
  // byte 4, and an absent item is written as offset 0, size 0.
  const ByteSpan* items[5] = {&r.sessionName, &r.password, &r.reservedData,
                              &r.applicationReservedData, &r.replyData};
  uint32_t offsets[5];
  size_t next = ENUM_RESPONSE_FIXED_SIZE;
  for (int i = 0; i < 5; ++i) {
    bool present = items[i]->data != nullptr && items[i]->size != 0;
    offsets[i] = present ? uint32_t(next - ENUM_RESPONSE_OFFSET_BASE) : 0;
    if (present) next += items[i]->size;
  }
  auto sizeOf = [&](int i) { return offsets[i] != 0 ? uint32_t(items[i]->size) : 0u; };

  std::vector<uint8_t> out;
  out.reserve(next);
  out.push_back(0x00);
  out.push_back(ENUM_RESPONSE_COMMAND);
  putU16(out, r.payload);
  putU32(out, offsets[4]);
  putU32(out, sizeOf(4));
  putU32(out, ENUM_RESPONSE_DESC_SIZE);
  putU32(out, r.flags);
  putU32(out, r.maxPlayers);
  putU32(out, r.currentPlayers);
  for (int i = 0; i < 4; ++i) {
    putU32(out, offsets[i]);
    putU32(out, sizeOf(i));
  }
  putBytes(out, r.instanceGuid, 16);
  putBytes(out, r.applicationGuid, 16);
  assert(out.size() == ENUM_RESPONSE_FIXED_SIZE);
  for (int i = 0; i < 5; ++i)
    if (offsets[i] != 0) putBytes(out, items[i]->data, items[i]->size);
  assert(out.size() == next);
  return out;
}

bool ParseEnumQuery(const uint8_t* data, size_t size, EnumQueryPacket& query) {
  if (size < ENUM_QUERY_HEADER_SIZE || data[0] != 0x00 || data[1] != ENUM_QUERY_COMMAND)
    return false;
  EnumQueryPacket q;
  q.payload = getU16(data + 2);
  size_t at = ENUM_QUERY_HEADER_SIZE;
  if (data[4] == ENUM_QUERY_WITH_GUID) {
    if (size < at + 16) return false;
    q.hasApplicationGuid = true;
    std::memcpy(q.applicationGuid, data + at, 16);
    at += 16;
  } else if (data[4] != ENUM_QUERY_ANY) {
    return false;
  }
  if (size > at) q.userData = {data + at, size - at};
  query = q;
  return true;
}

// Reads the (offset, size) pair at `field` and checks that the item lies wholly inside the
// variable part of the datagram. Offset 0 or size 0 means the item is absent.
static bool readItem(const uint8_t* data, size_t size, size_t field, ByteSpan& item) {
  uint64_t offset = getU32(data + field);
  uint64_t length = getU32(data + field + 4);
  item = {};
  if (offset == 0 || length == 0) return true;
  uint64_t begin = offset + ENUM_RESPONSE_OFFSET_BASE;  // 64-bit: no wrap-around
  if (begin < ENUM_RESPONSE_FIXED_SIZE || begin + length > size) return false;
  item = {data + begin, size_t(length)};
  return true;
}

// A UTF-16 text must have an even size and a NUL code unit; it ends at its first NUL.
static bool trimText(ByteSpan& text) {
  if (text.data == nullptr) return true;
  if (text.size % 2 != 0) return false;
  for (size_t i = 0; i < text.size; i += 2) {
    if (text.data[i] == 0 && text.data[i + 1] == 0) {
      text.size = i;
      return true;
    }
  }
  return false;
}

bool ParseEnumResponse(const uint8_t* data, size_t size, EnumResponsePacket& response) {
  if (size < ENUM_RESPONSE_FIXED_SIZE || data[0] != 0x00 || data[1] != ENUM_RESPONSE_COMMAND)
    return false;
  if (getU32(data + 12) != ENUM_RESPONSE_DESC_SIZE) return false;
  EnumResponsePacket r;
  r.payload = getU16(data + 2);
  r.flags = getU32(data + 16);
  r.maxPlayers = getU32(data + 20);
  r.currentPlayers = getU32(data + 24);
  if (!readItem(data, size, 4, r.replyData) || !readItem(data, size, 28, r.sessionName) ||
      !readItem(data, size, 36, r.password) || !readItem(data, size, 44, r.reservedData) ||
      !readItem(data, size, 52, r.applicationReservedData))
    return false;
  if (!trimText(r.sessionName) || !trimText(r.password)) return false;
  std::memcpy(r.instanceGuid, data + 60, 16);
  std::memcpy(r.applicationGuid, data + 76, 16);
  response = r;
  return true;
}

std::vector<uint8_t> Utf16LeWithTerminator(const char16_t* text) {
  std::vector<uint8_t> out;
  for (const char16_t* p = text; *p != 0; ++p) putU16(out, uint16_t(*p));
  putU16(out, 0);
  return out;
}
