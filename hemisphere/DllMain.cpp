// The DLL's entry point has nothing to set up or tear down: the library keeps no state.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
