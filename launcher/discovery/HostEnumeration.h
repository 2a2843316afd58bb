// The launcher's LAN search over DirectPlay 8: set-up, one synchronous host enumeration,
// teardown, and the message handler that turns every answer into a host record.
//
// One search, as the client page makes it:
//   ClearHosts(); if (InitDirectPlay()) { EnumerateHosts(); ShutdownDirectPlay(); }
// and then the host list is read.
#pragma once

#include "DirectPlay8.h"

// The game's DirectPlay application GUID {0218FA8B-515B-4BF2-9A5F-2F079D1759F3}.
inline constexpr GUID GAME_APP_GUID = {
    0x0218FA8B, 0x515B, 0x4BF2, {0x9A, 0x5F, 0x2F, 0x07, 0x9D, 0x17, 0x59, 0xF3}};
constexpr DWORD HOST_PORT = 5445;    // the servers' port, where the query goes
constexpr DWORD CLIENT_PORT = 5446;  // the launcher's own device address
constexpr DWORD ENUM_TIMEOUT_MS = 1500;

// Creates the client object and its device address; true when both are ready. On any
// failure everything made so far is released again.
bool InitDirectPlay();
// Sends the query and blocks until the enumeration is over; false only when no client
// object is held.
bool EnumerateHosts();
// Closes and releases whatever is held; safe to call when nothing is.
void ShutdownDirectPlay();
// The handler given to IDirectPlay8Client::Initialize; always DPN_OK.
HRESULT WINAPI OnDirectPlayMessage(PVOID pvUserContext, DWORD dwMessageType, PVOID pMessage);
