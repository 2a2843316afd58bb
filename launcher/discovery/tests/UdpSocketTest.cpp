/*
 * Tests the UDP layer on the machine itself: the broadcast list, address text, and datagrams
 * between two loopback sockets. Addresses are plain numbers with the first part of the quad in the
 * highest byte. Tests that use the network run between StartSocketLayer and StopSocketLayer; the
 * text conversions need neither.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "UdpSocket.h"

TEST(UdpSocket, BroadcastsGoToTheLimitedAddressAndEveryInterfaceLoopbackIncluded)
{
    ASSERT_TRUE(StartSocketLayer());
    std::vector<uint32_t> list = BroadcastAddresses();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], IPV4_LIMITED_BROADCAST);
    EXPECT_NE(std::find(list.begin(), list.end(), 0x7FFFFFFFu), list.end()) << "127.255.255.255";
    // Sorting brings equal addresses side by side, the only place adjacent_find looks.
    std::vector<uint32_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "no address twice";
    StopSocketLayer();
}

TEST(UdpSocket, ReadsOnlyDottedQuads)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t address;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001},
        {"10.99.0.255", true, 0x0A6300FF},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"256.0.0.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1.2.3.4 ", false, 0},
        {"1..2.3", false, 0},
        {"0001.2.3.4", false, 0},
        {"", false, 0},
        {"a.b.c.d", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t address = 0;
        EXPECT_EQ(ParseIpv4(c.text, address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
    EXPECT_EQ(FormatIpv4(0x0A630002), "10.99.0.2");
}

TEST(UdpSocket, ADatagramLargerThanTheBufferIsNeverHandedOnCutShort)
{
    ASSERT_TRUE(StartSocketLayer());
    UdpSocket a, b;
    // Port 0 lets the system pick a free port, which LocalPort then reports for the sends below.
    ASSERT_TRUE(a.OpenAt({0x7F000001, 0}, false, false));
    ASSERT_TRUE(b.OpenAt({0x7F000001, 0}, false, false));
    std::vector<uint8_t> big(200, 0xAB), small = {1, 2, 3};
    ASSERT_TRUE(a.SendTo({0x7F000001, b.LocalPort()}, big.data(), big.size()));
    ASSERT_TRUE(a.SendTo({0x7F000001, b.LocalPort()}, small.data(), small.size()));
    uint8_t buffer[100];
    Ipv4Endpoint from;
    // The oversized datagram uses up one call and gives the same -1 as an empty wait, so a caller
    // cannot tell them apart and has to call again to get the next one.
    EXPECT_EQ(b.Receive(buffer, sizeof buffer, from, 2000), -1);  // the 200 bytes: dropped
    EXPECT_EQ(b.Receive(buffer, sizeof buffer, from, 2000), 3);
    EXPECT_EQ(from.address, 0x7F000001u);
    EXPECT_EQ(from.port, a.LocalPort());
    EXPECT_EQ(b.Receive(buffer, sizeof buffer, from, 0), -1);  // nothing more
    a.Close();
    b.Close();
    StopSocketLayer();
}
