// Windows: the engine is started by StartEngine's own WinExec, which takes the line byte for
// byte and looks for the program in the launcher's folder first; nothing to install.
#include "EngineStarter.h"

void InstallEngineStarter()
{
}
