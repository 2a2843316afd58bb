// DirectPlay 8 objects of the test's own behind the real CoCreateInstance: class objects
// registered in this process for CLSID_DirectPlay8Client and CLSID_DirectPlay8Address take
// the place of the system's, so that the binding's calls can be recorded in their order,
// any one of them made to fail, and answers delivered during EnumHosts.
#pragma once

#include <winsock2.h>  // before any other Windows header

#include <objbase.h>
#include <dplay8.h>  // brings the address interface of <dpaddr.h> with it

#include <string>
#include <vector>

namespace fakedp8 {

// One answer the fake EnumHosts delivers to the handler.
struct Answer {
    GUID instance;
    std::wstring sessionName;  // empty: no session name
    std::string reservedData;  // sent with a NUL; empty: none
    DWORD currentPlayers;
    std::string senderUrl;  // what the sender's duplicate reads as
    DWORD messageType = DPN_MSGID_ENUM_HOSTS_RESPONSE;
};

// While an object of this lives, the fakes are registered (the calling thread must be in
// the multithreaded apartment).
class Registration {
public:
    Registration();
    ~Registration();
};

// What happened, one line a call, in order (an object's last Release as "<name> released").
std::vector<std::string>& Calls();
// The call whose line begins with this text fails (E_FAIL, or null for a creation).
void FailAt(const std::string& callPrefix);
// Answers for the next EnumHosts, delivered on a thread of their own before it returns.
void AnswerWith(std::vector<Answer> answers);
// Fake objects not released yet.
int Alive();
// Resets calls, failure and answers.
void Reset();

// ---- what the tests over the fakes share ---------------------------------------------------

inline const GUID kServerA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const GUID kServerB = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
inline const char kSenderUrl[] =
    "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D;hostname=127.0.0.1;port=5445";

// The name the system gives 127.0.0.1 (the socket layer must be started).
std::string LoopbackName();

// The thread in the multithreaded apartment, as the client page has it.
struct Apartment {
    Apartment() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~Apartment() { CoUninitialize(); }
};

}  // namespace fakedp8
