// lan-conditions [--runs N] [--prepare CMD] [--command CMD] [--cleanup CMD]: measures the search
// on each LAN condition of LanConditionTable.h, each run in a network and mount namespace of
// its own, and prints a table of medians. With --command the search is that program's
// (drifter-scan's output form, e.g. the Windows drifter-scan under Wine) and its whole run is
// timed; --prepare and --cleanup run untimed before and after it in the same namespace
// (scripts/measure-lan-wine uses them for the wineserver). --only TEXT measures only the
// conditions whose text holds TEXT. --rate N measures only the floods of
// small datagrams, at N a second. --loss N measures only the lossy links, over N searches
// each (50 by default), and prints how many found nothing and how many servers they found.
// Needs root.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LanConditionTable.h"

// Every search counts here, not a median of its time: what a player on that link sees.
static int MeasureLoss(int runs, const SearchCommand& command)
{
    std::printf("| condition | servers answering | searches | found none | found all | listed: median | worst | "
                "search took (median) |\n|---|---|---|---|---|---|---|---|\n");
    for (const LanCondition& c : LAN_LOSS_CONDITIONS) {
        std::vector<int> listed;
        std::vector<double> seconds;
        for (int r = 0; r < runs; ++r) {
            const LanOutcome o = RunLanCondition(c, command);
            if (!o.ran) {
                std::printf("| %s | %s |\n", c.what, o.error.c_str());
                return 1;
            }
            listed.push_back(o.listed);
            seconds.push_back(o.seconds);
        }
        std::sort(listed.begin(), listed.end());
        std::sort(seconds.begin(), seconds.end());
        const long none = std::count(listed.begin(), listed.end(), 0);
        const long all = std::count(listed.begin(), listed.end(), c.servers);
        std::printf("| %s | %d | %d | %ld | %ld | %d | %d | %.2f s |\n", c.what, c.servers, runs, none, all,
                    listed[listed.size() / 2], listed.front(), seconds[seconds.size() / 2]);
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv)
{
    int runs = 3;
    SearchCommand command;
    int rate = 0;  // another rate for the floods of small datagrams, to find where a build gives way
    int lossRuns = 0;
    const char* only = "";  // measures only the conditions whose text holds this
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
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--loss") == 0)
            lossRuns = i + 1 < argc && argv[i + 1][0] != '-' ? std::max(1, std::atoi(argv[++i])) : 50;
        else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--prepare CMD] [--command CMD] [--cleanup CMD] [--rate N] [--loss [N]] "
                         "[--only TEXT]\n",
                         argv[0]);
            return 2;
        }
    }
    if (lossRuns > 0)
        return MeasureLoss(lossRuns, command);
    std::printf("| condition | servers answering | listed | named | dotted | joinable | other records | flood sent | "
                "search took (median of %d) | peak memory |\n|---|---|---|---|---|---|---|---|---|---|\n",
                runs);
    for (LanCondition c : LAN_CONDITIONS) {
        if (std::strstr(c.what, only) == nullptr)
            continue;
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
