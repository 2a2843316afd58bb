// The conditions of a LAN that the search must survive, as one table: shared by the
// namespace tests and the lan-conditions measuring program.
#pragma once

#include "LanConditions.h"

inline const LanCondition LAN_CONDITIONS[] = {
    {"reverse lookups answer after 100 ms", 20, NameServer::ANSWERS, 100},
    {"reverse lookups answer after 20 ms", 200, NameServer::ANSWERS, 20},
    {"name server says \"no such name\"", 20, NameServer::NO_SUCH_NAME},
    {"name server never answers (resolver defaults)", 20, NameServer::SILENT},
    {"64 KB answers from one host at 5,000/s", 20, NameServer::ANSWERS, 0, Flood::BIG_ANSWERS, 5000},
    {"repeats of one session at 20,000/s", 20, NameServer::ANSWERS, 0, Flood::REPEATS, 20000},
    {"distinct sessions from 16 addresses at 20,000/s", 20, NameServer::ANSWERS, 0, Flood::DISTINCT_SESSIONS, 20000},
    {"broken answers at 20,000/s", 20, NameServer::ANSWERS, 0, Flood::GARBAGE, 20000},
    {"session name \"Z\u00FCrich-\u00D8_\u6771\u4EAC\"", 1, NameServer::NO_SUCH_NAME, 0, Flood::NONE, 0,
     "Z\u00FCrich-\u00D8_\u6771\u4EAC"},
    {.what = "10 % loss on the client's link, both ways", .lossPercent = 10, .atOnce = true},
    {.what = "200 servers and 40 hosts with one 64 KB answer each, all at once",
     .servers = 200,
     .flood = Flood::BIG_BURST,
     .atOnce = true,
     .floodSenders = 40},
    {.what = "200 servers answering with 64 KB each, all at once", .servers = 200, .atOnce = true, .replySize = 65000},
    {.what = "200 servers answering with 64 KB each, all at once over 1 Gbit/s",
     .servers = 200,
     .atOnce = true,
     .replySize = 65000,
     .wireMbps = 1000},
};

// Loss on the client's link, measured over many searches each (lan-conditions --loss).
inline const LanCondition LAN_LOSS_CONDITIONS[] = {
    {.what = "10 % loss on the client's link, both ways", .lossPercent = 10, .atOnce = true},
    {.what = "30 % loss on the client's link, both ways", .lossPercent = 30, .atOnce = true},
};
