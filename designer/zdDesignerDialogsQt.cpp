/*
 * Runs each designer edit dialog modally over the parent widget and copies the result back only
 * when the dialog was accepted. A rejected dialog returns false and leaves the caller's value as
 * it was. The memo text, strings, frame and fill editors are built here and given the current
 * value first. Page editing applies the report's printer options before the page form opens. The
 * remaining dialogs are passed straight to the zd::dialogs functions, which open their own
 * windows.
 */
#include "zdDesignerDialogsQt.h"

#include "Modal.h"
#include "StringList.h"
#include "zdClass_fill.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDialogsSecondHalf.h"
#include "zdEditFill.h"
#include "zdEditFrame.h"
#include "zdEditMemo.h"
#include "zdEditPageOptions.h"
#include "zdEditStrings.h"
#include "zdPrinter.h"
#include "zdSysMemoEditor.h"

#include <QFont>

#include <algorithm>
#include <cstdlib>

TzdQtDesignerDialogs::TzdQtDesignerDialogs(QWidget* Parent) : m_parent(Parent) {}

bool TzdQtDesignerDialogs::EditMemoText(TzdComponent* Memo, QString& Text)
{
    TzdMemoEditorForm form(m_parent);
    form.EditExpression = EditExpression;
    // Lets the memo editor ask for an aggregate; a cancelled aggregate dialog gives nullopt, so
    // the editor inserts nothing.
    form.EditAggregate = [Memo]() -> std::optional<QString> {
        QString text;
        if (zd::dialogs::InsertAggregate(Memo, text))
            return text;
        return std::nullopt;
    };
    // A component that is not a memo casts to null; the form then gets no memo, and the designer's
    // memo font is used below.
    auto* memo = dynamic_cast<TzdCustomMemoView*>(Memo);
    form.SetMemo(memo, Text);
    // The object's own font at its height, or the designer's memo font.
    QFont font;
    if (UseObjectFont && memo) {
        font = QFont(memo->Font()->Name());
        // The font height can be negative, so its magnitude is used as the pixel size, and it is
        // kept at 1 or more.
        font.setPixelSize(std::max(1, std::abs(memo->Font()->Height())));
    } else {
        font = QFont(MemoFontName);
        font.setPointSize(std::max(1, MemoFontSize));
    }
    form.SetTextFont(font);
    if (plat::ExecModal(form) != QDialog::Accepted)
        return false;
    Text = form.EditedText();
    return true;
}

bool TzdQtDesignerDialogs::EditStrings(plat::TStrings& Lines)
{
    TzdStringsEditorForm form(m_parent);
    QStringList lines;
    for (int i = 0; i < Lines.Count(); ++i)
        lines << Lines.Strings(i);
    form.SetLines(lines);
    if (plat::ExecModal(form) != QDialog::Accepted)
        return false;
    // The edited lines are joined with newlines and applied to Lines as one text, replacing what
    // it held.
    zd::applyStringsText(Lines, form.Lines().join(u'\n'));
    return true;
}

bool TzdQtDesignerDialogs::EditFrame(TzdFrame& Frame)
{
    TzdFrameEditorForm form(m_parent);
    form.SetFrame(&Frame);
    if (plat::ExecModal(form) != QDialog::Accepted)
        return false;
    Frame.Assign(form.GetFrame());
    return true;
}

bool TzdQtDesignerDialogs::EditFill(const TzdCustomFill* Fill, bool ShapeMode, std::unique_ptr<TzdCustomFill>& Result)
{
    TzdFillEditorForm form(m_parent);
    form.SetSimpleFill(ShapeMode);
    form.SetFill(Fill);
    if (plat::ExecModal(form) != QDialog::Accepted)
        return false;
    TzdCustomFill* chosen = form.GetFill();
    // The result is a new fill of the chosen fill's type with the chosen values copied in, so
    // Result owns an object apart from the form, which is destroyed on return.
    Result.reset(zdCreateFill(zdGetFillType(chosen)));
    Result->Assign(chosen);
    return true;
}

bool TzdQtDesignerDialogs::EditPage(TzdComponent* Page)
{
    auto* page = dynamic_cast<TzdReportPage*>(Page);
    if (!page)
        return false;
    // The report's printer options are applied before the current printer is read, so the page
    // form sees that printer.
    if (auto* report = dynamic_cast<TzdReport*>(page->GetReportComponent()))
        report->ApplyPrinterOption();
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    TzdPageEditorForm form(page, Units, printer, m_parent);
    // The form is given the page itself; the return value only reports whether the dialog was
    // accepted.
    return plat::ExecModal(form) == QDialog::Accepted;
}

// The dialogs below open their own windows.
bool TzdQtDesignerDialogs::EditPicture(plat::TPicture& Picture) { return zd::dialogs::EditPicture(Picture); }
bool TzdQtDesignerDialogs::EditHyperlink(TzdView* View, TzdHyperlink& Result)
{
    return zd::dialogs::EditHyperlink(View, Result);
}
bool TzdQtDesignerDialogs::EditDisplayFormat(TzdCustomMemoView* Memo, TzdFormatCollection& Result)
{
    return zd::dialogs::EditDisplayFormat(Memo, Result);
}
bool TzdQtDesignerDialogs::EditSysMemo(TzdComponent* Memo, QString& Text) { return zd::dialogs::EditSysMemo(Memo, Text); }
bool TzdQtDesignerDialogs::EditDataBand(TzdComponent* Band) { return zd::dialogs::EditDataBand(Band); }
bool TzdQtDesignerDialogs::EditGroupHeader(TzdComponent* Band) { return zd::dialogs::EditGroupHeader(Band); }
bool TzdQtDesignerDialogs::EditBarcode(TzdComponent* Barcode) { return zd::dialogs::EditBarcode(Barcode); }
