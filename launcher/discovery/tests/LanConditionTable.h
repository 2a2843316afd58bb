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
};
