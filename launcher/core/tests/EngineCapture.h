// Installs a starter that records the command lines instead of starting anything.
#pragma once

#include <string>
#include <vector>

#include "StartEngine.h"

class EngineCapture {
public:
    EngineCapture() : m_previous(SetEngineStarter(&Record)) { Lines().clear(); }
    ~EngineCapture() { SetEngineStarter(m_previous); }
    EngineCapture(const EngineCapture&) = delete;
    EngineCapture& operator=(const EngineCapture&) = delete;

    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static void Record(const char* line) { Lines().push_back(line); }
    EngineStarterFn m_previous;
};
