// lan-conditions [--runs N] [--prepare CMD] [--command CMD] [--cleanup CMD]: measures the search
// on each LAN condition of LanConditionTable.h, each run in a network and mount namespace of
// its own, and prints a table of medians. With --command the search is that program's
// (drifter-scan's output form, e.g. the Windows drifter-scan under Wine) and its whole run is
// timed; --prepare and --cleanup run untimed before and after it in the same namespace
// (scripts/measure-lan-wine uses them for the wineserver). --rate N measures only the floods of
// small datagrams, at N a second. Needs root.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LanConditionTable.h"

int main(int argc, char** argv)
{
    int runs = 3;
    SearchCommand command;
    int rate = 0;  // another rate for the floods of small datagrams, to find where a build gives way
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--command") == 0 && i + 1 < argc)
            command.run = argv[++i];
        else if (std::strcmp(argv[i], "--prepare") == 0 && i + 1 < argc)
            command.prepare = argv[++i];
        else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            rate = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--cleanup") == 0 && i + 1 < argc)
            command.cleanup = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--prepare CMD] [--command CMD] [--cleanup CMD] [--rate N]\n",
                         argv[0]);
            return 2;
        }
    }
    std::printf("| condition | servers answering | listed | named | dotted | joinable | other records | flood sent | "
                "search took (median of %d) | peak memory |\n|---|---|---|---|---|---|---|---|---|---|\n",
                runs);
    for (LanCondition c : LAN_CONDITIONS) {
        if (rate > 0) {
            if (c.flood == Flood::NONE || c.flood == Flood::BIG_ANSWERS)
                continue;
            c.floodPerSecond = rate;
        }
        std::vector<LanOutcome> outcomes;
        for (int r = 0; r < runs; ++r)
            outcomes.push_back(RunLanCondition(c, command));
        if (!outcomes[0].ran) {
            std::printf("| %s | %s |\n", c.what, outcomes[0].error.c_str());
            continue;
        }
        std::sort(outcomes.begin(), outcomes.end(),
                  [](const LanOutcome& a, const LanOutcome& b) { return a.seconds < b.seconds; });
        const LanOutcome& m = outcomes[outcomes.size() / 2];
        int worstListed = c.servers;
        for (const LanOutcome& o : outcomes)
            worstListed = std::min(worstListed, o.listed);
        const std::string what = rate > 0 ? std::string(c.what) + " (here at " + std::to_string(rate) + "/s)" : c.what;
        // The peak memory is this program's own search; another program's is not seen from here.
        const std::string memory = command.run.empty() ? std::to_string(m.peakKb / 1024) + " MB" : "-";
        std::printf("| %s | %d | %d (worst %d) | %d | %d | %d | %d | %ld | %.2f s | %s |\n", what.c_str(), c.servers,
                    m.listed, worstListed, m.named, m.dotted, m.joinable, m.records - m.listed, m.floodSent, m.seconds,
                    memory.c_str());
        std::fflush(stdout);
    }
    return 0;
}
