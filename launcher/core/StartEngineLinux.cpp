#include "StartEngine.h"

// No process start is built into the core on Linux: the desktop binding installs its own
// with SetEngineStarter, and until then a start does nothing (a failed start is silent anyway).
void PlatformStartEngine(const char*) {}
