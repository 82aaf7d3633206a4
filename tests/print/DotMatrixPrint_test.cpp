// A dot-matrix export printed raw into the sandbox: one job per copy,
// titled with the report's name, carrying the init string and the page.

#include "CupsSandbox.h"
#include "../TestUtil.h"
#include "SyntheticPages.h"
#include "ScriptedServices.h"
#include "Streams.h"
#include "zdClass_options.h"
#include "zdClass_report.h"
#include "zdClass_band.h"
#include "zdDMPClass.h"
#include "zdDMPExport.h"
#include "zdEngine.h"
#include "Modal.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"
#include "zdPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <csignal>

using namespace plat;
using namespace printtest;
using printtest::SyntheticPages;

namespace {

TEST_F(SandboxTest, DotMatrixCopiesAreRawJobsTitledWithTheReport)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    TzdPrinters* printers = zdPrinters();
    if (printers->IndexOf(QStringLiteral("ZdA4")) < 0)
        printers->FillPrinters();
    printers->SetPrinterIndex(printers->IndexOf(QStringLiteral("ZdA4")));
    ASSERT_TRUE(printers->HasRealPrinters());

    TzdReport report;
    report.ReportOptions()->Name = QStringLiteral("Faktura");
    TzdDMPPage page(nullptr);
    page.SetWidth(96);
    page.SetHeight(34);
    auto* memo = new TzdDMPMemoView(&page);
    memo->SetParent(&page);
    memo->WordWrap = false;
    memo->SetBounds(0, 0, 48, 17);
    memo->SetText(QStringLiteral("Ahoj"));

    TzdDotMatrixExport exp(nullptr);
    exp.Report = &report;
    exp.EscModel = 1;
    exp.InitString = QStringLiteral("INIT");
    exp.SetCopies(2);
    ASSERT_TRUE(exp.StartExport());
    const QString temp = exp.FileName;
    exp.OpenPage(&page, 0);
    exp.WriteObject(memo);
    exp.ClosePage(&page, 0);
    exp.FinishExport();
    EXPECT_FALSE(QFile::exists(temp));

    const QList<CapturedJob> jobs = WaitForJobs(QStringLiteral("ZdA4"), 2);
    ASSERT_EQ(jobs.size(), 2);
    for (const CapturedJob& job : jobs) {
        EXPECT_EQ(job.title, QStringLiteral("Faktura"));
        EXPECT_EQ(job.data, QByteArray("INIT\x1b@INITAhoj\r\n\x0c"));
    }
}

// Printing a dot-matrix report goes through the dot-matrix export with the
// print options' printer, dialog choice and pages, as a print for the
// report's events.
TEST_F(SandboxTest, DotMatrixReportPrintsThroughTheDotMatrixExport)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    TzdPrinters* printers = zdPrinters();
    if (printers->IndexOf(QStringLiteral("ZdA4")) < 0)
        printers->FillPrinters();
    printers->SetPrinterIndex(printers->IndexOf(QStringLiteral("ZdA4")));

    TzdReport report;
    report.DotMatrixReport = true;
    SyntheticPages store(3, {}, &report);
    store.Options.ShowDialog = false;
    store.Options.PageNumbers = QStringLiteral("2-3");
    store.Options.Printer = QStringLiteral("ZdLetter");
    QTemporaryDir dir;
    TzdDotMatrixExport exp(nullptr);
    exp.SaveToFile = true;
    exp.FileName = dir.filePath(QStringLiteral("out.prn"));
    std::vector<int> exported;
    store.OnExportPage = [&](TzdCustomExportFilter* filter, int index) {
        EXPECT_EQ(filter, &exp);
        exported.push_back(index);
    };
    EXPECT_TRUE(store.Print());
    EXPECT_EQ(exported, (std::vector<int>{1, 2}));
    EXPECT_EQ(exp.Report, &report);
    EXPECT_FALSE(exp.ShowDialog);
    EXPECT_EQ(printers->CurrentPrinter()->Name(), QStringLiteral("ZdLetter"));
    EXPECT_EQ(store.BeforeEvents, 1);
    EXPECT_EQ(store.AfterEvents, 1);
    QFile out(exp.FileName);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("\x0c\x0c")); // "None": a form feed per page
    EXPECT_TRUE(store.Drawn.empty());

    // Another report prints on the printer, not through the export.
    report.DotMatrixReport = false;
    exported.clear();
    store.Options.Printer.clear();
    store.Options.PageNumbers = QStringLiteral("1");
    EXPECT_TRUE(store.Print());
    EXPECT_TRUE(exported.empty());
    EXPECT_EQ(store.Drawn, (std::vector<int>{0}));
}

// Without the dot-matrix export a dot-matrix report prints as any other.
TEST(DotMatrixPrint, NoExportNoDotMatrixBranch)
{
    TzdReport report;
    report.DotMatrixReport = true;
    SyntheticPages store(1, {}, &report);
    ASSERT_EQ(zd::DotMatrixExportFilter(), nullptr);
    zd::PrintSettings options;
    bool printed = true;
    EXPECT_FALSE(store.PrintDotMatrix(options, printed));
    TzdDotMatrixExport exp(nullptr);
    EXPECT_EQ(zd::DotMatrixExportFilter(), &exp);
}

// A prepared dot-matrix report of one page per text: a bold memo of four
// cells, two cells into the printable area.
void savePreparedDotMatrix(const QString& File, const QStringList& Texts)
{
    zd::startReportUnit();
    zd::startDotMatrixUnit();
    TzdReport report;
    auto* page = new TzdDMPPage(&report);
    page->SetName(QStringLiteral("Page1"));
    // The printable area starts one cell in.
    page->LeftMargin = zd1CharX / zd01cm;
    page->TopMargin = 0;
    auto* band = new TzdMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 0, 300, 17);
    auto* memo = new TzdDMPMemoView(band);
    memo->SetName(QStringLiteral("Memo1"));
    memo->WordWrap = false;
    memo->SetBounds(2 * zd1CharX, 0, 4 * zd1CharX, zd1CharY);
    memo->SetFontStyle({fsxBold});
    TzdPreviewPages pages(&report);
    pages.Initialize();
    pages.RegisterSourcePage(page);
    for (const QString& text : Texts) {
        pages.PageAddMode = pamAppend;
        pages.AddPage(page);
        memo->SetText(text);
        pages.AddObject(band);
    }
    pages.FinishPreparing();
    pages.SaveToFile(File);
}

// zdreport --dotmatrix exports a prepared dot-matrix report into a file.
TEST(DotMatrixTool, ExportsAPreparedReportIntoAFile)
{
    const QString tool = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
    if (!QFile::exists(tool))
        GTEST_SKIP() << "zdreport is not built";
    QTemporaryDir dir;
    const QString prepared = dir.filePath(QStringLiteral("faktura.zp3"));
    savePreparedDotMatrix(prepared, {QStringLiteral("Jedna"), QStringLiteral("Dva")});
    const QString out = dir.filePath(QStringLiteral("out.prn"));
    EXPECT_EQ(printtest::Run(QStringLiteral("%1 --dotmatrix '%2' --dmp-printer 1 '%3'").arg(tool, out, prepared)), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The blank of the memo's own last cell stays before the style's end.
    EXPECT_EQ(f.readAll(), QByteArray("\x1b@   \x1b\x45Jedn\x1b\x46\r\n\x0c   \x1b\x45" "Dva \x1b\x46\r\n\x0c"));

    EXPECT_EQ(printtest::Run(QStringLiteral("%1 --dotmatrix '%2' --dmp-printer 9 '%3' 2>/dev/null").arg(tool, out, prepared)), 2);
    EXPECT_EQ(printtest::Run(QStringLiteral("%1 --dotmatrix '%2' template.zd3 2>/dev/null").arg(tool, out)), 1);
}


// The export writes beside the file and puts the whole output in its place
// at the end: an export killed at any moment leaves the previous file as it
// was, or the complete new one.
TEST(DotMatrixTool, AKilledExportLeavesThePreviousFileOrTheWholeNewOne)
{
    const QString tool = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
    if (!QFile::exists(tool))
        GTEST_SKIP() << "zdreport is not built";
    QTemporaryDir dir;
    const QString prepared = dir.filePath(QStringLiteral("dlouha.zp3"));
    QStringList texts;
    for (int i = 0; i < 4000; ++i)
        texts << QStringLiteral("R%1").arg(i);
    savePreparedDotMatrix(prepared, texts);
    const QString out = dir.filePath(QStringLiteral("out.prn"));
    const QStringList args{QStringLiteral("--dotmatrix"), out, QStringLiteral("--dmp-printer"), QStringLiteral("1"),
                           prepared};
    QProcess whole;
    whole.start(tool, args);
    ASSERT_TRUE(whole.waitForFinished(-1));
    ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardError().toStdString();
    const QByteArray complete = fileBytes(out);
    ASSERT_EQ(complete.count('\x0c'), 4000); // a form feed ends each page

    const QByteArray previous("the previous output\r\n");
    // Kills spread over the export's run, the first before it writes.
    for (int delay : {0, 40, 80, 120, 160, 220, 300, 400}) {
        SCOPED_TRACE(delay);
        ASSERT_TRUE(writeAll(out, previous));
        QProcess run;
        run.start(tool, args);
        ASSERT_TRUE(run.waitForStarted());
        QThread::msleep(delay);
        ::kill(pid_t(run.processId()), SIGKILL);
        run.waitForFinished(-1);
        const QByteArray left = fileBytes(out);
        EXPECT_TRUE(left == previous || left == complete) << left.size() << " bytes";
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("out.prn")),
              QStringList{QStringLiteral("out.prn")});
}

// A full disk (here: the process may write only a few bytes into a file)
// fails the export with a message naming the file and the cause; the
// previous file stays and no temporary file is left.
TEST(DotMatrixExportFile, AFullDiskKeepsThePreviousFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString prepared = dir.filePath(QStringLiteral("r.zp3"));
    QStringList texts;
    for (int i = 0; i < 400; ++i)
        texts << QStringLiteral("R%1").arg(i);
    savePreparedDotMatrix(prepared, texts);
    const QString out = dir.filePath(QStringLiteral("out.prn"));
    ASSERT_TRUE(writeAll(out, "previous"));
    ScriptedServices ui;
    ScopedServices use(ui);
    TzdReport report;
    TzdPreviewPages pages(&report);
    pages.LoadFromFile(prepared, true);
    TzdDotMatrixExport exp(nullptr);
    exp.ShowDialog = false;
    exp.UseIniSettings = false;
    exp.SaveToFile = true;
    exp.FileName = out;
    bool exported = true;
    {
        const FileSizeLimit full(1024);
        exported = pages.Export(&exp);
    }
    EXPECT_FALSE(exported);
    EXPECT_EQ(fileBytes(out), "previous");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("out.prn"), QStringLiteral("r.zp3")}));
    const std::vector<ServiceCall> shown = ui.CallsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(shown.size(), 1u);
    // The window is Czech: the failure is told in Czech.
    EXPECT_TRUE(shown[0].text.contains(
        QString::fromUtf8("Soubor \"%1\" nelze uložit: soubor je příliš velký.").arg(out)))
        << shown[0].text.toStdString();
}

// A template is prepared first; the page's font style reaches its memo.
TEST(DotMatrixTool, PreparesATemplateAndExportsIt)
{
    const QString tool = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("dmp.zd3"));
    {
        zd::startDotMatrixUnit();
        TzdReport report;
        report.DotMatrixReport = true;
        auto* page = new TzdDMPPage(&report);
        page->SetParent(&report);
        page->SetName(QStringLiteral("Page1"));
        page->LeftMargin = zd1CharX / zd01cm;
        page->TopMargin = 0;
        page->SetFontStyle({fsxBold});
        auto* band = new TzdReportTitle(page);
        band->SetParent(page);
        band->SetName(QStringLiteral("ReportTitle1"));
        band->SetBounds(0, 0, 300, 17);
        auto* memo = new TzdDMPMemoView(band);
        memo->SetParent(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->WordWrap = false;
        memo->SetBounds(2 * zd1CharX, 0, 4 * zd1CharX, zd1CharY);
        memo->SetText(QStringLiteral("S[Page#]/[Page#]"));
        memo->SetParentFont(true);
        report.SaveToFile(templ);
    }
    const QString out = dir.filePath(QStringLiteral("out.prn"));
    ASSERT_EQ(printtest::Run(QStringLiteral("%1 --dotmatrix '%2' --dmp-printer 1 '%3'").arg(tool, out, templ)), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The page's bold covers the whole line, the margin's blank cells too.
    EXPECT_EQ(f.readAll(), QByteArray("\x1b@\x1b\x45   S1/1\x1b\x46\r\n\x0c"));
}

// A stretched data band of two rows on a dot-matrix page, one cell in from
// the page's left: "abc" in a memo of one row with its bottom line (drawn in
// the row below the memo), and "def" five cells further right, likewise, for
// the tests that give it the band's whole height.
void startUnderlinedRowsUnits()
{
    zd::startReportUnit();
    zd::startEngineUnit();
    zd::startDotMatrixUnit();
}

void buildUnderlinedRows(TzdReport& Report)
{
    Report.DotMatrixReport = true;
    auto* page = new TzdDMPPage(&Report);
    page->SetParent(&Report);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = zd1CharX / zd01cm;
    page->TopMargin = 0;
    auto* band = new TzdMasterData(page);
    band->SetParent(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 0, 300, zd1CharY);
    band->Stretched = true;
    band->SetRowCount(2);
    const auto memo = [band](const QString& name, int column, const QString& text) {
        auto* m = new TzdDMPMemoView(band);
        m->SetParent(band);
        m->SetName(name);
        m->WordWrap = false;
        m->SetBounds(column * zd1CharX, 0, 3 * zd1CharX, zd1CharY);
        m->SetText(text);
        m->Frame()->Typ = TzdFrameTypes{ftBottom};
        return m;
    };
    memo(QStringLiteral("Memo1"), 0, QStringLiteral("abc"));
    memo(QStringLiteral("Memo2"), 5, QStringLiteral("def"));
}

// The bottom line of a dot-matrix memo takes its own row of the band: the
// stretched band is two rows high, and the second record's "abc" stands
// below the first one's line, not under it.
TEST(DotMatrixTool, AMemosBottomLineTakesARowOfItsBand)
{
    const QString tool = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("radky.zd3"));
    startUnderlinedRowsUnits();
    {
        TzdReport report;
        buildUnderlinedRows(report);
        report.SaveToFile(templ);
    }
    QProcess prepare;
    prepare.start(tool, {QStringLiteral("prepare"), templ, QStringLiteral("--dump"), QStringLiteral("-")});
    ASSERT_TRUE(prepare.waitForFinished(-1));
    ASSERT_EQ(prepare.exitCode(), 0) << prepare.readAllStandardError().toStdString();
    const QByteArray dump = prepare.readAllStandardOutput();
    QStringList bands, memos;
    for (const QString& line : QString::fromUtf8(dump).split(u'\n')) {
        const QStringList f = line.split(u' ');
        if (f.size() >= 8 && f[3] == u"MasterData1")
            bands << f[5] + u' ' + f[7];
        if (f.size() >= 8 && f[3] == u"Memo1")
            memos << f[5] + u' ' + f[7];
    }
    EXPECT_EQ(bands, (QStringList{QStringLiteral("0.00 34.00"), QStringLiteral("34.00 34.00")}))
        << dump.toStdString();
    EXPECT_EQ(memos, (QStringList{QStringLiteral("0.00 17.00"), QStringLiteral("0.00 17.00")}));

    const QString out = dir.filePath(QStringLiteral("out.prn"));
    ASSERT_EQ(printtest::Run(QStringLiteral("%1 --dotmatrix '%2' --dmp-printer 0 '%3'").arg(tool, out, templ)), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(" abc  def\r\n ---  ---\r\n abc  def\r\n ---  ---\r\n\x0c"));
}

// A memo with its bottom line that takes the band's whole height leaves the
// row of its line inside the band: it stays one row high, its line in the
// band's second row, where the next record would otherwise start under it.
TEST(DotMatrixPrint, AMemoOfTheWholeBandKeepsTheRowOfItsBottomLine)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    startUnderlinedRowsUnits();
    TzdReport report;
    buildUnderlinedRows(report);
    auto* grown = dynamic_cast<TzdDMPMemoView*>(report.FindObject(QStringLiteral("Memo2")));
    ASSERT_NE(grown, nullptr);
    grown->SetStretchMode(smMaxHeight);
    ASSERT_TRUE(report.Prepare()) << report.ErrorList().join(u'\n').toStdString();
    TzdDotMatrixExport exp(nullptr);
    exp.ShowDialog = false;
    exp.UseIniSettings = false;
    auto stream = std::make_unique<plat::TMemoryStream>();
    plat::TMemoryStream* written = stream.get();
    exp.OutputStream = std::move(stream);
    ASSERT_TRUE(report.ActivePreviewPages()->Export(&exp));
    EXPECT_EQ(QByteArray(written->Memory(), int(written->Size())),
              QByteArray(" abc  def\r\n ---  ---\r\n abc  def\r\n ---  ---\r\n\x0c"));
}

// The band's lowest objects: a plain "abc" first, then "def" with its bottom
// line. The row of that line belongs to the band whichever of them comes
// first: the second record's "abc" stands below the first one's line.
TEST(DotMatrixPrint, TheBottomLineTakesItsRowBehindAPlainMemoOfTheSameBottom)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    startUnderlinedRowsUnits();
    TzdReport report;
    buildUnderlinedRows(report);
    auto* plain = dynamic_cast<TzdDMPMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(plain, nullptr);
    plain->Frame()->Typ = TzdFrameTypes{};
    ASSERT_TRUE(report.Prepare()) << report.ErrorList().join(u'\n').toStdString();
    TzdDotMatrixExport exp(nullptr);
    exp.ShowDialog = false;
    exp.UseIniSettings = false;
    auto stream = std::make_unique<plat::TMemoryStream>();
    plat::TMemoryStream* written = stream.get();
    exp.OutputStream = std::move(stream);
    ASSERT_TRUE(report.ActivePreviewPages()->Export(&exp));
    EXPECT_EQ(QByteArray(written->Memory(), int(written->Size())),
              QByteArray(" abc  def\r\n      ---\r\n abc  def\r\n      ---\r\n\x0c"));
}

// The prepared report printed from the preview window's print button
// through the dot-matrix dialog with the "None" commands into File: the
// bytes written (empty when a step failed, which is reported).
QByteArray printedFromThePreview(TzdReport& report, ScriptedServices& ui, const QString& File)
{
    TzdDotMatrixExport exp(nullptr);
    ui.AnswerFile({File});
    bool asked = false;
    ScopedModalRunner runner([&](QDialog& d) {
        asked = true;
        auto* commands = d.findChild<QComboBox*>(QStringLiteral("EscCB"));
        auto* toFile = d.findChild<QCheckBox*>(QStringLiteral("SaveToFileCB"));
        EXPECT_TRUE(commands && toFile);
        if (!commands || !toFile)
            return 2;
        commands->setCurrentIndex(0);
        toFile->setChecked(true);
        return 1;
    });
    TzdPreviewForm form;
    form.Init(&report, report.ActivePreviewPages());
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    QToolButton* print = form.Button(QStringLiteral("PrintB"));
    EXPECT_NE(print, nullptr);
    if (!print)
        return {};
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(asked);
    QFile f(File);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << File.toStdString();
    return f.readAll();
}

// A stretched data band that may split, on a page of ten rows: a memo of
// six wrapped rows with its bottom line, three records. A part of the band
// that ends a page keeps the row of its line on the page, and the part on
// the next page takes that row too: no line falls past the page's last row
// and none covers the next record's first row.
TEST_F(SandboxTest, ASplitBandKeepsTheRowOfItsMemosBottomLineInEachPart)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    TzdPrinters* printers = zdPrinters();
    if (printers->IndexOf(QStringLiteral("ZdA4")) < 0)
        printers->FillPrinters();
    printers->SetPrinterIndex(printers->IndexOf(QStringLiteral("ZdA4")));
    startUnderlinedRowsUnits();
    QTemporaryDir dir;
    TzdReport report;
    report.IniFile = dir.filePath(QStringLiteral("ZazaDuzudi.ini"));
    report.DotMatrixReport = true;
    report.PreviewOptions()->Maximized = false;
    auto* page = new TzdDMPPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    page->SetPaperHeight(10 * zd1CharY / zd01cm);
    auto* band = new TzdMasterData(page);
    band->SetParent(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 0, 300, zd1CharY);
    band->Stretched = true;
    band->AllowSplit = true;
    band->SetRowCount(3);
    auto* m = new TzdDMPMemoView(band);
    m->SetParent(band);
    m->SetName(QStringLiteral("Memo1"));
    m->WordWrap = true;
    m->SetStretchMode(smActualHeight);
    m->SetBounds(0, 0, 4 * zd1CharX, zd1CharY);
    m->SetText(QStringLiteral("aaa bbb ccc ddd eee fff"));
    m->Frame()->Typ = TzdFrameTypes{ftBottom};
    ASSERT_TRUE(report.Prepare()) << report.ErrorList().join(u'\n').toStdString();
    // Printed from the preview window with the "None" commands into a file.
    const QByteArray out = printedFromThePreview(report, ui, dir.filePath(QStringLiteral("zaznamy.prn")));
    // The first record whole; the second's first two rows and its line end
    // the page, the rest starts the next; the third likewise.
    const QList<QByteArray> pages = out.split('\x0c');
    ASSERT_EQ(pages.size(), 4) << out.toStdString();
    EXPECT_EQ(pages[0], "aaa\r\nbbb\r\nccc\r\nddd\r\neee\r\nfff\r\n----\r\naaa\r\nbbb\r\n----\r\n");
    EXPECT_EQ(pages[1], "ccc\r\nddd\r\neee\r\nfff\r\n----\r\naaa\r\nbbb\r\nccc\r\nddd\r\n----\r\n");
    EXPECT_EQ(pages[2], "eee\r\nfff\r\n----\r\n");
    EXPECT_EQ(pages[3], "");
}

// Printed from the preview window through the dot-matrix dialog with the
// "None" commands into a file: a row of a plain "abc" and a bold "Bold"
// shorter than its box ends with the text, the blanks of the bold box and
// of the plain cells after it gone.
TEST_F(SandboxTest, APrintedRowEndsWithItsTextUnderTheNonePrinter)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    TzdPrinters* printers = zdPrinters();
    if (printers->IndexOf(QStringLiteral("ZdA4")) < 0)
        printers->FillPrinters();
    printers->SetPrinterIndex(printers->IndexOf(QStringLiteral("ZdA4")));
    startUnderlinedRowsUnits();
    QTemporaryDir dir;
    TzdReport report;
    report.IniFile = dir.filePath(QStringLiteral("ZazaDuzudi.ini"));
    report.DotMatrixReport = true;
    report.PreviewOptions()->Maximized = false;
    auto* page = new TzdDMPPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = page->TopMargin = 0;
    auto* band = new TzdReportTitle(page);
    band->SetParent(page);
    band->SetName(QStringLiteral("ReportTitle1"));
    band->SetBounds(0, 0, 400, zd1CharY);
    const auto memo = [band](const QString& name, int column, const QString& text) {
        auto* m = new TzdDMPMemoView(band);
        m->SetParent(band);
        m->SetName(name);
        m->WordWrap = false;
        m->SetBounds(column * zd1CharX, 0, 10 * zd1CharX, zd1CharY);
        m->SetText(text);
        return m;
    };
    memo(QStringLiteral("Memo1"), 0, QStringLiteral("abc"));
    memo(QStringLiteral("Memo2"), 20, QStringLiteral("Bold"))->SetFontStyle({fsxBold});
    ASSERT_TRUE(report.Prepare()) << report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(printedFromThePreview(report, ui, dir.filePath(QStringLiteral("radek.prn"))),
              "abc" + QByteArray(17, ' ') + "Bold\r\n\x0c");
}

} // namespace
