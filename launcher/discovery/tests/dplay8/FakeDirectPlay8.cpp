/*
 * Stands in for the system's DirectPlay 8 with COM objects that write down what is done to them.
 * Registration puts two class objects in front of CoCreateInstance, and these make the fake client
 * and addresses. Nearly every call on a fake becomes a line of text handed to Record, which keeps
 * it and says whether this is the call to fail. EnumHosts takes the queued answers and passes each
 * to the handler given earlier to Initialize. The log, the failure text, the answers and the
 * counters are shared by the whole process, so a test sets them after Reset and before the calls
 * it wants to observe.
 */
#include "FakeDirectPlay8.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace fakedp8 {

std::string LoopbackName()
{
    // In network byte order, as gethostbyaddr expects an address.
    const unsigned char loopback[4] = {127, 0, 0, 1};
    // The hostent belongs to the socket library, so the name is copied into the returned string.
    // An address without a name gives an empty string.
    const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(loopback), 4, AF_INET);
    return host != nullptr ? host->h_name : "";
}

namespace {

std::mutex g_lock;  // the handler's thread makes calls too
std::vector<std::string> g_calls;
// Empty means that no call fails.
std::string g_failAt;
// Used up by one successful EnumHosts.
std::vector<Answer> g_answers;
// Atomic because the handler can duplicate and release addresses on the worker thread.
std::atomic<int> g_alive{0};
// The number of the last address asked of the factory. Duplicates and senders do not count here.
int g_addresses = 0;

const GUID GAME = {0x0218FA8B, 0x515B, 0x4BF2, {0x9A, 0x5F, 0x2F, 0x07, 0x9D, 0x17, 0x59, 0xF3}};

// Records a call; true when it is the one to fail.
bool Record(const std::string& line)
{
    // Covers both the log and the failure text. The mutex is not recursive, so no caller may hold
    // it already.
    std::lock_guard<std::mutex> guard(g_lock);
    // Logged before the failure check, so the failing call appears in the log too.
    g_calls.push_back(line);
    // The empty check matters: comparing zero characters would match every line.
    // "client.Initialize" matches "client.Initialize(null, set, 0)". The text stays set after a
    // match, so later matching calls fail as well.
    return !g_failAt.empty() && line.compare(0, g_failAt.size(), g_failAt) == 0;
}

// Turns a GUID into a word for the log. One that is not known here reads as "other", so a wrong
// argument shows up as a differing line.
std::string Name(const GUID* guid)
{
    if (guid == nullptr)
        return "null";
    if (IsEqualGUID(*guid, CLSID_DP8SP_TCPIP))
        return "TCPIP";
    if (IsEqualGUID(*guid, GAME))
        return "GAME";
    return "other";
}

// Keeps log lines plain ASCII: a character of 128 or above becomes '?', and a null pointer gives
// an empty string.
std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += static_cast<char>(*text < 128 ? *text : '?');
    return out;
}

// Real pointer values change from run to run, so only null or set is logged and lines can be
// compared exactly.
std::string Pointer(const void* p)
{
    return p == nullptr ? "null" : "set";
}

// A counted address that begins each of its log lines with its own name, so that several addresses
// can be told apart. It starts with one reference, owned by whoever asked for it.
class FakeAddress final : public IDirectPlay8Address {
public:
    FakeAddress(std::string name, std::string url) : m_name(std::move(name)), m_url(std::move(url)) { ++g_alive; }
    ~FakeAddress() { --g_alive; }
    const std::string& Label() const { return m_name; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectPlay8Address)) {
            *ppv = this;
            // The pointer handed out carries a reference of its own, which the caller must
            // release.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // Kept in a local because m_refs is gone once the object has deleted itself.
        const ULONG left = --m_refs;
        if (left == 0) {
            // Must come before the delete, since it reads m_name. Only the last Release is logged.
            Record(m_name + " released");
            // The class is final, so this runs the right destructor and lowers the live count even
            // without a virtual one.
            delete this;
        }
        return left;
    }

    // The copy has its own count and outlives the original. Its name grows by ".dup", so the copy
    // of "sender" logs as "sender.dup".
    STDMETHODIMP Duplicate(PDIRECTPLAY8ADDRESS* ppdpaNewAddress) override
    {
        if (Record(m_name + ".Duplicate")) {
            *ppdpaNewAddress = nullptr;
            return E_FAIL;
        }
        *ppdpaNewAddress = new FakeAddress(m_name + ".dup", m_url);
        return S_OK;
    }
    STDMETHODIMP GetURLA(CHAR* pszURL, PDWORD pdwNumChars) override
    {
        Record(m_name + ".GetURLA(" + std::to_string(*pdwNumChars) + ")");
        // Sizes include the closing NUL. A URL of 10 characters needs 11: a caller offering 5 gets
        // DPNERR_BUFFERTOOSMALL, finds 11 in the size and has its buffer left untouched.
        const DWORD needed = static_cast<DWORD>(m_url.size() + 1);
        if (*pdwNumChars < needed) {
            *pdwNumChars = needed;
            return DPNERR_BUFFERTOOSMALL;
        }
        std::memcpy(pszURL, m_url.c_str(), needed);
        *pdwNumChars = needed;
        return S_OK;
    }
    STDMETHODIMP SetSP(const GUID* pguidSP) override
    {
        return Record(m_name + ".SetSP(" + Name(pguidSP) + ")") ? E_FAIL : S_OK;
    }
    STDMETHODIMP AddComponent(const WCHAR* pwszName, const void* lpvData, DWORD dwDataSize, DWORD dwDataType) override
    {
        // Stays "?" unless the component is a DWORD of exactly 4 bytes, so data of another shape
        // is never read as a number.
        std::string value = "?";
        if (dwDataType == DPNA_DATATYPE_DWORD && dwDataSize == 4) {
            DWORD number;
            std::memcpy(&number, lpvData, 4);
            value = std::to_string(number);
        }
        const std::string type = dwDataType == DPNA_DATATYPE_DWORD ? "DWORD" : std::to_string(dwDataType);
        // For the device port this gives "address1.AddComponent(port, 5446, 4, DWORD)".
        return Record(m_name + ".AddComponent(" + Narrow(pwszName) + ", " + value + ", " + std::to_string(dwDataSize) +
                      ", " + type + ")")
            ? E_FAIL
            : S_OK;
    }

    // Nothing else is used by the launcher.
    STDMETHODIMP BuildFromURLW(WCHAR*) override { return Unused("BuildFromURLW"); }
    STDMETHODIMP BuildFromURLA(CHAR*) override { return Unused("BuildFromURLA"); }
    STDMETHODIMP SetEqual(PDIRECTPLAY8ADDRESS) override { return Unused("SetEqual"); }
    STDMETHODIMP IsEqual(PDIRECTPLAY8ADDRESS) override { return Unused("IsEqual"); }
    STDMETHODIMP Clear() override { return Unused("Clear"); }
    STDMETHODIMP GetURLW(WCHAR*, PDWORD) override { return Unused("GetURLW"); }
    STDMETHODIMP GetSP(GUID*) override { return Unused("GetSP"); }
    STDMETHODIMP GetUserData(LPVOID, PDWORD) override { return Unused("GetUserData"); }
    STDMETHODIMP SetUserData(const void*, DWORD) override { return Unused("SetUserData"); }
    STDMETHODIMP GetNumComponents(PDWORD) override { return Unused("GetNumComponents"); }
    STDMETHODIMP GetComponentByName(const WCHAR*, LPVOID, PDWORD, PDWORD) override
    {
        return Unused("GetComponentByName");
    }
    STDMETHODIMP GetComponentByIndex(DWORD, WCHAR*, PDWORD, void*, PDWORD, PDWORD) override
    {
        return Unused("GetComponentByIndex");
    }
    STDMETHODIMP GetDevice(GUID*) override { return Unused("GetDevice"); }
    STDMETHODIMP SetDevice(const GUID*) override { return Unused("SetDevice"); }
    STDMETHODIMP BuildFromDirectPlay4Address(LPVOID, DWORD) override { return Unused("BuildFromDirectPlay4Address"); }

private:
    // The extra line makes an exact comparison of the log fail, and E_NOTIMPL tells the caller
    // that nothing was done.
    HRESULT Unused(const char* method)
    {
        Record(m_name + "." + method + " (not expected)");
        return E_NOTIMPL;
    }
    std::atomic<ULONG> m_refs{1};
    std::string m_name;
    std::string m_url;
};

std::string DescribeDesc(const DPN_APPLICATION_DESC* d)
{
    if (d == nullptr)
        return "null";
    DPN_APPLICATION_DESC zero;
    // Clears any padding as well, because the comparison below covers every byte. The caller's
    // structure must be zeroed in the same way to match.
    std::memset(&zero, 0, sizeof zero);
    zero.dwSize = sizeof zero;
    zero.guidApplication = GAME;
    // One further field set, or a wrong dwSize, turns the whole description into "{other}".
    return std::memcmp(d, &zero, sizeof zero) == 0 ? "{sizeof, GAME, all else 0}" : "{other}";
}

std::string DescribeUserData(const void* data, DWORD size)
{
    // Compares the GUID as it lies in memory, where the first field 0x0218FA8B is the bytes 8B FA
    // 18 02.
    if (size == 16 && data != nullptr && std::memcmp(data, &GAME, 16) == 0)
        return "GAME bytes, 16";
    return "other, " + std::to_string(size);
}

std::string Label(IDirectPlay8Address* address)
{
    // The cast holds only for addresses made by these fakes, which is what CoCreateInstance yields
    // while a Registration lives.
    return address == nullptr ? "null" : static_cast<FakeAddress*>(address)->Label();
}

// Logs under the fixed name "client", without a number, so the log cannot tell two clients apart.
class FakeClient final : public IDirectPlay8Client {
public:
    FakeClient() { ++g_alive; }
    ~FakeClient() { --g_alive; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectPlay8Client)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) {
            Record("client released");
            delete this;
        }
        return left;
    }

    STDMETHODIMP Initialize(PVOID pvUserContext, PFNDPNMESSAGEHANDLER pfn, DWORD dwFlags) override
    {
        // Kept for Deliver, which calls it without a null check: Initialize must come before an
        // EnumHosts that has answers.
        m_handler = pfn;
        m_context = pvUserContext;
        return Record("client.Initialize(" + Pointer(pvUserContext) + ", " + Pointer(reinterpret_cast<void*>(pfn)) +
                      ", " + std::to_string(dwFlags) + ")")
            ? E_FAIL
            : S_OK;
    }
    STDMETHODIMP SetClientInfo(const DPN_PLAYER_INFO* p, PVOID pvAsyncContext, DPNHANDLE* phAsyncHandle,
                               DWORD dwFlags) override
    {
        // The size is logged as ok or wrong rather than as a number, since the structure's size
        // depends on the pointer width of the build.
        const std::string info = p == nullptr
            ? "null"
            : "{size " + std::string(p->dwSize == sizeof *p ? "ok" : "wrong") + ", flags " +
                std::to_string(p->dwInfoFlags) + ", " + Narrow(p->pwszName) + ", data " + Pointer(p->pvData) + "/" +
                std::to_string(p->dwDataSize) + ", player flags " + std::to_string(p->dwPlayerFlags) + "}";
        return Record("client.SetClientInfo(" + info + ", " + Pointer(pvAsyncContext) + ", " + Pointer(phAsyncHandle) +
                      ", " + (dwFlags == DPNSETCLIENTINFO_SYNC ? "SYNC" : std::to_string(dwFlags)) + ")")
            ? E_FAIL
            : S_OK;
    }
    STDMETHODIMP EnumHosts(PDPN_APPLICATION_DESC pApplicationDesc, IDirectPlay8Address* pAddrHost,
                           IDirectPlay8Address* pDeviceInfo, PVOID pUserEnumData, DWORD dwUserEnumDataSize,
                           DWORD dwEnumCount, DWORD dwRetryInterval, DWORD dwTimeOut, PVOID pvUserContext,
                           DPNHANDLE* pAsyncHandle, DWORD dwFlags) override
    {
        // Addresses are logged by name, so swapping the host and device arguments would show: a
        // search gives "address2, address1".
        const bool fail = Record(
            "client.EnumHosts(" + DescribeDesc(pApplicationDesc) + ", " + Label(pAddrHost) + ", " + Label(pDeviceInfo) +
            ", " + DescribeUserData(pUserEnumData, dwUserEnumDataSize) + ", " + std::to_string(dwEnumCount) + ", " +
            std::to_string(dwRetryInterval) + ", " + std::to_string(dwTimeOut) + ", " + Pointer(pvUserContext) + ", " +
            Pointer(pAsyncHandle) + ", " + (dwFlags == DPNENUMHOSTS_SYNC ? "SYNC" : std::to_string(dwFlags)) + ")");
        // Returns before the answers are taken, so they stay queued until Reset or the next
        // AnswerWith.
        if (fail)
            return E_FAIL;
        std::vector<Answer> answers;
        {
            // Held only for the swap. The handler's own calls reach Record, which takes the same
            // lock, so delivering under it would deadlock.
            std::lock_guard<std::mutex> guard(g_lock);
            answers.swap(g_answers);
        }
        // The answers arrive on a thread of DirectPlay's, while the caller waits here.
        std::thread worker([this, answers] {
            for (const Answer& a : answers)
                Deliver(a);
        });
        // Keeps the call synchronous: every handler call has returned, and its records can be
        // read, before EnumHosts does.
        worker.join();
        return S_OK;
    }
    STDMETHODIMP Close(DWORD dwFlags) override
    {
        return Record("client.Close(" + std::to_string(dwFlags) + ")") ? E_FAIL : S_OK;
    }

    STDMETHODIMP EnumServiceProviders(const GUID*, const GUID*, DPN_SERVICE_PROVIDER_INFO*, PDWORD, PDWORD,
                                      DWORD) override
    {
        return Unused("EnumServiceProviders");
    }
    STDMETHODIMP CancelAsyncOperation(DPNHANDLE, DWORD) override { return Unused("CancelAsyncOperation"); }
    STDMETHODIMP Connect(const DPN_APPLICATION_DESC*, IDirectPlay8Address*, IDirectPlay8Address*,
                         const DPN_SECURITY_DESC*, const DPN_SECURITY_CREDENTIALS*, const void*, DWORD, void*,
                         DPNHANDLE*, DWORD) override
    {
        return Unused("Connect");
    }
    STDMETHODIMP Send(const DPN_BUFFER_DESC*, DWORD, DWORD, void*, DPNHANDLE*, DWORD) override
    {
        return Unused("Send");
    }
    STDMETHODIMP GetSendQueueInfo(DWORD*, DWORD*, DWORD) override { return Unused("GetSendQueueInfo"); }
    STDMETHODIMP GetApplicationDesc(DPN_APPLICATION_DESC*, DWORD*, DWORD) override
    {
        return Unused("GetApplicationDesc");
    }
    STDMETHODIMP GetServerInfo(DPN_PLAYER_INFO*, DWORD*, DWORD) override { return Unused("GetServerInfo"); }
    STDMETHODIMP GetServerAddress(IDirectPlay8Address**, DWORD) override { return Unused("GetServerAddress"); }
    STDMETHODIMP ReturnBuffer(DPNHANDLE, DWORD) override { return Unused("ReturnBuffer"); }
    STDMETHODIMP GetCaps(DPN_CAPS*, DWORD) override { return Unused("GetCaps"); }
    STDMETHODIMP SetCaps(const DPN_CAPS*, DWORD) override { return Unused("SetCaps"); }
    STDMETHODIMP SetSPCaps(const GUID*, const DPN_SP_CAPS*, DWORD) override { return Unused("SetSPCaps"); }
    STDMETHODIMP GetSPCaps(const GUID*, DPN_SP_CAPS*, DWORD) override { return Unused("GetSPCaps"); }
    STDMETHODIMP GetConnectionInfo(DPN_CONNECTION_INFO*, DWORD) override { return Unused("GetConnectionInfo"); }
    STDMETHODIMP RegisterLobby(DPNHANDLE, struct IDirectPlay8LobbiedApplication*, DWORD) override
    {
        return Unused("RegisterLobby");
    }

private:
    HRESULT Unused(const char* method)
    {
        Record(std::string("client.") + method + " (not expected)");
        return E_NOTIMPL;
    }

    // Everything the message points to lives only until the handler returns, so the handler must
    // copy or duplicate what it keeps.
    void Deliver(const Answer& a)
    {
        std::wstring session = a.sessionName;
        std::vector<char> reserved(a.reservedData.begin(), a.reservedData.end());
        // The NUL is counted in the size sent: "Deathmatch" has 10 characters and goes out as 11
        // bytes.
        reserved.push_back('\0');
        DPN_APPLICATION_DESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        desc.dwFlags = DPNSESSION_CLIENT_SERVER;
        desc.guidInstance = a.instance;
        desc.guidApplication = GAME;
        desc.dwMaxPlayers = 32;
        desc.dwCurrentPlayers = a.currentPlayers;
        desc.pwszSessionName = session.empty() ? nullptr : session.data();
        desc.pvApplicationReservedData = a.reservedData.empty() ? nullptr : reserved.data();
        desc.dwApplicationReservedDataSize = a.reservedData.empty() ? 0 : static_cast<DWORD>(reserved.size());
        FakeAddress* sender = new FakeAddress("sender", a.senderUrl);
        DPNMSG_ENUM_HOSTS_RESPONSE message;
        std::memset(&message, 0, sizeof message);
        message.dwSize = sizeof message;
        message.pAddressSender = sender;
        message.pApplicationDescription = &desc;
        // The type comes from the answer while the body stays the same, so a test can check that
        // the handler goes by the type alone.
        const HRESULT result = m_handler(m_context, a.messageType, &message);
        // S_OK is logged as "handler -> 0", one line for each answer.
        Record("handler -> " + std::to_string(result));
        sender->Release();  // the message's own reference ends with the handler's return
    }

    std::atomic<ULONG> m_refs{1};
    PFNDPNMESSAGEHANDLER m_handler = nullptr;
    PVOID m_context = nullptr;
};

// One class serves both kinds of object, chosen by the flag. Its two instances are globals that
// are never deleted, so references are not counted.
class Factory final : public IClassFactory {
public:
    explicit Factory(bool client) : m_client(client) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClassFactory)) {
            *ppv = this;
            // No AddRef is needed, as there is no count to raise.
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed, non-zero values: the object never reports its last reference gone.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (m_client) {
            // A wrong interface id is only logged as "other"; the object is still made.
            const bool right = IsEqualGUID(riid, IID_IDirectPlay8Client);
            if (Record(std::string("create client(") + (right ? "IID_IDirectPlay8Client" : "other") + ", outer " +
                       Pointer(outer) + ")"))
                return E_OUTOFMEMORY;
            *ppv = static_cast<IDirectPlay8Client*>(new FakeClient);
            return S_OK;
        }
        const bool right = IsEqualGUID(riid, IID_IDirectPlay8Address);
        // The number is taken before the failure check, so a failed creation uses one up too. In a
        // search, the device address becomes "address1" and the host address "address2".
        const std::string name = "address" + std::to_string(++g_addresses);
        if (Record("create " + name + "(" + (right ? "IID_IDirectPlay8Address" : "other") + ", outer " +
                   Pointer(outer) + ")"))
            return E_OUTOFMEMORY;
        *ppv = static_cast<IDirectPlay8Address*>(new FakeAddress(name, ""));
        return S_OK;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    bool m_client;
};

Factory g_clientFactory(true);
Factory g_addressFactory(false);
// The cookies are what revoking needs. There is one pair, so only one Registration may live at a
// time.
DWORD g_clientCookie = 0;
DWORD g_addressCookie = 0;

}  // namespace

Registration::Registration()
{
    // Drops what an earlier test left before any new call can be logged.
    Reset();
    // REGCLS_MULTIPLEUSE lets one registration serve repeated creations, as a search needs two
    // addresses from the same class object.
    CoRegisterClassObject(CLSID_DirectPlay8Client, &g_clientFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &g_clientCookie);
    CoRegisterClassObject(CLSID_DirectPlay8Address, &g_addressFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &g_addressCookie);
}

Registration::~Registration()
{
    // COM must still be initialized here, so the Apartment has to outlive the Registration. A
    // fixture gets this by declaring the Apartment first.
    CoRevokeClassObject(g_clientCookie);
    CoRevokeClassObject(g_addressCookie);
}

// Gives the live list, not a copy, and takes no lock. Read it while no handler is running, for
// example after EnumHosts has returned; Reset empties it in place.
std::vector<std::string>& Calls()
{
    return g_calls;
}

void FailAt(const std::string& callPrefix)
{
    // Call this after Reset, which clears the text again.
    g_failAt = callPrefix;
}

void AnswerWith(std::vector<Answer> answers)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Replaces answers still waiting; it does not add to them.
    g_answers = std::move(answers);
}

int Alive()
{
    // Counts clients, addresses, duplicates and senders alike.
    return g_alive;
}

// Leaves the live count alone, so an object leaked in one case still shows in the next.
void Reset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.clear();
    g_failAt.clear();
    g_answers.clear();
    // Numbering starts again, so the next address made is "address1".
    g_addresses = 0;
}

}  // namespace fakedp8
