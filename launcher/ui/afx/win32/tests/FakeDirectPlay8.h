// DirectPlay 8 objects of the test's own behind the real CoCreateInstance: class objects
// registered in this process for CLSID_DirectPlay8Client and CLSID_DirectPlay8Address take
// the place of the system's, so that the binding's calls can be recorded in their order,
// any one of them made to fail, and answers delivered during EnumHosts.
#pragma once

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

}  // namespace fakedp8
