// The client page over the dplay8 binding: the answers the system's DirectPlay 8 delivers (the
// fakes of the binding's tests behind CoCreateInstance) reach the page's list and its join,
// and on Wine's own objects a search ends with an empty list.
#include <winsock2.h>

#include <objbase.h>

#include "FakeDirectPlay8.h"
#include "HostList.h"
#include "GuiSuite.h"
#include "Win32TestSupport.h"

using namespace fakedp8;
using namespace gui;

namespace {

TEST(ClientPageOverDirectPlay8, ListsTheAnswersTheSystemDelivers)
{
    Apartment apartment;
    fakedp8::Registration registration;
    LauncherWindow window("deathmatch { mapname testmap }");
    SelectTab(window.Main().m_tabPages, 1);
    CClientDlg& client = window.Client();
    fakedp8::AnswerWith({
        {kServerA, L"arena2", "Deathmatch/ffire=100", 3, kSenderUrl},
        {kServerB, L"mystery", "Bogus", 2, kSenderUrl},
    });

    Click(client.m_btnFind);

    EXPECT_EQ(GetHostCount(), 2u);
    EXPECT_EQ(Rows(client.m_listHosts),
              (std::vector<std::vector<std::string>>{{LoopbackName(), "arena2", "Deathmatch", "2"}}));
    EXPECT_TRUE(Enabled(client.m_btnFind));
    EXPECT_FALSE(Enabled(client.m_btnJoin));
    EXPECT_EQ(fakedp8::Alive(), 2);  // the records' addresses only

    ClickListRow(client.m_listHosts, 0);
    EngineCapture starts;
    Click(client.m_btnJoin);
    ASSERT_EQ(starts.Lines().size(), 1u);
    EXPECT_EQ(starts.Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(arena2/deathmatch) client(" + LoopbackName() +
                  ")");
    ClearHosts();
}

TEST(ClientPageOverDirectPlay8, OnWineTheSearchEndsWithAnEmptyList)
{
    LauncherWindow window("deathmatch { mapname testmap }");
    SelectTab(window.Main().m_tabPages, 1);
    CClientDlg& client = window.Client();
    Click(client.m_btnFind);
    EXPECT_EQ(client.m_listHosts.GetItemCount(), 0);
    EXPECT_TRUE(Enabled(client.m_btnFind));
    EXPECT_FALSE(Enabled(client.m_btnJoin));
}

}  // namespace
