// The designer window's Find, Replace and Find Next: the search dialog, and
// the search in the code editor (the shown page's is the model's).

#include "Modal.h"
#include "Services.h"
#include "zdCodePage.h"
#include "zdDesgnForm.h"
#include "zdDesignerModel.h"
#include "zdPreviewPageSettings.h"
#include "zdSyntaxMemo.h"
#include "zdSyntaxMemoModel.h"

#include <QCheckBox>
#include <QLineEdit>

void TzdDesignerForm::findCmd(bool Replace)
{
    TzdSearchDialog dialog(this);
    dialog.ReplacePanel->setVisible(Replace);
    const bool codeShown = m_model->CurrentPage == nullptr;
    // A page is always searched from its first object.
    dialog.TopCB->setEnabled(codeShown);
    if (plat::ExecModal(dialog) != QDialog::Accepted)
        return;
    m_model->StartFind(dialog.TextE->text(), dialog.CaseCB->isChecked(), Replace, dialog.ReplaceE->text());
    m_codeFindPos = 1;
    if (codeShown && !dialog.TopCB->isChecked())
        m_codeFindPos = m_codePage->CodeWindow()->Model().CaretOffset();
    updateToolbars();
    findNextCmd();
}

void TzdDesignerForm::findNextCmd()
{
    if (m_model->CurrentPage)
        m_model->FindNext();
    else if (m_codePage)
        findNextInCode();
}

bool TzdDesignerForm::findNextInCode()
{
    zd::DesignerModel::FindState& search = m_model->Search();
    if (!search.started || search.text.isEmpty())
        return false;
    zd::SyntaxMemoModel& editor = m_codePage->CodeWindow()->Model();
    bool found = false;
    while (editor.FindText(search.text, search.caseSensitive, m_codeFindPos)) {
        found = true;
        if (!search.replace)
            break;
        const int answer = m_model->ConfirmReplace();
        if (answer == plat::mrYes || answer == plat::mrAll) {
            editor.ReplaceSelection(search.replaceWith);
            // The next search starts after the replacement, where the caret
            // stands (its line ends are the editor's own by now).
            m_codeFindPos = editor.CaretOffset();
            m_model->Modified = true;
            updateToolbars();
        }
        if (answer != plat::mrAll)
            break;
    }
    if (!found)
        m_model->ShowTextNotFound();
    m_codePage->CodeWindow()->setFocus();
    return found;
}
