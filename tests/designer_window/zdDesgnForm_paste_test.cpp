// The clipboard keys in the multi-line boxes of the designer's dialogs, the
// dialogs opened as a user opens them. A clipboard that no program owns (on
// X11: nothing copied yet, or the program that copied has quit) reads as
// data without a single format; pasting that crashed the page dialog's
// "Pozice" box. Offscreen, empty data put on the clipboard stands for it;
// designer_desktop pastes from an X clipboard that no one owns.

#include "WindowFixture.h"

#include "TextBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <functional>

namespace {

struct DialogPaste : windowtest::Window {
    QAction* action(const char* Name) { return form->findChild<QAction*>(QString::fromLatin1(Name)); }
};

// What the keys left in a box: after pasting an empty clipboard, and after
// typing, cutting and pasting twice.
struct Pasted {
    bool seen = false;
    QString afterEmpty;
    QString afterCut, clipboard, afterPaste;
    QStringList plainBoxes; // multi-line boxes without the guard, by name
};

void pasteInto(QDialog& Dialog, const char* TabPage, const char* Box, Pasted& Out)
{
    Dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    if (TabPage)
        if (auto* page = Dialog.findChild<QWidget*>(QString::fromLatin1(TabPage)))
            if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(page);
    auto* box = Dialog.findChild<QPlainTextEdit*>(QString::fromLatin1(Box));
    if (!box) {
        ADD_FAILURE() << "no box " << Box << " in " << Dialog.objectName().toStdString();
        return;
    }
    Out.seen = true;
    box->setFocus();
    box->setPlainText(QString());
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    Out.afterEmpty = box->toPlainText();
    QTest::keyClicks(box, QStringLiteral("12"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    Out.afterCut = box->toPlainText();
    Out.clipboard = QApplication::clipboard()->text();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    Out.afterPaste = box->toPlainText();
    for (QPlainTextEdit* e : Dialog.findChildren<QPlainTextEdit*>())
        if (!dynamic_cast<plat::PlainTextBox*>(e))
            Out.plainBoxes << e->objectName();
}

TEST_F(DialogPaste, TheDialogsMultiLineBoxesPassOverAnEmptyClipboardAndPasteWhatWasCut)
{
    TzdReportPage* page = templatePages();
    auto* memo = new TzdMemoView(page);
    memo->SetParent(page);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(10, 10, 120, 24);
    open();
    model().SelectTab(2);
    form->syncFromModel();
    struct Case {
        const char* what;
        const char* dialog;
        const char* tabPage;
        const char* box;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"page options (a double click on the page)", "TzdPageEditorForm", "TabSheet3", "ColumnPositionsM",
         [this] {
             clickPage(400, 900);
             QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, QPoint(400, 900));
         }},
        {"report options", "TzdReportEditorForm", "DescriptionTS", "DescriptionE",
         [this] { action("ReportOptionsCmd")->trigger(); }},
        {"variables", "TzdVarEditorForm", nullptr, "ExprMemo", [this] { action("VariablesCmd")->trigger(); }},
        {"memo text", "TzdMemoEditorForm", nullptr, "TextMemo",
         [this, memo] {
             model().SetSelection({memo});
             form->syncFromModel();
             action("EditCmd")->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pasted pasted;
        {
            plat::ScopedModalRunner runner([&](QDialog& d) {
                if (d.objectName() == QLatin1String(c.dialog))
                    pasteInto(d, c.tabPage, c.box, pasted);
                d.hide();
                return int(QDialog::Rejected);
            });
            c.open();
        }
        ASSERT_TRUE(pasted.seen);
        EXPECT_EQ(pasted.afterEmpty, QString());
        EXPECT_EQ(pasted.afterCut, QString());
        EXPECT_EQ(pasted.clipboard, QStringLiteral("12"));
        EXPECT_EQ(pasted.afterPaste, QStringLiteral("1212"));
        EXPECT_TRUE(pasted.plainBoxes.isEmpty()) << pasted.plainBoxes.join(u' ').toStdString();
    }
}

} // namespace
