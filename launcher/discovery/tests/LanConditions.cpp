/*
 * Runs one server search against a LAN built in a forked child and counts what the search lists.
 * The child moves into namespaces of its own, sets any loss rules, starts a name server thread and
 * a game server thread, and then searches either in-process or through another program. Rows are
 * matched to servers by session name, since the sockets, the name server and the count all derive
 * server k's address, name and level from the same k. The outcome returns to the parent as text
 * through a pipe. The order is fixed: namespaces before loss rules and sockets, sockets before the
 * search, and the flood count before the LAN is torn down.
 */
#include "LanConditions.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "EnumPacket.h"
#include "GameSession.h"
#include "HostEnumeration.h"
#include "HostList.h"
#include "LocalDomainSuffix.h"
#include "StandInResponder.h"
#include "UdpSocket.h"
#include "WideText.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t NAME_SERVER = 0x7F000035;  // 127.0.0.53
// Server k sits at SERVERS_NET + 1 + k, so k = 0 is 127.0.1.1. Lan binds by this rule and Count
// expects it.
constexpr uint32_t SERVERS_NET = 0x7F000100;  // 127.0.1.N: the good servers
constexpr uint32_t FLOOD_NET = 0x7F000200;    // 127.0.2.N: the flooding senders
// Times both the spread of the first answers and the length of a steady flood, counted from the
// first query heard.
constexpr int WINDOW_MS = 1500;

// ---- the namespace ------------------------------------------------------------------------

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return bool(out);
}

// A network namespace with loopback up, and a mount namespace in which the resolver reads our
// resolv.conf (the stand-in name server) and a hosts file that names no server.
std::string EnterOwnLan(const std::string& folder)
{
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        return "unshare: " + std::string(std::strerror(errno));
    // Where "/" is a shared mount, the bind mounts below would otherwise propagate to the rest of
    // the machine and replace its resolver files too.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "mount --make-rprivate failed";
    // If gethostname fails, "localhost" stays. The last byte is held back, so a name that is cut
    // short still ends in a zero.
    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    if (!WriteFile(folder + "/resolv.conf", "nameserver 127.0.0.53\n") ||
        !WriteFile(folder + "/hosts", "127.0.0.1 localhost " + std::string(host) + "\n"))
        return "cannot write " + folder;
    // A bind mount only covers the real files, and the cover vanishes with the mount namespace, so
    // nothing has to be restored.
    if (mount((folder + "/resolv.conf").c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0 ||
        mount((folder + "/hosts").c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
        return "bind mount failed";
    // The socket is just a handle for the ioctls. A new network namespace starts with lo down, and
    // until it is up no 127.x address can be reached.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq lo{};
    std::strcpy(lo.ifr_name, "lo");
    // The flags are read first and IFF_UP is added to them, so the interface's other flags
    // survive. If the socket could not be made, the first ioctl fails and the same error is
    // reported.
    bool up = ioctl(s, SIOCGIFFLAGS, &lo) == 0 && (lo.ifr_flags |= IFF_UP, ioctl(s, SIOCSIFFLAGS, &lo) == 0);
    close(s);
    return up ? "" : "cannot bring lo up";
}

// Drops each datagram from or to the client's port by chance: a lossy link (a poor Wi-Fi)
// between the launcher and everything else, in both directions. A rule on the output hook
// sees every datagram of the namespace once, the broadcast queries before they fan out.
std::string LoseOnClientLink(const std::string& folder, int percent)
{
    const std::string port = std::to_string(CLIENT_PORT), p = std::to_string(percent);
    // numgen yields 0 to 99, so a percent of 10 drops ten values in a hundred. The source-port
    // rule hits queries and the destination-port rule hits answers, so at 10 a query and its
    // answer both get through with a chance of 0.9 * 0.9, or 81 percent.
    const std::string drop = " numgen random mod 100 < " + p + " drop\n";
    const std::string rules = folder + "/loss.nft";
    if (!WriteFile(rules,
                   "table inet lossy_link {\n  chain out {\n    type filter hook output priority 0;\n"
                   "    udp sport " +
                       port + drop + "    udp dport " + port + drop + "  }\n}\n"))
        return "cannot write " + rules;
    // nft runs as a child process and so loads the rules into this namespace. They then live in
    // the kernel, which is why the file can be removed at once.
    const int status = std::system(("nft -f " + rules + " 2>&1").c_str());
    std::remove(rules.c_str());
    return status == 0 ? "" : "nft could not set the loss rules (is nftables installed?)";
}

// ---- the name server stand-in -------------------------------------------------------------

// Answers reverse lookups of 127.0.1.N with "server-N" after the condition's delay, says "no
// such name" to everything else, or stays silent. Many queries may wait at once.
class NameServerStandIn {
public:
    NameServerStandIn(NameServer mode, int delayMs) : m_mode(mode), m_delay(delayMs)
    {
        m_ok = m_socket.OpenAt({NAME_SERVER, 53}, false, false);
        // The thread starts whether or not the port opened, so the destructor can always join it.
        // The caller has to check ok() before relying on answers.
        m_thread = std::thread([this] { Run(); });
    }
    ~NameServerStandIn()
    {
        // The flag must be set before the join. Run sees it on its next turn, and answers still
        // queued are dropped.
        m_stop = true;
        m_thread.join();
    }
    bool ok() const { return m_ok; }

private:
    // A finished answer held back until its time.
    struct Due {
        Clock::time_point at;
        Ipv4Endpoint to;
        std::vector<uint8_t> answer;
    };

    std::vector<uint8_t> Answer(const uint8_t* q, size_t size)
    {
        if (size < 12)
            return {};
        // The question: labels up to the root, then type and class.
        std::vector<std::string> labels;
        size_t at = 12;
        while (at < size && q[at] != 0) {
            size_t n = q[at];
            // A label holds at most 63 bytes. Larger values include compression pointers, which
            // are refused here, and the second test keeps the label inside the datagram.
            if (n > 63 || at + 1 + n > size)
                return {};
            labels.emplace_back(reinterpret_cast<const char*>(q + at + 1), n);
            at += 1 + n;
        }
        // Five bytes must remain: the root's zero, two of type and two of class. A name that runs
        // to the end without a root label fails here too.
        if (at + 5 > size)
            return {};
        const size_t questionEnd = at + 5;
        const uint16_t type = uint16_t(q[at + 1] << 8 | q[at + 2]);
        // Type 12 is PTR, the reverse lookup. Address bytes come last first, so labels 1 to 3
        // spell 127.0.1 backwards.
        const bool ours = type == 12 && labels.size() == 6 && labels[1] == "1" && labels[2] == "0" &&
            labels[3] == "127" && labels[4] == "in-addr" && labels[5] == "arpa";
        const bool answer = m_mode == NameServer::ANSWERS && ours;
        // Whatever follows the question, such as an EDNS record, is cut off, so the authority and
        // additional counts have to be zeroed below.
        std::vector<uint8_t> out(q, q + questionEnd);
        out[2] = uint8_t(0x84 | (q[2] & 0x01));     // a response, authoritative, RD as asked
        out[3] = uint8_t(0x80 | (answer ? 0 : 3));  // RA; NXDOMAIN when we have no name
        out[4] = 0, out[5] = 1, out[6] = 0, out[7] = answer ? 1 : 0;
        out[8] = out[9] = out[10] = out[11] = 0;
        if (answer) {
            const std::string name = "server-" + labels[0];
            // 0xC0 0x0C points back to the name at offset 12, right after the header. Then come
            // type PTR, class IN, a lifetime of 60 seconds and the data length. For "server-3"
            // that length is 10: one length byte, eight letters and the closing zero.
            const uint8_t record[] = {
                0xC0, 0x0C, 0, 12, 0, 1, 0, 0, 0, 60, 0, uint8_t(name.size() + 2), uint8_t(name.size())};
            out.insert(out.end(), record, record + sizeof record);
            out.insert(out.end(), name.begin(), name.end());
            out.push_back(0);
        }
        return out;
    }

    // Delays are kept in a queue and not slept through, so a lookup that arrives while another
    // waits is delayed by its own time only and not by the sum of both.
    void Run()
    {
        std::vector<uint8_t> buffer(4096);
        std::deque<Due> due;  // in time order: the delay is the same for every answer
        while (!m_stop) {
            int wait = 10;
            const Clock::time_point now = Clock::now();
            while (!due.empty() && due.front().at <= now) {
                m_socket.SendTo(due.front().to, due.front().answer.data(), due.front().answer.size());
                due.pop_front();
            }
            if (!due.empty())
                wait = std::max(
                    0, int(std::chrono::duration_cast<std::chrono::milliseconds>(due.front().at - now).count()));
            Ipv4Endpoint from;
            // Waits until the next answer is due, but at most 10 ms, so that m_stop is noticed.
            // With an answer due in 3 ms it waits 3, with one due in 250 ms it waits 10 and looks
            // again.
            long n = m_socket.Receive(buffer.data(), buffer.size(), from, std::min(wait, 10));
            // A silent server still holds the port and reads the queries. With the port closed,
            // the kernel would refuse them at once and lookups would fail fast where they are
            // meant to hang.
            if (n < 0 || m_mode == NameServer::SILENT)
                continue;
            std::vector<uint8_t> answer = Answer(buffer.data(), size_t(n));
            if (!answer.empty())
                due.push_back({Clock::now() + std::chrono::milliseconds(m_delay), from, answer});
        }
    }

    NameServer m_mode;
    int m_delay;
    UdpSocket m_socket;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// ---- servers and floods ------------------------------------------------------------------

std::vector<uint8_t> AnswerOf(uint16_t payload, uint32_t instance, const std::u16string& level, size_t replySize)
{
    // Builds one session's answer. The payload has to be that of the query being answered. The
    // instance number makes the session distinct: good servers use 1 and up, floods use 0xF0000000
    // and up, so the two don't meet.
    static const std::string description = "Deathmatch/ffire=100";
    const std::vector<uint8_t> name = Utf16LeWithTerminator(level.c_str());
    const std::vector<uint8_t> reply(replySize, 0x5A);
    EnumResponsePacket r;
    r.payload = payload;
    r.flags = GAME_SESSION_FLAGS;
    r.maxPlayers = 32;
    r.currentPlayers = 2;
    GuidWireBytes(GAME_APP_GUID, r.applicationGuid);
    std::memcpy(r.instanceGuid, &instance, 4);
    r.instanceGuid[15] = 0x5E;
    r.sessionName = {name.data(), name.size()};
    // The size includes the terminating zero.
    r.applicationReservedData = {reinterpret_cast<const uint8_t*>(description.c_str()), description.size() + 1};
    r.replyData = {reply.data(), reply.size()};
    return BuildEnumResponse(r);
}

// The level doubles as the server's identity: Count finds server k in the list by this text, so it
// must differ for every server. Without a level of its own, k = 0 gives "map-1".
std::u16string LevelOf(const LanCondition& c, int k)
{
    if (k == 0 && c.level != nullptr)
        return NarrowToWide(c.level);
    const std::string level = "map-" + std::to_string(k + 1);
    return std::u16string(level.begin(), level.end());
}

// The LAN's side: hears the launcher's queries on port 5445 and lets every good server answer
// each of them from its own address (and the big senders of BIG_BURST too, first). The first query's answers are spread
// over the window (unless the condition wants them at once), so that some come before a flood and most during it, while
// the flood runs from the first query to the window's end; a later query, as a resend, is answered by every server at
// once.
class Lan {
public:
    explicit Lan(const LanCondition& c) : m_c(c)
    {
        m_ok = m_front.OpenAt({0, uint16_t(HOST_PORT)}, true, true);
        for (int k = 0; k < c.servers && m_ok; ++k) {
            m_servers.push_back(std::make_unique<UdpSocket>());
            m_ok = m_servers.back()->OpenAt({SERVERS_NET + 1 + uint32_t(k), uint16_t(HOST_PORT)}, false, true);
        }
        // DISTINCT_SESSIONS uses 16 senders whatever floodSenders says. Port 0 lets the system
        // pick each flooder's port.
        const int senders = c.flood == Flood::DISTINCT_SESSIONS ? 16 : c.floodSenders;
        for (int i = 0; i < senders && c.flood != Flood::NONE && m_ok; ++i) {
            m_flooders.push_back(std::make_unique<UdpSocket>());
            m_ok = m_flooders.back()->OpenAt({FLOOD_NET + 1 + uint32_t(i), 0}, false, false);
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~Lan()
    {
        // Run tests the flag both while waiting for a first query and in its main loop, so the
        // join returns even if no search was ever made.
        m_stop = true;
        m_thread.join();
    }
    bool ok() const { return m_ok; }
    long floodSent() const { return m_sent; }

private:
    // Waits until the wire has room for a datagram of that size.
    void Pace(size_t bytes)
    {
        // m_wireFree is the time at which the wire has finished with all earlier datagrams. At 100
        // Mbit/s a 65000-byte datagram takes 65000 * 8000 / 100 ns, or 5.2 ms. The sleep holds up
        // the whole Run loop, and the steady floods don't pass through here.
        if (m_c.wireMbps <= 0)
            return;
        const Clock::time_point now = Clock::now();
        // An idle wire saves up no credit: without this, datagrams after a pause would leave in
        // one burst.
        if (m_wireFree < now)
            m_wireFree = now;
        m_wireFree += std::chrono::nanoseconds(int64_t(bytes) * 8000 / m_c.wireMbps);
        std::this_thread::sleep_until(m_wireFree);
    }

    void Answer(int k, const EnumQueryPacket& query, const Ipv4Endpoint& client)
    {
        const std::vector<uint8_t> d = AnswerOf(query.payload, uint32_t(k + 1), LevelOf(m_c, k), size_t(m_c.replySize));
        Pace(d.size());
        m_servers[size_t(k)]->SendTo(client, d.data(), d.size());
    }

    // One 64 KB answer of a session of its own from every flooding address.
    long SendBigBurst(uint16_t payload, const Ipv4Endpoint& client)
    {
        // Address i keeps the same instance for every query, so a resend repeats these sessions
        // and adds no new ones. The returned count goes into the flood total.
        for (size_t i = 0; i < m_flooders.size(); ++i) {
            const std::vector<uint8_t> d = AnswerOf(payload, 0xF1000000u + uint32_t(i), u"big", 65000);
            Pace(d.size());
            m_flooders[i]->SendTo(client, d.data(), d.size());
        }
        return long(m_flooders.size());
    }

    void Run()
    {
        // Large enough for any UDP datagram.
        std::vector<uint8_t> buffer(65536);
        EnumQueryPacket query;
        Ipv4Endpoint client;
        for (;;) {  // the first query
            if (m_stop)
                return;
            long n = m_front.Receive(buffer.data(), buffer.size(), client, 10);
            if (n >= 0 && ParseEnumQuery(buffer.data(), size_t(n), query))
                break;
        }
        const Clock::time_point start = Clock::now();
        const uint16_t firstPayload = query.payload;
        // Built once, since REPEATS sends this one session again and again.
        const std::vector<uint8_t> repeat = AnswerOf(firstPayload, 0xF0000000u, u"flood", 0);
        std::vector<std::vector<uint8_t>> garbage = MalformedAnswers(StandInSession{}, firstPayload);
        // Index of the next server that still owes the first query an answer. With atOnce it
        // reaches the server count here, and the spread loop below then finds nothing to do.
        int next = 0;
        long sent = 0;
        if (m_c.flood == Flood::BIG_BURST)
            sent = SendBigBurst(firstPayload, client);
        if (m_c.atOnce)
            for (; next < m_c.servers; ++next)
                Answer(next, query, client);
        m_sent = sent;
        uint32_t floodInstance = 0xF0000001u;
        // With 20 servers the 1200 ms give one answer every 60 ms: server 0 at once and server 19
        // at 1140 ms.
        const int spreadMs = WINDOW_MS - 300;  // the last server answers well inside the window
        while (!m_stop) {
            const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // The loop outlives the window by 200 ms to serve late resends. Queries after that get
            // no answer.
            if (elapsedMs > WINDOW_MS + 200)
                break;
            EnumQueryPacket resent;
            Ipv4Endpoint from;
            // Drains every waiting query without blocking. Each is answered with its own payload
            // and to its own sender, not with those of the first query.
            for (long n; (n = m_front.Receive(buffer.data(), buffer.size(), from, 0)) >= 0;) {
                if (!ParseEnumQuery(buffer.data(), size_t(n), resent))
                    continue;
                if (m_c.flood == Flood::BIG_BURST)
                    sent += SendBigBurst(resent.payload, from);
                for (int k = 0; k < m_c.servers; ++k)
                    Answer(k, resent, from);
            }
            // A loop and not a single test, because paced sends can hold up a turn long enough for
            // several servers to fall due.
            while (next < m_c.servers && elapsedMs >= double(next) * spreadMs / m_c.servers)
                Answer(next++, query, client);
            const bool steady = m_c.flood != Flood::NONE && m_c.flood != Flood::BIG_BURST;
            // The flood total that should have gone out by now: at 2000 a second, 250 ms in, that
            // is 500, and the loop sends the difference. A late turn thus catches up. After the
            // window due equals sent, which ends the flood.
            const long due = elapsedMs < WINDOW_MS ? long(elapsedMs * m_c.floodPerSecond / 1000) : sent;
            for (; steady && sent < due; ++sent) {
                // Senders take turns: with 16 of them, datagram 17 leaves from flooder 1.
                UdpSocket& flooder = *m_flooders[size_t(sent) % m_flooders.size()];
                switch (m_c.flood) {
                case Flood::BIG_ANSWERS: {
                    // A new instance each time, so every one of these datagrams announces another
                    // session.
                    const std::vector<uint8_t> d = AnswerOf(firstPayload, floodInstance++, u"big", 65000);
                    flooder.SendTo(client, d.data(), d.size());
                    break;
                }
                case Flood::REPEATS:
                    flooder.SendTo(client, repeat.data(), repeat.size());
                    break;
                case Flood::DISTINCT_SESSIONS: {
                    const std::vector<uint8_t> d = AnswerOf(firstPayload, floodInstance++, u"made-up", 0);
                    flooder.SendTo(client, d.data(), d.size());
                    break;
                }
                case Flood::GARBAGE: {
                    const std::vector<uint8_t>& d = garbage[size_t(sent) % garbage.size()];
                    flooder.SendTo(client, d.data(), d.size());
                    break;
                }
                case Flood::NONE:
                case Flood::BIG_BURST:
                    break;
                }
            }
            // Published once a turn for floodSent(), which another thread calls while this one
            // runs.
            m_sent = sent;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    LanCondition m_c;
    UdpSocket m_front;
    std::vector<std::unique_ptr<UdpSocket>> m_servers, m_flooders;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_sent{0};
    // Used by the Lan thread alone, so it needs no lock. Its initial value lies in the past, so
    // the first Pace starts from the current time.
    Clock::time_point m_wireFree{};
    std::thread m_thread;
};

// ---- the search and its count ------------------------------------------------------------

struct Row {
    std::string name, level;
};

// Compares the rows with what the condition set up. A server is found by its level, and only its
// first row decides named, dotted and joinable. A row with neither expected name still counts as
// listed, so named + dotted falls short of listed.
void Count(const LanCondition& c, const std::vector<Row>& rows, LanOutcome& out)
{
    out.records = int(rows.size());
    for (int k = 0; k < c.servers; ++k) {
        const std::u16string wide = LevelOf(c, k);
        // Rows hold narrow text, so the expected level is narrowed before the comparison, which is
        // byte for byte.
        std::basic_string<DPWCHAR> units(wide.begin(), wide.end());
        const std::string level = WideToNarrow(units.c_str(), units.size());
        int seen = 0;
        for (const Row& r : rows) {
            if (r.level != level)
                continue;
            // Further rows of the same server only raise seen. Three rows still add just one to
            // twice.
            if (++seen > 1)
                continue;
            const std::string dotted = FormatIpv4(SERVERS_NET + 1 + uint32_t(k));
            if (r.name == "server-" + std::to_string(k + 1))
                ++out.named;
            else if (r.name == dotted)
                ++out.dotted;
            const std::string line = ComposeClientCommandLine(r.level.c_str(), r.name.c_str(), LauncherOptions{});
            if (!line.empty() && line.find("client(" + r.name + ")") != std::string::npos &&
                (r.name == dotted || r.name == "server-" + std::to_string(k + 1)))
                ++out.joinable;
            if (k == 0)
                out.firstLevel = r.level, out.firstName = r.name;
        }
        out.listed += seen > 0;
        out.twice += seen > 1;
    }
}

std::vector<Row> SearchHere()
{
    std::vector<Row> rows;
    // Clearing first keeps hosts of an earlier search out of the count, also when InitDirectPlay
    // fails and no search is made.
    ClearHosts();
    if (InitDirectPlay()) {
        EnumerateHosts();
        ShutdownDirectPlay();
    }
    // The host list is read after the shutdown, once the search can add nothing more to it.
    for (size_t i = 0; i < GetHostCount(); ++i)
        rows.push_back({GetHostRecord(i)->szHostName, GetHostRecord(i)->szLevel});
    return rows;
}

// drifter-scan's rows: Name, Level, Game Type, Players, Address, separated by tabs.
std::vector<Row> SearchBy(const std::string& command)
{
    // A command that cannot be started yields no rows, just like a search that found nothing.
    std::vector<Row> rows;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr)
        return rows;
    char line[4096];
    bool header = true;
    while (std::fgets(line, sizeof line, p) != nullptr) {
        std::string l = line;
        // A Windows program ends its lines with CR LF, so both are stripped.
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
            l.pop_back();
        // Starts with one empty field and adds one per tab, so empty columns keep their place:
        // four tabs always make five fields.
        std::vector<std::string> f(1);
        for (char ch : l) {
            if (ch == '\t')
                f.emplace_back();
            else
                f.back() += ch;
        }
        // Lines without exactly five columns, such as messages, are skipped. The first line that
        // has five is taken as the header.
        if (f.size() != 5)
            continue;
        if (header) {
            header = false;
            continue;
        }
        rows.push_back({f[0], f[1]});
    }
    // Waits for the program to exit, which makes the measured time its whole run.
    pclose(p);
    return rows;
}

// Numbers go on one line and each text on a line of its own, since a level may hold spaces.
// Deserialise reads the same order, so the two must change together.
std::string Serialise(const LanOutcome& o)
{
    std::ostringstream s;
    s << o.listed << ' ' << o.twice << ' ' << o.named << ' ' << o.dotted << ' ' << o.joinable << ' ' << o.records << ' '
      << o.seconds << ' ' << o.peakKb << ' ' << o.floodSent << '\n'
      << o.firstLevel << '\n'
      << o.firstName << '\n'
      << o.error << '\n';
    return s.str();
}

LanOutcome Deserialise(const std::string& text)
{
    LanOutcome o;
    std::istringstream s(text);
    s >> o.listed >> o.twice >> o.named >> o.dotted >> o.joinable >> o.records >> o.seconds >> o.peakKb >> o.floodSent;
    std::string rest;
    // Reading the numbers stops before the line's end. This takes the rest of that line, or
    // firstLevel would come out empty.
    std::getline(s, rest);
    std::getline(s, o.firstLevel);
    std::getline(s, o.firstName);
    std::getline(s, o.error);
    o.ran = bool(s) || !o.error.empty() || o.listed > 0;
    return o;
}

}  // namespace

LanOutcome RunLanCondition(const LanCondition& condition, const SearchCommand& command)
{
    LanOutcome outcome;
    if (geteuid() != 0) {
        // The test compares this exact text to decide whether to skip, so both must change
        // together.
        outcome.error = "namespaces need root";
        return outcome;
    }
    // mkdtemp writes the chosen name into this array, and the forked child inherits it.
    char folder[] = "/tmp/drifter-lan-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        outcome.error = "mkdtemp failed";
        return outcome;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return outcome;
    // The fork keeps the caller in its own namespaces and gives every condition a fresh LAN, which
    // goes away with its processes.
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        LanOutcome o;
        o.error = EnterOwnLan(folder);
        if (o.error.empty() && condition.lossPercent > 0)
            o.error = LoseOnClientLink(folder, condition.lossPercent);
        if (o.error.empty()) {
            NameServerStandIn names(condition.names, condition.nameDelayMs);
            Lan lan(condition);
            if (!names.ok() || !lan.ok()) {
                o.error = "the LAN could not be set up";
            } else {
                SetLocalDomainSuffix("");
                if (!command.prepare.empty())
                    (void)!std::system(command.prepare.c_str());
                const Clock::time_point start = Clock::now();
                // The clock covers the search alone: prepare has finished by then and cleanup
                // comes after the time is taken.
                const std::vector<Row> rows = command.run.empty() ? SearchHere() : SearchBy(command.run);
                o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
                if (!command.cleanup.empty())
                    (void)!std::system(command.cleanup.c_str());
                Count(condition, rows, o);
                // The LAN may still be sending here, so this is the count as of its last completed
                // turn.
                o.floodSent = lan.floodSent();
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                o.peakKb = usage.ru_maxrss;
            }
        }
        const std::string text = Serialise(o);
        (void)!write(pipeFds[1], text.data(), text.size());
        close(pipeFds[1]);
        // _exit also skips flushing stdio buffers copied from the parent at the fork, which would
        // print the parent's pending output twice.
        _exit(0);  // abandoned lookups may still wait for the silent name server
    }
    // The parent must close its copy of the write end, or read would never report the end of the
    // data.
    close(pipeFds[1]);
    std::string text;
    char chunk[4096];
    // The pipe is emptied before waitpid, so the child cannot get stuck on a full pipe while the
    // parent waits for it.
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, size_t(n));
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    rmdir(folder);
    std::remove((std::string(folder) + "/resolv.conf").c_str());
    std::remove((std::string(folder) + "/hosts").c_str());
    rmdir(folder);
    outcome = Deserialise(text);
    outcome.ran = outcome.error.empty();
    return outcome;
}
