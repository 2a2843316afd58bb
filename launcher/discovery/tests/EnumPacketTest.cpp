/*
 * Pins the DirectPlay 8 enumeration query and response to two captured datagrams, in both
 * directions. The builders must reproduce the captures byte for byte; the parsers must recover the
 * same fields from them and refuse altered copies. Variable-length response items are found
 * through offset and size pairs whose offsets count from byte 4, so the captured name offset 88
 * means byte 92, the first byte after the fixed part. Parsed items point into the caller's
 * datagram instead of owning a copy, so that buffer must outlive the packet struct and stay
 * unchanged while the struct is read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EnumPacket.h"

namespace {

// Captured on loopback and decoded by tshark's DirectPlay 8 dissector: application
// {12345678-9ABC-DEF0-1122-334455667788}, instance {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0},
// picked so that a byte-order mistake shows.
const std::vector<uint8_t> REFERENCE_QUERY = {0x00, 0x02, 0xe0, 0x9a, 0x01, 0x78, 0x56, 0x34, 0x12,
                                              0xbc, 0x9a, 0xf0, 0xde, 0x11, 0x22, 0x33, 0x44, 0x55,
                                              0x66, 0x77, 0x88, 0x48, 0x65, 0x6c, 0x6c, 0x6f};

// flags 0x41, max 16, current 3, session "LAN Game", application reserved c0 ff ee,
// reply data "REP1".
const std::vector<uint8_t> REFERENCE_RESPONSE = {
    0x00, 0x03, 0xe0, 0x9a, 0x6d, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x41,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x12, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x6a, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x3c, 0x2d, 0x1e, 0x0f, 0x5a, 0x4b, 0x78, 0x69,
    0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0, 0x78, 0x56, 0x34, 0x12, 0xbc, 0x9a, 0xf0, 0xde, 0x11,
    0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x4c, 0x00, 0x41, 0x00, 0x4e, 0x00, 0x20, 0x00, 0x47, 0x00,
    0x61, 0x00, 0x6d, 0x00, 0x65, 0x00, 0x00, 0x00, 0xc0, 0xff, 0xee, 0x52, 0x45, 0x50, 0x31};

// GUIDs in wire order: the first three fields are little-endian, so 12345678 becomes 78 56 34 12,
// while the last eight bytes stay as written.
const uint8_t APP[16] = {0x78, 0x56, 0x34, 0x12, 0xbc, 0x9a, 0xf0, 0xde,
                         0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const uint8_t INSTANCE[16] = {0x3c, 0x2d, 0x1e, 0x0f, 0x5a, 0x4b, 0x78, 0x69,
                              0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0};
const uint8_t RESERVED[3] = {0xc0, 0xff, 0xee};
const uint8_t REPLY[4] = {'R', 'E', 'P', '1'};

// Gives the builder the field values of the captured response. The session name is stored as a
// pointer into the argument, so the caller's vector must outlive the returned packet. Password and
// reserved data stay unset, matching their zero offsets and sizes in the capture.
EnumResponsePacket referenceFields(const std::vector<uint8_t>& name)
{
    EnumResponsePacket r;
    r.payload = 0x9AE0;
    r.flags = 0x41;
    r.maxPlayers = 16;
    r.currentPlayers = 3;
    std::memcpy(r.instanceGuid, INSTANCE, 16);
    std::memcpy(r.applicationGuid, APP, 16);
    r.sessionName = {name.data(), name.size()};
    r.applicationReservedData = {RESERVED, 3};
    r.replyData = {REPLY, 4};
    return r;
}

// Overwrites four bytes in little-endian order, so 91 is stored as 5b 00 00 00. The position is an
// absolute index into the datagram, unlike the offsets written as values, and at + 3 must lie
// inside the vector because nothing is checked here.
void putU32(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

TEST(EnumPacket, BuildsTheCapturedQueryByteForByte)
{
    EnumQueryPacket q;
    q.payload = 0x9AE0;
    q.hasApplicationGuid = true;
    std::memcpy(q.applicationGuid, APP, 16);
    const uint8_t hello[] = {'H', 'e', 'l', 'l', 'o'};
    q.userData = {hello, 5};
    EXPECT_EQ(BuildEnumQuery(q), REFERENCE_QUERY);
}

TEST(EnumPacket, BuildsTheCapturedResponseByteForByte)
{
    // Kept in a named variable because the packet only points at these bytes. Eight characters and
    // the terminator make 18 bytes, the 0x12 in the capture's name size field.
    std::vector<uint8_t> name = Utf16LeWithTerminator(u"LAN Game");
    EXPECT_EQ(BuildEnumResponse(referenceFields(name)), REFERENCE_RESPONSE);
}

// Byte 4 tells the two forms apart: 1 is followed by a 16-byte GUID, 2 by none, which leaves only
// the five leading bytes when there is no user data.
TEST(EnumPacket, QueryWithoutGuidIsFiveBytesOfTypeTwo)
{
    EnumQueryPacket q;
    q.payload = 0x9E80;
    EXPECT_EQ(BuildEnumQuery(q), (std::vector<uint8_t>{0x00, 0x02, 0x80, 0x9e, 0x02}));
}

TEST(EnumPacket, ParsesTheCapturedQuery)
{
    EnumQueryPacket q;
    ASSERT_TRUE(ParseEnumQuery(REFERENCE_QUERY.data(), REFERENCE_QUERY.size(), q));
    EXPECT_EQ(q.payload, 0x9AE0);
    EXPECT_TRUE(q.hasApplicationGuid);
    EXPECT_EQ(std::memcmp(q.applicationGuid, APP, 16), 0);
    ASSERT_EQ(q.userData.size, 5u);
    EXPECT_EQ(std::memcmp(q.userData.data, "Hello", 5), 0);
}

// Apart from the empty datagram, each case breaks one thing. The GUID of a type 1 query fills
// bytes 5 to 20, so a cut at 20 bytes leaves 15 of its 16 and must fail.
TEST(EnumPacket, RejectsQueriesOfOtherShapes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> datagram;
    } cases[] = {
        {"empty", {}},
        {"no query type", {0x00, 0x02, 0x01, 0x02}},
        {"session-layer lead byte", {0x01, 0x02, 0x01, 0x02, 0x02}},
        {"response command", {0x00, 0x03, 0x01, 0x02, 0x02}},
        {"unknown query type", {0x00, 0x02, 0x01, 0x02, 0x03}},
        {"GUID cut short", std::vector<uint8_t>(REFERENCE_QUERY.begin(), REFERENCE_QUERY.begin() + 20)},
    };
    for (const Case& c : cases) {
        EnumQueryPacket q;
        EXPECT_FALSE(ParseEnumQuery(c.datagram.data(), c.datagram.size(), q)) << c.what;
    }
}

TEST(EnumPacket, ParsesTheCapturedResponse)
{
    EnumResponsePacket r;
    ASSERT_TRUE(ParseEnumResponse(REFERENCE_RESPONSE.data(), REFERENCE_RESPONSE.size(), r));
    EXPECT_EQ(r.payload, 0x9AE0);
    EXPECT_EQ(r.flags, 0x41u);
    EXPECT_EQ(r.maxPlayers, 16u);
    EXPECT_EQ(r.currentPlayers, 3u);
    EXPECT_EQ(std::memcmp(r.instanceGuid, INSTANCE, 16), 0);
    EXPECT_EQ(std::memcmp(r.applicationGuid, APP, 16), 0);
    std::vector<uint8_t> name = Utf16LeWithTerminator(u"LAN Game");
    ASSERT_EQ(r.sessionName.size, name.size() - 2);  // without its NUL
    EXPECT_EQ(std::memcmp(r.sessionName.data, name.data(), r.sessionName.size), 0);
    // An absent item is reported by a null data pointer; the capture has zero offset and size for
    // both of these.
    EXPECT_EQ(r.password.data, nullptr);
    EXPECT_EQ(r.reservedData.data, nullptr);
    ASSERT_EQ(r.applicationReservedData.size, 3u);
    EXPECT_EQ(std::memcmp(r.applicationReservedData.data, RESERVED, 3), 0);
    ASSERT_EQ(r.replyData.size, 4u);
    EXPECT_EQ(std::memcmp(r.replyData.data, "REP1", 4), 0);
}

TEST(EnumPacket, FollowsOffsetsWhateverTheOrderOfTheItems)
{
    // Reserved data first, then the name: a host may lay them out in any order.
    std::vector<uint8_t> d(REFERENCE_RESPONSE.begin(), REFERENCE_RESPONSE.begin() + ENUM_RESPONSE_FIXED_SIZE);
    const uint8_t tail[] = {0xc0, 0xff, 0xee, 'A', 0, 'B', 0, 0, 0};
    d.insert(d.end(), tail, tail + sizeof tail);
    putU32(d, 4, 0);  // no reply data
    putU32(d, 8, 0);
    // Offset 91 counted from byte 4 gives byte 95, just after the three reserved bytes at 92 to
    // 94. The size of 6 includes the two-byte terminator, so the parser reports 4.
    putU32(d, 28, 88 + 3);  // the name after the reserved data
    putU32(d, 32, 6);
    putU32(d, 52, 88);
    putU32(d, 56, 3);
    EnumResponsePacket r;
    ASSERT_TRUE(ParseEnumResponse(d.data(), d.size(), r));
    EXPECT_EQ(r.sessionName.size, 4u);
    EXPECT_EQ(r.sessionName.data, d.data() + 95);
    EXPECT_EQ(r.applicationReservedData.data, d.data() + 92);
    EXPECT_EQ(r.replyData.data, nullptr);
}

TEST(EnumPacket, AcceptsAnEmptyNameAndStopsANameAtItsFirstNul)
{
    std::vector<uint8_t> d = REFERENCE_RESPONSE;
    // Bytes 98 and 99 hold the fourth character, the space. Three characters of two bytes remain
    // before it, hence the size of 6, although the size field still says 18.
    d[92 + 6] = 0;  // "LAN" NUL "Game" NUL
    d[92 + 7] = 0;
    EnumResponsePacket r;
    ASSERT_TRUE(ParseEnumResponse(d.data(), d.size(), r));
    EXPECT_EQ(r.sessionName.size, 6u);
    d[92] = 0;
    d[93] = 0;
    ASSERT_TRUE(ParseEnumResponse(d.data(), d.size(), r));
    // A present but empty name keeps a non-null pointer, which sets it apart from an item that was
    // not sent.
    EXPECT_NE(r.sessionName.data, nullptr);
    EXPECT_EQ(r.sessionName.size, 0u);
}

// Bounds are missed narrowly where possible: a name size of 26 ends at 92 + 26 = 118 in a 117-byte
// datagram, and is even so that the parity check cannot be what refuses it. The wrapping cases
// need arithmetic wider than 32 bits: 88 + 0xFFFFFFF0 would wrap to 72 and look as if it fitted.
TEST(EnumPacket, RejectsMalformedResponses)
{
    struct Case {
        const char* what;
        size_t field;  // a u32 to overwrite, or SIZE_MAX for a byte edit below
        uint32_t value;
    } cases[] = {
        {"description size is not 80", 12, 0x4C},
        {"session name starts inside the fixed part", 28, 80},
        {"session name starts at the end", 28, uint32_t(REFERENCE_RESPONSE.size() - 4)},
        {"session name runs past the end", 32, 26},
        {"session name size wraps 32 bits", 32, 0xFFFFFFF0u},
        {"session name offset wraps 32 bits", 28, 0xFFFFFFFEu},
        {"odd session name size", 32, 0x11},
        {"session name without its NUL", 32, 0x10},
        {"reply data past the end", 8, 5},
        {"reply offset past the end", 4, 0x7FFFFFFF},
        {"password past the end", 36, 200},
        {"application reserved data past the end", 56, 12},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> d = REFERENCE_RESPONSE;
        putU32(d, c.field, c.value);
        // The captured password size is zero, so a bad offset alone would not describe a password
        // that is present.
        if (c.field == 36)
            putU32(d, 40, 2);
        EnumResponsePacket r;
        EXPECT_FALSE(ParseEnumResponse(d.data(), d.size(), r)) << c.what;
    }
    std::vector<uint8_t> d = REFERENCE_RESPONSE;
    d[0] = 0x01;
    EnumResponsePacket r;
    EXPECT_FALSE(ParseEnumResponse(d.data(), d.size(), r)) << "session-layer lead byte";
    d = REFERENCE_RESPONSE;
    d[1] = 0x02;
    EXPECT_FALSE(ParseEnumResponse(d.data(), d.size(), r)) << "query command";
    // Every cut of the datagram: below the fixed part nothing parses; above it, the items
    // that no longer fit make it fail. Nothing may be read beyond the cut.
    for (size_t n = 0; n < REFERENCE_RESPONSE.size(); ++n) {
        // The copy holds just n bytes, so a read past the cut leaves the vector instead of finding
        // the rest of the capture. The reply data ends on the last captured byte, so even a cut at
        // 116 loses part of an item.
        std::vector<uint8_t> cut(REFERENCE_RESPONSE.begin(), REFERENCE_RESPONSE.begin() + n);
        EXPECT_FALSE(ParseEnumResponse(cut.data(), cut.size(), r)) << "cut at " << n;
    }
}

// The password is appended at byte 117, after the reply data, hence offset 113. Its four bytes fit
// the datagram, so only the missing terminator can refuse it; with two zero bytes added and the
// size raised to 6, it parses as 4 bytes.
TEST(EnumPacket, PasswordMustBeTerminatedLikeTheName)
{
    std::vector<uint8_t> d = REFERENCE_RESPONSE;
    const uint8_t pw[] = {'p', 0, 'w', 0};  // no NUL
    d.insert(d.end(), pw, pw + 4);
    putU32(d, 36, uint32_t(REFERENCE_RESPONSE.size() - 4));
    putU32(d, 40, 4);
    EnumResponsePacket r;
    EXPECT_FALSE(ParseEnumResponse(d.data(), d.size(), r));
    d.push_back(0);
    d.push_back(0);
    putU32(d, 40, 6);
    ASSERT_TRUE(ParseEnumResponse(d.data(), d.size(), r));
    EXPECT_EQ(r.password.size, 4u);
}
