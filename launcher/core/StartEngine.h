// Starting the engine with a composed command line. The pages call StartEngine; what it does
// is a seam: the platform's process start by default, a capture in tests.
#pragma once

// Starts the engine with the line; does not wait and reports nothing.
typedef void (*EngineStarterFn)(const char* commandLine);

// Hands the line to the current starter. An empty line (a refused composition) starts nothing.
void StartEngine(const char* commandLine);

// Replaces the starter; null restores the platform default. Returns the previous starter.
// Windows: WinExec(commandLine, SW_SHOW). Linux: none is built in; the desktop binding installs
// its own, and until then StartEngine does nothing.
EngineStarterFn SetEngineStarter(EngineStarterFn starter);

// The platform default (one small file per platform).
void PlatformStartEngine(const char* commandLine);
