// The component editors of the objects on the page, as the designer window
// reaches them: a double click, Enter and Edit... open an object's dialog
// (the memo editor with the keys in its text), its context menu holds its
// editor's commands, a double click on an event's value in the object
// inspector makes (or finds) its handler, and string lists open the
// strings editor.

#include "WindowFixture.h"

#include "TypeInfo.h"
#include "zdBarcodeEditorForm.h"
#include "zdDCtrl.h"
#include "zdClass_picture.h"
#include "zdCodePage.h"
#include "zdDsgnIntf.h"
#include "zdEditMemo.h"
#include "zdInspector.h"
#include "zdRes.h"
#include "zdSyntaxMemo.h"
#include "zdUndo.h"
#include "zdUnicodeCtrls.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

struct Editors : windowtest::Window {
    TzdMemoView* memo = nullptr;
    TzdBand* band = nullptr;

    // A master data band holding Memo1, put on the page with the mouse.
    void openWithBandAndMemo()
    {
        report.ScriptText()->SetText(QStringLiteral("begin\n\nend."));
        open();
        form->BandsPopup()->findChild<QAction*>(QStringLiteral("BandItem6"))->trigger();
        band = dynamic_cast<TzdBand*>(report.FindObject(QStringLiteral("MasterData1")));
        ASSERT_NE(band, nullptr);
        QTest::mouseClick(child<QToolButton>("Obj_TzdMemoView"), Qt::LeftButton);
        clickPage(40, band->Top() + 2);
        memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(memo, nullptr);
        // Inserting is a change of its own; what follows is compared with it.
        model().Modified = false;
    }
    // The workspace point of an object's middle, in workspace pixels.
    QPoint middleOf(TzdComponent* Obj)
    {
        const long double s = model().Scale();
        return QPoint(int(std::lround(double((Obj->GetAbsLeft() + Obj->Width() / 2) * s))),
                      int(std::lround(double((Obj->GetAbsTop() + Obj->Height() / 2) * s))));
    }
    QAction* action(const char* Name) { return form->findChild<QAction*>(QString::fromLatin1(Name)); }
    // The page popup as a right click on Obj opens it: its actions in order.
    QList<QAction*> popupOn(TzdComponent* Obj)
    {
        QTest::mouseClick(form->Workspace(), Qt::RightButton, {}, middleOf(Obj));
        auto* popup = child<QMenu>("PagePopup");
        EXPECT_TRUE(popup->isVisible());
        QList<QAction*> shown;
        for (QAction* a : popup->actions())
            if (a->isVisible())
                shown << a;
        return shown;
    }
    void closePopup() { child<QMenu>("PagePopup")->hide(); }
};

qsizetype indexOfName(const QList<QAction*>& Actions, const char* Name)
{
    for (qsizetype i = 0; i < Actions.size(); ++i)
        if (Actions[i]->objectName() == QLatin1String(Name))
            return i;
    return -1;
}

// ---------------------------------------------------------------- edit dialogs

// A double click on a memo opens the memo editor; its text replaces the
// memo's and the change is recorded. Cancel changes nothing.
TEST_F(Editors, ADoubleClickOnAMemoOpensTheMemoEditor)
{
    openWithBandAndMemo();
    QStringList shown;
    bool accept = false;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        shown << d.objectName();
        auto* editor = dynamic_cast<TzdMemoEditorForm*>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        editor->Memo()->SetWideText(QStringLiteral("Cena: [Cena]"));
        if (!accept)
            return int(QDialog::Rejected);
        d.accept();
        return int(QDialog::Accepted);
    });
    const int undo = model().undoBuffer().UndoCount();
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(memo));
    EXPECT_EQ(shown, QStringList{QStringLiteral("TzdMemoEditorForm")});
    EXPECT_EQ(memo->Text().trimmed(), QString());
    EXPECT_FALSE(model().Modified);
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo);

    accept = true;
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(memo));
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("Cena: [Cena]"));
    EXPECT_TRUE(model().Modified);
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo + 1);
    // The press after the double click is not swallowed: a click on the
    // band selects it.
    clickPage(400, band->Top() + 5);
    EXPECT_EQ(model().Selection, std::vector<TzdComponent*>{band});
}

// The memo editor opens with the caret at the start of the text: typed keys
// go into the text, Ctrl+Right moves by a word there (and leaves the tabs
// alone), and Ctrl+Enter confirms.
TEST_F(Editors, TheMemoEditorOpensWithTheCaretInTheText)
{
    openWithBandAndMemo();
    memo->SetText(QStringLiteral("Cena"));
    QString tab;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        if (!dynamic_cast<TzdMemoEditorForm*>(&d))
            return int(QDialog::Rejected);
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        // The keys as the window system delivers them: to the window, which
        // hands them to its focus.
        for (const Qt::Key k : {Qt::Key_X, Qt::Key_Y})
            QTest::keyClick(d.windowHandle(), k);
        QTest::keyClick(d.windowHandle(), Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(d.windowHandle(), Qt::Key_Z);
        auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        tab = tabs ? tabs->currentWidget()->objectName() : QString();
        QTest::keyClick(d.windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        const bool closed = QTest::qWaitFor([&] { return !d.isVisible(); });
        EXPECT_TRUE(closed);
        if (d.isVisible())
            d.reject();
        return d.result();
    });
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(memo));
    EXPECT_EQ(tab, QStringLiteral("TextTS"));
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("xyCenaz"));
    EXPECT_TRUE(model().Modified);
}

// Enter on a selected barcode opens the barcode editor; its rotation is
// taken on OK.
TEST_F(Editors, EnterOnABarcodeOpensTheBarcodeEditor)
{
    openWithBandAndMemo();
    auto* barcode = dynamic_cast<TzdBarCodeView*>(
        model().InsertObject(TzdBarCodeView::StaticClass(), 0, {200, band->Top() + 2, 120, 30}));
    ASSERT_NE(barcode, nullptr);
    form->syncFromModel();
    clickPage(barcode->GetAbsLeft() + 5, barcode->GetAbsTop() + 5);
    ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{barcode});
    QString shown;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        shown = d.objectName();
        auto* editor = dynamic_cast<TzdBarcodeEditorForm*>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        editor->Rotation90RB->setChecked(true);
        d.accept();
        return int(QDialog::Accepted);
    });
    QTest::keyClick(form->Workspace(), Qt::Key_Return);
    EXPECT_EQ(shown, QStringLiteral("zdBarcodeEditorForm"));
    EXPECT_EQ(barcode->Rotation, 90);
    EXPECT_TRUE(model().Modified);
}

// Edit... of the Edit menu opens the data band's dialog; an object that may
// not be edited opens nothing.
TEST_F(Editors, EditOpensTheDataBandDialogUnlessTheBandMayNotBeEdited)
{
    openWithBandAndMemo();
    clickPage(400, band->Top() + 5);
    ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{band});
    QStringList shown;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        shown << d.objectName();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(action("EditCmd")->isEnabled());
    action("EditCmd")->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("zdDataBandEditorForm")});
    EXPECT_TRUE(model().Modified);

    band->SetRestrictions(TzdRestrictions{rfDontEdit});
    action("EditCmd")->trigger();
    EXPECT_EQ(shown.size(), 1);
}

// Every kind of object reaches its own dialog by a double click: the
// editors the registry gives each class.
TEST_F(Editors, EveryObjectsDoubleClickOpensItsOwnDialog)
{
    openWithBandAndMemo();
    // The dialogs counted are the double click's, not the insertions'.
    model().EditAfterInsert = false;
    struct Case {
        const plat::TClass* cls;
        const char* dialog;
    };
    const Case cases[] = {
        {TzdSysMemoView::StaticClass(), "zdSysMemoEditorForm"},
        {TzdPictureView::StaticClass(), "zdPictureEditorForm"},
        {TzdBarCodeView::StaticClass(), "zdBarcodeEditorForm"},
    };
    QStringList shown;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        shown << d.objectName();
        return int(QDialog::Rejected);
    });
    long double left = 150;
    for (const Case& c : cases) {
        TzdComponent* obj = model().InsertObject(c.cls, 0, {left, band->Top() + 2, 60, 30});
        ASSERT_NE(obj, nullptr) << c.dialog;
        form->syncFromModel();
        clickPage(obj->GetAbsLeft() + 3, obj->GetAbsTop() + 3);
        QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(obj));
        EXPECT_EQ(shown.value(shown.size() - 1), QString::fromLatin1(c.dialog));
        left += 100;
    }
    // A group header, and the page itself where nothing is.
    form->BandsPopup()->findChild<QAction*>(QStringLiteral("BandItem12"))->trigger();
    auto* group = dynamic_cast<TzdGroupHeader*>(report.FindObject(QStringLiteral("GroupHeader1")));
    ASSERT_NE(group, nullptr);
    form->syncFromModel();
    // Painted once, as the user sees it, the band spans the page.
    form->Workspace()->repaint();
    clickPage(400, group->Top() + 5);
    ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{group});
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(group));
    EXPECT_EQ(shown.value(shown.size() - 1), QStringLiteral("zdGroupEditorForm"));
    clickPage(400, 900);
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, QPoint(400, 900));
    EXPECT_EQ(shown.value(shown.size() - 1), QStringLiteral("TzdPageEditorForm"));
    EXPECT_EQ(shown.size(), 5);
}

// A double click on a subreport shows its page.
TEST_F(Editors, ADoubleClickOnASubreportShowsItsPage)
{
    openWithBandAndMemo();
    auto* subreport = dynamic_cast<TzdSubreport*>(
        model().InsertObject(TzdSubreport::StaticClass(), 0, {300, band->Top() + 2, 100, 20}));
    ASSERT_NE(subreport, nullptr);
    ASSERT_NE(subreport->Page(), nullptr);
    form->syncFromModel();
    form->PageTabs()->setCurrentIndex(2);
    ASSERT_EQ(model().CurrentPage, subreport->GetPage());
    clickPage(subreport->GetAbsLeft() + 3, subreport->GetAbsTop() + 3);
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(subreport));
    EXPECT_EQ(model().CurrentPage, subreport->Page());
    EXPECT_EQ(form->PageTabs()->currentIndex(), report.GetPageCount());
    EXPECT_EQ(form->PageTabs()->tabText(form->PageTabs()->currentIndex()), subreport->Name());
}

// ---------------------------------------------------------------- context menus

// The memo's menu: Edit... first (the default), then the memo editor's
// commands, then the clipboard commands; a command acts on the memo and is
// recorded.
TEST_F(Editors, AMemosContextMenuHoldsItsEditorsCommandsBeforeTheClipboard)
{
    openWithBandAndMemo();
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    const QList<QAction*> items = popupOn(memo);
    const qsizetype edit = indexOfName(items, "EditCmd"), format = indexOfName(items, "EditorItem1"),
                    wrap = indexOfName(items, "EditorItem4"), stretch = indexOfName(items, "EditorItem40"),
                    visible = indexOfName(items, "EditorItem53"), cut = indexOfName(items, "CutCmd");
    EXPECT_EQ(edit, 0);
    EXPECT_EQ(child<QMenu>("PagePopup")->defaultAction(), items.value(edit));
    EXPECT_TRUE(items.value(edit)->isEnabled());
    EXPECT_TRUE(edit < format && format < wrap && wrap < stretch && stretch < visible && visible < cut)
        << edit << ' ' << format << ' ' << wrap << ' ' << stretch << ' ' << visible << ' ' << cut;
    QAction* wrapItem = items.value(wrap);
    ASSERT_NE(wrapItem, nullptr);
    EXPECT_EQ(wrapItem->text(), zdGetResources()->GetText(QStringLiteral("mvWWrap")));
    EXPECT_EQ(wrapItem->isChecked(), memo->WordWrap);
    const bool before = memo->WordWrap;
    wrapItem->trigger();
    closePopup();
    EXPECT_EQ(memo->WordWrap, !before);
    EXPECT_TRUE(model().Modified);

    // Opened again, the menu shows the new state and Stretch sets the mode.
    const QList<QAction*> again = popupOn(memo);
    EXPECT_EQ(again.value(indexOfName(again, "EditorItem4"))->isChecked(), !before);
    again.value(indexOfName(again, "EditorItem40"))->trigger();
    closePopup();
    EXPECT_EQ(memo->StretchMode(), smActualHeight);

    // The menu's dialogs: Hyperlink... and the display format.
    QStringList shown;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        shown << d.objectName();
        return int(QDialog::Rejected);
    });
    for (const char* item : {"EditorItem50", "EditorItem1"}) {
        const QList<QAction*> menu = popupOn(memo);
        QAction* a = menu.value(indexOfName(menu, item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        closePopup();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("zdHyperlinkEditorForm"), QStringLiteral("zdFormatEditorForm")}));
}

// Only an option that is on shows a mark in the memo's menu: the commands
// ("Formát zobrazení...", "Hyperlink...", "Odstranit obsah") and the
// options that are off show no check box before their captions.
TEST_F(Editors, AMemosMenuMarksOnlyTheOptionsThatAreOn)
{
    openWithBandAndMemo();
    memo->WordWrap = true;
    memo->SetVisible(true);
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    const QList<QAction*> items = popupOn(memo);
    closePopup();
    struct Item {
        const char* name;
        bool marked;
    };
    const Item table[] = {{"EditorItem1", false}, {"EditorItem50", false}, {"EditorItem2", false},
                          {"EditorItem4", true},  {"EditorItem6", false},  {"EditorItem53", true}};
    for (const Item& item : table) {
        QAction* a = items.value(indexOfName(items, item.name));
        ASSERT_NE(a, nullptr) << item.name;
        // A checkable action draws its box, ticked or empty.
        EXPECT_EQ(a->isCheckable(), item.marked) << item.name;
        EXPECT_EQ(a->isChecked(), item.marked) << item.name;
    }
}

// Three barcodes selected, one protected: the checksum command of the
// menu changes the other two.
TEST_F(Editors, ABarcodesMenuTogglesTheChecksumOfTheSelectedBarcodes)
{
    openWithBandAndMemo();
    std::vector<TzdBarCodeView*> codes;
    for (int i = 0; i < 3; ++i)
        codes.push_back(dynamic_cast<TzdBarCodeView*>(model().InsertObject(
            TzdBarCodeView::StaticClass(), 0, {150.0L + 150 * i, band->Top() + 2, 120, 30})));
    codes[1]->SetRestrictions(TzdRestrictions{rfDontModify});
    const bool before = codes[0]->CalcCheckSum;
    form->syncFromModel();
    clickPage(codes[0]->GetAbsLeft() + 5, codes[0]->GetAbsTop() + 5);
    for (int i : {1, 2})
        clickPage(codes[i]->GetAbsLeft() + 5, codes[i]->GetAbsTop() + 5, Qt::ShiftModifier);
    ASSERT_EQ(model().Selection.size(), 3u);
    const QList<QAction*> items = popupOn(codes[0]);
    const qsizetype checksum = indexOfName(items, "EditorItem1"), text = indexOfName(items, "EditorItem2"),
                    printable = indexOfName(items, "EditorItem54"), cut = indexOfName(items, "CutCmd");
    EXPECT_TRUE(checksum > 0 && checksum < text && text < printable && printable < cut);
    EXPECT_EQ(items.value(checksum)->text(), zdGetResources()->GetText(QStringLiteral("bcCalcChecksum")));
    items.value(checksum)->trigger();
    closePopup();
    EXPECT_EQ(codes[0]->CalcCheckSum, !before);
    EXPECT_EQ(codes[1]->CalcCheckSum, before);
    EXPECT_EQ(codes[2]->CalcCheckSum, !before);
    EXPECT_TRUE(model().Modified);
}

// The data band's menu offers "Start new page"; the page's own menu has no
// object commands but opens the page dialog.
TEST_F(Editors, ABandsMenuStartsANewPageAndThePagesMenuEditsThePage)
{
    openWithBandAndMemo();
    clickPage(400, band->Top() + 5);
    const QList<QAction*> items = popupOn(band);
    QAction* startPage = items.value(indexOfName(items, "EditorItem14"));
    ASSERT_NE(startPage, nullptr);
    EXPECT_EQ(startPage->text(), zdGetResources()->GetText(QStringLiteral("bvStartPage")));
    EXPECT_FALSE(startPage->isChecked());
    startPage->trigger();
    closePopup();
    EXPECT_TRUE(band->StartNewPage);

    clickPage(400, 900);
    ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{model().CurrentPage});
    const QList<QAction*> pageItems = popupOn(model().CurrentPage);
    EXPECT_FALSE(child<QAction>("EditorSeparator")->isVisible());
    for (QAction* a : pageItems)
        EXPECT_FALSE(a->objectName().startsWith(QLatin1String("EditorItem"))) << qPrintable(a->objectName());
    EXPECT_TRUE(pageItems.value(indexOfName(pageItems, "EditCmd"))->isEnabled());
    closePopup();
}

// ---------------------------------------------------------------- the editor after inserting

// With "Po vložení zobrazit editor" (EditAfterInsert) on, an object put on
// the page from the palette and a band from the band menu open their
// editor at once, as a double click would; off, nothing opens. Objects
// without an editor open nothing either way.
TEST_F(Editors, InsertingOpensTheEditorOnlyWhenTheOptionSaysSo)
{
    struct Case {
        const char* what;
        const char* paletteButton; // or a band menu item
        const char* categoryClass; // the class chosen from the category's menu
        const char* dialog;        // none: no editor
    };
    const Case cases[] = {
        {"memo", "Obj_TzdMemoView", nullptr, "TzdMemoEditorForm"},
        {"system text", "Obj_TzdSysMemoView", nullptr, "zdSysMemoEditorForm"},
        {"picture", "Obj_TzdPictureView", nullptr, "zdPictureEditorForm"},
        {"barcode", "Cat_Barcode", "TzdBarCodeView", "zdBarcodeEditorForm"},
        {"line", "Cat_Draw", "TzdLineView", nullptr},
        {"master data band", "BandItem6", nullptr, "zdDataBandEditorForm"},
        {"group header", "BandItem12", nullptr, "zdGroupEditorForm"},
        {"report title", "BandItem0", nullptr, nullptr},
    };
    for (bool on : {true, false})
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (on ? " (on)" : " (off)");
            report.Clear();
            openWithBandAndMemo();
            model().EditAfterInsert = on;
            QStringList shown;
            plat::ScopedModalRunner runner([&](QDialog& d) {
                shown << d.objectName();
                return int(QDialog::Rejected);
            });
            const int before = int(report.AllObjects().size());
            const QString item = QString::fromLatin1(c.paletteButton);
            if (item.startsWith(u"BandItem")) {
                form->BandsPopup()->findChild<QAction*>(item)->trigger();
            } else {
                auto* button = child<QToolButton>(c.paletteButton);
                ASSERT_NE(button, nullptr) << what;
                QTest::mouseClick(button, Qt::LeftButton);
                if (c.categoryClass) {
                    // The first item of the category's menu that makes the class.
                    QAction* chosen = nullptr;
                    const TzdObjectCollection* registry = zdGetObjectRegistry();
                    for (QAction* a : child<QMenu>("ObjectsPopup")->actions()) {
                        const int index = a->objectName().mid(7).toInt();
                        if (!chosen && registry->GetItem(index).ClassRef->ClassName() ==
                                           QString::fromLatin1(c.categoryClass))
                            chosen = a;
                    }
                    ASSERT_NE(chosen, nullptr) << what;
                    chosen->trigger();
                    child<QMenu>("ObjectsPopup")->hide();
                }
                // Dragged out on the band, as a line wants it.
                const long double sc = model().Scale();
                const QPoint from(int(300 * sc), int((band->Top() + 4) * sc)), to(from + QPoint(80, 0));
                QTest::mouseMove(form->Workspace(), from);
                QTest::mousePress(form->Workspace(), Qt::LeftButton, {}, from);
                QTest::mouseMove(form->Workspace(), from + QPoint(40, 0));
                QTest::mouseMove(form->Workspace(), to);
                QTest::mouseRelease(form->Workspace(), Qt::LeftButton, {}, to);
            }
            EXPECT_EQ(int(report.AllObjects().size()), before + 1) << what;
            const QStringList expected = on && c.dialog ? QStringList{QString::fromLatin1(c.dialog)} : QStringList{};
            EXPECT_EQ(shown, expected) << what;
        }
}

// ---------------------------------------------------------------- event handlers

struct EventEditor : Editors {
    // A double click on the value of the inspector's row Name, as the
    // window system delivers it: the first press goes to the grid, which
    // puts the editing line over the value, the second one arrives there as
    // a double click.
    void doubleClickValue(const QString& Name)
    {
        auto [grid, value] = inspectorValue(Name);
        QWidget* window = form->window();
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, grid->mapTo(window, value));
        QTest::qWait(20);
    }
    // Enter on the value of row Name, chosen with a click.
    void enterOnValue(const QString& Name)
    {
        QTest::keyClick(clickInspectorValue(Name), Qt::Key_Return);
        QTest::qWait(20);
    }
    void showEventsTab()
    {
        auto* tabs = inspector()->findChild<QTabBar*>(QStringLiteral("TabSet"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(inspector()->ActiveTab(), 1);
    }
    QStringList script() const { return report.ScriptText()->Text().split(QStringLiteral("\r\n")); }
    TzdCodePage* page() { return dynamic_cast<TzdCodePage*>(child("CodePage")); }
};

// The memo's OnBeforePrint gets the handler Memo1OnBeforePrint in the
// script, and the code page shows it with the caret in its body; a second
// double click jumps to it instead of adding another.
TEST_F(EventEditor, ADoubleClickOnAnEventMakesItsHandlerAndShowsIt)
{
    openWithBandAndMemo();
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    showEventsTab();
    auto* tabs = inspector()->findChild<QTabBar*>(QStringLiteral("TabSet"));
    doubleClickValue(QStringLiteral("OnBeforePrint"));

    EXPECT_EQ(plat::GetStrProp(memo, u"OnBeforePrint"), QStringLiteral("Memo1OnBeforePrint"));
    const QString text = report.ScriptText()->Text();
    EXPECT_EQ(text.count(QStringLiteral("Memo1OnBeforePrint")), 1) << qPrintable(text);
    EXPECT_TRUE(model().Modified);
    EXPECT_EQ(model().CurrentPage, nullptr);
    EXPECT_EQ(form->PageTabs()->currentIndex(), 0);
    auto* page = dynamic_cast<TzdCodePage*>(child("CodePage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CodeWindow()->Lines().join(u'\n').count(QStringLiteral("Memo1OnBeforePrint")), 1);
    const zd::MemoPos caret = page->CodeWindow()->Model().CaretPos();
    const QStringList lines = page->CodeWindow()->Lines();
    ASSERT_GE(caret.line, 3);
    EXPECT_TRUE(lines.value(caret.line - 3).contains(QStringLiteral("Memo1OnBeforePrint"))) << caret.line;
    EXPECT_EQ(caret.column, 3);

    // Back on the page, the same double click finds the handler.
    form->PageTabs()->setCurrentIndex(2);
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    doubleClickValue(QStringLiteral("OnBeforePrint"));
    EXPECT_EQ(report.ScriptText()->Text().count(QStringLiteral("Memo1OnBeforePrint")), 1);
    EXPECT_EQ(form->PageTabs()->currentIndex(), 0);
    EXPECT_EQ(page->CodeWindow()->Model().CaretPos().line, caret.line);
    EXPECT_EQ(page->CodeWindow()->Model().CaretPos().column, 1);
}

// The handler is written in the report's language, with a double click
// or with Enter on the event's value.
TEST_F(EventEditor, TheHandlerIsWrittenInTheReportsLanguage)
{
    struct Case {
        const char* language;
        QStringList before;
        QStringList handler; // the script's first lines afterwards
    };
    const Case cases[] = {
        {"PascalScript",
         {"begin", "", "end."},
         {"procedure Memo1OnBeforePrint(Sender: TzdComponent);", "begin", "", "end;"}},
        {"C++Script", {"{", "", "}"}, {"void Memo1OnBeforePrint(TzdComponent Sender)", "{", "", "}"}},
        {"BasicScript", {"' main"}, {"sub Memo1OnBeforePrint(Sender)", "", "", "end sub"}},
        {"JScript", {"// main"}, {"function Memo1OnBeforePrint(Sender)", "{", "", "}"}},
    };
    for (bool enter : {false, true})
        for (const Case& c : cases) {
            const std::string what = std::string(c.language) + (enter ? " Enter" : " double click");
            report.Clear();
            report.SetScriptLanguage(QString::fromLatin1(c.language));
            openWithBandAndMemo();
            page()->CodeWindow()->SetLines(c.before);
            clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
            showEventsTab();
            if (enter)
                enterOnValue(QStringLiteral("OnBeforePrint"));
            else
                doubleClickValue(QStringLiteral("OnBeforePrint"));
            EXPECT_EQ(plat::GetStrProp(memo, u"OnBeforePrint"), QStringLiteral("Memo1OnBeforePrint")) << what;
            EXPECT_EQ(script().mid(0, c.handler.size()), c.handler) << what << "\n"
                                                                   << qPrintable(script().join(u'\n'));
            EXPECT_EQ(form->PageTabs()->currentIndex(), 0) << what;
        }
}

// Enter on an event whose value was typed over takes the typed name; the
// script is left alone.
TEST_F(EventEditor, EnterAfterTypingANameSetsThatName)
{
    openWithBandAndMemo();
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    showEventsTab();
    QLineEdit* edit = clickInspectorValue(QStringLiteral("OnBeforePrint"));
    QTest::keyClicks(edit, QStringLiteral("Shared"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(plat::GetStrProp(memo, u"OnBeforePrint"), QStringLiteral("Shared"));
    EXPECT_EQ(script().mid(0, 3), (QStringList{QStringLiteral("begin"), QString(), QStringLiteral("end.")}));
    EXPECT_FALSE(report.ScriptText()->Text().contains(QStringLiteral("Shared")));
    EXPECT_NE(form->PageTabs()->currentIndex(), 0);
}

// A double click on an enumeration's value steps it to the next name of
// its (sorted) list, as the list's editor does; the change is recorded.
TEST_F(EventEditor, ADoubleClickOnAnEnumerationStepsToItsNextValue)
{
    openWithBandAndMemo();
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    ASSERT_EQ(memo->Align(), baNone);
    const int undo = model().undoBuffer().UndoCount();
    doubleClickValue(QStringLiteral("Align"));
    EXPECT_EQ(plat::GetEnumProp(memo, u"Align"), QStringLiteral("baRight"));
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo + 1);
    doubleClickValue(QStringLiteral("Align"));
    EXPECT_EQ(plat::GetEnumProp(memo, u"Align"), QStringLiteral("baWidth"));
}

// A plain value keeps the double click of any edit: it selects a word.
TEST_F(EventEditor, ADoubleClickOnATextValueSelectsAWord)
{
    openWithBandAndMemo();
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    doubleClickValue(QStringLiteral("Name"));
    auto* edit = inspector()->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Memo1"));
    EXPECT_EQ(memo->Name(), QStringLiteral("Memo1"));
}

// The drop-down of a short list shows all its values from the first one,
// with the current one chosen, whatever it is.
TEST_F(EventEditor, AShortDropDownOpensAtItsFirstValue)
{
    openWithBandAndMemo();
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    for (const char* value : {"vaTop", "vaCenter", "vaBottom"}) {
        plat::SetEnumProp(memo, u"VAlign", QString::fromLatin1(value));
        inspector()->UpdateProperties();
        TzdObjectInspector* insp = inspector();
        insp->SetItemIndex(insp->FindRow(QStringLiteral("VAlign")));
        QTest::mouseClick(insp->findChild<QToolButton*>(QStringLiteral("ComboBtn")), Qt::LeftButton);
        QListWidget* list = nullptr;
        for (QListWidget* l : insp->findChildren<QListWidget*>(QStringLiteral("ListBox")))
            if (l->isVisible())
                list = l;
        ASSERT_NE(list, nullptr) << value;
        ASSERT_EQ(list->count(), 3) << value;
        EXPECT_EQ(list->verticalScrollBar()->value(), 0) << value;
        EXPECT_EQ(list->visualItemRect(list->item(0)).top(), 0) << value;
        EXPECT_EQ(list->currentItem()->text(), QString::fromLatin1(value)) << value;
        insp->CloseDropDown();
    }
}

// A script without a main block has no place for a handler: the event
// stays empty and the message says so.
TEST_F(EventEditor, WithoutAPlaceForTheHandlerTheEventStaysEmpty)
{
    openWithBandAndMemo();
    auto* page = dynamic_cast<TzdCodePage*>(child("CodePage"));
    ASSERT_NE(page, nullptr);
    page->CodeWindow()->SetLines({QStringLiteral("// nothing")});
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    auto* tabs = inspector()->findChild<QTabBar*>(QStringLiteral("TabSet"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    doubleClickValue(QStringLiteral("OnBeforePrint"));
    EXPECT_EQ(plat::GetStrProp(memo, u"OnBeforePrint"), QString());
    ASSERT_EQ(messageBoxes().size(), 1);
    EXPECT_EQ(messageBoxes()[0].text, zdGetResources()->GetText(QStringLiteral("dsCantFindProc")));
    EXPECT_EQ(model().CurrentPage, memo->GetPage());
}

// Every string list of a dialog control is edited in the strings editor
// from the inspector: its row shows the dialog button, and the button, a
// double click on the value and Enter open "Položky"; OK takes the lines.
TEST_F(EventEditor, TheStringListsOfDialogControlsOpenTheStringsEditor)
{
    openWithBandAndMemo();
    action("NewDialogCmd")->trigger();
    ASSERT_NE(dynamic_cast<TzdDialogPage*>(model().CurrentPage), nullptr);
    struct Case {
        const plat::TClass* cls;
        const char* property;
        long double left, top; // on the dialog (300 x 200)
    };
    const Case cases[] = {{TzdListBoxControl::StaticClass(), "Items", 10, 10},
                          {TzdCheckListBoxControl::StaticClass(), "Items", 150, 10},
                          {TzdComboBoxControl::StaticClass(), "Items", 10, 100},
                          {TzdMemoControl::StaticClass(), "Lines", 150, 100}};
    for (const Case& c : cases) {
        const std::string what = c.cls->ClassName().toStdString() + "." + c.property;
        TzdComponent* control = model().InsertObject(c.cls, 0, {c.left, c.top, 120, 60});
        ASSERT_NE(control, nullptr) << what;
        form->syncFromModel();
        clickPage(c.left + 10, c.top + 5);
        ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{control}) << what;
        const QString row = QString::fromLatin1(c.property);
        QStringList opened;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            opened << d.windowTitle();
            auto* box = d.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
            if (!box)
                return int(QDialog::Rejected);
            box->setPlainText(QStringLiteral("jedna\ndva\n") + QString::number(opened.size()));
            return int(QDialog::Accepted);
        });
        // From another row, as a user comes to it.
        inspector()->SetItemIndex(inspector()->FindRow(QStringLiteral("Name")));
        doubleClickValue(row);
        EXPECT_EQ(opened.size(), 1) << what << ": a double click";
        enterOnValue(row);
        EXPECT_EQ(opened.size(), 2) << what << ": Enter";
        EXPECT_TRUE(inspector()->findChild<QWidget*>(QStringLiteral("EditPanel"))->isVisible()) << what;
        QTest::mouseClick(inspector()->findChild<QToolButton*>(QStringLiteral("EditBtn")), Qt::LeftButton);
        EXPECT_EQ(opened, QStringList(3, QStringLiteral("Položky"))) << what;
        auto* lines = dynamic_cast<plat::TStrings*>(plat::GetObjectProp(control, row));
        ASSERT_NE(lines, nullptr) << what;
        EXPECT_EQ(lines->Text(), QStringLiteral("jedna\r\ndva\r\n3\r\n")) << what;
    }
}

} // namespace

// ---------------------------------------------------------------- characters beyond the plane

namespace {

// U+1D11E MUSICAL SYMBOL G CLEF and U+1F600 GRINNING FACE: two UTF-16 units each.
const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");

// A character typed as a keyboard or an input method sends it: one key
// event whose text is the whole character.
void typeInto(QWidget* W, const QString& Text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &release);
}

// On the one-line text "a", clef, "b": Left, Backspace, a face typed,
// Shift+Left and Ctrl+X, Ctrl+V twice, Home, Right and Delete. Each step
// takes a symbol whole: "a", "b" and the face are left.
void editAroundSymbols(QWidget* W)
{
    QTest::keyClick(W, Qt::Key_End);
    QTest::keyClick(W, Qt::Key_Left);
    QTest::keyClick(W, Qt::Key_Backspace); // "ab"
    typeInto(W, kFace);                    // "a", face, "b"
    QTest::keyClick(W, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(W, Qt::Key_X, Qt::ControlModifier); // "ab", the face cut
    QTest::keyClick(W, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(W, Qt::Key_End);
    QTest::keyClick(W, Qt::Key_V, Qt::ControlModifier); // "a", face, "b", face
    QTest::keyClick(W, Qt::Key_Home);
    QTest::keyClick(W, Qt::Key_Right);
    QTest::keyClick(W, Qt::Key_Delete);
}

const QString kEdited = QStringLiteral("ab") + kFace;

} // namespace

// The designer's editors that Qt's text boxes make (the memo editor, the
// inspector's line, the search dialog's text) with the same keys: each
// symbol whole, and the template saved with Ctrl+S and loaded again keeps it.
TEST_F(Editors, TheDesignersTextBoxesTakeSymbolsBeyondTheBasicPlaneWhole)
{
    report.FileName = path("wide.zd3");
    openWithBandAndMemo();
    const QString start = QStringLiteral("a") + kClef + QStringLiteral("b");
    memo->SetText(start);
    memo->SetTagStr(start);

    QString inDialog;
    {
        plat::ScopedModalRunner runner([&](QDialog& d) {
            auto* editor = dynamic_cast<TzdMemoEditorForm*>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            d.show();
            editor->Memo()->setFocus();
            editAroundSymbols(editor->Memo());
            inDialog = editor->Memo()->WideText();
            d.accept();
            return int(QDialog::Accepted);
        });
        QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(memo));
    }
    EXPECT_EQ(inDialog.trimmed(), kEdited) << "memo editor"; // a memo's text ends with a line break

    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    QLineEdit* line = clickInspectorValue(QStringLiteral("TagStr"));
    ASSERT_EQ(line->text(), start);
    editAroundSymbols(line);
    EXPECT_EQ(line->text(), kEdited) << "inspector";
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(memo->TagStr(), kEdited);

    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(path("wide.zd3")));
    auto* again = dynamic_cast<TzdMemoView*>(saved.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Text().trimmed(), kEdited);
    EXPECT_EQ(again->TagStr(), kEdited);

    // The search dialog's text, typed the same way, finds the memo.
    model().SetSelection({band});
    QString searched;
    {
        plat::ScopedModalRunner runner([&](QDialog& d) {
            auto* search = d.findChild<QLineEdit*>(QStringLiteral("TextE"));
            if (!search)
                return int(QDialog::Rejected);
            d.show();
            search->setFocus();
            search->setText(start);
            editAroundSymbols(search);
            searched = search->text();
            d.accept();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    }
    EXPECT_EQ(searched, kEdited) << "search text";
    EXPECT_EQ(model().Selection, std::vector<TzdComponent*>{memo});
}
