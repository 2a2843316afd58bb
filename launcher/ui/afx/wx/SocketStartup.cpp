// The socket layer on Linux needs no start-up call; what can fail is that the system grants
// no IPv4 sockets at all (a kernel without them, or a sandbox that forbids them), and then
// the reverse look-ups of found servers cannot work either.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "../AfxBackend.h"

bool AfxBackend::SocketStartup()
{
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0)
        return false;
    close(probe);
    return true;
}
