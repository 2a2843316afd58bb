// The launcher's LAN search over DirectPlay 8: set-up, one synchronous host enumeration,
// teardown, and the message handler that turns every answer into a host record.
//
// One search, as the client page makes it:
//   ClearHosts(); if (InitDirectPlay()) { EnumerateHosts(); ShutdownDirectPlay(); }
// and then the host list is read.
#pragma once

#include "DirectPlay8.h"
#include "GameSession.h"

constexpr DWORD ENUM_TIMEOUT_MS = 1500;  // the whole enumeration, from the first query
// One lost datagram must not empty the list: on a poor Wi-Fi one query in ten is lost, and
// with it every answer. So the query goes out ENUM_QUERY_COUNT times inside the search, and
// the last one still leaves a LAN time to answer; answers are merged by session, the first
// one winning. Measured over 50 searches with 30 % loss on the client's link: a single query
// found nothing in 15 and listed a median of 12 of 20 servers; four 300 ms apart listed 19,
// and all 20 in 24 searches; five 250 ms apart (the last leaving 500 ms) all 20 in 37.
constexpr DWORD ENUM_QUERY_COUNT = 5;
constexpr DWORD ENUM_RETRY_MS = 250;
constexpr DWORD ENUM_LAST_QUERY_WAIT_MS = ENUM_TIMEOUT_MS - (ENUM_QUERY_COUNT - 1) * ENUM_RETRY_MS;
// How long the reverse lookups of a search's answers may take once the enumeration is over.
// Answers keep coming until its end, so the last lookups start then; a name server that
// answers within this gives every server its name, and a slow or silent one costs at most
// this much before the rest keep their dotted addresses.
constexpr DWORD HOST_NAME_WAIT_MS = 1000;

// Creates the client object and its device address; true when both are ready. On any
// failure everything made so far is released again.
bool InitDirectPlay();
// Sends the queries and blocks until the enumeration is over and the reverse lookups of its
// answers are done or HOST_NAME_WAIT_MS has passed; false only when no client object is held.
bool EnumerateHosts();
// Closes and releases whatever is held; safe to call when nothing is.
void ShutdownDirectPlay();
// The handler given to IDirectPlay8Client::Initialize; always DPN_OK.
HRESULT WINAPI OnDirectPlayMessage(PVOID pvUserContext, DWORD dwMessageType, PVOID pMessage);
