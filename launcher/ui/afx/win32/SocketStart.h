// Windows Sockets 1.1, started the way the launcher needs it: the layer must grant exactly
// version 1.1, or it is shut down again and the start counts as failed.
#pragma once

#include <winsock2.h>

typedef int(WINAPI* WsaStartupFn)(WORD wVersionRequested, LPWSADATA lpWSAData);
typedef int(WINAPI* WsaCleanupFn)();

// Asks `startup` for version 1.1; true when exactly that was granted. Any other granted
// version is handed back through `cleanup`. A failed `startup` holds nothing to clean up.
bool StartSocketsVersion11(WsaStartupFn startup, WsaCleanupFn cleanup);
