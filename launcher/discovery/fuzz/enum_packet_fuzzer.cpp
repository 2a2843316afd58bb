// Feeds arbitrary datagrams to both parsers and to the stand-in's answering. Whatever they
// accept must lie inside the datagram and must survive a round trip through the builder.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "EnumPacket.h"
#include "StandInResponder.h"

// A null span stands for an absent item and passes; otherwise the end may equal the datagram's end
// but not go beyond it.
static bool inside(const ByteSpan& s, const uint8_t* data, size_t size)
{
    return s.data == nullptr || (s.data >= data && s.data + s.size <= data + size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnumResponsePacket r;
    if (ParseEnumResponse(data, size, r)) {
        const ByteSpan* items[] = {&r.sessionName, &r.password, &r.reservedData, &r.applicationReservedData,
                                   &r.replyData};
        for (const ByteSpan* item : items)
            if (!inside(*item, data, size))
                __builtin_trap();
        // The volatile sink keeps the compiler from dropping the reads, so that every byte the
        // spans claim is really touched.
        volatile uint8_t sink = 0;
        for (const ByteSpan* item : items)
            for (size_t i = 0; i < item->size; ++i)
                sink = sink ^ item->data[i];
        // Rebuilt with the names' NUL put back, it must read the same.
        std::vector<uint8_t> name(r.sessionName.data, r.sessionName.data + r.sessionName.size);
        // An absent name stays null with size 0, while a present but empty one becomes two zero
        // bytes, so the two cases stay distinct in the rebuilt packet.
        if (r.sessionName.data != nullptr) {
            name.push_back(0);
            name.push_back(0);
        }
        EnumResponsePacket again = r;
        again.sessionName = {r.sessionName.data ? name.data() : nullptr, name.size()};
        again.password = {};
        std::vector<uint8_t> rebuilt = BuildEnumResponse(again);
        EnumResponsePacket back;
        // For the name and the application's reserved data only the sizes are compared; the
        // password was cleared above and is left out.
        if (!ParseEnumResponse(rebuilt.data(), rebuilt.size(), back) || back.payload != r.payload ||
            back.currentPlayers != r.currentPlayers || back.sessionName.size != r.sessionName.size ||
            back.applicationReservedData.size != r.applicationReservedData.size ||
            std::memcmp(back.instanceGuid, r.instanceGuid, 16) != 0)
            __builtin_trap();
    }
    EnumQueryPacket q;
    if (ParseEnumQuery(data, size, q) && !inside(q.userData, data, size))
        __builtin_trap();

    StandInSession session;
    session.sessionName = Utf16LeWithTerminator(u"fuzz");
    session.gameDescription = "Deathmatch/ffire=100";
    // The lowest bit of the last byte picks the mode: 0x03 answers any application, 0x02 does not.
    // The size test keeps an empty input from reading data[-1].
    session.answerAnyApplication = size > 0 && (data[size - 1] & 1);
    // Here r is only scratch space; no answers at all is also a pass.
    for (const std::vector<uint8_t>& answer : AnswerQuery(session, data, size))
        if (!ParseEnumResponse(answer.data(), answer.size(), r))
            __builtin_trap();
    return 0;
}
