// Dialogs the designer window opens, as a user meets them: Ctrl+Enter
// confirms the expression editor; the style and variables editors keep OK
// and Cancel on their tool bar however narrow the window; the picture
// editor's buttons show their images.

#include "WindowFixture.h"

#include "zdClass_picture.h"
#include "zdEditExpr.h"
#include "zdEditMemo.h"
#include "zdEditPicture.h"
#include "zdEditStyle.h"
#include "zdEditVariables.h"
#include "zdUnicodeCtrls.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

struct DialogKeys : windowtest::Window {
    QAction* action(const char* Name) { return form->findChild<QAction*>(QString::fromLatin1(Name)); }
    // Whether OK and Cancel of a dialog's tool bar are shown on the bar, with
    // the dialog made as narrow as it lets itself be.
    static bool okCancelOnBar(QDialog& Dialog)
    {
        Dialog.show();
        Dialog.resize(60, Dialog.height());
        QCoreApplication::processEvents();
        auto* bar = Dialog.findChild<QToolBar*>();
        if (!bar)
            return false;
        for (const char* name : {"OkB", "CancelB"}) {
            QAction* a = Dialog.findChild<QAction*>(QString::fromLatin1(name));
            QWidget* button = a ? bar->widgetForAction(a) : nullptr;
            if (!button || !button->isVisible() || bar->rect().right() < button->geometry().right())
                return false;
        }
        return true;
    }
};

} // namespace

TEST_F(DialogKeys, CtrlEnterConfirmsTheExpressionEditor)
{
    TzdReportPage* page = templatePages();
    auto* memo = new TzdMemoView(page);
    memo->SetParent(page);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(10, 10, 120, 24);
    open();
    model().SelectTab(2);
    model().SetSelection({memo});
    form->syncFromModel();
    QString inserted;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        d.show();
        if (auto* expr = dynamic_cast<TzdExprEditorForm*>(&d)) {
            expr->ExprMemo()->setText(QStringLiteral("1 + 2"));
            QTest::keyClick(expr->ExprMemo(), Qt::Key_Return, Qt::ControlModifier);
            return d.result();
        }
        if (auto* editor = dynamic_cast<TzdMemoEditorForm*>(&d)) {
            editor->findChild<QAction*>(QStringLiteral("ExprB"))->trigger();
            inserted = editor->Memo()->toPlainText();
            return int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    });
    action("EditCmd")->trigger();
    EXPECT_EQ(inserted, QStringLiteral("[1 + 2]"));
}

TEST_F(DialogKeys, StyleAndVariablesEditorsKeepOkAndCancelOnTheirToolBar)
{
    templatePages();
    open();
    bool styleShown = false, variablesShown = false;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        if (dynamic_cast<TzdStyleEditorForm*>(&d))
            styleShown = okCancelOnBar(d);
        if (dynamic_cast<TzdVarEditorForm*>(&d))
            variablesShown = okCancelOnBar(d);
        return int(QDialog::Rejected);
    });
    action("ReportStylesCmd")->trigger();
    action("VariablesCmd")->trigger();
    EXPECT_TRUE(styleShown);
    EXPECT_TRUE(variablesShown);
}

TEST_F(DialogKeys, ThePictureEditorsButtonsShowTheirImages)
{
    TzdReportPage* page = templatePages();
    auto* picture = new TzdPictureView(page);
    picture->SetParent(page);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetBounds(10, 10, 60, 60);
    open();
    model().SelectTab(2);
    model().SetSelection({picture});
    form->syncFromModel();
    QStringList blank;
    bool opened = false;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        if (!dynamic_cast<TzdPictureEditorForm*>(&d))
            return int(QDialog::Rejected);
        opened = true;
        d.show();
        for (const char* name : {"LoadB", "CopyB", "PasteB", "ClearB", "CancelB", "OkB"}) {
            auto* b = d.findChild<QToolButton*>(QString::fromLatin1(name));
            // An image with something drawn on it, or else a caption.
            const QImage image = b ? b->icon().pixmap(16, 16).toImage() : QImage();
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            const bool captioned = b && b->toolButtonStyle() != Qt::ToolButtonIconOnly && !b->text().isEmpty();
            if (!drawn && !captioned)
                blank << QString::fromLatin1(name);
        }
        return int(QDialog::Rejected);
    });
    action("EditCmd")->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(blank.isEmpty()) << blank.join(u' ').toStdString();
}
