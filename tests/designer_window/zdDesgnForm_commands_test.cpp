// Commands of the designer window that keep what the user did: the page and
// report dialogs record their change, pasted objects follow the mouse until
// a click puts them down, typed zoom and font names apply on Enter, the
// palette offers only what the page takes, data-bound memos of a template
// show their binding, and band captions show what drives the band.

#include "DateUtils.h"
#include "WindowFixture.h"

#include "zdDataSets.h"
#include "zdEditPageOptions.h"
#include "zdRes.h"
#include "zdUndo.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

namespace {

struct Commands : windowtest::Window {
    QAction* action(const char* Name)
    {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(Name));
        EXPECT_NE(a, nullptr) << Name;
        return a;
    }
    TzdMemoView* memoAt(long double X, long double Y)
    {
        auto* memo = dynamic_cast<TzdMemoView*>(
            model().InsertObject(TzdMemoView::StaticClass(), 0, {X, Y, 100, 20}));
        form->syncFromModel();
        return memo;
    }
    // The dialog's OK button pressed; the dialog's result.
    static int clickOk(QDialog& D)
    {
        if (auto* ok = D.findChild<QPushButton*>(QStringLiteral("OkB")))
            ok->click();
        return D.result();
    }
    // The mouse moved over the workspace without a button held.
    void hover(QPoint At)
    {
        QMouseEvent move(QEvent::MouseMove, At, form->Workspace()->mapToGlobal(At), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(form->Workspace(), &move);
    }
};

// ---------------------------------------------------------------- page and report dialogs

// OK in the page dialog keeps the page's paper (A4 stays 9), records the
// change and leaves it to be saved: the next close asks.
TEST_F(Commands, PageSettingsKeepsThePaperAndRecordsTheChange)
{
    open();
    auto* page = dynamic_cast<TzdReportPage*>(model().CurrentPage);
    ASSERT_NE(page, nullptr);
    page->SetPaperSize(9);
    ASSERT_EQ(page->PaperSize(), 9);
    const int undo = model().undoBuffer().UndoCount();
    QString paper;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        auto* size = d.findChild<QComboBox*>(QStringLiteral("SizeCB"));
        paper = size ? size->currentText() : QString();
        if (auto* landscape = d.findChild<QRadioButton*>(QStringLiteral("LandscapeRB")))
            landscape->click();
        return clickOk(d);
    });
    action("PageSettingsCmd")->trigger();
    EXPECT_EQ(paper, QStringLiteral("A4"));
    EXPECT_EQ(page->PaperSize(), 9);
    EXPECT_EQ(page->Orientation(), plat::poLandscape);
    EXPECT_TRUE(model().Modified);
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo + 1);
    EXPECT_TRUE(action("UndoCmd")->isEnabled());
    // The workspace follows the turned paper.
    EXPECT_GT(form->Workspace()->width(), form->Workspace()->height());

    ui.AnswerMessage(plat::IDCANCEL);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(messageBoxes().size(), 1);
}

// The report's creation and change dates are shown, not edited.
TEST_F(Commands, ReportOptionsShowTheReportsDates)
{
    open();
    report.ReportOptions()->CreateDate = plat::EncodeDate(2024, 3, 5) + plat::EncodeTime(8, 30, 0, 0);
    report.ReportOptions()->LastChange = plat::EncodeDate(2026, 12, 1) + plat::EncodeTime(17, 45, 0, 0);
    QString created, modified;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        auto* c = d.findChild<QLabel*>(QStringLiteral("Created1L"));
        auto* m = d.findChild<QLabel*>(QStringLiteral("Modified1L"));
        EXPECT_TRUE(c && m);
        created = c ? c->text() : QString();
        modified = m ? m->text() : QString();
        EXPECT_NE(d.findChild<QGroupBox*>(QStringLiteral("InheritGB")), nullptr);
        return int(QDialog::Rejected);
    });
    action("ReportOptionsCmd")->trigger();
    EXPECT_EQ(created, plat::DateTimeToStr(report.ReportOptions()->CreateDate));
    EXPECT_TRUE(created.contains(QStringLiteral("2024"))) << created.toStdString();
    EXPECT_TRUE(modified.contains(QStringLiteral("2026"))) << modified.toStdString();
}

TEST_F(Commands, ReportOptionsRecordTheChange)
{
    open();
    const int undo = model().undoBuffer().UndoCount();
    plat::ScopedModalRunner runner([&](QDialog& d) {
        if (auto* name = d.findChild<QLineEdit*>(QStringLiteral("NameE")))
            name->setText(QStringLiteral("Štítky"));
        return clickOk(d);
    });
    action("ReportOptionsCmd")->trigger();
    EXPECT_EQ(report.ReportOptions()->Name, QStringLiteral("Štítky"));
    EXPECT_TRUE(model().Modified);
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo + 1);
}

// ---------------------------------------------------------------- paste

// Pasted objects go where the mouse takes them; the click that puts them
// down records one change.
TEST_F(Commands, PastedObjectsFollowTheMouseUntilAClick)
{
    open();
    TzdMemoView* memo = memoAt(20, 300);
    ASSERT_NE(memo, nullptr);
    clickPage(30, 305);
    ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{memo});
    action("CopyCmd")->trigger();
    model().Modified = false;
    const int undo = model().undoBuffer().UndoCount();
    QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(model().Selection.size(), 1u);
    TzdComponent* pasted = model().Selection.front();
    ASSERT_NE(pasted, memo);
    EXPECT_TRUE(model().workspace().PasteFollow);
    EXPECT_FALSE(model().Modified);
    const long double left = pasted->Left(), top = pasted->Top();

    // The pointer starts 20 pixels inside the pasted memo; moving it moves
    // the memo along, on the grid.
    const QPoint start(int(std::lround(double(left))) + 20, int(std::lround(double(top))) + 20);
    hover(start + QPoint(100, 200));
    EXPECT_GT(pasted->Left(), left + 90);
    EXPECT_GT(pasted->Top(), top + 190);
    const long double placedLeft = pasted->Left(), placedTop = pasted->Top();
    QTest::mousePress(form->Workspace(), Qt::LeftButton, {}, start + QPoint(100, 200));
    QTest::mouseRelease(form->Workspace(), Qt::LeftButton, {}, start + QPoint(100, 200));
    EXPECT_FALSE(model().workspace().PasteFollow);
    EXPECT_NEAR(double(pasted->Left()), double(placedLeft), 1e-6);
    EXPECT_NEAR(double(pasted->Top()), double(placedTop), 1e-6);
    EXPECT_TRUE(model().Modified);
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo + 1);
    // Further moves leave it where it was put.
    hover(QPoint(600, 600));
    EXPECT_NEAR(double(pasted->Left()), double(placedLeft), 1e-6);
}

// Escape while the pasted objects follow the mouse takes them away again.
TEST_F(Commands, EscapeTakesThePastedObjectsAway)
{
    open();
    TzdMemoView* memo = memoAt(20, 300);
    clickPage(30, 305);
    action("CopyCmd")->trigger();
    action("PasteCmd")->trigger();
    const QString name = model().Selection.front()->Name();
    ASSERT_NE(report.FindObject(name), nullptr);
    QTest::keyClick(form->Workspace(), Qt::Key_Escape);
    EXPECT_EQ(report.FindObject(name), nullptr);
    EXPECT_NE(report.FindObject(memo->Name()), nullptr);
    EXPECT_FALSE(model().workspace().PasteFollow);
}

// The older clipboard keys on a page: Ctrl+Insert copies, Shift+Insert
// pastes, Shift+Delete cuts (the object goes to the clipboard, not away).
TEST_F(Commands, TheOlderClipboardKeysCopyPasteAndCut)
{
    open();
    TzdMemoView* memo = memoAt(20, 300);
    ASSERT_NE(memo, nullptr);
    const QString name = memo->Name();
    clickPage(30, 305);
    ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{memo});
    QTest::keyClick(form->Workspace(), Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(form->Workspace(), Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_EQ(model().Selection.size(), 1u);
    TzdComponent* pasted = model().Selection.front();
    EXPECT_NE(pasted, memo);
    EXPECT_TRUE(model().workspace().PasteFollow);
    const QString pastedName = pasted->Name();
    QTest::keyClick(form->Workspace(), Qt::Key_Escape);
    EXPECT_EQ(report.FindObject(pastedName), nullptr);

    clickPage(30, 305);
    ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{memo});
    QTest::keyClick(form->Workspace(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(report.FindObject(name), nullptr);
    // Cut, not deleted: it comes back from the clipboard.
    QTest::keyClick(form->Workspace(), Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_EQ(model().Selection.size(), 1u);
    EXPECT_EQ(model().Selection.front()->ClassName(), QStringLiteral("TzdMemoView"));
}

// Tab on the page selects the next object; the focus stays on the page.
TEST_F(Commands, TabOnThePageSelectsTheNextObject)
{
    open();
    TzdMemoView* memo = memoAt(20, 300);
    TzdMemoView* second = memoAt(200, 300);
    ASSERT_TRUE(memo && second);
    clickPage(30, 305);
    ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{memo});
    form->Workspace()->setFocus();
    QTest::keyClick(form->Workspace(), Qt::Key_Tab);
    EXPECT_EQ(model().Selection, std::vector<TzdComponent*>{second});
    EXPECT_TRUE(form->Workspace()->hasFocus());
}

// ---------------------------------------------------------------- typed values

TEST_F(Commands, AZoomTypedIntoTheZoomBoxAppliesOnEnter)
{
    open();
    auto* zoom = child<QComboBox>("ScaleCB");
    const std::pair<const char*, double> cases[] = {{"150 %", 1.5}, {"120", 1.2}, {"0", 1}, {"25", 0.25}};
    for (const auto& [typed, scale] : cases) {
        zoom->lineEdit()->selectAll();
        QTest::keyClicks(zoom->lineEdit(), QString::fromLatin1(typed));
        QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
        EXPECT_NEAR(double(model().Scale()), scale, 1e-9) << typed;
        EXPECT_EQ(zoom->currentText(), QString::number(qRound(scale * 100)) + u'%') << typed;
    }
}

TEST_F(Commands, AFontNameOrSizeTypedIntoTheFontBoxAppliesOnEnter)
{
    open();
    TzdMemoView* memo = memoAt(20, 300);
    clickPage(30, 305);
    auto* name = child<QComboBox>("FontNameCB");
    name->lineEdit()->selectAll();
    QTest::keyClicks(name->lineEdit(), QStringLiteral("DejaVu Sans"));
    QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(memo->Font()->Name(), QStringLiteral("DejaVu Sans"));
    auto* size = child<QComboBox>("FontSizeCB");
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("13"));
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(memo->Font()->Size(), 13);
    EXPECT_TRUE(model().Modified);
}

// ---------------------------------------------------------------- palette

// An object without a hint of its own is named by its class's display
// name, in Czech: on its palette button and in its category's menu.
TEST_F(Commands, PaletteHintsAreTheObjectsDisplayNames)
{
    open();
    const std::pair<const char*, const char*> buttons[] = {
        {"Obj_TzdMemoView", "Objekt textu"},
        {"Obj_TzdPictureView", "Obrázek"},
        {"Obj_TzdSubreport", "Objekt Subreportu"},
        {"Obj_TzdSysMemoView", "Systémový text"},
    };
    for (const auto& [name, hint] : buttons) {
        auto* b = form->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(hint)) << name;
    }
    auto* draw = form->findChild<QToolButton*>(QStringLiteral("Cat_Draw"));
    ASSERT_NE(draw, nullptr);
    QTest::mouseClick(draw, Qt::LeftButton);
    auto* menu = form->findChild<QMenu*>(QStringLiteral("ObjectsPopup"));
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->text(), QString::fromUtf8("Čára"));
    menu->close();
}

// Each page kind offers the objects it takes and nothing it would refuse.
TEST_F(Commands, ThePaletteOffersOnlyWhatTheShownPageTakes)
{
    zd::startDotMatrixUnit();
    struct Case {
        const char* page;
        std::function<void()> show;
        std::vector<const char*> shown, hidden;
    };
    const Case cases[] = {
        {"report page", [] {}, {"Obj_TzdMemoView", "Obj_TzdSubreport", "Cat_Draw", "BandsB", "HandToolB"},
         {"Obj_TzdDMPMemoView"}},
        {"data page", [&] { form->PageTabs()->setCurrentIndex(1); }, {"Obj_TzdMemoView", "Cat_Draw"},
         {"Obj_TzdSubreport", "Obj_TzdPictureView", "BandsB", "HandToolB"}},
        {"dialog page", [&] { action("NewDialogCmd")->trigger(); }, {"SelectToolB"},
         {"Obj_TzdMemoView", "Obj_TzdSubreport", "Cat_Draw", "BandsB"}},
        {"code page", [&] { form->PageTabs()->setCurrentIndex(0); }, {"SelectToolB"},
         {"Obj_TzdMemoView", "Cat_Draw", "HandToolB", "BandsB"}},
        // A dot-matrix page takes bands and dot-matrix objects only.
        {"dot-matrix page",
         [&] {
             form.reset();
             report.Clear();
             report.DotMatrixReport = true;
             open();
         },
         {"Obj_TzdDMPMemoView", "BandsB"}, {"Obj_TzdSubreport", "Obj_TzdMemoView", "Cat_Draw"}},
    };
    open();
    for (const Case& c : cases) {
        c.show();
        // The toolbar lays itself out when the events are processed.
        QCoreApplication::processEvents();
        for (const auto& [names, visible] : {std::pair{&c.shown, true}, std::pair{&c.hidden, false}})
            for (const char* name : *names) {
                auto* b = form->findChild<QToolButton*>(QString::fromLatin1(name));
                ASSERT_NE(b, nullptr) << c.page << ": " << name;
                EXPECT_EQ(b->isVisible(), visible) << c.page << ": " << name;
            }
    }
}

// ---------------------------------------------------------------- painting

// The caption strips say what drives a band: a group header its condition,
// a data band without a dataset its row count (none when that is 0).
TEST_F(Commands, BandCaptionsShowTheGroupConditionAndTheRowCount)
{
    TzdReportPage* page = templatePages();
    auto* group = new TzdGroupHeader(&report);
    group->SetParent(page);
    group->SetName(QStringLiteral("GroupHeader1"));
    group->SetBounds(0, 40, 600, 30);
    group->Condition = QStringLiteral("[Zbozi.\"Skupina\"]");
    auto* counted = new TzdMasterData(&report);
    counted->SetParent(page);
    counted->SetName(QStringLiteral("MasterData1"));
    counted->SetBounds(0, 100, 600, 30);
    counted->SetRowCount(7);
    auto* none = new TzdDetailData(&report);
    none->SetParent(page);
    none->SetName(QStringLiteral("DetailData1"));
    none->SetBounds(0, 160, 600, 30);
    none->SetRowCount(0);
    open();
    const QStringList texts = paintedTexts().split(u'|');
    EXPECT_TRUE(texts.contains(QStringLiteral("[Zbozi.\"Skupina\"]"))) << qPrintable(texts.join(u'|'));
    EXPECT_TRUE(texts.contains(QStringLiteral("7"))) << qPrintable(texts.join(u'|'));
    EXPECT_FALSE(texts.contains(QStringLiteral("0"))) << qPrintable(texts.join(u'|'));
}

// A memo bound to a field, as a template holds it, shows the field's
// reference on the page, not its (empty) text.
TEST_F(Commands, DataBoundMemosOfATemplateShowTheirBinding)
{
    TzdUserDataSet orders(nullptr);
    orders.SetUserName(QStringLiteral("Orders"));
    orders.Fields()->SetText(QStringLiteral("Amount"));
    report.DataSets()->AddDataSet(&orders);
    auto* memo = new TzdMemoView(&report);
    memo->SetParent(templatePages());
    memo->SetName(QStringLiteral("Amount"));
    memo->SetBounds(20, 20, 200, 20);
    memo->SetDataSet(&orders);
    memo->SetDataField(QStringLiteral("Amount"));
    ASSERT_FALSE(memo->DesignMode);
    open();
    const QString texts = paintedTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("[Orders.\"Amount\"]"))) << qPrintable(texts);
    form.reset();
    report.DataSets()->Clear();
}

// ---------------------------------------------------------------- report datasets

// Data bands keep a nameless dataset for their row count: it is never
// offered in the report's dataset list, however often the designer opens.
TEST_F(Commands, TheReportDatasetsListHoldsNoNamelessRows)
{
    TzdUserDataSet orders(nullptr);
    orders.SetUserName(QStringLiteral("Orders"));
    QStringList rows;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        rows.clear();
        if (auto* list = d.findChild<QListWidget*>(QStringLiteral("DatasetsLB")))
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
        return int(QDialog::Rejected);
    });
    for (int round = 0; round < 2; ++round) {
        open();
        form->BandsPopup()->findChild<QAction*>(QStringLiteral("BandItem6"))->trigger();
        action("ReportDataCmd")->trigger();
        EXPECT_TRUE(rows.contains(QStringLiteral("Orders"))) << round;
        for (const QString& row : rows)
            EXPECT_FALSE(row.trimmed().isEmpty()) << round << ": " << qPrintable(rows.join(u'|'));
        form.reset();
    }
}

} // namespace

#include "QtServices.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QTimer>

namespace {

// The font button with the platform's own font dialog: accepted as it
// opens, the dialog gives the memo its font back unchanged; a family and
// style chosen in it are what the memo gets.
struct RealFontDialog : Commands {
    plat::QtServices qt;
    std::optional<plat::ScopedServices> useQt;
    // Presses the font button; Answer acts on the dialog once it is open
    // (and accepts it). A dialog still open after 5 s is rejected.
    void fontButton(const std::function<void(QFontDialog&)>& Answer)
    {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            Answer(*dialog);
            dialog->accept();
        });
        poll.start();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        watchdog.start(5000);
        QTest::mouseClick(child<QToolButton>("FontB"), Qt::LeftButton);
    }
};

TEST_F(RealFontDialog, AcceptedUnchangedItKeepsTheFontAndItsStyle)
{
    open();
    useQt.emplace(qt);
    TzdMemoView* memo = memoAt(20, 300);
    clickPage(30, 305);
    for (const plat::TFontStyles style : {plat::TFontStyles{}, plat::TFontStyles{plat::fsItalic}}) {
        plat::TFont font;
        font.SetName(QStringLiteral("Arial"));
        font.SetSize(10);
        font.SetStyle(style);
        memo->SetFont(&font);
        bool opened = false;
        fontButton([&](QFontDialog&) { opened = true; });
        EXPECT_TRUE(opened);
        EXPECT_EQ(memo->Font()->Name(), QStringLiteral("Arial"));
        EXPECT_EQ(memo->Font()->Size(), 10);
        EXPECT_EQ(memo->Font()->Style(), style) << "bold " << memo->Font()->HasStyle(plat::fsBold) << " italic "
                                                << memo->Font()->HasStyle(plat::fsItalic);
    }

    QString other;
    for (const QString& f : QFontDatabase::families())
        if (f != QFontInfo(QFont(QStringLiteral("Arial"))).family() && !QFontDatabase::isPrivateFamily(f) &&
            QFontDatabase::styles(f).contains(QStringLiteral("Bold")))
            other = f;
    ASSERT_FALSE(other.isEmpty());
    fontButton([&](QFontDialog& Dialog) {
        QFont f(other);
        f.setStyleName(QStringLiteral("Bold"));
        f.setPointSize(12);
        Dialog.setCurrentFont(f);
    });
    EXPECT_EQ(memo->Font()->Name(), other);
    EXPECT_EQ(memo->Font()->Size(), 12);
    EXPECT_TRUE(memo->Font()->HasStyle(plat::fsBold));
    useQt.reset();
}

} // namespace

// Ctrl+C and Ctrl+V typed on the workspace, the copy put down elsewhere
// with the mouse: paste and drop are one change, so one Undo takes the copy
// away and leaves the original where it was. (The release of the keys
// reaches the workspace while the copy still follows the mouse.)
TEST_F(Commands, OneUndoTakesAPastedAndDroppedCopyAway)
{
    open();
    TzdMemoView* memo = memoAt(20, 300);
    clickPage(30, 305);
    QTest::keyClick(form->Workspace(), Qt::Key_C, Qt::ControlModifier);
    const int undo = model().undoBuffer().UndoCount();
    QTest::keyClick(form->Workspace(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(model().Selection.size(), 1u);
    TzdComponent* pasted = model().Selection.front();
    ASSERT_NE(pasted, memo);
    const QString copy = pasted->Name();
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo);
    const long double s = model().Scale();
    const QPoint start(int(std::lround(double(pasted->GetAbsLeft() * s))) + 20,
                       int(std::lround(double(pasted->GetAbsTop() * s))) + 20);
    QTest::mouseMove(form->Workspace(), start + QPoint(50, 100));
    QTest::mouseMove(form->Workspace(), start + QPoint(100, 200));
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, start + QPoint(100, 200));
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo + 1);
    QTest::keyClick(form->Workspace(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(report.FindObject(copy), nullptr);
    auto* original = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(original, nullptr);
    EXPECT_NEAR(double(original->Left()), 20, 1e-6);
    EXPECT_NEAR(double(original->Top()), 300, 1e-6);
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo);
}
