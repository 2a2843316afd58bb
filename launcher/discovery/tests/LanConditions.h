// A LAN as users meet it, made up inside a network and mount namespace of its own: game
// servers on addresses of their own (127.0.1.N), a name server stand-in on 127.0.0.53 that
// the resolver is pointed at (answering after a delay, saying "no such name", or silent),
// floods of answers, and loss on the client's link (nftables rules in that namespace). One search is made in it, as the
// launcher makes it, and what it listed is counted. Used by the namespace tests and by the lan-conditions measuring
// program. Linux only; needs root (unshare).
#pragma once

#include <string>

enum class NameServer { ANSWERS, NO_SUCH_NAME, SILENT };
// BIG_BURST: floodSenders addresses of their own send one 64 KB answer each to every query,
// all at once; the other floods are sent from the first query to the end of the window.
enum class Flood { NONE, BIG_ANSWERS, REPEATS, DISTINCT_SESSIONS, GARBAGE, BIG_BURST };

struct LanCondition {
    const char* what;
    // Good servers, 127.0.1.1 and up. Each answers every query it hears at once, but the
    // first, which they answer spread across the window (or at once too: atOnce).
    int servers = 20;
    NameServer names = NameServer::ANSWERS;
    int nameDelayMs = 0;        // how long the name server takes for an answer
    Flood flood = Flood::NONE;  // sent from the first query to the end of the window
    int floodPerSecond = 0;
    const char* level = nullptr;  // UTF-8 session name of the first server (others: map-N)
    int lossPercent = 0;          // datagrams to and from the client's port dropped, each by chance
    bool atOnce = false;          // the servers answer the first query at once too, in one burst
    int replySize = 0;            // bytes of reply data in every good server's answer
    int floodSenders = 1;         // addresses the flood comes from (DISTINCT_SESSIONS: 16)
    // The servers' and the big senders' answers leave at most this fast, as over a wire (0: as
    // fast as loopback takes them, a burst far denser than any LAN's).
    int wireMbps = 0;
};

struct LanOutcome {
    bool ran = false;  // false: no namespace could be made (not root?)
    std::string error;
    int listed = 0;                     // good servers in the list, each counted once
    int twice = 0;                      // good servers listed more than once
    int named = 0;                      // with the name server's name ("server-N")
    int dotted = 0;                     // with their dotted address
    int joinable = 0;                   // Join composes a line that reaches them by that name
    int records = 0;                    // every record, flood ones included
    long floodSent = 0;                 // flood datagrams the LAN sent
    double seconds = 0;                 // the search, from ClearHosts to ShutdownDirectPlay
    long peakKb = 0;                    // the process's peak resident memory
    std::string firstLevel, firstName;  // the first server's row as listed
};

// Another program that makes the search (e.g. the Windows drifter-scan under Wine), read from
// its rows; seconds is then its whole run. prepare runs before it and cleanup after it, in the
// same namespace, untimed (under Wine: start the wineserver there, and end it).
struct SearchCommand {
    std::string prepare, run, cleanup;
};

// Runs one search in a fresh namespace (a forked child) and reports what it listed.
LanOutcome RunLanCondition(const LanCondition& condition, const SearchCommand& command = {});
