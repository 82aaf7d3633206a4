// Dialogs the designer window opens, as a user meets them: Ctrl+Enter
// confirms the expression editor, and the variables editor from its tree
// or its expression box with the value typed there, which a save then
// writes; the style and variables editors keep OK and Cancel on their tool
// bar however narrow the window; the picture editor's buttons show their
// images.

#include "WindowFixture.h"

#include "zdClass_picture.h"
#include "zdEditExpr.h"
#include "zdEditMemo.h"
#include "zdEditPicture.h"
#include "zdEditStyle.h"
#include "zdEditVariables.h"
#include "zdUnicodeCtrls.h"
#include "zdVariables.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <string_view>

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
    struct EditorRun {
        bool shown = false;
        bool closed = false;
    };
    // The variables editor opened from the Report menu: once it is shown and
    // active, the variable Sum is clicked in its tree and Act runs; whatever
    // Act leaves open is cancelled.
    EditorRun inVariablesEditor(const std::function<void(TzdVarEditorForm&)>& Act)
    {
        EditorRun run;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            auto* editor = dynamic_cast<TzdVarEditorForm*>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            d.show();
            d.activateWindow();
            QTreeWidget* tree = editor->Tree();
            const QList<QTreeWidgetItem*> found =
                tree->findItems(QStringLiteral("Sum"), Qt::MatchExactly | Qt::MatchRecursive);
            run.shown = QTest::qWaitForWindowActive(&d) && !found.isEmpty();
            if (!run.shown)
                return int(QDialog::Rejected);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
            Act(*editor);
            run.closed = !d.isVisible();
            if (!run.closed)
                d.reject();
            return d.result();
        });
        clickMenus({child<QMenu>("ReportMenu")->menuAction(), action("VariablesCmd")});
        return run;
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

TEST_F(DialogKeys, CtrlEnterConfirmsTheVariablesEditorWithTheValueBeingTyped)
{
    templatePages();
    for (const char* name : {" Totals", "Sum"}) {
        TzdVariable* v = report.Variables()->Add();
        v->SetName(QString::fromLatin1(name));
        v->SetValue(plat::Variant(QStringLiteral("1")));
    }
    report.FileName = path("variables.zd3");
    open();
    // Where the key is pressed, which key, the value typed into the box,
    // and whether the dialog takes it.
    struct Case {
        const char* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
        bool accepted;
    };
    // (Escape first: the report is unmodified until a value is taken.)
    const Case cases[] = {
        {"ExprMemo", Qt::Key_Escape, Qt::NoModifier, "[Cena] * 5", false},
        {"ExprMemo", Qt::Key_Return, Qt::ControlModifier, "[Cena] * 2", true},
        {"ExprMemo", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "[Cena] * 3", true},
        {"VarTree", Qt::Key_Return, Qt::ControlModifier, "[Cena] * 4", true},
    };
    QString stored = QStringLiteral("1");
    for (const Case& c : cases) {
        const EditorRun run = inVariablesEditor([&](TzdVarEditorForm& Editor) {
            // The value typed into the box, the key pressed where the case says.
            QPlainTextEdit* box = Editor.ExprMemo();
            QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            QWidget* target = c.from == std::string_view("VarTree") ? static_cast<QWidget*>(Editor.Tree()) : box;
            target->setFocus();
            QTest::keyClick(target, c.key, c.modifiers);
        });
        ASSERT_TRUE(run.shown) << c.typed;
        EXPECT_TRUE(run.closed) << c.from << " " << c.typed;
        if (c.accepted)
            stored = QString::fromLatin1(c.typed);
        EXPECT_EQ(report.Variables()->GetVariables(QStringLiteral("Sum")).toString(), stored) << c.typed;
        EXPECT_EQ(model().Modified, stored != u"1") << c.typed;
    }
    // Saved, the template holds the value confirmed last.
    clickMenus({child<QMenu>("FileMenu")->menuAction(), action("SaveCmd")});
    QFile saved(report.FileName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    EXPECT_TRUE(xml.contains("[Cena] * 4")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("[Cena] * 5"));
}

TEST_F(DialogKeys, CtrlEnterWhileRenamingAVariableKeepsTheNewName)
{
    templatePages();
    for (const char* name : {" Totals", "Sum"})
        report.Variables()->Add()->SetName(QString::fromLatin1(name));
    open();
    bool renaming = false;
    const EditorRun run = inVariablesEditor([&](TzdVarEditorForm& Editor) {
        QTest::keyClick(Editor.Tree(), Qt::Key_F2);
        // The label's edit box, over the node.
        auto* label = Editor.Tree()->viewport()->findChild<QLineEdit*>();
        renaming = label && label->isVisible();
        if (!renaming)
            return;
        label->selectAll();
        QTest::keyClicks(label, QStringLiteral("Celkem"));
        QTest::keyClick(label, Qt::Key_Return, Qt::ControlModifier);
    });
    ASSERT_TRUE(run.shown);
    ASSERT_TRUE(renaming);
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(report.Variables()->IndexOf(QStringLiteral("Celkem")), 1);
    EXPECT_EQ(report.Variables()->IndexOf(QStringLiteral("Sum")), -1);
    EXPECT_TRUE(model().Modified);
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
