/*
 * Checks the address object through the URL it writes: components are added, and the whole text is
 * compared, so order, escaping and separators are all covered. The fixture creates a fresh address
 * through DirectPlay8Create for each of its tests and checks at the end that one release frees it.
 * Other tests cover refused components, the buffer size protocol of GetURLA, copies, and which
 * requests DirectPlay8Create turns down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DirectPlay8Address.h"

namespace {

// What an address with only its provider set writes; expected URLs with more components are
// appended to it. %7B and %7D are the escaped braces of the GUID.
const char TCPIP_URL[] = "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D";

// A failed call becomes a text that no expected URL equals, so the comparison in the test fails
// and shows it.
std::string urlOf(IDirectPlay8Address* a)
{
    char text[1024];
    uint32_t size = sizeof text;
    if (a->GetURLA(text, &size) < 0)
        return "<failed>";
    return text;
}

// Taking the array by reference keeps its length, so sizeof value counts every character and the
// terminator. With a plain pointer it would be the size of the pointer.
template <size_t N> HRESULT addString(IDirectPlay8Address* a, const DPWCHAR* key, const DPWCHAR (&value)[N])
{
    return a->AddComponent(key, value, sizeof value, DPNA_DATATYPE_STRING);
}

struct AddressTest : ::testing::Test {
    IDirectPlay8Address* address = nullptr;
    void SetUp() override
    {
        // If this assertion fails, the test body is skipped but TearDown still runs, which is why
        // TearDown checks for null.
        ASSERT_GE(DirectPlay8Create(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Address,
                                    reinterpret_cast<void**>(&address)),
                  0);
    }
    void TearDown() override
    {
        if (address != nullptr) {
            // A count other than 0 means that a test, or the object itself, kept a reference too
            // many.
            EXPECT_EQ(address->Release(), 0u);
        }
    }
};

}  // namespace

TEST_F(AddressTest, WritesProviderHostNameAndPortAsDirectPlayDoes)
{
    ASSERT_GE(address->SetSP(&CLSID_DP8SP_TCPIP), 0);
    EXPECT_EQ(urlOf(address), TCPIP_URL);
    ASSERT_GE(addString(address, DPNA_KEY_HOSTNAME, DPW_TEXT("127.0.0.1")), 0);
    DWORD port = 5445;
    ASSERT_GE(address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD), 0);
    EXPECT_EQ(urlOf(address), std::string(TCPIP_URL) + ";hostname=127.0.0.1;port=5445");
}

TEST_F(AddressTest, SenderAddressNamesTheAnswersSourceAddressAndPort)
{
    // The test owns the reference it gets here and has to release it; the fixture looks after its
    // own address only.
    DirectPlay8Address* sender = DirectPlay8Address::MakeTcpIp("10.99.0.2", 2302);
    EXPECT_EQ(urlOf(sender), std::string(TCPIP_URL) + ";hostname=10.99.0.2;port=2302");
    std::string host;
    uint32_t port = 0;
    EXPECT_TRUE(sender->GetHostName(host));
    EXPECT_TRUE(sender->GetPort(port));
    EXPECT_EQ(host, "10.99.0.2");
    EXPECT_EQ(port, 2302u);
    EXPECT_EQ(sender->Release(), 0u);
}

TEST_F(AddressTest, EscapesTheUrlsOwnCharactersInValues)
{
    address->SetSP(&CLSID_DP8SP_TCPIP);
    // The five characters ; = / % and blank must come out as %3B %3D %2F %25 and %20. Left as they
    // are, the first two would read as the start of another component.
    ASSERT_GE(addString(address, DPNA_KEY_HOSTNAME, DPW_TEXT("a;b=c/d%e f")), 0);
    EXPECT_EQ(urlOf(address), std::string(TCPIP_URL) + ";hostname=a%3Bb%3Dc%2Fd%25e%20f");
    // The size includes the NUL, which must not show up in the URL.
    const char ansi[] = "x#y";
    ASSERT_GE(address->AddComponent(DPW_TEXT("key"), ansi, sizeof ansi, DPNA_DATATYPE_STRING_ANSI), 0);
    // The last eight bytes are decimal here and hexadecimal in the URL: 9, 10 gives 090A and 16
    // gives 10.
    GUID device = GUID{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    ASSERT_GE(address->AddComponent(DPW_TEXT("device"), &device, sizeof device, DPNA_DATATYPE_GUID), 0);
    EXPECT_EQ(urlOf(address),
              std::string(TCPIP_URL) +
                  ";hostname=a%3Bb%3Dc%2Fd%25e%20f;key=x%23y"
                  ";device=%7B01020304-0506-0708-090A-0B0C0D0E0F10%7D");
}

TEST_F(AddressTest, ANameAddedAgainKeepsItsPlaceWithTheNewValue)
{
    address->SetSP(&CLSID_DP8SP_TCPIP);
    DWORD port = 1;
    address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
    addString(address, DPNA_KEY_HOSTNAME, DPW_TEXT("h"));
    port = 2;
    // The name differs from the first one in case only. It must still replace that value, and the
    // URL keeps the lower-case spelling and the place ahead of hostname.
    address->AddComponent(DPW_TEXT("PORT"), &port, sizeof port, DPNA_DATATYPE_DWORD);
    EXPECT_EQ(urlOf(address), std::string(TCPIP_URL) + ";port=2;hostname=h");
}

TEST_F(AddressTest, RefusesComponentsItCannotWrite)
{
    DWORD port = 5445;
    uint8_t blob[2] = {1, 2};
    // In turn: a size that does not fit a DWORD, a binary value, the provider given as an ordinary
    // component, a name containing a separator, an empty name, a string of a single byte, and no
    // name at all.
    EXPECT_LT(address->AddComponent(DPNA_KEY_PORT, &port, 2, DPNA_DATATYPE_DWORD), 0);
    EXPECT_LT(address->AddComponent(DPNA_KEY_PORT, blob, 2, DPNA_DATATYPE_BINARY), 0);
    EXPECT_LT(address->AddComponent(DPW_TEXT("provider"), &port, 4, DPNA_DATATYPE_DWORD), 0);
    EXPECT_LT(address->AddComponent(DPW_TEXT("a=b"), &port, 4, DPNA_DATATYPE_DWORD), 0);
    EXPECT_LT(address->AddComponent(DPW_TEXT(""), &port, 4, DPNA_DATATYPE_DWORD), 0);
    EXPECT_LT(address->AddComponent(DPNA_KEY_HOSTNAME, blob, 1, DPNA_DATATYPE_STRING), 0);
    EXPECT_LT(address->AddComponent(nullptr, &port, 4, DPNA_DATATYPE_DWORD), 0);
    // No provider was set, so the bare prefix shows that none of the refused calls left anything
    // behind.
    EXPECT_EQ(urlOf(address), "x-directplay:/");
}

TEST_F(AddressTest, GetUrlReportsTheSizeItNeeds)
{
    address->SetSP(&CLSID_DP8SP_TCPIP);
    const uint32_t needed = sizeof TCPIP_URL;  // with its NUL
    uint32_t size = 0;
    EXPECT_EQ(address->GetURLA(nullptr, &size), DPNERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, needed);
    char text[sizeof TCPIP_URL];
    // One byte short is the edge case: the call must fail and put the full size back, so that a
    // caller can allocate and try again.
    size = needed - 1;
    EXPECT_EQ(address->GetURLA(text, &size), DPNERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, needed);
    size = needed;
    EXPECT_EQ(address->GetURLA(text, &size), DPN_OK);
    EXPECT_STREQ(text, TCPIP_URL);
    EXPECT_LT(address->GetURLA(text, nullptr), 0);
}

TEST_F(AddressTest, DuplicateIsAnIndependentCopy)
{
    address->SetSP(&CLSID_DP8SP_TCPIP);
    DWORD port = 5446;
    address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
    IDirectPlay8Address* copy = nullptr;
    ASSERT_EQ(address->Duplicate(&copy), DPN_OK);
    ASSERT_NE(copy, address);
    // Changing the original after the copy was made shows whether the two share their components.
    port = 1;
    address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
    EXPECT_EQ(urlOf(copy), std::string(TCPIP_URL) + ";port=5446");
    // A count of 2 shows that the copy began with one reference of its own; the two releases then
    // bring it to 0.
    EXPECT_EQ(copy->AddRef(), 2u);
    EXPECT_EQ(copy->Release(), 1u);
    EXPECT_EQ(copy->Release(), 0u);
}

TEST(DirectPlay8Create, MakesOnlyTheTwoObjectsWithTheirInterfaces)
{
    // Starts out as a non-null pointer, so the null check below proves that the failed call
    // cleared it.
    void* object = &object;
    EXPECT_EQ(
        DirectPlay8Create(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Address, &object),
        DPNERR_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The remaining refusals are a class that is not one of the two objects, a non-null outer
    // object, and a class context of 0. The valid call comes last to show that the same class and
    // interface do work.
    EXPECT_LT(DirectPlay8Create(CLSID_DP8SP_TCPIP, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Address, &object), 0);
    EXPECT_LT(
        DirectPlay8Create(CLSID_DirectPlay8Client, &object, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client, &object), 0);
    EXPECT_LT(DirectPlay8Create(CLSID_DirectPlay8Client, nullptr, 0, IID_IDirectPlay8Client, &object), 0);
    ASSERT_EQ(
        DirectPlay8Create(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client, &object),
        DPN_OK);
    EXPECT_EQ(static_cast<IDirectPlay8Client*>(object)->Release(), 0u);
}
