#include "StartEngine.h"

#include <windows.h>

// WinExec searches the program's own folder first, then the working directory and the system
// folders. Its result is not looked at: a failed start is not reported.
void PlatformStartEngine(const char* commandLine)
{
    WinExec(commandLine, SW_SHOW);
}
