// The designer window over its model, driven through its named controls:
// palette and workspace insert objects, Ctrl+S saves, settings go to an ini
// file and come back, the language switch changes the captions, and
// closing with changes asks to save.

#include "WindowFixture.h"
#include "../TestUtil.h"

#include "Canvas.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "KeyStore.h"
#include "Metafile.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "zdBarcodeView.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDMPClass.h"
#include "zdDataSets.h"
#include "zdDesgnCtrls.h"
#include "zdDesgnForm.h"
#include "zdDesgnWorkspace.h"
#include "zdDesignerModel.h"
#include "zdEditors.h"
#include "zdRes.h"
#include "zdWorkspaceTools.h"
#include "zdCodePage.h"
#include "zdDataTree.h"
#include "zdDock.h"
#include "zdInspector.h"
#include "zdReportTree.h"
#include "zdSyntaxMemo.h"
#include "zdWatches.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using windowtest::Window;

// ---------------------------------------------------------------- the window's parts

TEST_F(Window, AReportWithoutPagesShowsCodeDataAndPage1Tabs)
{
    open();
    QTabBar* tabs = form->PageTabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), zdGetResources()->GetText(QStringLiteral("dsCode")));
    EXPECT_EQ(tabs->tabText(1), zdGetResources()->GetText(QStringLiteral("dsData")));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Page1"));
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZazaDuzudi - Untitled.zd3"));
    // The named parts a script clicks.
    for (const char* name : {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ObjectsTB1", "TopRuler", "LeftRuler",
                             "ScrollBox", "Workspace", "StatusBar", "LeftDockSite2", "RightDockSite", "SaveB",
                             "BoldB", "BandsB", "Obj_TzdMemoView"})
        EXPECT_NE(form->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    for (const char* name : {"zdObjectInspector", "zdDataTreeForm", "zdReportTreeForm"})
        EXPECT_NE(form->findChild<QDockWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(Window, ToolWindowsAndCodeEditorTakeTheWidgetsGiven)
{
    open();
    auto* inspector = new QWidget;
    form->setToolWindow(QStringLiteral("zdObjectInspector"), inspector);
    EXPECT_EQ(child<QDockWidget>("zdObjectInspector")->widget(), inspector);
    form->setToolWindow(QStringLiteral("NoSuchWindow"), new QWidget(form.get()));
    auto* editor = new QPlainTextEdit;
    editor->setObjectName(QStringLiteral("OtherEditor"));
    form->setCodeEditor(editor);
    EXPECT_EQ(editor->parentWidget(), child("CodePanel"));
}

// Palette, band menu and mouse insert a band and a memo; the text tool
// types into the memo; Ctrl+S saves; the saved file reloads with both.
TEST_F(Window, PaletteAndWorkspaceInsertABandAndAMemoThatSaveAndReload)
{
    report.FileName = path("label.zd3");
    open();
    ASSERT_TRUE(QFile::exists(report.FileName) == false);

    QAction* master = form->BandsPopup()->findChild<QAction*>(QStringLiteral("BandItem6"));
    ASSERT_NE(master, nullptr);
    master->trigger();
    auto* band = dynamic_cast<TzdBand*>(report.FindObject(QStringLiteral("MasterData1")));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(model().Modified);
    const long double bandTop = band->Top();

    QTest::mouseClick(child<QToolButton>("Obj_TzdMemoView"), Qt::LeftButton);
    EXPECT_EQ(model().workspace().InsertionState, 1);
    clickPage(40, bandTop + 2);
    auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Parent(), band);
    // The insertion is over: the select tool is down again.
    EXPECT_EQ(model().workspace().InsertionState, 0);
    EXPECT_TRUE(child<QToolButton>("SelectToolB")->isChecked());

    // The text tool edits the memo in place.
    QTest::mouseClick(child<QToolButton>("TextToolB"), Qt::LeftButton);
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    TInplaceMemo* inplace = form->Workspace()->Inplace();
    ASSERT_TRUE(inplace->isVisible());
    QTest::keyClicks(inplace, QStringLiteral("Cena [Cena]"));
    form->Workspace()->EndEdit(true);
    EXPECT_EQ(memo->Text(), QStringLiteral("Cena [Cena]\r\n"));
    // An empty last line typed in place stays through the next edit.
    form->Workspace()->BeginEdit(memo);
    QTest::keyClick(inplace, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(inplace, Qt::Key_Return);
    form->Workspace()->EndEdit(true);
    EXPECT_EQ(memo->Text(), QStringLiteral("Cena [Cena]\r\n\r\n"));
    form->Workspace()->BeginEdit(memo);
    QTest::keyClick(inplace, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(inplace, QStringLiteral("K: "));
    form->Workspace()->EndEdit(true);
    EXPECT_EQ(memo->Text(), QStringLiteral("K: Cena [Cena]\r\n\r\n"));
    memo->SetText(QStringLiteral("Cena [Cena]"));

    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(path("label.zd3")));
    EXPECT_FALSE(model().Modified);

    TzdReport reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(path("label.zd3")));
    auto* band2 = dynamic_cast<TzdMasterData*>(reloaded.FindObject(QStringLiteral("MasterData1")));
    auto* memo2 = dynamic_cast<TzdMemoView*>(reloaded.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(band2, nullptr);
    ASSERT_NE(memo2, nullptr);
    EXPECT_EQ(memo2->Parent(), band2);
    EXPECT_EQ(memo2->Text().trimmed(), QStringLiteral("Cena [Cena]"));
    EXPECT_NEAR(double(memo2->Left()), double(memo->Left()), 1e-4);
    EXPECT_NEAR(double(memo2->Width()), double(memo->Width()), 1e-4);
}

TEST_F(Window, BoldButtonFormatsTheSelectedMemo)
{
    open();
    auto* memo = dynamic_cast<TzdMemoView*>(
        model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 20, 100, 20}));
    ASSERT_NE(memo, nullptr);
    model().SetSelection({memo});
    form->syncFromModel();
    auto* bold = child<QToolButton>("BoldB");
    ASSERT_TRUE(bold->isEnabled());
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_TRUE(memo->Font()->Style().contains(plat::fsBold));
    EXPECT_TRUE(bold->isChecked());
}

// A tab dragged with the mouse, in small steps, from one tab onto another.
void dragTab(QTabBar* Tabs, int From, int Onto)
{
    const QPoint start = Tabs->tabRect(From).center();
    const QPoint end = Tabs->tabRect(Onto).center();
    QTest::mousePress(Tabs, Qt::LeftButton, {}, start);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(Tabs, start + (end - start) * i / steps);
    QTest::mouseRelease(Tabs, Qt::LeftButton, {}, end);
    QTest::qWait(50);
}

// Dropping a page's tab on the code or the data tab moves nothing (and
// does not bring the tab bar down); dropping tab 3 on tab 2 swaps the pages.
TEST_F(Window, DraggingATabMovesItsPageButNotOntoTheDataTab)
{
    open();
    form->findChild<QAction*>(QStringLiteral("NewPageCmd"))->trigger();
    QTabBar* tabs = form->PageTabs();
    ASSERT_EQ(tabs->count(), 4);
    ASSERT_EQ(tabs->currentIndex(), 3);
    TzdComponent* data = report.GetPageByIndex(0);
    TzdComponent* first = report.GetPageByIndex(1);
    TzdComponent* second = report.GetPageByIndex(2);
    const QStringList captions{tabs->tabText(0), tabs->tabText(1), tabs->tabText(2), tabs->tabText(3)};
    model().Modified = false;

    for (int onto : {1, 0}) {
        dragTab(tabs, 3, onto);
        EXPECT_EQ(report.GetPageByIndex(0), data) << onto;
        EXPECT_EQ(report.GetPageByIndex(2), second) << onto;
        ASSERT_EQ(tabs->count(), 4) << onto;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tabs->tabText(i), captions[i]) << onto;
        EXPECT_FALSE(model().Modified) << onto;
        EXPECT_EQ(model().CurrentPage, second) << onto;
    }

    dragTab(tabs, 3, 2);
    EXPECT_EQ(report.GetPageByIndex(1), second);
    EXPECT_EQ(report.GetPageByIndex(2), first);
    EXPECT_EQ(tabs->tabText(2), second->Name());
    EXPECT_EQ(tabs->tabText(3), first->Name());
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(model().CurrentPage, second);
    EXPECT_TRUE(model().Modified);
    EXPECT_EQ(tabs->tabText(1), zdGetResources()->GetText(QStringLiteral("dsData")));
}

TEST_F(Window, ADoubleClickOnTheUnitsPanelCyclesTheUnits)
{
    open();
    auto* units = child<QLabel>("StatusUnits");
    ASSERT_EQ(model().Units, ruCM);
    QTest::mouseDClick(units, Qt::LeftButton);
    EXPECT_EQ(model().Units, ruInches);
    EXPECT_EQ(units->text(), zdGetResources()->GetText(QStringLiteral("dsInch")));
    QTest::mouseDClick(units, Qt::LeftButton);
    QTest::mouseDClick(units, Qt::LeftButton);
    EXPECT_EQ(model().Units, ruCM);
    EXPECT_EQ(model().UserUnits, ruCM);
}

// ---------------------------------------------------------------- closing

TEST_F(Window, ClosingWithChangesAsksAndCancelKeepsTheWindow)
{
    open();
    model().NewPage();
    form->syncFromModel();
    ASSERT_TRUE(model().Modified);
    ui.AnswerMessage(plat::IDCANCEL);
    EXPECT_FALSE(form->close());
    const QList<plat::ServiceCall> boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    // One blank between the question and the title.
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("Uložit změny do Untitled.zd3?"));
    EXPECT_TRUE(form->isVisible());

    ui.AnswerMessage(plat::IDNO);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(report.Modified);
}

// The report's Design (what the report list's "Editace" calls) opens the
// window modally; closing it after a change asks, and No leaves the report
// unmodified.
TEST_F(Window, ReportDesignOpensTheWindowAndClosingAsksToSave)
{
    zd::startDesignerFormUnit();
    bool ran = false;
    plat::ScopedModalRunner runner([&](QDialog& dialog) {
        auto* shown = dialog.findChild<TzdDesignerForm*>();
        EXPECT_NE(shown, nullptr);
        if (!shown)
            return 0;
        ran = true;
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("ZazaDuzudi - Untitled.zd3"));
        shown->Model().NewPage();
        ui.AnswerMessage(plat::IDNO);
        dialog.reject();
        return 0;
    });
    report.Design(true, false);
    EXPECT_TRUE(ran);
    EXPECT_EQ(messageBoxes().size(), 1);
    EXPECT_FALSE(report.Modified);
    EXPECT_EQ(report.OpenDesigner, nullptr);
}

// A modeless designer frees its model when it closes, and the report can
// be designed again.
TEST_F(Window, AModelessDesignerLetsTheReportGoWhenItCloses)
{
    zd::startDesignerFormUnit();
    report.Design(false, false);
    ASSERT_NE(report.OpenDesigner, nullptr);
    TzdDesignerForm* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TzdDesignerForm*>(w); f && f->isVisible())
            shown = f;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(report.OpenDesigner, nullptr);
}

// A dataset freed while the report is designed leaves the data tree at once.
TEST_F(Window, AFreedDatasetLeavesTheDataTreeOfTheOpenDesigner)
{
    zd::startDesignerFormUnit();
    auto customers = std::make_unique<TzdUserDataSet>(nullptr);
    customers->SetUserName(QStringLiteral("Zakaznici"));
    customers->Fields()->Add(QStringLiteral("Jmeno"));
    auto orders = std::make_unique<TzdUserDataSet>(nullptr);
    orders->SetUserName(QStringLiteral("Objednavky"));
    orders->Fields()->Add(QStringLiteral("Cislo"));
    report.DataSets()->AddDataSet(customers.get());
    report.DataSets()->AddDataSet(orders.get());
    report.Design(false, false);
    TzdDesignerForm* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TzdDesignerForm*>(w); f && f->isVisible())
            shown = f;
    ASSERT_NE(shown, nullptr);
    auto* tree = dynamic_cast<TzdDataTreeForm*>(shown->findChild<QDockWidget*>(QStringLiteral("zdDataTreeForm"))->widget());
    ASSERT_NE(tree, nullptr);
    const auto listed = [tree] {
        QStringList names;
        QTreeWidget* data = tree->Tree(TzdDataTreeForm::tabData);
        for (int i = 0; data->topLevelItemCount() > 0 && i < data->topLevelItem(0)->childCount(); ++i)
            names << data->topLevelItem(0)->child(i)->text(0);
        names.sort();
        return names;
    };
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Objednavky"), QStringLiteral("Zakaznici")}));
    orders.reset();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Zakaznici")});
    EXPECT_TRUE(shown->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(report.OpenDesigner, nullptr);
}

TEST_F(Window, ClosingWithoutChangesAsksNothing)
{
    open();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(messageBoxes().isEmpty());
}

// ---------------------------------------------------------------- settings

TEST_F(Window, SettingsAreWrittenToTheIniAndReadBack)
{
    open();
    form->SetScale(1.5L);
    form->SetShowGrid(false);
    form->SetShowRulers(false);
    model().Grid1 = 0.25L;
    model().UserUnits = ruInches;
    model().EditAfterInsert = true;
    form->BandsGap = 7;
    model().RecentFiles = QStringList{QStringLiteral("/a/b.zd3"), QStringLiteral("/c d/e.zd3")};
    form->WriteSettings();
    form.reset();

    QFile ini(path("ZazaDuzudi.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[Form5.TzdDesignerForm]"));
    EXPECT_TRUE(text.contains("Scale=1.5"));

    open();
    EXPECT_NEAR(double(form->Scale()), 1.5, 1e-9);
    EXPECT_FALSE(form->ShowGrid());
    EXPECT_FALSE(form->ShowRulers());
    EXPECT_NEAR(double(model().Grid1), 0.25, 1e-9);
    EXPECT_EQ(model().UserUnits, ruInches);
    EXPECT_EQ(model().Units, ruInches);
    EXPECT_TRUE(model().EditAfterInsert);
    EXPECT_EQ(form->BandsGap, 7);
    EXPECT_EQ(model().RecentFiles, (QStringList{QStringLiteral("/a/b.zd3"), QStringLiteral("/c d/e.zd3")}));
}

// The designer's settings keep every text, whatever its letters: a report
// opened from a folder so named joins the recent files, a watch typed in
// the watch window joins the watch list, and after the designer is closed
// and opened again both come back as they were.
TEST_F(Window, RecentFilesAndWatchesComeBackWhateverTheirLetters)
{
    struct Case {
        const char* name;
        QString text;
        bool codePage1250;
    };
    const Case cases[] = {
        {"Czech", QStringLiteral(u"Účty"), true},
        {"Cyrillic", QStringLiteral(u"Код"), false},
        {"CJK and a mark", QStringLiteral(u"数量 ✓"), false},
        {"beyond the BMP", QStringLiteral(u"\U0001D11E"), false},
    };
    templatePages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("ZazaDuzudi.ini"));
        const QString folder = dir.filePath(c.text);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/r.zd3");
        report.SaveToFile(file);
        ASSERT_TRUE(report.LoadFromFile(file));
        const QString watch = QStringLiteral("'") + c.text + QStringLiteral("'");
        open();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier); // the code page, with its watch window
        {
            plat::ScopedModalRunner typeWatch([&](QDialog& d) {
                auto* edit = d.findChild<QLineEdit*>(QStringLiteral("ExpressionE"));
                auto* ok = d.findChild<QPushButton*>(QStringLiteral("OkB"));
                if (!edit || !ok)
                    return int(QDialog::Rejected);
                d.show();
                edit->setText(watch);
                QTest::mouseClick(ok, Qt::LeftButton);
                return d.result();
            });
            QTest::mouseClick(child<QToolButton>("AddB"), Qt::LeftButton);
        }
        ASSERT_TRUE(form->close());
        form.reset();
        EXPECT_EQ(plat::decodeTextBytes(fileBytes(path("ZazaDuzudi.ini"))).contains(c.text), true);
        EXPECT_EQ(fileBytes(path("ZazaDuzudi.ini")).startsWith("\xEF\xBB\xBF"), !c.codePage1250);

        report.FileName.clear();
        open();
        EXPECT_TRUE(model().RecentFiles.contains(file)) << model().RecentFiles.join(u'|').toStdString();
        auto* list = child<TzdCodePage>("CodePage")->WatchForm()->WatchLB();
        QStringList watches;
        for (int i = 0; i < list->count(); ++i)
            watches << list->item(i)->text();
        EXPECT_EQ(watches.size(), 1);
        EXPECT_TRUE(watches.value(0).startsWith(watch)) << watches.join(u'|').toStdString();
        ASSERT_TRUE(form->close());
        form.reset();
    }
}

TEST_F(Window, AFreshSettingsFileGivesTheDefaults)
{
    open();
    EXPECT_NEAR(double(form->Scale()), 1, 1e-9);
    EXPECT_TRUE(form->ShowGrid());
    EXPECT_TRUE(form->GridAlign());
    EXPECT_TRUE(form->ShowRulers());
    EXPECT_TRUE(form->ShowGuides());
    EXPECT_TRUE(model().EditAfterInsert);
    EXPECT_EQ(model().UserUnits, ruCM);
    EXPECT_NEAR(double(model().Grid3), 4, 1e-9);
}

namespace {
TzdObjectInspector* inspectorOf(QWidget& form)
{
    for (QWidget* w : form.findChildren<QWidget*>())
        if (auto* i = dynamic_cast<TzdObjectInspector*>(w))
            return i;
    return nullptr;
}
} // namespace

// With the default settings the inspector's name column holds the names a
// user reads first whole, in the desktop's font, and the values keep the
// room the default layout gives them.
TEST_F(Window, TheDefaultInspectorShowsTheCommonNamesWhole)
{
    open();
    QCoreApplication::processEvents();
    TzdObjectInspector* inspector = inspectorOf(*form);
    ASSERT_NE(inspector, nullptr);
    const QFontMetrics fm(inspector->font());
    // A first-level name starts 13 pixels in; the column ends a pixel
    // before the splitter's line.
    for (const char* name : {"BackPicture", "BottomMargin", "LeftMargin", "RightMargin", "OnBeforePrint",
                             "OnAfterPrint", "OnManualBuild"})
        EXPECT_LE(13 + fm.horizontalAdvance(QString::fromLatin1(name)), inspector->DividerOffset() - 1) << name;
    // The page's own rows are among them.
    EXPECT_GE(inspector->FindRow(QStringLiteral("BackPicture")), 0);
    EXPECT_GE(inspector->width() - inspector->DividerOffset(), 159 - 75);
}

// The two splitters of the inspector go to the settings and come back;
// a splitter past the inspector's width and a hint panel under 10 pixels
// read as their defaults.
TEST_F(Window, TheInspectorsSplittersAreKeptInTheSettings)
{
    struct Case {
        const char* stored;
        int divider, hint;
    };
    const Case cases[] = {
        {"Width=250\nSplitPos=120\nSplit1Pos=80\n", 120, 80},
        {"Width=250\nSplitPos=245\nSplit1Pos=5\n", 125, 65},
    };
    for (const Case& c : cases) {
        QFile ini(path("ZazaDuzudi.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[Form5.TzdDesignerForm]\nWorkspaceColor=16777215\nScale=1\n"
                             "[Form5.TzdObjectInspector]\n") + c.stored);
        ini.close();
        open();
        TzdObjectInspector* inspector = inspectorOf(*form);
        ASSERT_NE(inspector, nullptr);
        EXPECT_EQ(inspector->DividerOffset(), c.divider) << c.stored;
        EXPECT_EQ(inspector->HintPanelHeight(), c.hint) << c.stored;
        form.reset();
    }
    open();
    inspectorOf(*form)->SetDividerOffset(101);
    form->WriteSettings();
    form.reset();
    const QByteArray text = fileBytes(path("ZazaDuzudi.ini"));
    EXPECT_TRUE(text.contains("SplitPos=101")) << text.toStdString();
    EXPECT_TRUE(text.contains("Split1Pos=")) << text.toStdString();
}

// A hand-edited scale that is negative or no number reads as 100 %; zero
// means no settings; above 20 is 20.
TEST_F(Window, AScaleFromAHandEditedFileThatIsNegativeOrNotFiniteIsOne)
{
    const std::pair<const char*, double> cases[] = {
        {"-2", 1}, {"-0.5", 1}, {"nan", 1}, {"inf", 1}, {"1e999", 1}, {"25", 20}, {"0.5", 0.5}, {"0", 1}};
    for (const auto& [stored, expected] : cases) {
        QFile ini(path("ZazaDuzudi.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[Form5.TzdDesignerForm]\nWorkspaceColor=16777215\nScale=") + stored + "\n");
        ini.close();
        open();
        EXPECT_NEAR(double(form->Scale()), expected, 1e-9) << stored;
        EXPECT_TRUE(std::isfinite(double(model().workspace().Scale))) << stored;
        form.reset();
    }
}

// A settings file that holds only the window's bounds (written by hand)
// places the window when they show on a screen; otherwise the window opens
// as without settings, maximised.
TEST_F(Window, AHandWrittenPlaceAloneIsUsedWhenItShowsOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QRect place;
        bool used;
    } cases[] = {{QRect(screen.left() + 60, screen.top() + 40, 500, 400), true},
                 {QRect(screen.right() + 500, screen.top() + 40, 500, 400), false}};
    for (const auto& c : cases) {
        QFile ini(path("ZazaDuzudi.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Form5.TzdDesignerForm]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
                      .arg(c.place.x())
                      .arg(c.place.y())
                      .arg(c.place.width())
                      .arg(c.place.height())
                      .toLatin1());
        ini.close();
        open();
        EXPECT_EQ(form->isMaximized(), !c.used) << c.place.x();
        // (The window may not be made smaller than its toolbars.)
        if (c.used)
            EXPECT_EQ(form->frameGeometry().topLeft(), c.place.topLeft());
        form.reset();
    }
}

namespace {

// The watch window's tool window and its dock site at the foot of the code
// page, with the code page shown as a click on its tab shows it.
struct WatchParts {
    QDockWidget* watch;
    TzdDockSite* site;
    TzdCodePage* page;
};

WatchParts showWatchParts(TzdDesignerForm& form)
{
    QTabBar* tabs = form.PageTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    WatchParts parts{form.findChild<QDockWidget*>(QStringLiteral("zdWatchForm")),
                     dynamic_cast<TzdDockSite*>(form.findChild<QMainWindow*>(QStringLiteral("CodeDockSite"))),
                     dynamic_cast<TzdCodePage*>(form.findChild<QWidget*>(QStringLiteral("CodePage")))};
    // Shown, and the splitter above the site laid out along it.
    if (parts.watch && parts.site)
        test::eventsUntil([&] {
            return parts.watch->isVisible() && (parts.site->Splitter()->isHidden() ||
                                                 parts.site->Splitter()->width() == parts.site->width());
        });
    return parts;
}

} // namespace

// Without settings the watch window is a tool window docked in the code
// page's dock site under the editor, 100 pixels high, with the splitter
// that resizes it above.
TEST_F(Window, AFreshSettingsFileDocksTheWatchWindowUnderTheCodeEditor)
{
    open();
    const WatchParts p = showWatchParts(*form);
    ASSERT_NE(p.watch, nullptr);
    ASSERT_NE(p.site, nullptr);
    ASSERT_NE(p.page, nullptr);
    EXPECT_TRUE(p.watch->isVisible());
    EXPECT_FALSE(p.watch->isFloating());
    EXPECT_EQ(p.watch->parentWidget(), p.site);
    EXPECT_EQ(p.watch->widget(), p.page->WatchForm());
    EXPECT_EQ(p.watch->windowTitle(), zdGetResText(5900));
    EXPECT_EQ(p.site->Thickness(), 100);
    QWidget* editor = p.page->CodeWindow();
    EXPECT_GE(p.site->mapTo(form.get(), QPoint(0, 0)).y(), editor->mapTo(form.get(), QPoint(0, editor->height())).y());
    EXPECT_TRUE(p.site->Splitter()->isVisible());
}

// The settings keep the watch window's place in its site and all four dock
// sites, in their order.
TEST_F(Window, TheSettingsKeepTheWatchWindowAndTheFourDockSites)
{
    open();
    form->WriteSettings();
    form.reset();
    const QByteArray text = fileBytes(path("ZazaDuzudi.ini"));
    auto ini = report.OpenSettingsFile();
    EXPECT_EQ(ini->ReadString(QStringLiteral("Form5.TzdWatchForm"), QStringLiteral("Dock5"), QString()),
              QStringLiteral("CodeDockSite"));
    EXPECT_TRUE(ini->ValueExists(QStringLiteral("Form5.TzdWatchForm"), QStringLiteral("Height")));
    EXPECT_TRUE(ini->ValueExists(QStringLiteral("Dock5.CodeDockSite"), QStringLiteral("Data2005")));
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("Dock5.CodeDockSite"), QStringLiteral("Height"), -1), 100);
    qsizetype last = -1;
    for (const char* site : {"[Dock5.LeftDockSite1]", "[Dock5.LeftDockSite2]", "[Dock5.RightDockSite]",
                             "[Dock5.CodeDockSite]"}) {
        const qsizetype at = text.indexOf(site);
        EXPECT_GT(at, last) << site;
        last = at;
    }
}

// The user makes the docked watch window taller by the bar above it (no
// taller than the site's 350 pixels), then floats it by its title bar's
// button, or closes it. Opened again, the designer shows it docked under
// the code editor: floated, as high as it was floating; closed, as high as
// it was docked.
TEST_F(Window, AFloatingOrClosedWatchWindowComesBackDockedUnderTheCodeEditor)
{
    const struct {
        const char* button;
        int floatingHeight; // 0: not floated
        int expected;
    } cases[] = {{"qt_dockwidget_floatbutton", 180, 180}, {"qt_dockwidget_closebutton", 0, 140}};
    for (const auto& c : cases) {
        QFile::remove(path("ZazaDuzudi.ini"));
        open();
        WatchParts p = showWatchParts(*form);
        ASSERT_NE(p.watch, nullptr);
        ASSERT_NE(p.site, nullptr);
        TDockSplitter* bar = p.site->Splitter();
        ASSERT_TRUE(bar->isVisible());
        const auto drag = [bar](int dy) {
            QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 3));
            QTest::mouseMove(bar, QPoint(5, 3 + dy));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 3 + dy));
        };
        drag(-300);
        EXPECT_EQ(p.site->Thickness(), 350) << c.button;
        drag(210);
        EXPECT_EQ(p.site->Thickness(), 140) << c.button;

        auto* button = p.watch->findChild<QAbstractButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.floatingHeight) {
            ASSERT_TRUE(test::eventsUntil([&] { return p.watch->isFloating() && p.watch->isVisible(); }));
            // Floating, the window leaves its site empty and collapsed.
            EXPECT_EQ(p.site->Thickness(), 0);
            EXPECT_FALSE(p.site->Splitter()->isVisible());
            p.watch->resize(p.watch->width(), c.floatingHeight);
            ASSERT_TRUE(test::eventsUntil([&] { return p.watch->height() == c.floatingHeight; }));
        } else {
            ASSERT_TRUE(test::eventsUntil([&] { return p.watch->isHidden(); }));
        }
        EXPECT_TRUE(form->close()) << c.button;
        form.reset();

        open();
        p = showWatchParts(*form);
        ASSERT_NE(p.watch, nullptr);
        EXPECT_TRUE(p.watch->isVisible()) << c.button;
        EXPECT_FALSE(p.watch->isFloating()) << c.button;
        EXPECT_EQ(p.watch->parentWidget(), p.site) << c.button;
        EXPECT_EQ(p.site->Thickness(), c.expected) << c.button;
        EXPECT_TRUE(p.site->Splitter()->isVisible()) << c.button;
        form.reset();
    }
}

TEST_F(Window, AStoredZeroGridReadsAsItsDefault)
{
    QFile ini(path("ZazaDuzudi.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Form5.TzdDesignerForm]\nWorkspaceColor=16777215\nScale=1\nGrid1=0\nGrid3=0\n");
    ini.close();
    open();
    EXPECT_NEAR(double(model().Grid1), 0.1, 1e-9);
    EXPECT_NEAR(double(model().Grid3), 4, 1e-9);
}

// ---------------------------------------------------------------- language

TEST_F(Window, ChoosingALanguageChangesTheCaptions)
{
    TzdResources* res = zdGetResources();
    const QStringList keys{QStringLiteral("2378"), QStringLiteral("2423"), QStringLiteral("2324")};
    QStringList saved;
    for (const QString& k : keys)
        saved << res->GetText(k);
    QFile zdc(path("English.zdc"));
    ASSERT_TRUE(zdc.open(QIODevice::WriteOnly));
    zdc.write("<?xml version=\"1.1\" encoding=\"utf-8\"?><Resources CodePage=\"1250\">"
              "<StrRes Name=\"2378\" Text=\"&amp;File\"/><StrRes Name=\"2423\" Text=\"Save\"/>"
              "<StrRes Name=\"2324\" Text=\"Bold\"/></Resources>");
    zdc.close();
    plat::KeyStore::setHiveFolders(path("user"), path("machine"));
    {
        plat::KeyStore store;
        ASSERT_TRUE(store.OpenKey(QStringLiteral("\\Software\\Rure Viroraz\\Resources"), true));
        store.WriteString(QStringLiteral("Language"), QStringLiteral("Czech"));
    }
    open();
    EXPECT_EQ(child<QMenu>("FileMenu")->title(), saved[0]);
    form->LanguageFolder = dir.path();
    form->ChooseLanguage(QStringLiteral("English"));
    {
        plat::KeyStore store;
        ASSERT_TRUE(store.OpenKeyReadOnly(QStringLiteral("\\Software\\Rure Viroraz\\Resources")));
        EXPECT_EQ(store.ReadString(QStringLiteral("Language")), QStringLiteral("English"));
    }
    EXPECT_EQ(child<QMenu>("FileMenu")->title(), QStringLiteral("&File"));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("SaveCmd"))->text(), QStringLiteral("Save"));
    EXPECT_EQ(child<QToolButton>("BoldB")->toolTip(), QStringLiteral("Bold"));
    // A missing language file changes nothing.
    form->ChooseLanguage(QStringLiteral("Missing"));
    EXPECT_EQ(child<QMenu>("FileMenu")->title(), QStringLiteral("&File"));
    for (int i = 0; i < keys.size(); ++i)
        res->SetWideText(keys[i], saved[i]);
    plat::KeyStore::resetHiveFolders();
}

// ---------------------------------------------------------------- painting

// The workspace paints through the platform canvas: a recording shows the
// memo's text and the band caption, and guides that are no numbers are
// skipped rather than raising.
TEST_F(Window, WorkspacePaintRecordsObjectsAndSkipsUnparsableGuides)
{
    open();
    auto* page = dynamic_cast<TzdReportPage*>(model().CurrentPage);
    ASSERT_NE(page, nullptr);
    page->HGuides()->Add(QStringLiteral("abc"));
    page->HGuides()->Add(QStringLiteral("50"));
    page->VGuides()->Add(QStringLiteral("1e"));
    model().InsertBand(6);
    auto* memo = dynamic_cast<TzdMemoView*>(
        model().InsertObject(TzdMemoView::StaticClass(), 0, {10, 10, 120, 20}));
    ASSERT_NE(memo, nullptr);
    memo->SetText(QStringLiteral("Ahoj světe"));
    form->syncFromModel();

    const QString all = paintedTexts();
    EXPECT_TRUE(all.contains(QStringLiteral("Ahoj světe"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QStringLiteral("MasterData1"))) << qPrintable(all);
    // Painting through the widget does not raise either.
    form->Workspace()->repaint();
}

// An object whose drawing fails: the paint shows the message instead.
class FailingMemo : public TzdMemoView {
public:
    using TzdMemoView::TzdMemoView;
    void Draw(plat::TCanvas*, long double, long double, long double, long double) override
    {
        throw plat::Exception(QStringLiteral("Kreslení selhalo"));
    }
};

TEST_F(Window, AFailingPaintDrawsItsMessage)
{
    open();
    auto* memo = new FailingMemo(&report);
    memo->SetParent(model().CurrentPage);
    memo->SetBounds(10, 10, 50, 20);
    model().RebuildObjects();
    const QStringList texts = paintedTexts().split(u'|');
    EXPECT_TRUE(texts.contains(QStringLiteral("Kreslení selhalo"))) << qPrintable(texts.join(u'|'));
    EXPECT_NO_THROW(form->Workspace()->repaint());
}

// A guide dragged from the left ruler onto the page at x = 100 on a page at
// scale 2, without snapping, lies at 50.
TEST_F(Window, AGuideDraggedFromTheLeftRulerLandsOnThePage)
{
    open();
    form->SetScale(2);
    form->SetGridAlign(false);
    auto* page = dynamic_cast<TzdReportPage*>(model().CurrentPage);
    ASSERT_NE(page, nullptr);
    auto* ruler = child<TzdRuler>("LeftRuler");
    const QPoint global = form->Workspace()->mapToGlobal(QPoint(100, 40));
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, ruler->mapFromGlobal(global));
    ASSERT_EQ(page->VGuides()->Count(), 1);
    EXPECT_EQ(page->VGuides()->Strings(0), QStringLiteral("50"));
    EXPECT_TRUE(model().Modified);
}

// The rubber band of the select tool selects what it meets.
TEST_F(Window, RubberBandSelectsTheMemosItMeets)
{
    open();
    auto* a = model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 300, 60, 20});
    auto* b = model().InsertObject(TzdMemoView::StaticClass(), 0, {120, 300, 60, 20});
    model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 500, 60, 20});
    form->syncFromModel();
    TDesignerWorkspace* ws = form->Workspace();
    QTest::mousePress(ws, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 290));
    QTest::mouseMove(ws, QPoint(100, 320));
    QTest::mouseMove(ws, QPoint(200, 330));
    QTest::mouseRelease(ws, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 330));
    std::vector<TzdComponent*> sel = model().Selection;
    std::sort(sel.begin(), sel.end());
    std::vector<TzdComponent*> want{a, b};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sel, want);
}

} // namespace

// ---------------------------------------------------------------- tool windows, code page and dialogs

TEST_F(Window, ToolWindowsHoldTheInspectorTheTreesAndTheCodePage)
{
    open();
    auto* inspector = dynamic_cast<TzdObjectInspector*>(child<QDockWidget>("zdObjectInspector")->widget());
    ASSERT_NE(inspector, nullptr);
    EXPECT_NE(dynamic_cast<TzdDataTreeForm*>(child<QDockWidget>("zdDataTreeForm")->widget()), nullptr);
    EXPECT_NE(dynamic_cast<TzdReportTreeForm*>(child<QDockWidget>("zdReportTreeForm")->widget()), nullptr);
    EXPECT_EQ(child("CodePage")->parentWidget(), child("CodePanel"));

    // The inspector follows the designer's selection.
    auto* memo = model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 20, 100, 20});
    ASSERT_NE(memo, nullptr);
    model().SetSelection({memo});
    form->syncFromModel();
    const int row = inspector->FindRow(QStringLiteral("Name"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(inspector->RowValue(row), memo->Name());
}

// The script on the code page is the report's script when it is saved.
TEST_F(Window, TheCodePagesScriptIsSavedWithTheReport)
{
    report.FileName = path("script.zd3");
    open();
    auto* page = dynamic_cast<TzdCodePage*>(child("CodePage"));
    ASSERT_NE(page, nullptr);
    TzdSyntaxMemo* code = page->CodeWindow();
    form->PageTabs()->setCurrentIndex(0);
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("ShowMessage('Ahoj');"));
    // Typing enables Save.
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("SaveCmd"))->isEnabled());
    form->findChild<QAction*>(QStringLiteral("SaveCmd"))->trigger();
    TzdReport reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(path("script.zd3")));
    EXPECT_TRUE(reloaded.ScriptText()->Text().contains(QStringLiteral("ShowMessage('Ahoj');")));
}

// Saved onto a full disk (here: the process may write only a few bytes into
// a file), the template says in Czech which file and why, the old file
// stays and the template stays modified.
TEST_F(Window, SavingOntoAFullDiskNamesTheFileAndTheCause)
{
    report.FileName = path("plny.zd3");
    open();
    ASSERT_NE(model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 20, 100, 20}), nullptr);
    ASSERT_TRUE(model().Save(false));
    const QByteArray before = fileBytes(path("plny.zd3"));
    ASSERT_NE(model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 60, 100, 20}), nullptr);
    form->syncFromModel();
    ui.AnswerMessage(plat::IDOK);
    {
        const FileSizeLimit full(64);
        form->findChild<QAction*>(QStringLiteral("SaveCmd"))->trigger();
    }
    const QList<plat::ServiceCall> boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              QString::fromUtf8("Soubor \"%1\" nelze uložit: soubor je příliš velký.").arg(path("plny.zd3")));
    EXPECT_EQ(fileBytes(path("plny.zd3")), before);
    EXPECT_TRUE(model().Modified);
}

// "Uložit jako" into a folder that refuses writing (the system's own folder
// even for root) says so in Czech; the template keeps its name.
TEST_F(Window, SavingIntoAFolderThatRefusesSaysWhyInCzech)
{
    report.FileName = path("puvodni.zd3");
    open();
    ASSERT_NE(model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 20, 100, 20}), nullptr);
    form->syncFromModel();
    ui.AnswerFile({QStringLiteral("/sys/zakazano.zd3")});
    ui.AnswerMessage(plat::IDOK);
    form->findChild<QAction*>(QStringLiteral("SaveAsCmd"))->trigger();
    const QList<plat::ServiceCall> boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("Soubor \"/sys/zakazano.zd3\" nelze uložit: přístup byl odepřen."));
    EXPECT_EQ(report.FileName, path("puvodni.zd3"));
    EXPECT_TRUE(model().Modified);
}

// Each menu command opens its dialog; cancelled, the template stays as it was.
TEST_F(Window, MenuDialogsCancelledLeaveTheTemplateUnchanged)
{
    report.FileName = path("dialogs.zd3");
    open();
    auto* memo = model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 20, 100, 20});
    ASSERT_NE(memo, nullptr);
    ASSERT_TRUE(model().Save(false));
    form->syncFromModel();
    QFile saved(path("dialogs.zd3"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    QStringList shown;
    plat::ScopedModalRunner cancel([&](QDialog& d) {
        shown << d.objectName();
        return int(QDialog::Rejected);
    });
    for (const char* name : {"NewItemCmd", "PageSettingsCmd", "ReportDataCmd", "VariablesCmd", "ReportStylesCmd",
                             "ReportOptionsCmd", "OptionsCmd", "AboutCmd"}) {
        const int count = int(shown.size());
        QAction* a = form->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        EXPECT_EQ(int(shown.size()), count + 1) << name << " opened no dialog";
        EXPECT_FALSE(model().Modified) << name;
    }
    EXPECT_TRUE(messageBoxes().isEmpty());
    const QString copy = path("copy.zd3");
    report.SaveToFile(copy);
    QFile after(copy);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// ---------------------------------------------------------------- a template changed by another program

namespace {

// Another program (another designer) adds a page to the template on disk.
void otherProgramAddsAPage(const QString& file)
{
    TzdReport other;
    ASSERT_TRUE(other.LoadFromFile(file));
    auto* page = new TzdReportPage(&other);
    page->SetName(QStringLiteral("JejichStrana"));
    page->SetParent(&other);
    other.SaveToFile(file);
}

} // namespace

// Ctrl+S over a template that another program changed since it was loaded
// asks first; each answer does what it says: overwrite, save under another
// name (the template then goes on under it), or write nothing and keep the
// changes unsaved. The same question stands in the way when closing with
// "Yes" to the save question; "Zrušit" there keeps the window open.
TEST_F(Window, SavingOverATemplateAnotherProgramChangedAsksFirst)
{
    enum Choice { Overwrite, SaveAs, Cancel, CloseCancel };
    const std::pair<Choice, const char*> cases[] = {
        {Overwrite, "Přepsat"}, {SaveAs, "Uložit jako..."}, {Cancel, "Zrušit"}, {CloseCancel, "zavření, Zrušit"}};
    int n = 0;
    for (const auto& [choice, what] : cases) {
        const QString file = dir.filePath(QStringLiteral("sablona%1.zd3").arg(++n));
        const QString copy = dir.filePath(QStringLiteral("kopie%1.zd3").arg(n));
        form.reset();
        report.Clear();
        templatePages();
        report.SaveToFile(file);
        ASSERT_TRUE(report.LoadFromFile(file));
        open();
        ASSERT_NE(model().InsertObject(TzdMemoView::StaticClass(), 0, {20, 20, 100, 20}), nullptr);
        form->syncFromModel();
        otherProgramAddsAPage(file);
        ui.Reset();
        if (choice == CloseCancel)
            ui.AnswerMessage(plat::IDYES); // "Uložit změny do ...?"
        ui.AnswerMessage(choice == CloseCancel ? int(Cancel) : int(choice));
        if (choice == SaveAs)
            ui.AnswerFile({copy});
        if (choice == CloseCancel) {
            EXPECT_FALSE(form->close()) << what;
            EXPECT_TRUE(form->isVisible()) << what;
        } else {
            QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        }

        const std::vector<plat::ServiceCall> asked = ui.CallsOf(QStringLiteral("ChoiceBox"));
        ASSERT_EQ(asked.size(), 1u) << what;
        EXPECT_EQ(asked[0].text, QString::fromUtf8("Soubor „%1“ byl od načtení nebo posledního uložení změněn jiným "
                                                   "programem.\r\nPřepsáním se jeho změny ztratí. Chcete jej přesto "
                                                   "přepsat?")
                                     .arg(file));
        EXPECT_EQ(asked[0].buttons, (QStringList{QString::fromUtf8("Přepsat"), QString::fromUtf8("Uložit jako..."),
                                                QString::fromUtf8("Zrušit*")}));
        EXPECT_TRUE(ui.Unexpected().isEmpty()) << what << ": " << ui.Unexpected().join(u'\n').toStdString();

        const QByteArray onDisk = fileBytes(file);
        EXPECT_EQ(onDisk.contains("Memo1"), choice == Overwrite) << what;
        EXPECT_EQ(onDisk.contains("JejichStrana"), choice != Overwrite) << what;
        if (choice == SaveAs) {
            EXPECT_TRUE(fileBytes(copy).contains("Memo1")) << what;
            EXPECT_EQ(report.FileName, copy) << what;
        } else {
            EXPECT_EQ(report.FileName, file) << what;
        }
        EXPECT_EQ(model().Modified, choice == Cancel || choice == CloseCancel) << what;
        EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("SaveCmd"))->isEnabled(), model().Modified) << what;
        model().Modified = false;
    }
}

// A template another program only touched, or this window's own last save,
// is saved over without a question.
TEST_F(Window, SavingOverATemplateOnlyTouchedOrSavedHereAsksNothing)
{
    const QString file = path("dotceny.zd3");
    templatePages();
    report.SaveToFile(file);
    ASSERT_TRUE(report.LoadFromFile(file));
    open();
    for (const int top : {20, 60}) {
        ASSERT_NE(model().InsertObject(TzdMemoView::StaticClass(), 0, {20, double(top), 100, 20}), nullptr);
        form->syncFromModel();
        const QByteArray same = fileBytes(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(same);
        f.close();
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(model().Modified) << top;
    }
    EXPECT_TRUE(fileBytes(file).contains("Memo2"));
    EXPECT_TRUE(ui.CallsOf(QStringLiteral("ChoiceBox")).empty());
}
