// The socket layer at version 1.1, held until the program ends.
#include "SocketStart.h"

#include <cstdlib>

#include "../AfxBackend.h"

bool StartSocketsVersion11(WsaStartupFn startup, WsaCleanupFn cleanup)
{
    WSADATA data;
    if (startup(MAKEWORD(1, 1), &data) != 0)
        return false;
    if (data.wVersion != MAKEWORD(1, 1)) {
        cleanup();
        return false;
    }
    return true;
}

// Wraps WSACleanup for atexit, which wants a function that returns nothing.
static void StopSockets()
{
    WSACleanup();
}

bool AfxBackend::SocketStartup()
{
    if (!StartSocketsVersion11(WSAStartup, WSACleanup))
        return false;
    // Registered only after a successful start, and once for each, so every start is matched by
    // one cleanup.
    std::atexit(StopSockets);
    return true;
}
