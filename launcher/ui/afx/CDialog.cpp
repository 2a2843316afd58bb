/*
 * Carries a dialog from its template to its end, modeless through Create or modal through DoModal.
 * Both look the template up and let the backend build the window, which sends WM_INITDIALOG back
 * into OnWndMsg; OnInitDialog then runs the data exchange that attaches the control members. OK
 * runs the exchange again before ending the dialog, Cancel ends it without.
 */
#include "CDialog.h"

#include "AfxBackend.h"
#include "AfxTestHooks.h"
#include "Resources.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // The exchange runs on every UpdateData, so a control attached by an earlier pass is left
    // alone.
    if (rControl.m_hWnd == nullptr)
        rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (m_hWnd != nullptr)
        return FALSE;
    if (afxTestHooks.dialogCreationFails != nullptr && afxTestHooks.dialogCreationFails(nIDTemplate))
        return FALSE;
    const AfxDialogTemplate* pTemplate = AfxFindDialogTemplate(nIDTemplate);
    if (pTemplate == nullptr)
        return FALSE;
    // Set before the window is made, because OnInitDialog already runs inside CreateDialogWindow.
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    m_hWndOwner = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
    return AfxBackend::CreateDialogWindow(*pTemplate, m_hWndOwner, this) != nullptr;
}

INT_PTR CDialog::DoModal()
{
    const AfxDialogTemplate* pTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    if (pTemplate == nullptr || m_hWnd != nullptr)
        return -1;
    m_hWndOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    return AfxBackend::RunModalDialog(*pTemplate, m_hWndOwner, this);
}

void CDialog::EndDialog(int nResult)
{
    if (m_hWnd != nullptr)
        AfxBackend::EndModalDialog(m_hWnd, nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::NextDlgCtrl() const
{
    if (m_hWnd != nullptr)
        AfxBackend::NextDlgCtrl(m_hWnd, false);
}

void CDialog::PrevDlgCtrl() const
{
    if (m_hWnd != nullptr)
        AfxBackend::NextDlgCtrl(m_hWnd, true);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (m_hWnd != nullptr && pWndCtrl != nullptr && pWndCtrl->m_hWnd != nullptr)
        AfxBackend::GotoDlgCtrl(m_hWnd, pWndCtrl->m_hWnd);
}

void CDialog::EnableDlgControl(CWnd& control, BOOL bEnable)
{
    // Focus must move first, while the control is still a tab stop to move on from; otherwise it
    // would stay on a disabled control.
    if (!bEnable && GetFocus() == &control)
        NextDlgCtrl();
    control.EnableWindow(bEnable);
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Goes to the virtual function directly, so a derived dialog overrides OnInitDialog without a
    // message map entry.
    if (message == WM_INITDIALOG) {
        *pResult = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
