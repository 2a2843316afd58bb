// How the engine is started on this platform: installed into StartEngine at program start.
#pragma once

// Windows: nothing to install, StartEngine's own WinExec is the start.
// Linux: the first blank-separated word of the line is the program, looked for in the
// launcher's own folder first and then on the PATH; the rest of the line, split at every
// blank (so that a double blank arrives as an empty argument), is its arguments. No shell is
// involved. A Windows program (an "MZ" file) is started through `wine` from the PATH. The
// launcher does not wait for the engine; a start that fails is not reported.
void InstallEngineStarter();

#ifndef _WIN32
#include <string>
#include <vector>

// The program file that the line's first word names, "" when none is found.
std::string FindEngineProgram(const std::string& name);
// The process arguments for a line (argv[0] first), "" program when nothing can start.
std::vector<std::string> EngineArguments(const char* commandLine, std::string* program);
void StartEngineProcess(const char* commandLine);
#endif
