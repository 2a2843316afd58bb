/*
 * Passes a command line to the replaceable starter, or to PlatformStartEngine while none is set.
 */
#include "StartEngine.h"

namespace {
EngineStarterFn g_engineStarter = nullptr;  // null: the platform's own start
}

void StartEngine(const char* commandLine)
{
    if (commandLine == nullptr || commandLine[0] == '\0')
        return;
    if (g_engineStarter != nullptr)
        g_engineStarter(commandLine);
    else
        PlatformStartEngine(commandLine);
}

EngineStarterFn SetEngineStarter(EngineStarterFn starter)
{
    // Never null: without a replacement the platform function itself is returned, so callers can
    // hand the result back to restore it.
    EngineStarterFn previous = g_engineStarter != nullptr ? g_engineStarter : PlatformStartEngine;
    g_engineStarter = starter;
    return previous;
}
