/*
 * Checks how answers from game servers become entries in the host list: reading the game type,
 * turning an address URL into a host name, and keeping one record per instance GUID. Answers are
 * built around FakeAddress senders and go through Add, which passes them to AddHostResponse and
 * then waits for the name lookup, so the records can be read directly afterwards. FakeLookup takes
 * the place of reverse DNS except in the last test, which calls the real function for loopback.
 * The list and the domain suffix are global, so the fixture resets them around each of its tests.
 * Whoever creates a sender must release it before TearDown, where the count of live addresses has
 * to be zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeAddress.h"
#include "HostList.h"
#include "LocalDomainSuffix.h"

#if defined(_WIN32)
#include <winsock2.h>
#endif

namespace {

// Reverse entries of a small made-up network; every other address has none.
bool FakeLookup(const uint8_t a[4], char* name, size_t size)
{
    struct Entry {
        uint8_t address[4];
        const char* name;
    };
    static const Entry entries[] = {
        {{10, 0, 0, 5}, "HOSTPC"},
        {{10, 0, 0, 6}, "gamebox.corp.example"},
        {{10, 0, 0, 7}, "a.corp.example.b"},
        {{192, 168, 1, 200}, "lanparty"},
        {{0, 0, 0, 0}, "zero"},
        {{10, 0, 0, 9}, nullptr},  // filled in by the long-name test
    };
    // At 300 bytes it is well past the 127 that a host name may have, which forces the fallback to
    // the dotted address.
    static std::string longName(300, 'L');
    for (const Entry& e : entries) {
        if (std::memcmp(e.address, a, 4) != 0)
            continue;
        std::strncpy(name, e.name != nullptr ? e.name : longName.c_str(), size - 1);
        // strncpy writes no terminator when the source fills the space, as the long name can.
        name[size - 1] = '\0';
        return true;
    }
    // Tells the resolver that there is no reverse entry; it then uses the dotted address.
    return false;
}

GUID Guid(uint32_t n)
{
    // Only the first field varies, so two calls with the same number name the same server.
    return GUID{n, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
}

class HostListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes records that an earlier test may have left in the global list.
        ClearHosts();
        SetLocalDomainSuffix(".corp.example");
    }
    void TearDown() override
    {
        ClearHosts();
        // Checked after ClearHosts because the records own duplicates of the senders. Anything
        // still alive now is a reference that was not released.
        EXPECT_EQ(FakeAddress::live.load(), 0) << "every address released";
    }

    // An answer from sender; the sender object stays the caller's (as DirectPlay's does).
    static HostResponse Answer(uint32_t instance, FakeAddress* sender, uint32_t players = 2)
    {
        // Zeroes the whole answer, so session name and reserved data are null unless a test sets
        // them.
        HostResponse r{};
        r.appDesc.dwSize = sizeof(DPN_APPLICATION_DESC);
        r.appDesc.guidInstance = Guid(instance);
        r.appDesc.dwCurrentPlayers = players;
        r.pAddressSender = sender;
        return r;
    }
};

// One answer as a search hands it over, with its lookup awaited.
void Add(const HostResponse& response, ReverseLookupFn lookup)
{
    AddHostResponse(response, lookup);
    // The lookup runs apart from the call that adds the answer. Without the wait a test could
    // still see the dotted address in place of the name.
    AwaitHostNames(10000);
}

std::string Resolve(const char* url)
{
    char name[HOST_TEXT_SIZE];
    // Filling the buffer with 'x' shows whether the resolver writes its own terminator, above all
    // in the rows that expect an empty name.
    std::memset(name, 'x', sizeof name);
    ResolveHostName(url, name, FakeLookup);
    return name;
}

}  // namespace

TEST(ParseGameType, MatchesTheFirstFourNamesIgnoringCaseUpToTheFirstSlash)
{
    struct Case {
        const char* text;
        int type;
    };
    // The whole part before the first slash must match, so a shorter word, a longer one or a
    // trailing blank gives 0. "/Deathmatch" fails because that part is empty. "UNKNOWN" gives 0 as
    // well and cannot be told from text that matches nothing.
    const Case cases[] = {
        {"Deathmatch", 1},
        {"deathmatch/dm_castle", 1},
        {"TEAMDEATHMATCH/x/y", 2},
        {"teamDeathMatch", 2},
        {"ArtefactHunt", 3},
        {"artefacthunt/", 3},
        {"UNKNOWN", 0},
        {"END_LIST", 0},
        {"", 0},
        {"/Deathmatch", 0},
        {"Deathmatch ", 0},
        {"Death", 0},
        {"Deathmatches", 0},
        {nullptr, 0},
    };
    // The null row needs a replacement text for the failure message, since a null char pointer
    // must not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(ParseGameType(c.text), c.type) << (c.text ? c.text : "null");
    EXPECT_EQ(ParseGameType((std::string(2000, 'a') + "/x").c_str()), 0) << "long text is cut";
}

TEST_F(HostListTest, ResolveHostNameReadsTheDottedAddressAndCutsTheSuffix)
{
    struct Case {
        const char* what;
        const char* url;
        const char* name;
    };
    const Case cases[] = {
        {"hostname between components", "x-directplay:/provider=%7BEBFE%7D;hostname=10.0.0.5;port=5445", "HOSTPC"},
        {"hostname as the last component", "x-directplay:/provider=%7BEBFE%7D;hostname=10.0.0.5", "HOSTPC"},
        {"suffix at the end is cut", "hostname=10.0.0.6;port=1", "gamebox"},
        {"suffix inside the name is cut there", "hostname=10.0.0.7", "a"},
        {"name without the suffix stays whole", "hostname=192.168.1.200;", "lanparty"},
        {"no reverse entry gives the dotted address", "hostname=10.0.0.99;port=5445", "10.0.0.99"},
        {"no hostname component", "x-directplay:/provider=%7BEBFE%7D;port=5445", ""},
        {"fewer than three dots", "hostname=10.0.0;port=5445", ""},
        {"empty value", "hostname=;port=1", ""},
        {"empty URL", "", ""},
        {"numbers read as atoi does", "hostname= +10.0abc.0.5", "HOSTPC"},
        {"only the low 8 bits of each number", "hostname=266.256.512.261", "HOSTPC"},
        {"negative numbers wrap like bytes", "hostname=-246.0.0.-251", "HOSTPC"},
        {"a host name instead of an address reads as zeros", "hostname=a.b.c.d", "zero"},
        {"the first hostname= counts", "hostname=10.0.0.5;hostname=10.0.0.6", "HOSTPC"},
        {"a name beyond 127 bytes gives the dotted address", "hostname=10.0.0.9", "10.0.0.9"},
        {"the dotted address is the one read", "hostname=266.256.512.100", "10.0.0.100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.url), c.name) << c.what;
    // Starts with old content to show that the dotted address replaces it completely.
    char name[HOST_TEXT_SIZE] = "stale";
    ResolveHostName("hostname=10.0.0.5", name, nullptr);
    EXPECT_STREQ(name, "10.0.0.5") << "no lookup function: the dotted address";
}

TEST_F(HostListTest, AnEmptySuffixCutsNothing)
{
    // An empty text is found at the start of any string, so cutting at the place where the suffix
    // is found would leave nothing of the name.
    SetLocalDomainSuffix("");
    EXPECT_EQ(Resolve("hostname=10.0.0.6"), "gamebox.corp.example");
}

TEST_F(HostListTest, AValueBeyond1023CharactersIsCutNotOverrun)
{
    // The address lies within the first 1023 characters, so the cut removes only blanks, and atoi
    // ignores those left after the last number.
    const std::string padded = "hostname=10.0.0.5" + std::string(3000, ' ');
    EXPECT_EQ(Resolve(padded.c_str()), "HOSTPC");
    // The address stands behind 1020 blanks: cut at 1023 characters, two of its dots are gone.
    const std::string late = "hostname=" + std::string(1020, ' ') + "10.0.0.5";
    EXPECT_EQ(Resolve(late.c_str()), "");
}

TEST_F(HostListTest, TheFirstAnswerOfAServerWins)
{
    FakeAddress* first = new FakeAddress("hostname=10.0.0.5");
    FakeAddress* second = new FakeAddress("hostname=192.168.1.200");
    const DPWCHAR level1[] = DPW_TEXT("arena2");
    const DPWCHAR level2[] = DPW_TEXT("other");
    HostResponse a = Answer(7, first, 3);
    a.pwszSessionName = level1;
    HostResponse b = Answer(7, second, 9);
    b.pwszSessionName = level2;
    Add(a, FakeLookup);
    Add(b, FakeLookup);
    // A repeat from the first sender must change nothing either, just like the rival answer before
    // it.
    Add(a, FakeLookup);
    ASSERT_EQ(GetHostCount(), 1u);
    const HostRecord& r = *GetHostRecord(0);
    EXPECT_STREQ(r.szLevel, "arena2");
    EXPECT_STREQ(r.szHostName, "HOSTPC");
    // The record holds the player count less one: 3 gives 2. Had the second answer won, this would
    // be 8.
    EXPECT_EQ(r.nPlayers, 2);
    EXPECT_EQ(GetHostRecord(1), nullptr);

    // Reuses an address that has already answered, so only the new GUID makes this a separate
    // server.
    Add(Answer(8, second), FakeLookup);
    EXPECT_EQ(GetHostCount(), 2u) << "another instance GUID is another server";
    first->Release();
    second->Release();
}

TEST_F(HostListTest, GuidsDifferingInAnyByteAreDifferentServers)
{
    FakeAddress* sender = new FakeAddress("");
    for (int byte = 0; byte < 16; ++byte) {
        HostResponse r = Answer(0, sender);
        // Flips one bit in a single byte of the GUID. The 16 variants and the unchanged GUID added
        // after the loop are all distinct, hence 17 records.
        reinterpret_cast<uint8_t*>(&r.appDesc.guidInstance)[byte] ^= 0x40;
        Add(r, FakeLookup);
    }
    Add(Answer(0, sender), FakeLookup);
    EXPECT_EQ(GetHostCount(), 17u);
    sender->Release();
}

TEST_F(HostListTest, RecordFieldsComeFromTheAnswer)
{
    FakeAddress* sender = new FakeAddress("hostname=10.0.0.6;port=5445");
    // The record keeps this pointer itself, not a copy of the text, as the check on
    // pvApplicationReservedData below shows.
    static char reserved[] = "TeamDeathmatch/dm_castle";
    DPWCHAR session[] = DPW_TEXT("castle");
    DPWCHAR password[] = DPW_TEXT("pw");
    HostResponse r = Answer(1, sender, 1);
    r.appDesc.dwMaxPlayers = 16;
    r.appDesc.pwszSessionName = session;
    r.appDesc.pwszPassword = password;
    r.appDesc.pvReservedData = reserved;
    // A non-zero size, so that its reset to 0 in the record can be seen.
    r.appDesc.dwReservedDataSize = 4;
    r.appDesc.pvApplicationReservedData = reserved;
    r.appDesc.dwApplicationReservedDataSize = sizeof reserved;
    r.pwszSessionName = session;
    r.pvApplicationReservedData = reserved;
    r.dwApplicationReservedDataSize = sizeof reserved;
    Add(r, FakeLookup);

    ASSERT_EQ(GetHostCount(), 1u);
    const HostRecord& rec = *GetHostRecord(0);
    EXPECT_EQ(rec.appDesc.guidInstance, Guid(1));
    EXPECT_EQ(rec.appDesc.dwMaxPlayers, 16u);
    // The session name, password and reserved data pointers are cleared in the stored description.
    // The level text survives because szLevel has its own narrow copy.
    EXPECT_EQ(rec.appDesc.pwszSessionName, nullptr);
    EXPECT_EQ(rec.appDesc.pwszPassword, nullptr);
    EXPECT_EQ(rec.appDesc.pvReservedData, nullptr);
    EXPECT_EQ(rec.appDesc.dwReservedDataSize, 0u);
    EXPECT_EQ(rec.appDesc.pvApplicationReservedData, static_cast<void*>(reserved));
    EXPECT_EQ(rec.appDesc.dwApplicationReservedDataSize, sizeof reserved);
    EXPECT_STREQ(rec.szLevel, "castle");
    EXPECT_STREQ(rec.szHostName, "gamebox");
    EXPECT_EQ(rec.nGameType, 2);
    EXPECT_EQ(rec.nPlayers, 0);
    ASSERT_NE(rec.pAddress, nullptr);
    EXPECT_NE(rec.pAddress, sender) << "a duplicate, not the sender itself";
    // One is the sender, the other the duplicate in the record. Releasing the sender leaves the
    // duplicate alive until ClearHosts.
    EXPECT_EQ(FakeAddress::live.load(), 2);
    sender->Release();
    ClearHosts();
    EXPECT_EQ(FakeAddress::live.load(), 0) << "ClearHosts releases the duplicate";
}

TEST_F(HostListTest, MissingOrOddPartsStillAddARecord)
{
    struct Case {
        const char* what;
        const void* reserved;
        uint32_t reservedSize;
        bool failDuplicate, failURL;
        uint32_t players;
        int gameType, nPlayers;
        const char* host;
    };
    // Has no terminator, so the reader must stop at the given size of 3; "Art" then matches no
    // game type.
    static const char noNul[3] = {'A', 'r', 't'};
    static const char hunt[] = "ArtefactHunt";
    // The slash comes after the NUL and must play no part: the text is just "artefacthunt".
    static const char huntThenJunk[] = "artefacthunt\0/junk";
    const Case cases[] = {
        {"no reserved data, no players", nullptr, 0, false, false, 0, 0, -1, "HOSTPC"},
        {"game type without a slash", hunt, sizeof hunt, false, false, 5, 3, 4, "HOSTPC"},
        {"text ends at its first NUL", huntThenJunk, sizeof huntThenJunk, false, false, 1, 3, 0, "HOSTPC"},
        {"text without NUL ends with the data", noNul, sizeof noNul, false, false, 1, 0, 0, "HOSTPC"},
        {"size shorter than the text", hunt, 4, false, false, 1, 0, 0, "HOSTPC"},
        {"empty data", hunt, 0, false, false, 1, 0, 0, "HOSTPC"},
        {"duplication fails", hunt, sizeof hunt, true, false, 1, 3, 0, ""},
        {"URL cannot be read", hunt, sizeof hunt, false, true, 1, 3, 0, ""},
    };
    // Counts up for every row, because an answer with a GUID already in the list would be dropped
    // and the row would check an older record.
    uint32_t instance = 100;
    for (const Case& c : cases) {
        FakeAddress* sender = new FakeAddress("hostname=10.0.0.5");
        sender->failDuplicate = c.failDuplicate;
        // FakeAddress copies this switch into its duplicates, so the URL is unreadable from either
        // object.
        sender->failGetURL = c.failURL;
        HostResponse r = Answer(++instance, sender, c.players);
        r.pvApplicationReservedData = c.reserved;
        r.dwApplicationReservedDataSize = c.reservedSize;
        Add(r, FakeLookup);
        sender->Release();
        // New records go to the end of the list, so the last one belongs to this row.
        const HostRecord* rec = GetHostRecord(GetHostCount() - 1);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->appDesc.guidInstance, Guid(instance)) << c.what;
        EXPECT_EQ(rec->nGameType, c.gameType) << c.what;
        EXPECT_EQ(rec->nPlayers, c.nPlayers) << c.what;
        EXPECT_STREQ(rec->szHostName, c.host) << c.what;
        EXPECT_STREQ(rec->szLevel, "") << c.what;
        // Only a failed duplication leaves the address null. When just the URL is unreadable, the
        // record keeps its address and lacks only the host name.
        EXPECT_EQ(rec->pAddress == nullptr, c.failDuplicate) << c.what;
    }
    HostResponse noSender = Answer(++instance, nullptr);
    Add(noSender, FakeLookup);
    EXPECT_EQ(GetHostRecord(GetHostCount() - 1)->pAddress, nullptr);
}

TEST_F(HostListTest, AURLThatFillsTheBufferIsNotReadPastIt)
{
    FakeAddress* sender = new FakeAddress("hostname=10.0.0.5;" + std::string(1100, 'u'));
    Add(Answer(1, sender), FakeLookup);  // too long: GetURLA refuses it
    // The part up to the semicolon is 18 characters, so this URL has 1023 and needs 1024 bytes
    // with its NUL, which still gets through. The one before has 1118 and is refused, leaving its
    // name empty.
    FakeAddress* exact = new FakeAddress("hostname=10.0.0.5;" + std::string(1023 - 18, 'u'));
    Add(Answer(2, exact), FakeLookup);
    ASSERT_EQ(GetHostCount(), 2u);
    EXPECT_STREQ(GetHostRecord(0)->szHostName, "");
    EXPECT_STREQ(GetHostRecord(1)->szHostName, "HOSTPC");
    sender->Release();
    exact->Release();
}

TEST_F(HostListTest, ClearHostsEmptiesTheListAndItsStorage)
{
    FakeAddress* sender = new FakeAddress("");
    for (uint32_t i = 0; i < 5; ++i)
        Add(Answer(i, sender), FakeLookup);
    sender->Release();
    // The sender is already gone, so these five are the duplicates, one per record.
    EXPECT_EQ(FakeAddress::live.load(), 5);
    ClearHosts();
    EXPECT_EQ(GetHostCount(), 0u);
    // Clearing a vector normally keeps its memory, so a capacity of 0 shows that the storage was
    // given back too.
    EXPECT_EQ(g_HostList.capacity(), 0u);
    EXPECT_EQ(FakeAddress::live.load(), 0);
    ClearHosts();  // an empty list clears again
}

TEST(LookupHostByAddress, FindsTheLoopbackName)
{
#if defined(_WIN32)
    WSADATA data;
    // Winsock's name functions fail until the library has been started, so this must come before
    // the lookup, and a successful start needs its matching WSACleanup.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
#endif
    // Loopback only: answered from the hosts file, nothing goes out on a network.
    const uint8_t loopback[4] = {127, 0, 0, 1};
    char name[256] = "";
    EXPECT_TRUE(LookupHostByAddress(loopback, name, sizeof name));
    EXPECT_NE(name[0], '\0');
#if defined(_WIN32)
    WSACleanup();
#endif
}
