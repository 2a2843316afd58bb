// Starting the engine with a composed command line. The pages call StartEngine; what it does
// is a seam: the platform's process start by default, a capture in tests.
#pragma once

#ifndef _WIN32
#include <string>
#include <vector>
#endif

// Starts the engine with the line; does not wait and reports nothing.
typedef void (*EngineStarterFn)(const char* commandLine);

// Hands the line to the current starter. An empty line (a refused composition) starts nothing.
void StartEngine(const char* commandLine);

// Replaces the starter; null restores the platform's own start. Returns the previous starter.
EngineStarterFn SetEngineStarter(EngineStarterFn starter);

// The platform's own start (one small file per platform).
// Windows: WinExec(commandLine, SW_SHOW), which takes the line byte for byte and looks for the
// program in the launcher's folder first.
// Linux: the first blank-separated word of the line is the program, looked for in the
// program's own folder first and then on the PATH; the rest of the line, split at every
// blank (so that a double blank arrives as an empty argument), is its arguments. No shell is
// involved. A Windows program (an "MZ" file) is started through `wine` from the PATH. The
// engine is not waited for (its exit is collected, so that it leaves no zombie behind).
void PlatformStartEngine(const char* commandLine);

#ifndef _WIN32
// The two halves of the Linux start. The program file that a line's first word names, ""
// when none is found.
std::string FindEngineProgram(const std::string& name);
// The process arguments for a line (argv[0] first) and the program to run; both empty when
// nothing can start.
std::vector<std::string> EngineArguments(const char* commandLine, std::string* program);
#endif
