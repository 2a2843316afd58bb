#include "SVGameTypeDlg.h"

#include "CServerDlg.h"

IMPLEMENT_DYNAMIC(SVGameTypeDlg, CDialog)

BEGIN_MESSAGE_MAP(SVGameTypeDlg, CDialog)
    ON_BN_CLICKED(IDC_RADIO_DEATHMATCH, &SVGameTypeDlg::OnDeathmatch)
    ON_BN_CLICKED(IDC_RADIO_TEAMDEATHMATCH, &SVGameTypeDlg::OnTeamDeathmatch)
    ON_BN_CLICKED(IDC_RADIO_ARTEFACTHUNT, &SVGameTypeDlg::OnArtefactHunt)
END_MESSAGE_MAP()

SVGameTypeDlg::SVGameTypeDlg(GameTypePageModel& model, CWnd* pParent) : CDialog(IDD, pParent), m_model(model)
{
}

SVGameTypeDlg::~SVGameTypeDlg() = default;

void SVGameTypeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RADIO_DEATHMATCH, m_radioDeathmatch);
    DDX_Control(pDX, IDC_RADIO_TEAMDEATHMATCH, m_radioTeamDeathmatch);
    DDX_Control(pDX, IDC_RADIO_ARTEFACTHUNT, m_radioArtefactHunt);
    DDX_Control(pDX, IDC_CHK_DEDICATED, m_chkDedicated);
}

// The model's start: all three choices enabled, DeathMatch set, "Dedicated" enabled and clear.
BOOL SVGameTypeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowChoices();
    m_chkDedicated.EnableWindow(TRUE);
    m_chkDedicated.SetCheck(m_model.dedicated ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

CButton& SVGameTypeDlg::Choice(int gameType)
{
    switch (gameType) {
    case GAME_TYPE_TEAMDEATHMATCH:
        return m_radioTeamDeathmatch;
    case GAME_TYPE_ARTEFACTHUNT:
        return m_radioArtefactHunt;
    default:
        return m_radioDeathmatch;
    }
}

void SVGameTypeDlg::ShowChoices()
{
    for (int gameType = GAME_TYPE_DEATHMATCH; gameType <= GAME_TYPE_ARTEFACTHUNT; ++gameType) {
        Choice(gameType).EnableWindow(m_model.IsChoiceEnabled(gameType));
        Choice(gameType).SetCheck(m_model.chosenGameType == gameType ? BST_CHECKED : BST_UNCHECKED);
    }
}

void SVGameTypeDlg::ReadValues()
{
    m_model.dedicated = m_chkDedicated.GetCheck() == BST_CHECKED;
}

// A pick of the choice that is set already, or of a disabled one, changes nothing; any other
// goes to the server page, which makes it current and has this page show it.
void SVGameTypeDlg::PickGameType(int gameType)
{
    if (!m_model.PickGameType(gameType))
        return;
    if (CServerDlg* pServerDlg = DYNAMIC_DOWNCAST(CServerDlg, GetOwner()))
        pServerDlg->SetGameType(gameType);
}

void SVGameTypeDlg::OnDeathmatch()
{
    PickGameType(GAME_TYPE_DEATHMATCH);
}

void SVGameTypeDlg::OnTeamDeathmatch()
{
    PickGameType(GAME_TYPE_TEAMDEATHMATCH);
}

void SVGameTypeDlg::OnArtefactHunt()
{
    PickGameType(GAME_TYPE_ARTEFACTHUNT);
}
