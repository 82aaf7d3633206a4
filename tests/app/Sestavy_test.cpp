// The report list over a "Ses" folder of the test: listing, names, the
// details of the selected template, and printing through the prepared
// pages (a double that counts what would go to the printer).

#include "Sestavy_f.h"

#include "CodePage.h"
#include "Dialogs_fixture.h"
#include "Exceptions.h"
#include "LabelTemplate_fixture.h"
#include "TypedData_fixture.h"
#include "zdClass_report.h"
#include "zdEngine.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"
#include "zdProgress.h"
#include "zdRes.h"
#include "zdReportWindows.h"
#include "StdCtrls.h"
#include "zdDCtrl.h"
#include "../DialogPageTemplate.h"
#include "../EventWait.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using namespace dialogtest;

namespace {

// Prepared pages whose printing is only counted; the steps of preparing
// go to the report's progress, as a store reports them.
class CountingPages : public TzdPreviewPages {
public:
    using TzdPreviewPages::TzdPreviewPages;
    static inline int Printed = 0;
    static inline int PagesAtPrint = 0;
    bool Print() override
    {
        ++Printed;
        PagesAtPrint = GetPageCount();
        return true;
    }
    void ProgressStarted(TzdProgressType Type) override { Report->Report()->BeginProgress(Type); }
    void ProgressStep(TzdProgressType Type, int Progress) override { Report->Report()->StepProgress(Type, Progress); }
    void ProgressFinished(TzdProgressType Type) override { Report->Report()->EndProgress(Type); }
};

// The report's progress window is the real one; the user presses Cancel
// at its first step when asked to.
class ProgressWindows : public TzdReportWindows {
public:
    bool CancelAtFirstStep = false;
    int Opened = 0;
    std::unique_ptr<TzdProgress> Window;
    void OpenProgress(zd::ReportDocument*) override
    {
        ++Opened;
        Window = std::make_unique<TzdProgress>();
        Window->Execute(0, QString(), true, false);
    }
    void SetProgressMessage(const QString& Text) override
    {
        Window->SetMessage(Text);
        if (CancelAtFirstStep)
            QTest::mouseClick(Window->CancelB, Qt::LeftButton);
    }
    bool ProgressCancelled() override { return Window && Window->Terminated(); }
    void CloseProgress() override { Window.reset(); }
    plat::TComponent* CreatePreviewWindow(zd::ReportDocument*, TzdCustomPreviewPages*, TzdCustomPreview*& Control) override
    {
        Control = nullptr;
        return nullptr;
    }
    void ShowPreviewWindow(plat::TComponent*, bool, bool, bool) override {}
    void ClosePreviewWindow(plat::TComponent*) override {}
    void SetPreviewMessage(plat::TComponent*, const QString&, bool) override {}
    void ShowDesigner(TzdCustomDesigner*, bool, bool) override {}
    int AskInheritDuplicates() override { return 0; }
    // The program's password form.
    bool AskPassword(QString& Password) override { return Program.AskPassword(Password); }
    zd::PreviewReportWindows Program;
};

class ReportList : public DialogTest {
protected:
    void SetUp() override
    {
        static const bool started = [] {
            zd::startReportUnit();
            zd::startEngineUnit();
            return true;
        }();
        (void)started;
        previousPages = zdCreatePreviewPages;
        zdCreatePreviewPages = [](zd::ReportDocument* r) -> TzdCustomPreviewPages* { return new CountingPages(r); };
        previousWindows = zdSetReportWindows(&windows);
        CountingPages::Printed = 0;
        DialogTest::SetUp();
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        zdSetReportWindows(previousWindows);
        zdCreatePreviewPages = previousPages;
    }

    QString ses() const { return dir.filePath(QStringLiteral("Ses/")); }

    void writeTemplate(const QString& File, const QString& Name, bool Compressed = false,
                       const QString& Password = {}, const std::function<void(TzdReport&)>& More = {})
    {
        writeLabelTemplate(ses() + File, Name, Compressed, Password, More);
    }

    std::unique_ptr<TSestavyZazaDuzudi> list()
    {
        return std::make_unique<TSestavyZazaDuzudi>(window->ClientDataSet1, window->AdresarProgramu);
    }

    static QStringList names(TSestavyZazaDuzudi& d)
    {
        QStringList out;
        QTreeWidgetItem* group = d.SeznamSestav->topLevelItem(0);
        for (int i = 0; group && i < group->childCount(); ++i)
            out << group->child(i)->text(0);
        return out;
    }

    ProgressWindows windows;
    TzdReportWindows* previousWindows = nullptr;
    TzdCustomPreviewPages* (*previousPages)(zd::ReportDocument*) = nullptr;
};

} // namespace

TEST_F(ReportList, MissingFolderIsCreatedAndNothingCanBeChosen)
{
    ASSERT_FALSE(QFileInfo::exists(ses()));
    auto d = list();
    EXPECT_TRUE(QFileInfo(ses()).isDir());
    EXPECT_EQ(d->SeznamSestav->topLevelItemCount(), 0);
    for (QPushButton* b : {d->Tl_Tisk, d->Tl_Nahled, d->Tl_Editace})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    ok(3);
    d->Akce_TiskExecute();
    d->Akce_NahledExecute();
    d->Akce_EditaceExecute();
    EXPECT_EQ(messages(), QStringList(3, u8("Není vybrána žádná sestava")));
    EXPECT_EQ(CountingPages::Printed, 0);
}

TEST_F(ReportList, TemplatesAreListedSortedUnderTheBoldGroupAndTheFirstIsLoaded)
{
    writeTemplate(QStringLiteral("b_kody.ZD3"), u8("Štítky kódů"));
    writeTemplate(QStringLiteral("A_ean.zd3"), QStringLiteral("EAN"));
    ASSERT_TRUE(writeAll(ses() + QStringLiteral("poznamka.txt"), "x"));
    auto d = list();
    ASSERT_EQ(d->SeznamSestav->topLevelItemCount(), 1);
    QTreeWidgetItem* group = d->SeznamSestav->topLevelItem(0);
    EXPECT_EQ(group->text(0), u8("Základní sestavy"));
    EXPECT_TRUE(group->font(0).bold());
    // The name as the template saved it, Czech letters spelt right.
    EXPECT_EQ(names(*d), (QStringList{"EAN", u8("Štítky kódů")}));
    ASSERT_EQ(d->Predlohy().size(), 2u);
    EXPECT_EQ(d->Predlohy()[1].Cislo, 2);
    EXPECT_EQ(d->Predlohy()[1].Soubor, QStringLiteral("b_kody.ZD3"));
    EXPECT_EQ(d->SeznamSestav->currentItem(), group->child(0));
    EXPECT_EQ(d->La_Nazev->text(), QStringLiteral("EAN"));
    EXPECT_EQ(d->La_Soubor->text(), QStringLiteral("A_ean.zd3"));
    EXPECT_EQ(d->La_Autor->text(), QStringLiteral("Autor"));
    EXPECT_EQ(d->La_Popis->text(), QStringLiteral("Radek 1\nRadek 2\n"));
    EXPECT_TRUE(d->Tl_Tisk->isEnabled());
    d->SeznamSestav->setCurrentItem(group->child(1));
    EXPECT_EQ(d->La_Nazev->text(), u8("Štítky kódů"));
    // The group node clears the details.
    d->SeznamSestav->setCurrentItem(group);
    EXPECT_TRUE(d->La_Nazev->text().isEmpty());
    EXPECT_FALSE(d->Tl_Tisk->isEnabled());
}

// A template saved without a report name, or with an empty one, is not a
// blank row: the row shows the template's file name, and choosing it loads
// that template.
TEST_F(ReportList, ATemplateWithoutAReportNameIsListedByItsFileName)
{
    writeTemplate(QStringLiteral("a_nazev.zd3"), QStringLiteral("Pojmenovana"));
    writeTemplate(QStringLiteral("b_prazdny.zd3"), QString());
    writeTemplate(QStringLiteral("c_bez.zd3"), QStringLiteral("Smazat"));
    QByteArray xml = readAll(ses() + QStringLiteral("c_bez.zd3"));
    ASSERT_TRUE(xml.contains("ReportOptions.Name=\"Smazat\""));
    xml.replace("ReportOptions.Name=\"Smazat\"", "ReportOptions.Name=\"\"");
    ASSERT_TRUE(writeAll(ses() + QStringLiteral("c_bez.zd3"), xml));
    auto d = list();
    d->show();
    EXPECT_EQ(names(*d), (QStringList{"Pojmenovana", "b_prazdny.zd3", "c_bez.zd3"}));
    QTreeWidgetItem* group = d->SeznamSestav->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 3);
    QTreeWidgetItem* row = group->child(2);
    QTest::mouseClick(d->SeznamSestav->viewport(), Qt::LeftButton, {},
                      d->SeznamSestav->visualItemRect(row).center());
    EXPECT_EQ(d->SeznamSestav->currentItem(), row);
    EXPECT_EQ(d->La_Soubor->text(), QStringLiteral("c_bez.zd3"));
    EXPECT_TRUE(d->La_Nazev->text().isEmpty());
    EXPECT_TRUE(d->Tl_Tisk->isEnabled());
}

TEST_F(ReportList, TheTreeShowsTheListsOwnImages)
{
    writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("A"));
    writeTemplate(QStringLiteral("b.zd3"), QStringLiteral("B"));
    auto d = list();
    const zd::ImageList images = zd::programImages(QStringLiteral("ReportList"), 16, 16);
    ASSERT_EQ(images.size(), 2);
    auto shown = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); };
    QTreeWidgetItem* group = d->SeznamSestav->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(shown(group->icon(0)), images[0].convertToFormat(QImage::Format_ARGB32));
    // Image 1 for every template, selected or not.
    for (int i = 0; i < group->childCount(); ++i)
        EXPECT_EQ(shown(group->child(i)->icon(0)), images[1].convertToFormat(QImage::Format_ARGB32)) << i;
}

TEST_F(ReportList, CompressedTemplateIsListedByItsFileNameAndLoadsAndPrints)
{
    newFile();
    for (const char* code : {"A1", "B2", "C3"})
        addRecord(QString::fromLatin1(code));
    writeTemplate(QStringLiteral("gz.zd3"), QStringLiteral("Komprimovana"), true);
    ASSERT_FALSE(readAll(ses() + QStringLiteral("gz.zd3")).contains("ReportOptions.Name"));
    auto d = list();
    // The list cannot read its name: the row shows the file's.
    EXPECT_EQ(names(*d), QStringList{QStringLiteral("gz.zd3")});
    EXPECT_TRUE(d->Predlohy()[0].Nazev.isEmpty());
    EXPECT_EQ(d->La_Nazev->text(), QStringLiteral("Komprimovana"));
    d->Akce_TiskExecute();
    EXPECT_EQ(CountingPages::Printed, 1);
    EXPECT_EQ(CountingPages::PagesAtPrint, 1);
    // The record table is where it was and keeps its handlers.
    EXPECT_TRUE(table().Active());
    EXPECT_FALSE(d->zdDBDataset1->Hooked());
}

TEST_F(ReportList, ATitleTallerThanTheLabelSplitsOverThePagesOfTheReportsPreview)
{
    newFile();
    addRecord(QStringLiteral("A1"));
    // A label page 60 mm high with a page header and footer of 20 pixels and
    // a title of 30 lines that grows with them and may split.
    const long double footerTop = 60 * zd01cm - 20;
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << u8("Řádek %1").arg(i);
    {
        plat::TComponent host(nullptr);
        auto* adapter = new TzdDBDataset(&host);
        adapter->SetName(QStringLiteral("zdDBDataset1"));
        TzdReport r(&host);
        r.DataSets()->AddDataSet(adapter);
        r.ReportOptions()->Name = QStringLiteral("Vysoky nadpis");
        auto* page = new TzdReportPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperFormat(256, 100, 60);
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
        page->TitleBeforeHeader = false;
        const auto add = [&](TzdBand* band, const QString& name, long double top, const QString& text) {
            band->SetParent(page);
            band->SetName(name);
            band->SetBounds(0, top, 300, 20);
            auto* memo = new TzdMemoView(band);
            memo->SetParent(band);
            memo->SetName(name + QStringLiteral("Text"));
            memo->SetBounds(0, 0, 300, 20);
            memo->SetText(text);
            return memo;
        };
        add(new TzdPageHeader(page), QStringLiteral("PageHeader1"), 0, u8("Záhlaví"));
        add(new TzdPageFooter(page), QStringLiteral("PageFooter1"), 200, u8("Zápatí"));
        auto* title = new TzdReportTitle(page);
        title->Stretched = true;
        title->AllowSplit = true;
        add(title, QStringLiteral("ReportTitle1"), 40, lines.join(QStringLiteral("\r\n")))
            ->SetStretchMode(smActualHeight);
        auto* data = new TzdMasterData(page);
        data->SetDataSet(adapter);
        add(data, QStringLiteral("MasterData1"), 120, QStringLiteral("[zdDBDataset1.\"kod\"]"));
        QDir().mkpath(ses());
        r.SaveToFile(ses() + QStringLiteral("nadpis.zd3"));
    }
    auto d = list();
    QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    auto* pages = dynamic_cast<TzdPreviewPages*>(d->zdReport1->ActivePreviewPages());
    ASSERT_NE(pages, nullptr);
    // The preview prepares in its own loop.
    ASSERT_TRUE(test::eventsUntil([&] { return pages->GetPageCount() > 0 && !d->zdReport1->EngineRunning(); }));
    ASSERT_EQ(pages->GetPageCount(), 3) << d->zdReport1->ErrorList().join(u'\n').toStdString();
    QStringList printed;
    QStringList codes;
    for (int p = 0; p < pages->GetPageCount(); ++p) {
        TzdReportPage* page = pages->GetPage(p);
        ASSERT_NE(page, nullptr);
        QStringList bands;
        for (TzdComponent* c : page->Children()) {
            auto* band = dynamic_cast<TzdBand*>(c);
            if (!band)
                continue;
            bands << band->Name();
            if (band->Name() != u"PageFooter1")
                EXPECT_LE(double(band->Top() + band->Height()), double(footerTop) + 0.01) << p << ' '
                                                                                      << band->Name().toStdString();
            for (TzdComponent* o : band->Children())
                if (auto* memo = dynamic_cast<TzdMemoView*>(o)) {
                    if (band->Name() == u"ReportTitle1")
                        printed << memo->Text().trimmed().split(QStringLiteral("\r\n"));
                    else if (band->Name() == u"MasterData1")
                        codes << memo->Text().trimmed();
                }
        }
        // The page header first on every page, the footer on every page.
        ASSERT_FALSE(bands.isEmpty());
        EXPECT_EQ(bands.front(), QStringLiteral("PageHeader1")) << p;
        EXPECT_TRUE(bands.contains(QStringLiteral("PageFooter1"))) << p;
    }
    EXPECT_EQ(printed, lines);
    EXPECT_EQ(codes, QStringList{QStringLiteral("A1")});
}

TEST_F(ReportList, CancelInTheProgressWindowPrintsNothing)
{
    newFile();
    for (int i = 0; i < 40; ++i)
        addRecord(QStringLiteral("K%1").arg(i));
    writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("A"));
    auto d = list();
    d->zdReport1->OldStyleProgress = true;
    windows.CancelAtFirstStep = true;
    d->Akce_TiskExecute();
    EXPECT_GE(windows.Opened, 1);
    EXPECT_TRUE(d->zdReport1->Terminated);
    EXPECT_EQ(CountingPages::Printed, 0);
    // Without Cancel the same list prints.
    windows.CancelAtFirstStep = false;
    d->Akce_TiskExecute();
    EXPECT_EQ(CountingPages::Printed, 1);
}

TEST_F(ReportList, AnEncryptedTemplateIsOpenedWithThePasswordTypedHidden)
{
    writeTemplate(QStringLiteral("tajna.zd3"), QStringLiteral("Tajna"), false, QStringLiteral("heslo"));
    ASSERT_TRUE(readAll(ses() + QStringLiteral("tajna.zd3")).startsWith("rij"));
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString shown;
    onModal([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("zdPasswordForm"));
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("PasswordE"));
        echo = edit->echoMode();
        QTest::keyClicks(edit, QStringLiteral("heslo"));
        shown = edit->displayText();
        d.findChild<QPushButton*>(QStringLiteral("OkB"))->click();
        return d.result();
    });
    auto d = list();
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(shown, QStringLiteral("*****"));
    EXPECT_EQ(d->La_Nazev->text(), QStringLiteral("Tajna"));
    EXPECT_TRUE(d->Tl_Tisk->isEnabled());
}

// What the list says when a template cannot be opened is Czech: a
// cancelled or wrong password in the "Heslo" box (of an encrypted template,
// and of one whose password is only stored in it), and a file the reader
// refuses (elements nested deeper than it reads, more text than it takes).
TEST_F(ReportList, ARefusedTemplateIsToldInCzech)
{
    const QString heading = u8("Nastala(y) následující chyba(y):\r\n");
    const auto answer = [this](bool confirm, const QString& typed) {
        onModal([confirm, typed](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("zdPasswordForm"));
            QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("PasswordE")), typed);
            d.findChild<QPushButton*>(confirm ? QStringLiteral("OkB") : QStringLiteral("CancelB"))->click();
            return d.result();
        });
    };
    const auto plainWithPassword = [this](const QString& file) {
        writeTemplate(file, QStringLiteral("Heslem"));
        QByteArray xml = readAll(ses() + file);
        // Saved without a crypter, the password is stored scrambled (each
        // byte less 10): "heslo" is "^[ibe".
        xml.replace("<TzdReport ", "<TzdReport ReportOptions.Password=\"^[ibe\" ");
        ASSERT_TRUE(writeAll(ses() + file, xml));
    };
    const struct {
        const char* what;
        std::function<void()> prepare;
        QString expected;
    } cases[] = {
        {"an encrypted template, Storno",
         [&] {
             writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("Tajna"), false, QStringLiteral("heslo"));
             answer(false, {});
         },
         u8("Neplatné heslo")},
        {"an encrypted template, a wrong password",
         [&] {
             writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("Tajna"), false, QStringLiteral("heslo"));
             answer(true, QStringLiteral("spatne"));
         },
         u8("Neplatné heslo")},
        {"a stored password, Storno",
         [&] {
             plainWithPassword(QStringLiteral("a.zd3"));
             answer(false, {});
         },
         u8("Neplatné heslo")},
        {"a stored password, a wrong one",
         [&] {
             plainWithPassword(QStringLiteral("a.zd3"));
             answer(true, QStringLiteral("hesl"));
         },
         u8("Neplatné heslo")},
        {"elements nested too deep",
         [&] {
             QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>";
             for (int i = 0; i < 1100; ++i)
                 xml += "<TzdReportPage>";
             ASSERT_TRUE(writeAll(ses() + QStringLiteral("a.zd3"), xml));
         },
         u8("Neplatný formát souboru")},
        {"more text than a template may hold",
         [&] {
             const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport><TzdReportPage Name=\"Page1\">"
                                    "<TzdMemoView Name=\"Memo1\" Text=\"" +
                                    QByteArray(zd::kMaxTemplateTextBytes + 1, 'a') + "\"/></TzdReportPage></TzdReport>";
             ASSERT_TRUE(writeAll(ses() + QStringLiteral("a.zd3"), xml));
         },
         u8("Šablona obsahuje příliš mnoho textu (21 MB); načíst lze nejvýše 20 MB.")},
    };
    for (const auto& c : cases) {
        QDir(ses()).removeRecursively();
        QDir().mkpath(ses());
        c.prepare();
        ok();
        const qsizetype before = messages().size();
        auto d = list();
        ASSERT_EQ(messages().size(), before + 1) << c.what;
        EXPECT_EQ(messages().back(), heading + c.expected) << c.what;
        EXPECT_TRUE(steps.empty()) << c.what;
        // Nothing of the refused template stays loaded.
        EXPECT_TRUE(d->La_Nazev->text().isEmpty()) << c.what;
    }
}

// A script that never ends, printed from the list: with no preview to
// press Escape in, a progress window comes up after a moment, and its
// Cancel stops the script; nothing is printed.
TEST_F(ReportList, AScriptThatNeverEndsIsCancelledInTheProgressWindow)
{
    newFile();
    addRecord(QStringLiteral("K1"));
    writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("A"));
    auto d = list();
    d->zdReport1->ScriptText()->SetText(QStringLiteral("begin while True do begin end; end."));
    windows.CancelAtFirstStep = true;
    d->Akce_TiskExecute();
    EXPECT_EQ(windows.Opened, 1);
    EXPECT_TRUE(d->zdReport1->Terminated);
    EXPECT_FALSE(d->zdReport1->Preparing());
    EXPECT_EQ(windows.Window, nullptr); // closed with the preparation
    EXPECT_EQ(CountingPages::Printed, 0);
}

// A template's script that doubles a text without end is stopped once the
// text would pass 256 MB: "Tisk" shows the Czech message naming the line,
// prints nothing, and the list goes on printing.
TEST_F(ReportList, AScriptValuePastTheLimitStopsThePrintWithItsLine)
{
    newFile();
    addRecord(QStringLiteral("K1"));
    writeTemplate(QStringLiteral("a_roste.zd3"), QStringLiteral("Roste"), false, {}, [](TzdReport& r) {
        r.ScriptText()->SetText(QStringLiteral("var s: String; i: Integer;\n"
                                               "begin\n"
                                               "  s := 'ab';\n"
                                               "  for i := 1 to 40 do\n"
                                               "    s := s + s;\n"
                                               "end."));
    });
    writeTemplate(QStringLiteral("b_kody.zd3"), QStringLiteral("Kody"));
    auto d = list();
    d->show();
    ASSERT_EQ(d->La_Nazev->text(), QStringLiteral("Roste"));
    ok();
    QTest::mouseClick(d->Tl_Tisk, Qt::LeftButton);
    EXPECT_EQ(CountingPages::Printed, 0);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().back().startsWith(
        u8("Nastala(y) následující chyba(y):\r\nSkript na řádku 5 vytváří hodnotu větší než 256 MB.")))
        << messages().back().toStdString();
    // The program goes on: the next template prints.
    d->SeznamSestav->setCurrentItem(d->SeznamSestav->topLevelItem(0)->child(1));
    ASSERT_EQ(d->La_Nazev->text(), QStringLiteral("Kody"));
    QTest::mouseClick(d->Tl_Tisk, Qt::LeftButton);
    EXPECT_EQ(CountingPages::Printed, 1);
}

// A handler of the template's code memo that divides by zero, printed from
// the list in each language: the "Chyba" box names the line and column of
// the statement inside the handler, as it does for the main block.
TEST_F(ReportList, AnErrorInAnEventHandlerNamesItsLineAndColumn)
{
    struct Case {
        const char* language;
        const char* script;
        const char* position;
    };
    const Case cases[] = {
        {"PascalScript",
         "procedure KodBefore(Sender: TObject);\n"
         "var n: Integer;\n"
         "begin\n"
         "  n := 0;\n"
         "  if n = 0 then\n"
         "    n := 1 div n;\n"
         "end;\n"
         "begin\n"
         "end.",
         "6:5"},
        {"C++Script",
         "void KodBefore(TObject Sender)\n"
         "{\n"
         "  int n = 0;\n"
         "  if (n == 0)\n"
         "    n = 1 div n;\n"
         "}\n"
         "{\n"
         "}",
         "5:5"},
        {"BasicScript",
         "Sub KodBefore(Sender)\n"
         "  Dim n\n"
         "  n = 0\n"
         "  If n = 0 Then\n"
         "    n = 1 \\ n\n"
         "  End If\n"
         "End Sub",
         "5:5"},
        {"JScript",
         "function KodBefore(Sender)\n"
         "{\n"
         "  var n = 0;\n"
         "  if (n == 0)\n"
         "    n = 1 div n;\n"
         "}",
         "5:5"},
    };
    newFile();
    addRecord(QStringLiteral("K1"));
    for (const Case& c : cases) {
        writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("Deleni"), false, {}, [&c](TzdReport& r) {
            r.SetScriptLanguage(QLatin1String(c.language));
            r.ScriptText()->SetText(QString::fromLatin1(c.script));
            dynamic_cast<TzdMemoView&>(*r.FindObject(QStringLiteral("Kod"))).OnBeforePrint = QStringLiteral("KodBefore");
        });
        auto d = list();
        d->show();
        ok();
        const qsizetype before = messages().size();
        QTest::mouseClick(d->Tl_Tisk, Qt::LeftButton);
        EXPECT_EQ(CountingPages::Printed, 0) << c.language;
        ASSERT_EQ(messages().size(), before + 1) << c.language;
        const plat::ServiceCall box = ui.CallsOf(QStringLiteral("MessageBox")).back();
        EXPECT_EQ(box.caption, QStringLiteral("Chyba")) << c.language;
        EXPECT_EQ(box.text, u8("Nastala(y) následující chyba(y):\r\nDivision by zero ") + QLatin1String(c.position))
            << c.language;
    }
}

// A file that cannot be written while a template prints (here its script
// saves a list into a full disk, the file size limit standing for it) is
// told in Czech with its cause, not in the platform's English.
TEST_F(ReportList, AFileThePrintCannotWriteIsToldInCzech)
{
    newFile();
    addRecord(QStringLiteral("K1"));
    const QString out = path("vystup.txt");
    writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("Zapis"), false, {}, [&out](TzdReport& r) {
        r.ScriptText()->SetText(QStringLiteral("var l: TStringList;\n"
                                               "begin\n"
                                               "  l := TStringList.Create;\n"
                                               "  l.Add('0123456789');\n"
                                               "  l.SaveToFile('%1');\n"
                                               "end.")
                                    .arg(out));
    });
    auto d = list();
    d->show();
    ok();
    {
        const FileSizeLimit full(4);
        QTest::mouseClick(d->Tl_Tisk, Qt::LeftButton);
    }
    EXPECT_EQ(CountingPages::Printed, 0);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().back().startsWith(
        u8("Nastala(y) následující chyba(y):\r\nSoubor \"%1\" nelze uložit: soubor je příliš velký.").arg(out)))
        << messages().back().toStdString();
}

// A page's absurd column count (2147483647 in a 400-byte file) is bounded
// as the list loads the template.
TEST_F(ReportList, AnAbsurdColumnCountLoadsBounded)
{
    writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("Sloupce"));
    QByteArray xml = readAll(ses() + QStringLiteral("a.zd3"));
    ASSERT_TRUE(xml.contains("<TzdReportPage Name=\"Page1\""));
    xml.replace("<TzdReportPage Name=\"Page1\"", "<TzdReportPage Name=\"Page1\" Columns=\"2147483647\"");
    ASSERT_TRUE(writeAll(ses() + QStringLiteral("a.zd3"), xml));
    auto d = list();
    EXPECT_EQ(d->La_Nazev->text(), QStringLiteral("Sloupce"));
    auto* page = dynamic_cast<TzdReportPage*>(d->zdReport1->FindObject(QStringLiteral("Page1")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Columns(), 210);
}

TEST_F(ReportList, TemplateDeletedAfterListingClearsTheDetails)
{
    writeTemplate(QStringLiteral("a.zd3"), QStringLiteral("A"));
    writeTemplate(QStringLiteral("b.zd3"), QStringLiteral("B"));
    auto d = list();
    ASSERT_TRUE(QFile::remove(ses() + QStringLiteral("b.zd3")));
    d->SeznamSestav->setCurrentItem(d->SeznamSestav->topLevelItem(0)->child(1));
    EXPECT_TRUE(d->La_Nazev->text().isEmpty());
    EXPECT_FALSE(d->Tl_Tisk->isEnabled());
}

TEST(ReportListName, TheNameIsTheTextAfterTheMarkUpToTheNextQuote)
{
    QTemporaryDir dir;
    const struct {
        QByteArray content;
        QString name;
    } cases[] = {
        {"<zdReport ReportOptions.Name=\"Etikety\" ReportOptions.Author=\"x\"/>", "Etikety"},
        {"<zdReport reportoptions.name=\"x\"/>", ""},
        {"<zdReport ReportOptions.Name=\"bez konce", "bez konce"},
        // Read in the file's encoding, references unescaped.
        {"ReportOptions.Name=\"A &amp; B &lt;&#34;&#269;&gt;\"", u8("A & B <\"č>")},
        {u8("<?xml version=\"1.0\" encoding=\"utf-8\"?><TzdReport ReportOptions.Name=\"Štítky\"/>").toUtf8(),
         u8("Štítky")},
        {"<?xml version=\"1.0\" encoding=\"windows-1250\"?><TzdReport ReportOptions.Name=\"\x8A\x9A\"/>", u8("Šš")},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("t.zd3"));
        ASSERT_TRUE(writeAll(path, c.content));
        EXPECT_EQ(TSestavyZazaDuzudi::NazevSestavy(path), c.name) << c.content.toStdString();
    }
    EXPECT_THROW(TSestavyZazaDuzudi::NazevSestavy(dir.filePath(QStringLiteral("chybi.zd3"))), plat::Exception);
}

// ---------------------------------------------------------------- field types

namespace {

// The texts of the memos named Name on the prepared pages, in page order.
QStringList preparedTexts(TzdReport& Report, const QString& Name)
{
    QStringList texts;
    TzdCustomPreviewPages* pages = Report.ActivePreviewPages();
    for (int p = 0; pages && p < pages->GetPageCount(); ++p)
        if (TzdReportPage* page = pages->GetPage(p))
            for (TzdComponent* c : page->AllObjects())
                if (auto* m = dynamic_cast<TzdMemoView*>(c); m && m->Name() == Name)
                    texts << m->Text().trimmed();
    return texts;
}

} // namespace

// A data file with every field type, opened the program's way and printed
// from the report list: each type reaches expressions as itself, so sums
// add and maxima compare numbers and dates, and an empty value is Null
// (which the engine option turns into the type's zero).
TEST_F(ReportList, EveryFieldTypeReachesExpressionsAsItselfAndAnEmptyValueAsNull)
{
    CzechFormats czech;
    struct Case {
        const char* field;
        std::array<const char*, 6> values;
        TzdFormatKind kind;
        const char* format;
        bool convertNulls;
        const char* types;     // VarType per record
        const char* formatted; // the field through the display format, per record
        const char* summary;   // SUM|MAX (dates add up as the day numbers they are)
        const char* grid;      // the first record as the main window's grid shows it
    };
    const std::array<const char*, 6> decimals = {"3.5", "0", "10.25", "", "1", "7"};
    const Case cases[] = {
        {"fieldtype=\"i4\"", {"3", "0", "10", "", "1", "7"}, fkNumeric, "%2.2f", true, "3|3|3|3|3|3",
         "3,00|0,00|10,00||1,00|7,00", "21|10", "3"},
        {"fieldtype=\"r8\"", decimals, fkNumeric, "%2.2f", true, "5|5|5|3|5|5", "3,50|0,00|10,25||1,00|7,00",
         "21,75|10,25", "3,5"},
        // Without the engine option the empty value stays Null, and the
        // aggregates pass over it.
        {"fieldtype=\"r8\"", decimals, fkNumeric, "%2.2f", false, "5|5|5|1|5|5", "3,50|0,00|10,25||1,00|7,00",
         "21,75|10,25", "3,5"},
        {"fieldtype=\"r8\" SUBTYPE=\"Money\"", decimals, fkNumeric, "%2.2f", true, "6|6|6|3|6|6",
         "3,50|0,00|10,25||1,00|7,00", "21,75|10,25", "3,50 Kč"},
        {"fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"10\"", decimals, fkNumeric, "%2.2f", true, "5|5|5|3|5|5",
         "3,50|0,00|10,25||1,00|7,00", "21,75|10,25", "3,5"},
        // A true value counts 1 in a sum.
        {"fieldtype=\"boolean\"", {"TRUE", "FALSE", "TRUE", "", "FALSE", "TRUE"}, fkBoolean, "ne,ano", true,
         "11|11|11|11|11|11", "ano|ne|ano||ne|ano", "3|1", "True"},
        {"fieldtype=\"date\"", {"20240131", "20231224", "20240229", "", "20240101", "20240102"}, fkDateTime,
         "dd.mm.yyyy", true, "7|7|7|3|7|7", "31.01.2024|24.12.2023|29.02.2024||01.01.2024|02.01.2024",
         "31.3.2520|29.2.2024", "31.1.2024"},
        {"fieldtype=\"time\"", {"10:30:00000", "08:00:00000", "23:59:59000", "", "00:00:01000", "12:00:00000"},
         fkDateTime, "hh:nn", true, "7|7|7|3|7|7", "10:30|08:00|23:59||00:00|12:00", "1.1.1900 6:30:00|30.12.1899 23:59:59", "10:30:00"},
        {"fieldtype=\"dateTime\"",
         {"20240131T10:30:00000", "20231224T08:00:00000", "20240229T23:59:59000", "", "20240101T00:00:01000",
          "20240102T12:00:00000"},
         fkDateTime, "dd.mm.yyyy hh:nn", true, "7|7|7|3|7|7",
         "31.01.2024 10:30|24.12.2023 08:00|29.02.2024 23:59||01.01.2024 00:00|02.01.2024 12:00",
         "2.4.2520 6:30:00|29.2.2024 23:59:59", "31.1.2024 10:30:00"},
        // Texts stay texts: they join and compare as texts.
        {"fieldtype=\"string\" WIDTH=\"20\"", decimals, fkText, "", true, "256|256|256|256|256|256",
         "3.5|0|10.25||1|7", "3.5010.2517|7", "3.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.convertNulls ? "" : " without ConvertNulls"));
        ASSERT_TRUE(writeAll(path("typy.xml"), typedPacket(c.field, c.values)));
        window->OtevritSoubor(path("typy.xml"));
        ASSERT_TRUE(table().Active());
        EXPECT_EQ(window->DBGrid1->model()->index(0, 1).data().toString(), QString::fromUtf8(c.grid));
        writeTypedTemplate(ses() + QStringLiteral("typy.zd3"), c.kind, QString::fromLatin1(c.format), c.convertNulls);
        auto d = list();
        const int printed = CountingPages::Printed;
        d->Akce_TiskExecute();
        ASSERT_EQ(CountingPages::Printed, printed + 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(preparedTexts(*d->zdReport1, QStringLiteral("Typ")).join(u'|'), QString::fromLatin1(c.types));
        EXPECT_EQ(preparedTexts(*d->zdReport1, QStringLiteral("Hodnota")).join(u'|'), QString::fromUtf8(c.formatted));
        const QString summary = preparedTexts(*d->zdReport1, QStringLiteral("Souhrn")).join(u'|');
        EXPECT_EQ(summary, QString::fromUtf8(c.summary));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

// Values that do not add up name the memo and the aggregate in the error,
// which stops the preparation.
TEST_F(ReportList, AnAggregateOverValuesThatDoNotAddUpNamesTheMemoAndTheCall)
{
    ASSERT_TRUE(writeAll(path("typy.xml"), typedPacket("fieldtype=\"r8\"", {"3.5", "0", "10.25", "", "1", "7"})));
    window->OtevritSoubor(path("typy.xml"));
    const QString call = QStringLiteral("SUM(IIF(<zdDBDataset1.\"v\"> > 5, 'x', 1),MasterData1)");
    writeTypedTemplate(ses() + QStringLiteral("typy.zd3"), fkText, {}, true, u'[' + call + u']');
    auto d = list();
    ok();
    d->Akce_TiskExecute();
    EXPECT_EQ(CountingPages::Printed, 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("Souhrn: Chyba ve výrazu '") + call + QStringLiteral("': ")))
        << messages()[0].toStdString();
}

// Closing the preview of a report from the list fires the report's
// OnClosePreview once, with the preview window as Sender: by the window's
// Close button, by Escape and by the window's own close (the close box of
// the window manager).
TEST_F(ReportList, ClosingThePreviewFiresTheReportsOnClosePreviewWithTheWindow)
{
    newFile();
    addRecord(QStringLiteral("A1"));
    writeTemplate(QStringLiteral("kody.zd3"), QStringLiteral("Kody"));
    zdSetReportWindows(&windows.Program); // the program's own preview window
    const struct {
        const char* how;
        std::function<void(TzdPreviewForm&, QDialog&)> close;
    } ways[] = {
        {"Close", [](TzdPreviewForm& f, QDialog&) { QTest::mouseClick(f.Button(QStringLiteral("CancelB")), Qt::LeftButton); }},
        {"Escape", [](TzdPreviewForm& f, QDialog&) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"close box", [](TzdPreviewForm&, QDialog& d) { d.close(); }},
    };
    auto d = list();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::vector<plat::TObject*> senders;
        d->zdReport1->OnClosePreview =
            TzdCloseViewEvent([&](plat::TObject* Sender) { senders.push_back(Sender); }, nullptr, nullptr);
        plat::TComponent* window = nullptr;
        bool closed = false;
        onModal([&](QDialog& dialog) {
            auto* form = dialog.findChild<TzdPreviewForm*>();
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            window = form->WindowRef();
            // The user waits for the pages.
            EXPECT_TRUE(test::eventsUntil([&] { return form->Button(QStringLiteral("PrintB"))->isEnabled(); }));
            EXPECT_TRUE(senders.empty());
            way.close(*form, dialog);
            closed = !dialog.isVisible();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(closed) << "the window is still open";
        EXPECT_EQ(senders, std::vector<plat::TObject*>{window});
    }
}

namespace {

// The program's own preview of the templates of the list, opened by the
// list's "Náhled".
class ProgramPreview : public ReportList {
protected:
    void SetUp() override
    {
        ReportList::SetUp();
        zdSetReportWindows(&windows.Program);
    }
    void TearDown() override
    {
        d.reset();
        ReportList::TearDown();
    }

    void showList()
    {
        d = list();
        d->show();
    }
    void choose(const QString& shown)
    {
        QTreeWidgetItem* group = d->SeznamSestav->topLevelItem(0);
        for (int i = 0; group && i < group->childCount(); ++i)
            if (group->child(i)->text(0) == shown) {
                QTest::mouseClick(d->SeznamSestav->viewport(), Qt::LeftButton, {},
                                  d->SeznamSestav->visualItemRect(group->child(i)).center());
                return;
            }
        ADD_FAILURE() << shown.toStdString() << " is not listed";
    }
    // "Náhled": the user acts in the preview, then closes it.
    void preview(const std::function<void(TzdPreviewForm&, QDialog&)>& user)
    {
        bool shown = false;
        onModal([&](QDialog& dialog) {
            auto* form = dialog.findChild<TzdPreviewForm*>();
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            shown = true;
            EXPECT_TRUE(test::eventsUntil(
                [&] { return form->Button(QStringLiteral("PrintB"))->isEnabled() && !d->zdReport1->EngineRunning(); }));
            user(*form, dialog);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
        EXPECT_TRUE(shown);
    }
    // The preview of the template shown so in the list, saved as a prepared
    // report.
    void savePrepared(const QString& shown, const QString& file)
    {
        choose(shown);
        preview([&](TzdPreviewForm& form, QDialog&) {
            for (QAction* a : form.ExportPopup->actions())
                if (a->objectName() == u"SaveMI") {
                    ui.AnswerFile({file});
                    a->trigger();
                }
        });
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    // What the window shows: its pages' texts, page by page.
    static QString shownPages(TzdPreviewForm& form)
    {
        QStringList pages;
        TzdCustomPreviewPages* store = form.Preview()->PreviewPages();
        for (int i = 0; store && i < store->GetPageCount(); ++i) {
            QStringList texts;
            if (TzdReportPage* page = store->GetPage(i))
                for (TzdComponent* c : page->AllObjects())
                    if (auto* memo = dynamic_cast<TzdMemoView*>(c))
                        texts << memo->Text().trimmed();
            pages << texts.join(u' ');
        }
        return pages.join(u'|');
    }
    // Two records; the labels' template puts each on a page of its own.
    void labelsAndAnotherTemplate()
    {
        newFile();
        addRecord(QStringLiteral("A1"));
        addRecord(QStringLiteral("A2"));
        writeTemplate(QStringLiteral("code128.zd3"), u8("Štítky Code 128"), false, {}, [](TzdReport& r) {
            dynamic_cast<TzdBand*>(r.FindObject(QStringLiteral("MasterData1")))->StartNewPage = true;
        });
        writeTemplate(QStringLiteral("jina.zd3"), u8("Jiná sestava"));
        showList();
    }

    std::unique_ptr<TSestavyZazaDuzudi> d;
};

} // namespace

// In the program's preview of a template, "Otevřít" (the button or Ctrl+O)
// names the window after the prepared report it opened, or "Náhled" when
// that report has none. The prepared reports are saved from the previews
// of two other templates of the list.
TEST_F(ProgramPreview, OpeningAPreparedReportNamesThePreviewAfterIt)
{
    newFile();
    addRecord(QStringLiteral("A1"));
    writeTemplate(QStringLiteral("code128.zd3"), u8("Štítky Code 128"));
    writeTemplate(QStringLiteral("jina.zd3"), u8("Jiná sestava"));
    writeTemplate(QStringLiteral("bez.zd3"), QString());
    showList();
    const QString named = dir.filePath(QStringLiteral("jina.zp3"));
    const QString unnamed = dir.filePath(QStringLiteral("bez.zp3"));
    savePrepared(u8("Jiná sestava"), named);
    savePrepared(QStringLiteral("bez.zd3"), unnamed);

    choose(u8("Štítky Code 128"));
    preview([&](TzdPreviewForm& form, QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u8("Štítky Code 128"));
        const struct {
            bool button;
            QString file, caption;
        } steps[] = {{true, named, u8("Jiná sestava")},
                     {true, unnamed, u8("Náhled")},
                     {false, named, u8("Jiná sestava")},
                     {false, unnamed, u8("Náhled")}};
        for (const auto& step : steps) {
            SCOPED_TRACE(::testing::Message() << (step.button ? "OpenB " : "Ctrl+O ") << step.file.toStdString());
            ui.AnswerFile({step.file});
            if (step.button)
                QTest::mouseClick(form.Button(QStringLiteral("OpenB")), Qt::LeftButton);
            else
                QTest::keyClick(form.Preview()->Workspace(), Qt::Key_O, Qt::ControlModifier);
            EXPECT_EQ(ui.PendingAnswers(), 0);
            EXPECT_EQ(dialog.windowTitle(), step.caption);
        }
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

// "Otevřít" (the button or Ctrl+O) in the program's preview of a template
// that opens nothing: the file dialog cancelled, or a damaged prepared
// report chosen (its error shown). The window keeps its caption and the
// pages it showed, with the commands they allow.
TEST_F(ProgramPreview, AnOpenThatOpensNothingKeepsTheCaptionAndThePages)
{
    labelsAndAnotherTemplate();
    const QString named = dir.filePath(QStringLiteral("jina.zp3"));
    savePrepared(u8("Jiná sestava"), named);
    const QByteArray whole = readAll(named);
    // Cut in the middle of its pages; and a gzip member's start followed by
    // bytes that are no prepared report.
    static const char kNoReport[] = "\x1f\x8b\x08\x00 nothing of a report";
    const QString cut = dir.filePath(QStringLiteral("useknuta.zp3"));
    const QString garbage = dir.filePath(QStringLiteral("smeti.zp3"));
    for (const auto& [file, bytes] : {std::pair{cut, whole.left(whole.size() / 2)},
                                      std::pair{garbage, QByteArray::fromRawData(kNoReport, sizeof kNoReport - 1)}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    choose(u8("Štítky Code 128"));
    preview([&](TzdPreviewForm& form, QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u8("Štítky Code 128"));
        EXPECT_EQ(shownPages(form), QStringLiteral("A1|A2"));
        struct Step {
            const char* what;
            QString file; // empty: the file dialog cancelled
            bool button;
        };
        const Step steps[] = {{"cancelled, the button", {}, true},
                              {"cancelled, Ctrl+O", {}, false},
                              {"cut in the middle, the button", cut, true},
                              {"not a prepared report, Ctrl+O", garbage, false}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            ui.Reset();
            if (step.file.isEmpty()) {
                ui.Cancel(QStringLiteral("OpenDialog"));
            } else {
                ui.AnswerFile({step.file});
                ok(); // the error shown
            }
            if (step.button)
                QTest::mouseClick(form.Button(QStringLiteral("OpenB")), Qt::LeftButton);
            else
                QTest::keyClick(form.Preview()->Workspace(), Qt::Key_O, Qt::ControlModifier);
            EXPECT_EQ(ui.PendingAnswers(), 0);
            EXPECT_EQ(messages().size(), step.file.isEmpty() ? 0 : 1) << messages().join(u'\n').toStdString();
            EXPECT_EQ(dialog.windowTitle(), u8("Štítky Code 128"));
            EXPECT_EQ(shownPages(form), QStringLiteral("A1|A2"));
            EXPECT_EQ(form.Preview()->PageCount(), 2);
            EXPECT_EQ(form.PanelText(0), QStringLiteral("Strana 1 z 2"));
            EXPECT_TRUE(form.Button(QStringLiteral("PrintB"))->isEnabled());
        }
        // A prepared report that opens still opens after them.
        ui.Reset();
        ui.AnswerFile({named});
        QTest::mouseClick(form.Button(QStringLiteral("OpenB")), Qt::LeftButton);
        EXPECT_EQ(dialog.windowTitle(), u8("Jiná sestava"));
        EXPECT_EQ(shownPages(form), QStringLiteral("A1 A2"));
    });
}

// A prepared report opened in the preview of a template is the window's, not
// the template's: after the preview the template has its own name again (in
// its next preview as in the list) and its own settings, so that a
// dot-matrix report opened there does not make the labels print as one.
TEST_F(ProgramPreview, ATemplateKeepsItsNameAndSettingsAfterAPreparedReportWasOpenedInItsPreview)
{
    labelsAndAnotherTemplate();
    const QString named = dir.filePath(QStringLiteral("jina.zp3"));
    savePrepared(u8("Jiná sestava"), named);
    // The prepared report made a dot-matrix one with its outline shown.
    QByteArray bytes = readAll(named);
    for (const auto& [from, to] : {std::pair{"DotMatrixReport=\"0\"", "DotMatrixReport=\"1\""},
                                   std::pair{"PreviewOptions.OutlineVisible=\"0\"", "PreviewOptions.OutlineVisible=\"1\""},
                                   std::pair{"PreviewOptions.OutlineWidth=\"120\"", "PreviewOptions.OutlineWidth=\"77\""}}) {
        ASSERT_TRUE(bytes.contains(from)) << from;
        bytes.replace(from, to);
    }
    {
        QFile f(named);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    choose(u8("Štítky Code 128"));
    TzdReport& report = *d->zdReport1;
    ASSERT_FALSE(report.DotMatrixReport);
    ASSERT_FALSE(report.PreviewOptions()->OutlineVisible);
    ASSERT_EQ(report.PreviewOptions()->OutlineWidth, 120);
    preview([&](TzdPreviewForm& form, QDialog& dialog) {
        ui.AnswerFile({named});
        QTest::mouseClick(form.Button(QStringLiteral("OpenB")), Qt::LeftButton);
        EXPECT_EQ(dialog.windowTitle(), u8("Jiná sestava"));
        EXPECT_TRUE(report.DotMatrixReport); // the opened report's, while it is shown
    });
    EXPECT_EQ(d->La_Nazev->text(), u8("Štítky Code 128"));
    EXPECT_EQ(report.ReportOptions()->Name, u8("Štítky Code 128"));
    EXPECT_FALSE(report.DotMatrixReport);
    EXPECT_FALSE(report.PreviewOptions()->OutlineVisible);
    EXPECT_EQ(report.PreviewOptions()->OutlineWidth, 120);
    preview([&](TzdPreviewForm& form, QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u8("Štítky Code 128"));
        EXPECT_EQ(shownPages(form), QStringLiteral("A1|A2"));
    });
}

namespace {

// The script of the dialog pages below: key handlers that hand the control
// another key (Home goes down as End, Delete as Backspace, Down as End, Up
// is cancelled; C goes down and up as Space, K down as Space with its
// release cancelled) and another character ("a" is typed as "b", "q" and
// " " are cancelled); the page's own OnKeyDown, which hears every key
// first, turns F2 into End. Clicks are written into the edit Log.
const char kChangedKeysScript[] = R"(procedure Say(What: String);
begin
  Log.Text := Log.Text + What + ';';
end;

procedure PageKD(Sender: TObject; var Key: Word; Shift: Integer);
begin
  if Key = VK_F2 then Key := VK_END;
end;

procedure KD(Sender: TObject; var Key: Word; Shift: Integer);
begin
  if Key = VK_HOME then Key := VK_END
  else if Key = VK_DELETE then Key := VK_BACK
  else if Key = VK_DOWN then Key := VK_END
  else if Key = VK_UP then Key := 0
  else if (Key = 67) or (Key = 75) then Key := VK_SPACE;
end;

procedure KU(Sender: TObject; var Key: Word; Shift: Integer);
begin
  if Key = 67 then Key := VK_SPACE
  else if Key = 75 then Key := 0;
end;

procedure KP(Sender: TObject; var Key: Char);
begin
  if Key = 'a' then Key := 'b'
  else if (Key = 'q') or (Key = ' ') then Key := '';
end;

procedure Clicked(Sender: TObject);
begin
  Say('click:' + TComponent(Sender).Name);
end;

begin
end.)";

// A report whose dialog page the report list's "Tisk" runs first: the
// user works the page, then cancels it, so that nothing prints.
class ReportListDialogPage : public ReportList {
protected:
    void SetUp() override
    {
        dialogtemplate::startDialogControls();
        ReportList::SetUp();
        newFile();
        addRecord(QStringLiteral("A1"));
    }

    // The page D holding the controls that Add puts on it, with the
    // script's key handlers, and the edit Log.
    void writePage(const std::function<void(TzdReport&, TzdDialogPage&)>& Add,
                   const char* Script = kChangedKeysScript)
    {
        writeTemplate(QStringLiteral("dialog.zd3"), u8("Dialog"), false, {}, [&](TzdReport& r) {
            auto* page = new TzdDialogPage(&r);
            page->SetParent(&r);
            page->SetName(QStringLiteral("D"));
            page->SetBounds(0, 0, 420, 460);
            page->OnKeyDown = QStringLiteral("PageKD");
            auto* log = new TzdEditControl(&r);
            log->SetParent(page);
            log->SetName(QStringLiteral("Log"));
            log->SetBounds(250, 10, 150, 21);
            log->Ctl()->SetText(QString());
            Add(r, *page);
            r.ScriptText()->SetText(QString::fromLatin1(Script));
        });
    }

    template <class C>
    static C* put(TzdReport& Report, TzdDialogPage& Page, const char* Name, int Top, bool Keys = true)
    {
        auto* c = new C(&Report);
        c->SetParent(&Page);
        c->SetName(QString::fromLatin1(Name));
        c->SetBounds(10, Top, 150, 25);
        if (Keys) {
            c->OnKeyDown = QStringLiteral("KD");
            c->OnKeyUp = QStringLiteral("KU");
            c->OnKeyPress = QStringLiteral("KP");
        }
        return c;
    }

    // "Tisk" clicked; Steps run while the page is up and active.
    void throughTisk(const std::function<void()>& Steps)
    {
        d = list();
        d->show();
        bool ran = false;
        onModal([&](QDialog& page) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
            page.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
            m_page = &page;
            Steps();
            m_page = nullptr;
            ran = true;
            return 2; // mrCancel
        });
        QTest::mouseClick(d->Tl_Tisk, Qt::LeftButton);
        EXPECT_TRUE(ran) << "the dialog page was not shown";
        EXPECT_EQ(CountingPages::Printed, 0);
    }

    template <class C = TzdDialogControl>
    C* object(const char* Name) const
    {
        return dynamic_cast<C*>(d->zdReport1->FindObject(QString::fromLatin1(Name)));
    }
    plat::TWinControl* control(const char* Name) const
    {
        auto* o = object(Name);
        return o ? dynamic_cast<plat::TWinControl*>(o->Control()) : nullptr;
    }
    QString logText() const { return object<TzdEditControl>("Log")->Ctl()->Text(); }

    // A key as the user types it into the page's window.
    void type(Qt::Key Key) const { QTest::keyClick(m_page->windowHandle(), Key); }
    void type(std::initializer_list<Qt::Key> Keys) const
    {
        for (Qt::Key k : Keys)
            type(k);
    }
    void clickAt(QWidget* W, QPoint At) const
    {
        QTest::mouseClick(m_page->windowHandle(), Qt::LeftButton, {}, W->mapTo(m_page, At));
    }
    // The box of a check list's item, clicked.
    void clickItemBox(plat::TCheckListBox* List, int Item) const
    {
        auto* view = static_cast<QListWidget*>(List->Widget());
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view;
        option.rect = view->visualItemRect(view->item(Item));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = view->item(Item)->text();
        option.font = view->font();
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        ASSERT_FALSE(box.isEmpty());
        clickAt(view->viewport(), box.center());
    }

    std::unique_ptr<TSestavyZazaDuzudi> d;
    QDialog* m_page = nullptr;
};

} // namespace

// The user's keys on an edit of a dialog page whose OnKeyDown turns Home
// into End and Delete into Backspace: the edit acts on End and Backspace.
TEST_F(ReportListDialogPage, AnEditActsOnTheKeyItsOnKeyDownGives)
{
    writePage([](TzdReport& r, TzdDialogPage& p) { put<TzdEditControl>(r, p, "Edit1", 10); });
    QString typed, erased;
    throughTisk([&] {
        auto* edit = control("Edit1");
        edit->SetFocus();
        ASSERT_TRUE(edit->Focused());
        edit->SetCaption(QStringLiteral("abcd"));
        type({Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_X});
        typed = edit->Caption();
        type({Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Delete});
        erased = edit->Caption();
    });
    EXPECT_EQ(typed, QStringLiteral("abcdx"));
    EXPECT_EQ(erased, QStringLiteral("abdx"));
}

// A table: every control of a dialog page that hears keys x what the key
// handlers hand back, the page's and the control's: the control acts on
// the key and the character they gave, and on none they cancelled.
TEST_F(ReportListDialogPage, EveryControlActsOnTheKeysItsHandlersGive)
{
    writePage([](TzdReport& r, TzdDialogPage& p) {
        put<TzdEditControl>(r, p, "Edit1", 10);
        put<TzdMemoControl>(r, p, "Memo1", 40);
        put<TzdMaskEditControl>(r, p, "MaskEdit1", 70);
        put<TzdComboBoxControl>(r, p, "ComboBox1", 100)->Ctl()->Items()->SetText(QStringLiteral("alfa\r\nbeta\r\ngama"));
        auto* pick = put<TzdComboBoxControl>(r, p, "ComboBox2", 130);
        pick->Ctl()->SetStyle(plat::csDropDownList);
        pick->Ctl()->Items()->SetText(QStringLiteral("alfa\r\nbeta\r\ngama"));
        put<TzdListBoxControl>(r, p, "ListBox1", 160)->Ctl()->Items()->SetText(QStringLiteral("alfa\r\nbeta\r\ngama"));
        put<TzdCheckListBoxControl>(r, p, "CheckListBox1", 190)
            ->Ctl()
            ->Items()
            ->SetText(QStringLiteral("alfa\r\nbeta\r\ngama"));
        put<TzdCheckBoxControl>(r, p, "CheckBox1", 260);
        put<TzdRadioButtonControl>(r, p, "RadioButton1", 290);
        put<TzdButtonControl>(r, p, "Button1", 320)->OnClick = QStringLiteral("Clicked");
        put<TzdBitBtnControl>(r, p, "BitBtn1", 350)->OnClick = QStringLiteral("Clicked");
        put<TzdDateEditControl>(r, p, "DateEdit1", 380);
    });
    throughTisk([&] {
        for (const char* name : {"Edit1", "Memo1", "MaskEdit1", "ComboBox1"}) {
            SCOPED_TRACE(name);
            auto* box = control(name);
            box->SetFocus();
            ASSERT_TRUE(box->Focused());
            box->SetCaption(QStringLiteral("abcd"));
            const auto text = [box] {
                const QString t = box->Caption();
                return t.endsWith(QLatin1String("\r\n")) ? t.chopped(2) : t;
            };
            type({Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_X});
            EXPECT_EQ(text(), QStringLiteral("abcdx")) << "Home went down as End";
            type({Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Delete});
            EXPECT_EQ(text(), QStringLiteral("abdx")) << "Delete went down as Backspace";
            type({Qt::Key_Home, Qt::Key_A, Qt::Key_Q, Qt::Key_Up});
            EXPECT_EQ(text(), QStringLiteral("abdxb")) << "a typed as b, q cancelled";
            type({Qt::Key_Left, Qt::Key_Left, Qt::Key_F2, Qt::Key_Y});
            EXPECT_EQ(text(), QStringLiteral("abdxby")) << "the page turned F2 into End";
        }
        for (const char* name : {"ComboBox2", "ListBox1", "CheckListBox1"}) {
            SCOPED_TRACE(name);
            auto* list = control(name);
            const auto index = [list] {
                if (auto* l = dynamic_cast<plat::TCustomListBox*>(list))
                    return l->ItemIndex();
                return static_cast<plat::TCustomComboBox*>(list)->ItemIndex();
            };
            if (auto* l = dynamic_cast<plat::TCustomListBox*>(list))
                l->SetItemIndex(0);
            else
                static_cast<plat::TCustomComboBox*>(list)->SetItemIndex(0);
            list->SetFocus();
            ASSERT_TRUE(list->Focused());
            type(Qt::Key_Down);
            EXPECT_EQ(index(), 2) << "Down went down as End";
            type(Qt::Key_Up);
            EXPECT_EQ(index(), 2) << "Up was cancelled";
            type(Qt::Key_A);
            EXPECT_EQ(index(), 1) << "a was typed as b, which finds beta";
        }
        // C typed twice: a check box is checked and unchecked again, a
        // radio button checked and kept so, a button clicked each time, a
        // check list's item checked and unchecked. Then the cancelled Space
        // character and K, whose release was cancelled: a button goes down
        // and is not let go, a check list's item is checked as Space goes
        // down.
        const struct {
            const char* name;
            bool first;
            bool second;
            bool third;
            bool clicks;
        } buttons[] = {{"CheckBox1", true, false, false, false}, {"RadioButton1", true, true, true, false},
                       {"Button1", false, false, false, true}, {"BitBtn1", false, false, false, true},
                       {"CheckListBox1", true, false, true, false}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.name);
            auto* button = control(b.name);
            button->SetFocus();
            ASSERT_TRUE(button->Focused());
            const auto checked = [button] {
                if (auto* l = dynamic_cast<plat::TCheckListBox*>(button))
                    return l->Checked(1);
                return static_cast<QAbstractButton*>(button->Widget())->isChecked();
            };
            const QString clickLine = QStringLiteral("click:") + QString::fromLatin1(b.name) + u';';
            const bool clicks = b.clicks;
            object<TzdEditControl>("Log")->Ctl()->SetText(QString());
            type(Qt::Key_C);
            EXPECT_EQ(checked(), b.first);
            EXPECT_EQ(logText().count(clickLine), clicks ? 1 : 0) << logText().toStdString();
            type(Qt::Key_C);
            EXPECT_EQ(checked(), b.second);
            EXPECT_EQ(logText().count(clickLine), clicks ? 2 : 0) << logText().toStdString();
            type(Qt::Key_Space);
            type(Qt::Key_K);
            EXPECT_EQ(checked(), b.third);
            EXPECT_EQ(logText().count(clickLine), clicks ? 2 : 0) << logText().toStdString();
        }
        // The date picker: Page Up steps the date, Down went down as End
        // and steps nothing, Up was cancelled.
        auto* picker = object<TzdDateEditControl>("DateEdit1")->Ctl();
        picker->SetFocus();
        ASSERT_TRUE(picker->Focused());
        const double start = picker->Date();
        type(Qt::Key_PageUp);
        const double stepped = picker->Date();
        EXPECT_NE(stepped, start) << "the picker acts on the keys";
        type({Qt::Key_Down, Qt::Key_Up});
        EXPECT_EQ(picker->Date(), stepped);
    });
}

// An OnKeyPress that hands back Enter or Backspace as the character
// typed: a memo breaks the line at ";", and an edit and a memo erase
// backwards at "x", as they do when the user types those characters.
TEST_F(ReportListDialogPage, AControlActsOnTheEnterOrBackspaceItsOnKeyPressGives)
{
    static const char script[] = R"(procedure PageKD(Sender: TObject; var Key: Word; Shift: Integer);
begin
end;

procedure KP(Sender: TObject; var Key: Char);
begin
  if Key = ';' then Key := #13
  else if Key = 'x' then Key := #8;
end;

begin
end.)";
    writePage(
        [](TzdReport& r, TzdDialogPage& p) {
            put<TzdEditControl>(r, p, "Edit1", 10, false)->OnKeyPress = QStringLiteral("KP");
            put<TzdMemoControl>(r, p, "Memo1", 40, false)->OnKeyPress = QStringLiteral("KP");
        },
        script);
    QString edit, memo;
    throughTisk([&] {
        auto* e = control("Edit1");
        e->SetFocus();
        ASSERT_TRUE(e->Focused());
        e->SetCaption(QStringLiteral("abcd"));
        type({Qt::Key_End, Qt::Key_Left, Qt::Key_X});
        edit = e->Caption();
        auto* m = control("Memo1");
        m->SetFocus();
        ASSERT_TRUE(m->Focused());
        m->SetCaption(QStringLiteral("abcd"));
        type({Qt::Key_End, Qt::Key_Semicolon, Qt::Key_E, Qt::Key_F, Qt::Key_X});
        memo = m->Caption();
    });
    EXPECT_EQ(edit, QStringLiteral("abd"));
    EXPECT_EQ(memo, QStringLiteral("abcd\r\ne\r\n"));
}

// A check box and a check list box that allow grey, each clicked and then
// given Space: unchecked, checked, grey, unchecked again.
TEST_F(ReportListDialogPage, ACheckListBoxThatAllowsGreyTurnsGreyAsACheckBoxDoes)
{
    writePage([](TzdReport& r, TzdDialogPage& p) {
        put<TzdCheckBoxControl>(r, p, "CheckBox1", 10, false)->Ctl()->SetAllowGrayed(true);
        auto* list = put<TzdCheckListBoxControl>(r, p, "CheckListBox1", 40, false);
        list->Ctl()->SetAllowGrayed(true);
        list->Ctl()->Items()->SetText(QStringLiteral("jedna\r\ndva"));
        put<TzdCheckListBoxControl>(r, p, "CheckListBox2", 140, false)
            ->Ctl()
            ->Items()
            ->SetText(QStringLiteral("jedna\r\ndva"));
    });
    const std::vector<plat::TCheckBoxState> cycle = {plat::cbChecked, plat::cbGrayed, plat::cbUnchecked,
                                                     plat::cbChecked};
    throughTisk([&] {
        auto* check = object<TzdCheckBoxControl>("CheckBox1")->Ctl();
        auto* list = object<TzdCheckListBoxControl>("CheckListBox1")->Ctl();
        auto* two = object<TzdCheckListBoxControl>("CheckListBox2")->Ctl();
        ASSERT_TRUE(list->AllowGrayed()) << "AllowGrayed came back from the file";
        for (size_t i = 0; i < cycle.size(); ++i) {
            SCOPED_TRACE(i);
            clickAt(check->Widget(), QPoint(6, 8));
            EXPECT_EQ(check->State(), cycle[i]);
            clickItemBox(list, 0);
            EXPECT_EQ(list->State(0), cycle[i]);
            EXPECT_EQ(list->State(1), plat::cbUnchecked);
        }
        // Space on the current item.
        list->SetFocus();
        list->SetItemIndex(1);
        for (size_t i = 0; i < cycle.size(); ++i) {
            SCOPED_TRACE(i);
            type(Qt::Key_Space);
            EXPECT_EQ(list->State(1), cycle[i]);
        }
        // Without AllowGrayed a click only checks and unchecks.
        for (plat::TCheckBoxState s : {plat::cbChecked, plat::cbUnchecked, plat::cbChecked}) {
            clickItemBox(two, 1);
            EXPECT_EQ(two->State(1), s);
        }
    });
}
