// What marks the game's sessions on the LAN, named once for the launcher's search, the
// stand-in engine and the tests: the application GUID, the two ports and the flags a game
// server announces.
#pragma once

#include <cstdint>
#include <cstring>

#include "DirectPlay8.h"

// The game's DirectPlay application GUID {0218FA8B-515B-4BF2-9A5F-2F079D1759F3}. In memory
// and on the wire (Data1, Data2 and Data3 little-endian) its bytes are
// 8B FA 18 02 5B 51 F2 4B 9A 5F 2F 07 9D 17 59 F3.
inline constexpr GUID GAME_APP_GUID = {0x0218FA8B, 0x515B, 0x4BF2, {0x9A, 0x5F, 0x2F, 0x07, 0x9D, 0x17, 0x59, 0xF3}};
constexpr DWORD HOST_PORT = 5445;    // the servers' port, where the query goes
constexpr DWORD CLIENT_PORT = 5446;  // the launcher's own device address
// A game server's session: client/server, not registered with DPNSVR.
constexpr DWORD GAME_SESSION_FLAGS = DPNSESSION_CLIENT_SERVER | DPNSESSION_NODPNSVR;

// A GUID's 16 wire bytes. Every platform this builds for is little-endian, so they are its
// bytes in memory.
inline void GuidWireBytes(const GUID& guid, uint8_t bytes[16])
{
    static_assert(sizeof(GUID) == 16, "a GUID is its 16 bytes");
    std::memcpy(bytes, &guid, 16);
}
