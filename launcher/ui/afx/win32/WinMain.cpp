// The program's entry point on Windows: the framework's start-up runs the application
// object. The launcher takes no arguments; they are passed on as the platform gives them.
#include <cstdlib>

#include "../CWinApp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return AfxWinMain(__argc, __argv);
}
