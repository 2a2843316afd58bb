// The search on LANs as users meet them (LanConditionTable.h), each in a network and mount
// namespace of its own: every good server is listed once, by a name that Join can use,
// whatever the name server does and whatever floods the network, and a lossy link costs a
// server now and then, never the list. Needs root; skipped otherwise.
#include <gtest/gtest.h>

#include "LanConditionTable.h"

TEST(LanConditions, EveryGoodServerIsListedOnceAndJoinable)
{
    for (const LanCondition& c : LAN_CONDITIONS) {
        const LanOutcome o = RunLanCondition(c);
        if (!o.ran && o.error == "namespaces need root")
            GTEST_SKIP() << o.error;
        ASSERT_TRUE(o.ran) << c.what << ": " << o.error;
        if (c.lossPercent > 0) {
            // The query is resent, so a lost datagram costs a server now and then, not the list:
            // with one query, one search in eight listed nothing here.
            EXPECT_GE(o.listed, c.servers * 3 / 4) << c.what;
        } else {
            EXPECT_EQ(o.listed, c.servers) << c.what;
        }
        EXPECT_EQ(o.twice, 0) << c.what;
        EXPECT_EQ(o.joinable, o.listed) << c.what;
        EXPECT_EQ(o.named + o.dotted, o.listed) << c.what;
        if (c.names != NameServer::ANSWERS) {
            EXPECT_EQ(o.dotted, o.listed) << c.what << ": no name, the address";
        } else if (c.flood == Flood::NONE) {
            EXPECT_EQ(o.named, o.listed) << c.what;
        }
        // Not a measure of speed: a search that waited for the resolver's own time-out (10 s by
        // default) would take far longer than this.
        EXPECT_LT(o.seconds, 8.0) << c.what;
        if (c.level != nullptr) {
            EXPECT_EQ(o.firstLevel, c.level) << c.what << ": UTF-8 whatever the locale";
        }
    }
}
