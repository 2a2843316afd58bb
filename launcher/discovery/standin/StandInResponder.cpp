/*
 * Turns one received datagram into the datagrams to send back, and converts GUIDs between text and
 * wire bytes. AnswerQuery parses the query, gives up if it names another application, and then
 * puts the deliberately broken answers, if wanted, ahead of the good ones. Both kinds are built by
 * responseFor and BuildEnumResponse from the session and the query's payload, which ties an answer
 * to its query. Nothing is sent from here: the caller gets a list, empty when there is nothing to
 * say.
 */
#include "StandInResponder.h"

#include <cstdio>
#include <cstring>

#include "EnumPacket.h"

// The name and the description are handed over as pointer and length into s, so s must stay alive
// until BuildEnumResponse has run, as it does in each call here.
static EnumResponsePacket responseFor(const StandInSession& s, uint16_t payload)
{
    EnumResponsePacket r;
    r.payload = payload;
    r.flags = s.flags;
    r.maxPlayers = s.maxPlayers;
    r.currentPlayers = s.currentPlayers;
    std::memcpy(r.instanceGuid, s.instanceGuid, 16);
    std::memcpy(r.applicationGuid, s.applicationGuid, 16);
    r.sessionName = {s.sessionName.data(), s.sessionName.size()};
    // c_str() guarantees a NUL behind the text, so size() + 1 takes it along; an empty description
    // still gives one byte.
    r.applicationReservedData = {reinterpret_cast<const uint8_t*>(s.gameDescription.c_str()),
                                 s.gameDescription.size() + 1};
    return r;
}

// Writes v lowest byte first, so 0x4C becomes 4C 00 00 00. The vector must already hold at + 4
// bytes.
static void putU32(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = uint8_t(v >> (8 * i));
}

std::vector<std::vector<uint8_t>> MalformedAnswers(const StandInSession& s, uint16_t payload)
{
    static const std::vector<uint8_t> name = Utf16LeWithTerminator(u"MALFORMED");
    std::vector<std::vector<uint8_t>> out;
    // Gives a well-formed answer for the caller to break in one place. The tag changes the last
    // GUID byte, so a variant accepted by mistake shows up as a server of its own instead of
    // hiding behind the real session.
    auto variant = [&](uint8_t tag) {
        StandInSession broken = s;
        broken.instanceGuid[15] ^= tag;
        broken.sessionName = name;
        return BuildEnumResponse(responseFor(broken, payload));
    };
    const size_t nameOffsetField = RESPONSE_SESSION_NAME, nameSizeField = RESPONSE_SESSION_NAME + 4;

    std::vector<uint8_t> d = variant(0x01);
    d.resize(ENUM_RESPONSE_FIXED_SIZE - 1);  // shorter than the fixed part
    out.push_back(d);
    d = variant(0x02);
    d[RESPONSE_COMMAND] = 0x04;  // not the response command
    out.push_back(d);
    d = variant(0x03);
    d[RESPONSE_LEAD] = 0x01;  // a session-layer datagram, not an enumeration one
    out.push_back(d);
    d = variant(0x04);
    putU32(d, RESPONSE_DESC_SIZE, 0x4C);  // description size other than 80
    out.push_back(d);
    d = variant(0x05);
    putU32(d, nameOffsetField, uint32_t(d.size()));  // name starts past the end
    out.push_back(d);
    d = variant(0x06);
    // With a name offset of 0x58, for example, the 32-bit sum would be 0x48, which looks like an
    // end inside the datagram.
    putU32(d, nameSizeField, 0xFFFFFFF0u);  // offset + size wraps a 32-bit sum
    out.push_back(d);
    d = variant(0x07);
    putU32(d, nameOffsetField, 8);  // inside the fixed part
    out.push_back(d);
    d = variant(0x08);
    // The name is 9 letters and a NUL, 20 bytes, so this says 19 and the next variant 18.
    putU32(d, nameSizeField, uint32_t(name.size() - 1));  // odd UTF-16 size
    out.push_back(d);
    d = variant(0x09);
    putU32(d, nameSizeField, uint32_t(name.size() - 2));  // the NUL cut off
    out.push_back(d);
    d = variant(0x0A);
    d[RESPONSE_PAYLOAD] ^= 0x55;  // an answer to a query nobody sent
    out.push_back(d);
    // This answer is well formed throughout; only comparing the application GUID can reject it.
    StandInSession other = s;  // another application's session
    other.applicationGuid[0] ^= 0xFF;
    other.instanceGuid[15] ^= 0x0B;
    other.sessionName = name;
    out.push_back(BuildEnumResponse(responseFor(other, payload)));
    return out;
}

std::vector<std::vector<uint8_t>> AnswerQuery(const StandInSession& s, const uint8_t* datagram, size_t size)
{
    std::vector<std::vector<uint8_t>> out;
    EnumQueryPacket query;
    if (!ParseEnumQuery(datagram, size, query))
        return out;
    // A query that names no application is answered by any session.
    if (query.hasApplicationGuid && !s.answerAnyApplication &&
        std::memcmp(query.applicationGuid, s.applicationGuid, 16) != 0)
        return out;
    if (s.malformedFirst)
        out = MalformedAnswers(s, query.payload);
    for (int i = 0; i < s.answersPerQuery; ++i)
        out.push_back(BuildEnumResponse(responseFor(s, query.payload)));
    return out;
}

// The output is written only after the whole text has been accepted, so a false return leaves
// bytes untouched.
bool ParseGuidText(const std::string& text, uint8_t bytes[16])
{
    std::string t = text;
    // 38 is 36 characters and two braces; a single brace fails the length test below.
    if (t.size() == 38 && t.front() == '{' && t.back() == '}')
        t = t.substr(1, 36);
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
        return false;
    uint8_t big[16];  // the GUID's digits in the order they are written
    size_t n = 0;
    // The 32 digits left without the hyphens fill 16 bytes, high half first: "9A" stores 0x90,
    // then adds 0x0A. A hyphen anywhere else counts as a bad digit.
    for (size_t i = 0; i < t.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        char c = t[i];
        int v = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'   ? c - 'a' + 10
            : c >= 'A' && c <= 'F'   ? c - 'A' + 10
                                     : -1;
        if (v < 0)
            return false;
        if (n % 2 == 0)
            big[n / 2] = uint8_t(v << 4);
        else
            big[n / 2] |= uint8_t(v);
        ++n;
    }
    // Data1, Data2 and Data3 are little-endian on the wire; Data4 as written.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // "12345678-9ABC" therefore becomes 78 56 34 12 BC 9A.
    for (int i = 0; i < 16; ++i)
        bytes[i] = big[order[i]];
    return true;
}

// Undoes the byte order of ParseGuidText and writes capitals with braces: 38 characters and a NUL,
// which fit the 40 bytes.
std::string FormatGuidText(const uint8_t b[16])
{
    char text[40];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}
