// "Zobrazit" › "Nastavení...": each setting the dialog offers shows in the
// designer as soon as the dialog closes with OK, and again when the
// designer opens the next time (from the settings it wrote); "Obnovit
// základní" brings the defaults back at once.

#include "WindowFixture.h"

#include "zdCodePage.h"
#include "zdDataSets.h"
#include "zdEditMemo.h"
#include "zdSyntaxMemo.h"
#include "zdUnicodeCtrls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include <functional>

namespace {

// The share of a widget's pixels, as the screen shows it, in colour C.
double shareOf(QWidget* W, const QColor& C)
{
    const QImage shot = W->grab().toImage().convertToFormat(QImage::Format_RGB32);
    qint64 hits = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)) == C)
                ++hits;
    return shot.isNull() ? 0 : double(hits) / (double(shot.width()) * shot.height());
}

// Pixels in the colours within Area of a widget, as the screen shows it.
int pixelsOf(QWidget* W, const QRect& Area, std::initializer_list<QRgb> Colors)
{
    const QImage shot = W->grab(Area).toImage().convertToFormat(QImage::Format_RGB32);
    int hits = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            for (QRgb c : Colors)
                if ((shot.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF))
                    ++hits;
    return hits;
}

// The height of the first line of dark ink right of X: how tall the first
// line of text is drawn.
int firstInkLineHeight(QWidget* W, int X)
{
    const QImage shot = W->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int first = -1, last = -1;
    for (int y = 0; y < shot.height(); ++y) {
        bool ink = false;
        for (int x = X; x < shot.width() && !ink; ++x)
            ink = qGray(shot.pixel(x, y)) < 100;
        if (ink) {
            if (first < 0)
                first = y;
            last = y;
        } else if (first >= 0) {
            break;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

const QColor kWorkspaceInk(224, 255, 224);    // 0x00E0FFE0
const QColor kToolsInk(255, 224, 224);        // 0x00E0E0FF
constexpr plat::TColor kWorkspaceColor = 0x00E0FFE0;
constexpr plat::TColor kToolsColor = 0x00E0E0FF;

struct OptionsDialog : windowtest::Window {
    // A dataset, so that the data tree shows its tree.
    TzdUserDataSet orders{nullptr};
    TzdReportTitle* title = nullptr;
    TzdMasterData* band = nullptr;
    TzdMemoView* memo = nullptr;
    int codeLineAt10 = 0;
    long double bandGapAt4 = 0;

    // Page1: a report title, a master data band holding Memo1 (Arial,
    // 16 pixels), and a script.
    ~OptionsDialog() override
    {
        form.reset();
        report.DataSets()->Clear();
    }
    void build()
    {
        report.Clear();
        orders.SetUserName(QStringLiteral("Orders"));
        orders.Fields()->SetText(QStringLiteral("Amount"));
        report.DataSets()->AddDataSet(&orders);
        report.ScriptText()->SetText(QStringLiteral("begin\r\n\r\nend."));
        TzdReportPage* page = templatePages();
        title = new TzdReportTitle(page);
        title->SetParent(page);
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetBounds(0, 20, 700, 40);
        band = new TzdMasterData(page);
        band->SetParent(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 100, 700, 80);
        memo = new TzdMemoView(band);
        memo->SetParent(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(40, 20, 150, 24);
        memo->Font()->SetName(QStringLiteral("Arial"));
        memo->Font()->SetHeight(-16);
    }
    void openAgain()
    {
        open();
        QCoreApplication::processEvents();
        refind();
    }
    // Closes the designer as a user does, not saving the report; its
    // settings are written as it closes.
    void closeDesigner()
    {
        if (model().Modified)
            ui.AnswerMessage(plat::IDNO);
        ASSERT_TRUE(form->close());
        form.reset();
    }
    // View › "Nastavení...", Change made in it, OK.
    void options(const std::function<void(QDialog&)>& Change, const char* Button = "OkB")
    {
        bool shown = false;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            if (d.objectName() != u"TzdOptionsEditor")
                return int(QDialog::Rejected);
            shown = true;
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            Change(d);
            QTest::mouseClick(d.findChild<QAbstractButton*>(QString::fromLatin1(Button)), Qt::LeftButton);
            d.hide();
            return d.result();
        });
        clickMenus({child<QMenu>("ViewMenu")->menuAction(), child<QAction>("OptionsCmd")});
        ASSERT_TRUE(shown);
    }
    TzdCodePage* codePage() { return dynamic_cast<TzdCodePage*>(child("CodePage")); }
    void showTab(int Tab)
    {
        QTabBar* tabs = form->PageTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tab).center());
        ASSERT_EQ(model().CurrentTab(), Tab);
    }
    // How tall the script's first line is drawn on the code page.
    int codeLineHeight()
    {
        showTab(0);
        TzdSyntaxMemo* code = codePage()->CodeWindow();
        const int height = firstInkLineHeight(code->viewport(), 32);
        showTab(2);
        return height;
    }
    // The font the memo editor shows Memo1's text in, opened with a double
    // click.
    QFont memoEditorFont()
    {
        QFont font;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            if (auto* editor = dynamic_cast<TzdMemoEditorForm*>(&d)) {
                d.show();
                font = editor->Memo()->font();
            }
            return int(QDialog::Rejected);
        });
        const long double s = model().Scale();
        const QPoint at(int((memo->GetAbsLeft() + 10) * s), int((memo->GetAbsTop() + 10) * s));
        // The first click of the pair too, which QTest's double click leaves out.
        QTest::mouseMove(form->Workspace(), at);
        QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, at);
        return font;
    }
    // Memo1 dragged right by 10 pixels with the mouse; how far it went.
    long double dragMemo()
    {
        const long double s = model().Scale();
        const QPoint from(int((memo->GetAbsLeft() + 10) * s), int((memo->GetAbsTop() + 10) * s));
        const long double left = memo->Left();
        TDesignerWorkspace* ws = form->Workspace();
        QTest::mouseMove(ws, from);
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        QTest::mouseMove(ws, from + QPoint(5, 0));
        QTest::mouseMove(ws, from + QPoint(10, 0));
        QTest::mouseRelease(ws, Qt::LeftButton, {}, from + QPoint(10, 0));
        // Put back by hand: an undo would give the report new objects.
        const long double moved = memo->Left() - left;
        memo->SetLeft(left);
        form->syncFromModel();
        return moved;
    }
    // The master data band dragged down by its caption; how far it stays.
    long double dragBand()
    {
        const long double s = model().Scale();
        const long double top = band->Top();
        const QPoint from(int(300 * s), int((band->Top() - model().workspace().BandCaptionHeight() / 2) * s));
        TDesignerWorkspace* ws = form->Workspace();
        QTest::mouseMove(ws, from);
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        QTest::mouseMove(ws, from + QPoint(0, 20));
        QTest::mouseMove(ws, from + QPoint(0, 40));
        QTest::mouseRelease(ws, Qt::LeftButton, {}, from + QPoint(0, 40));
        const long double moved = band->Top() - top;
        band->SetTop(top);
        form->syncFromModel();
        return moved;
    }
    // A memo put on the band with the palette: whether its editor opened.
    bool editorAfterInsert()
    {
        QStringList opened;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            opened << d.objectName();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(child<QToolButton>("Obj_TzdMemoView"), Qt::LeftButton);
        clickPage(400, band->Top() + 30);
        // The new memo, chosen as it was put, goes again.
        if (model().Selection.size() == 1 && model().Selection.front() != memo)
            model().Delete();
        form->syncFromModel();
        return opened.contains(QStringLiteral("TzdMemoEditorForm"));
    }
    // The space between the title and the data band's caption strip.
    long double bandGap()
    {
        return band->Top() - model().workspace().BandCaptionHeight() - (title->Top() + title->Height());
    }
    QWidget* toolWindow(const char* Name) { return child<QDockWidget>(Name)->widget(); }
    // The objects again, after an undo gave the report new ones.
    void refind()
    {
        title = dynamic_cast<TzdReportTitle*>(report.FindObject(QStringLiteral("ReportTitle1")));
        band = dynamic_cast<TzdMasterData*>(report.FindObject(QStringLiteral("MasterData1")));
        memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        ASSERT_TRUE(title && band && memo);
    }
    // Grid pixels of the workspace below the bands, where nothing else is
    // drawn.
    int gridPixels(std::initializer_list<QRgb> Colors)
    {
        const long double s = model().Scale();
        const int top = int((band->Top() + band->Height() + 20) * s);
        return pixelsOf(form->Workspace(), QRect(0, top, form->Workspace()->width(), 150), Colors);
    }
};

void tick(QDialog& D, const char* Name, bool On)
{
    auto* box = D.findChild<QCheckBox*>(QString::fromLatin1(Name));
    ASSERT_NE(box, nullptr) << Name;
    if (box->isChecked() != On)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_EQ(box->isChecked(), On) << Name;
}

void typeInto(QDialog& D, const char* Name, const QString& Text)
{
    QWidget* w = D.findChild<QWidget*>(QString::fromLatin1(Name));
    ASSERT_NE(w, nullptr) << Name;
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr) << Name;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, Text);
    ASSERT_EQ(edit->text(), Text) << Name;
}

void press(QDialog& D, const char* Name)
{
    auto* b = D.findChild<QAbstractButton*>(QString::fromLatin1(Name));
    ASSERT_NE(b, nullptr) << Name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The settings of the dialog, changed there: not shown before, shown after
// OK, shown again after the designer opened anew.
TEST_F(OptionsDialog, EachSettingShowsAfterOkAndAfterARestart)
{
    struct Setting {
        const char* what;
        std::function<void(QDialog&)> change;
        std::function<bool()> shows;
    };
    // Groups of settings that do not hide each other: the grid hidden would
    // hide its LCD colour, a coarse grid the alignment turned off, free
    // bands or another grid the gap between stacked bands.
    const std::vector<std::vector<Setting>> groups = {{
        {"\"Zobrazit názvy pruhů\" off", [](QDialog& d) { tick(d, "BandsCaptionsCB", false); },
         [this] { return !paintedTexts().contains(QStringLiteral("MasterData1")); }},
        {"the code window at 20", [](QDialog& d) { typeInto(d, "CodeWindowSizeCB", QStringLiteral("20")); },
         [this] { return codeLineHeight() * 10 >= codeLineAt10 * 17; }},
        {"the memo editor in Times New Roman 14",
         [](QDialog& d) {
             typeInto(d, "MemoEditorFontCB", QStringLiteral("Times New Roman"));
             typeInto(d, "MemoEditorSizeCB", QStringLiteral("14"));
             tick(d, "ObjectFontCB", false);
         },
         [this] {
             const QFont f = memoEditorFont();
             return f.family() == u"Times New Roman" && f.pointSize() == 14;
         }},
        {"the workspace's colour",
         [this](QDialog& d) {
             ui.AnswerColor(kWorkspaceColor);
             press(d, "WorkspaceB");
         },
         [this] { return shareOf(form->Workspace(), kWorkspaceInk) > 0.5; }},
        {"the tool windows' colour",
         [this](QDialog& d) {
             ui.AnswerColor(kToolsColor);
             press(d, "ToolB");
         },
         [this] {
             const double a = shareOf(toolWindow("zdObjectInspector"), kToolsInk),
                          b = shareOf(toolWindow("zdDataTreeForm"), kToolsInk),
                          c = shareOf(toolWindow("zdReportTreeForm"), kToolsInk);
             return a > 0.1 && b > 0.1 && c > 0.1;
         }},
        {"\"Barva mřížky LCD\"", [](QDialog& d) { tick(d, "LCDCB", true); },
         [this] { return gridPixels({0xE2E2E2}) > 0; }},
        {"\"Zarovnat do mřížky\" off", [](QDialog& d) { tick(d, "AlignGridCB", false); },
         [this] { return std::abs(double(dragMemo()) - 10) < 1e-6; }},
        {"inches", [](QDialog& d) { QTest::mouseClick(d.findChild<QRadioButton*>(QStringLiteral("InchesRB")), Qt::LeftButton); },
         [this] { return child<QLabel>("StatusUnits")->text() == QStringLiteral("Palce"); }},
        {"\"Po vložení zobrazit editor\" off", [](QDialog& d) { tick(d, "EditAfterInsCB", false); },
         [this] { return !editorAfterInsert(); }},
    }, {
        {"\"Zobrazit mřížku\" off", [](QDialog& d) { tick(d, "ShowGridCB", false); },
         [this] { return gridPixels({0xE8E8E8, 0xF8F8F8}) == 0; }},
        {"a grid of 0.5 cm", [](QDialog& d) { typeInto(d, "CME", QStringLiteral("0.5")); },
         [this] { return dragMemo() == 0; }},
        {"\"Volné umísťování pruhů\"", [](QDialog& d) { tick(d, "FreeBandsCB", true); },
         [this] { return dragBand() > 30; }},
    }, {
        {"a gap of 20 between bands", [](QDialog& d) { typeInto(d, "GapE", QStringLiteral("20")); },
         [this] { return bandGap() >= bandGapAt4 + 14; }},
    }};
    for (const std::vector<Setting>& group : groups) {
        QFile::remove(path("ZazaDuzudi.ini"));
        build();
        openAgain();
        codeLineAt10 = codeLineHeight();
        ASSERT_GT(codeLineAt10, 4);
        bandGapAt4 = bandGap();
        for (const Setting& s : group)
            EXPECT_FALSE(s.shows()) << s.what << ": before";
        options([&](QDialog& d) {
            for (const Setting& s : group)
                s.change(d);
        });
        for (const Setting& s : group)
            EXPECT_TRUE(s.shows()) << s.what << ": after OK";
        closeDesigner();
        openAgain();
        for (const Setting& s : group)
            EXPECT_TRUE(s.shows()) << s.what << ": after a restart";
        closeDesigner();
    }
}

// "Obnovit základní": the defaults show at once, over what the dialog
// showed.
TEST_F(OptionsDialog, RestoringTheDefaultsShowsThemAtOnce)
{
    QFile ini(path("ZazaDuzudi.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Form5.TzdDesignerForm]\nWorkspaceColor=16777215\nScale=1\nShowBandCaptions=0\nScriptFontSize=20\n");
    ini.close();
    build();
    openAgain();
    const int large = codeLineHeight();
    EXPECT_FALSE(paintedTexts().contains(QStringLiteral("MasterData1")));
    options([](QDialog&) {}, "RestoreDefaultsB");
    EXPECT_TRUE(paintedTexts().contains(QStringLiteral("MasterData1")));
    EXPECT_LT(codeLineHeight() * 17, large * 10);
    closeDesigner();
}

} // namespace

namespace {

// On a dialog page the grid is the dialog's: the unit buttons and their
// grid fields cannot be used, and OK keeps the units the user chose.
TEST_F(OptionsDialog, OnADialogPageTheUnitsCannotBeChosen)
{
    build();
    openAgain();
    clickMenus({child<QMenu>("FileMenu")->menuAction(), child<QAction>("NewDialogCmd")});
    ASSERT_EQ(model().ShownPageKind(), fpkDialogPage);
    QStringList enabled;
    options([&](QDialog& d) {
        for (const char* name : {"CMRB", "InchesRB", "PixelsRB", "CME", "InchesE", "PixelsE"})
            if (d.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled())
                enabled << QString::fromLatin1(name);
        EXPECT_TRUE(d.findChild<QWidget*>(QStringLiteral("DialogFormE"))->isEnabled());
    });
    EXPECT_TRUE(enabled.isEmpty()) << enabled.join(u' ').toStdString();
    EXPECT_EQ(model().UserUnits, ruCM);
    EXPECT_EQ(model().Units, ruPixels);
    closeDesigner();
}

} // namespace
