#include "EngineStarter.h"

// WinExec, StartEngine's own start on Windows, already finds the engine beside the program
// first and runs the line as it stands.
void InstallEngineStarter()
{
}
