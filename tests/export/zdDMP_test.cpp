// Dot-matrix objects, printer definitions and the export's byte stream.

#include "Exceptions.h"
#include "IniFiles.h"
#include "zdClass_report.h"
#include "zdDsgnIntf.h"
#include "ScriptedServices.h"
#include "Streams.h"
#include "zdClass_fill.h"
#include "zdDMPExport.h"
#include "zdPrinter.h"
#include "zdPreviewPages.h"
#include "zdDMPClass.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>

namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// Returns an empty array when the file is missing or unreadable, so a comparison against a missing
// golden file fails rather than throwing.
QByteArray dataFile(const char* name)
{
    QFile f(QStringLiteral(SORVAMET_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A dot-matrix page of Cols x Rows cells with its export writing to memory.
struct Fixture {
    explicit Fixture(int cols = 20, int rows = 5)
    {
        // The page size is a whole number of cells, so the export's grid matches the columns and
        // rows the tests count in.
        page = std::make_unique<TzdDMPPage>(nullptr);
        page->SetWidth(cols * zd1CharX);
        page->SetHeight(rows * zd1CharY);
        exp = std::make_unique<TzdDotMatrixExport>(nullptr);
        // The export takes ownership of the memory stream, so a raw pointer is kept to read the
        // bytes back after FinishExport.
        auto out = std::make_unique<plat::TMemoryStream>();
        stream = out.get();
        exp->OutputStream = std::move(out);
    }
    // Places a memo in cell units. WordWrap is turned off so that a text wider than its box stays
    // on one line unless a test sets otherwise.
    TzdDMPMemoView* memo(int col, int row, int cols, int rows, const QString& text)
    {
        auto* m = new TzdDMPMemoView(page.get());
        m->SetParent(page.get());
        m->WordWrap = false;
        m->SetBounds(col * zd1CharX, row * zd1CharY, cols * zd1CharX, rows * zd1CharY);
        m->SetText(text);
        return m;
    }
    // Drives the export in the order it needs: StartExport, OpenPage, one WriteObject per object
    // on the page, ClosePage, then FinishExport. The result is everything written to the memory
    // stream, including the closing form feed when the printer definition has one.
    QByteArray run()
    {
        EXPECT_TRUE(exp->StartExport());
        exp->OpenPage(page.get(), 0);
        // Iterates over a copy of the page's object list rather than over the page's own
        // container.
        for (TzdComponent* obj : std::vector<TzdComponent*>(page->AllObjects()))
            exp->WriteObject(obj);
        exp->ClosePage(page.get(), 0);
        exp->FinishExport();
        // The cast holds because the constructor made this stream as a TMemoryStream.
        return QByteArray(static_cast<plat::TMemoryStream*>(stream)->Memory(), int(stream->Size()));
    }
    std::unique_ptr<TzdDMPPage> page;
    std::unique_ptr<TzdDotMatrixExport> exp;
    plat::TStream* stream = nullptr;
};

// Commands are written either as decimal codes after '#' or as hex pairs. "#$41" takes a hex value
// after the '#'. A trailing odd nibble, as in "1B4", is dropped. "#283" yields 1b because 283 is
// 256 + 27 and only the low byte is kept. An empty text gives no bytes.
TEST(DMPCommand, DecodingTable)
{
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {{"#27#64", "1b40"}, {"1B40", "1b40"}, {"#27", "1b"}, {"1B4", "1b"}, {"#283", "1b"},
                 {"#27#$41", "1b41"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(zd::DecodeDMPCommand(QString::fromLatin1(c.text)), hex(c.bytes)) << c.text;
    // A '#' with nothing after it, a character that is not a hex digit, and a '#' followed by a
    // letter each throw EConvertError instead of yielding partial bytes.
    for (const char* bad : {"#27#", "1G", "#x"})
        EXPECT_THROW(zd::DecodeDMPCommand(QString::fromLatin1(bad)), plat::EConvertError) << bad;
}

// The expected values are multiples of 9.6 across and 17 down. Without alignment, a memo's left
// rounds to the nearest column: 14/9.6 is about 1.46, giving 9.6, and 15/9.6 is about 1.56, giving
// 19.2. With baRight, 15 still gives 9.6. Top 26 gives 34 (two rows), width 30 gives 28.8 (three
// columns) and height 25 gives 17 (one row).
TEST(DMPObjects, SettersSnapToTheGrid)
{
    TzdDMPMemoView memo(nullptr);
    const struct {
        long double x;
        TzdAlign align;
        long double left;
    } memoLeft[] = {{14, baNone, 9.6L}, {14, baRight, 9.6L}, {15, baNone, 19.2L}, {15, baRight, 9.6L}};
    for (const auto& c : memoLeft) {
        memo.SetAlign(c.align);
        memo.SetLeft(c.x);
        EXPECT_NEAR(double(memo.Left()), double(c.left), 1e-9) << double(c.x);
    }
    memo.SetTop(26);
    memo.SetWidth(30);
    memo.SetHeight(25);
    EXPECT_NEAR(double(memo.Top()), 34, 1e-9);
    EXPECT_NEAR(double(memo.Width()), 28.8, 1e-9);
    EXPECT_NEAR(double(memo.Height()), 17, 1e-9);
    EXPECT_EQ(memo.Font()->Name(), QStringLiteral("Courier New"));

    // Lines snap to the middle of a cell instead of its edge. Left 0 becomes 4.8 and -1 becomes
    // -4.8, half a column either side. Top 20 becomes 25.5, which is 17 + 8.5.
    TzdDMPLineView line(nullptr);
    line.SetLeft(0);
    EXPECT_NEAR(double(line.Left()), 4.8, 1e-9);
    line.SetLeft(-1);
    EXPECT_NEAR(double(line.Left()), -4.8, 1e-9);
    line.SetTop(20);
    EXPECT_NEAR(double(line.Top()), 25.5, 1e-9);

    // A command snaps upward here: left 5 goes to one column (9.6) and top 9 goes to one row (17),
    // although both are less than half a cell.
    TzdDMPCommand cmd(nullptr);
    cmd.SetLeft(5);
    cmd.SetTop(9);
    EXPECT_NEAR(double(cmd.Left()), 9.6, 1e-9);
    EXPECT_NEAR(double(cmd.Top()), 17, 1e-9);
}

TEST(DMPObjects, PageRoundsPaperToWholeColumnsAndFontStyleReachesObjects)
{
    TzdDMPPage page(nullptr);
    // At 3.77953 px per mm, 210 mm is about 793.7 px, or 82.68 columns of 9.6. That rounds up to
    // 83 columns, 796.8 px, and the paper width reads back as 796.8 px converted to mm.
    page.SetPaperWidth(210);
    EXPECT_NEAR(double(page.PaperWidth()), 796.8 / 3.77953, 1e-6);
    auto* memo = new TzdDMPMemoView(&page);
    memo->SetParent(&page);
    // With ParentFont set, the memo takes the page's style. Bold reaches its Font as well, while
    // wide has no counterpart in Font. Setting the memo's own style afterwards turns ParentFont
    // off.
    memo->SetParentFont(true);
    page.SetFontStyle({fsxBold, fsxWide});
    EXPECT_TRUE(memo->ParentFont());
    EXPECT_EQ(memo->FontStyle(), (TzdDMPFontStyles{fsxBold, fsxWide}));
    EXPECT_TRUE(memo->Font()->HasStyle(plat::fsBold));
    EXPECT_FALSE(memo->Font()->HasStyle(plat::fsItalic));
    memo->SetFontStyle({fsxItalic});
    EXPECT_FALSE(memo->ParentFont());
}

// A prepared dot-matrix page keeps its kind and its font style through a
// prepared report file, so its objects print with the page's style.
TEST(DMPObjects, PageFontStyleSurvivesThePreparedReportFile)
{
    // Registers the dot-matrix classes so that loading can recreate a TzdDMPPage from the stream.
    // Without this, the page loaded back would not cast to TzdDMPPage.
    zd::startDotMatrixUnit();
    TzdReport report;
    auto* page = new TzdDMPPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetFontStyle({fsxBold, fsxWide});
    QByteArray bytes;
    {
        // The preview pages are saved and then destroyed inside this block. Loading into a second,
        // separate report therefore shows that the page kind and style come from the bytes alone.
        TzdPreviewPages pages(&report);
        pages.Initialize();
        pages.RegisterSourcePage(page);
        pages.PageAddMode = pamAppend;
        pages.AddPage(page);
        pages.FinishPreparing();
        plat::TMemoryStream stream;
        pages.SaveToStream(stream);
        bytes = stream.bytes();
    }
    TzdReport other;
    TzdPreviewPages loaded(&other);
    plat::TMemoryStream in;
    in.WriteBuffer(bytes.constData(), bytes.size());
    in.SetPosition(0);
    ASSERT_TRUE(loaded.LoadFromStream(in, false));
    auto* back = dynamic_cast<TzdDMPPage*>(loaded.GetPage(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FontStyle(), (TzdDMPFontStyles{fsxBold, fsxWide}));
}

TEST(DMPPrinters, BuiltInXmlIsExactAndInheritsByPosition)
{
    // The built-in XML must match the golden file byte for byte. Entries that inherit get their
    // missing commands from an earlier entry by position. Item 4 is past the end of the list and
    // comes back as null instead of throwing.
    EXPECT_EQ(zd::BuiltInDMPrintersXML(), dataFile("dmp-printers-builtin.xml"));
    TzdDMPrinters list;
    list.LoadFromXML(zd::BuiltInDMPrintersXML());
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(0)->Name, QStringLiteral("None"));
    EXPECT_TRUE(list.Items(0)->BoldOn.isEmpty());
    EXPECT_EQ(list.Items(1)->FormFeed, hex("0c"));
    EXPECT_EQ(list.Items(2)->FormFeed, hex("0c"));
    EXPECT_EQ(list.Items(2)->SuperscriptOn, QByteArray("\x1b&a-.5R"));
    const TzdDMPrinter* ibm = list.Items(3);
    EXPECT_EQ(ibm->Name, QStringLiteral("IBM Generic"));
    EXPECT_TRUE(ibm->Reset.isEmpty());
    EXPECT_EQ(ibm->BoldOn, hex("1b45"));
    EXPECT_EQ(ibm->WideOn, hex("1b5701"));
    EXPECT_EQ(ibm->cpi12On, hex("1b3a"));
    EXPECT_EQ(ibm->cpi15Off, hex("12"));
    EXPECT_EQ(list.Items(4), nullptr);
}

TEST(DMPPrinters, InheritanceGivesEveryCommandOfTheBuiltInTable)
{
    using Field = QByteArray TzdDMPrinter::*;
    static constexpr Field kFields[] = {
        &TzdDMPrinter::Reset,        &TzdDMPrinter::FormFeed,      &TzdDMPrinter::Landscape,
        &TzdDMPrinter::Portrait,     &TzdDMPrinter::BoldOn,        &TzdDMPrinter::BoldOff,
        &TzdDMPrinter::ItalicOn,     &TzdDMPrinter::ItalicOff,     &TzdDMPrinter::UnderlineOn,
        &TzdDMPrinter::UnderlineOff, &TzdDMPrinter::SuperscriptOn, &TzdDMPrinter::SuperscriptOff,
        &TzdDMPrinter::SubscriptOn,  &TzdDMPrinter::SubscriptOff,  &TzdDMPrinter::CondensedOn,
        &TzdDMPrinter::CondensedOff, &TzdDMPrinter::WideOn,        &TzdDMPrinter::WideOff,
        &TzdDMPrinter::cpi12On,      &TzdDMPrinter::cpi12Off,      &TzdDMPrinter::cpi15On,
        &TzdDMPrinter::cpi15Off};
    // Every field after inheritance, in hex, in the order above.
    struct Expected {
        const char* name;
        // The size 22 matches the number of entries in kFields. A row with the wrong number of
        // entries fails to compile instead of shifting the columns.
        std::array<const char*, 22> fields;
    };
    const Expected table[] = {
        {"None", {"", "0c", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
        {"Epson Generic",
         {"1b40", "0c", "", "", "1b45", "1b46", "1b34", "1b35", "1b2d01", "1b2d00", "1b5301", "1b54", "1b5300",
          "1b54", "0f", "12", "1b5701", "1b5700", "1b4d", "1b50", "1b67", "1b50"}},
        {"HP Generic",
         {"1b45", "0c", "1b266c314f", "1b266c304f", "1b28733342", "1b28733042", "1b28733153", "1b28733053",
          "1b26643144", "1b266440", "1b26612d2e3552", "1b26612b2e3552", "1b26612b2e3552", "1b26612d2e3552",
          "1b2873313648", "1b2873313048", "1b28733548", "1b2873313048", "1b266b313048", "1b266b313248", "", ""}},
        {"IBM Generic",
         {"", "0c", "", "", "1b45", "1b46", "1b34", "1b35", "1b2d01", "1b2d00", "1b5301", "1b54", "1b5300", "1b54",
          "0f", "12", "1b5701", "1b5700", "1b3a", "12", "1b67", "12"}},
    };
    TzdDMPrinters list;
    list.LoadFromXML(zd::BuiltInDMPrintersXML());
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const TzdDMPrinter* p = list.Items(i);
        EXPECT_EQ(p->Name, QString::fromLatin1(table[i].name));
        for (size_t f = 0; f < std::size(kFields); ++f)
            EXPECT_EQ(p->*kFields[f], hex(table[i].fields[f])) << table[i].name << " field " << f;
    }
}

TEST(DMPPrinters, PrintersFileReplacesOrKeepsTheBuiltIns)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printers.xml"));
    // Writes the content to printers.xml and loads it through LoadDefault while ScriptedServices
    // records the messages instead of showing them. The lambda returns whether the printers.xml
    // error message was among those messages. The same list is reused, so each case also shows
    // what a bad file leaves behind.
    const auto load = [&](const QByteArray& content, TzdDMPrinters& list) {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        f.close();
        plat::ScriptedServices ui;
        plat::ScopedServices scope(ui);
        list.LoadDefault(file);
        bool shown = false;
        for (const plat::ServiceCall& call : ui.Calls())
            shown = shown || call.text.contains(QStringLiteral("Error in file printers.xml"));
        return shown;
    };
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    TzdDMPrinters list;
    EXPECT_FALSE(load(head + "<printers><printer Name=\"Mine\" FormFeed=\"0C0C\"/></printers>", list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->FormFeed, hex("0c0c"));
    // Failing at the first entry: the message, and the built-ins stay.
    EXPECT_TRUE(load(head + "<printers><printer Name=\"X\" Inherit=\"3\"/></printers>", list));
    EXPECT_EQ(list.Count(), 4);
    // Failing later keeps what was read.
    EXPECT_TRUE(load(head + "<printers><printer Name=\"A\"/><printer Name=\"B\" BoldOn=\"ZZ\"/></printers>", list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Name, QStringLiteral("A"));
    // A file with no definition keeps the built-ins.
    EXPECT_FALSE(load(head + "<printers></printers>", list));
    EXPECT_EQ(list.Count(), 4);
}

TEST(DMPExport, TextFramesAndEpsonStylesGolden)
{
    Fixture f(12, 5);
    f.exp->EscModel = 1;
    // OEMConvert is turned off so the text bytes come out unconverted and the golden file does not
    // depend on a code page.
    f.exp->OEMConvert = false;
    TzdDMPMemoView* m = f.memo(1, 1, 4, 1, QStringLiteral("Ab"));
    m->Frame()->Typ = TzdFrameTypes{ftLeft, ftRight, ftTop, ftBottom};
    f.memo(7, 1, 3, 1, QStringLiteral("X"))->SetFontStyle({fsxBold});
    EXPECT_EQ(f.run(), dataFile("dmp-frames-epson.prn"));
}

TEST(DMPExport, GraphicFramesDecodeToBoxCharacters)
{
    Fixture f(8, 4);
    f.exp->GraphicFrames = true;
    f.memo(1, 1, 2, 1, QString())->Frame()->Typ = TzdFrameTypes{ftLeft, ftRight, ftTop, ftBottom};
    QByteArray out = f.run();
    // The form feed is removed because it has no box-drawing meaning. What remains is converted
    // from code page 437 with iconv, so the comparison is on the drawn characters rather than on
    // raw bytes.
    out.replace("\x0c", "");
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP437"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8")});
    iconv.write(out);
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished(-1));
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()),
              QStringLiteral("┌──┐\r\n│  │\r\n└──┘\r\n"));
}

TEST(DMPExport, CustomFrameSetDrawsCornersByTheirBits)
{
    struct Case {
        const char* set;
        QByteArray expected;
    };
    // Index 6 (right and down) is the top left corner, 12 the top right, 3
    // the bottom left, 9 the bottom right; 5 and 10 the sides.
    const Case cases[] = {
        {"abcdefghijklmno", QByteArray("fjjl\r\ne  e\r\ncjji\r\n\x0c")},
        // Not exactly 15 characters: the text set.
        {"abcdefghijklmn", QByteArray("+--+\r\n|  |\r\n+--+\r\n\x0c")},
    };
    for (const Case& c : cases) {
        Fixture f(8, 4);
        f.exp->CustomFrameSet = QString::fromLatin1(c.set);
        f.memo(1, 1, 2, 1, QString())->Frame()->Typ = TzdFrameTypes{ftLeft, ftRight, ftTop, ftBottom};
        EXPECT_EQ(f.run(), c.expected) << c.set;
    }
}

TEST(DMPExport, AnEscModelOutsideTheListWritesAsTheNonePrinter)
{
    // -1, 4 and 1000 all lie outside positions 0 to 3 of the built-in list. The export resets
    // EscModel to 0 and writes "ab" without any bold command.
    for (int model : {-1, 4, 1000}) {
        Fixture f(6, 2);
        f.exp->EscModel = model;
        f.memo(0, 0, 2, 1, QStringLiteral("ab"))->SetFontStyle({fsxBold});
        EXPECT_EQ(f.run(), QByteArray("ab\r\n\x0c")) << model;
        EXPECT_EQ(f.exp->EscModel, 0);
    }
}

TEST(DMPExport, AlignmentsCustomFramesAndNonePrinter)
{
    Fixture f(12, 6);
    f.exp->CustomFrameSet = QStringLiteral("abcdefghijklmno");
    f.memo(0, 0, 6, 1, QStringLiteral("R"))->HAlign = haRight;
    f.memo(0, 1, 6, 1, QStringLiteral("C"))->HAlign = haCenter;
    TzdDMPMemoView* v = f.memo(0, 2, 6, 3, QStringLiteral("V"));
    v->VAlign = vaCenter;
    auto* line = new TzdDMPLineView(f.page.get());
    line->SetParent(f.page.get());
    // A height of 0 makes the line horizontal across two columns on the last row.
    line->SetBounds(8 * zd1CharX, 5 * zd1CharY, 2 * zd1CharX, 0);
    EXPECT_EQ(f.run(), dataFile("dmp-align-none.prn"));
}

TEST(DMPExport, StylesCarryAcrossRowsWithHpCommands)
{
    Fixture f(6, 3);
    f.exp->EscModel = 2;
    f.memo(5, 0, 2, 2, QStringLiteral("ab\r\ncd"))->SetFontStyle({fsxBold, fsxItalic});
    // Switching to landscape goes together with swapping the page size to the intended 6 x 3
    // cells, so the HP orientation command appears in the golden output while the grid stays as
    // the test expects.
    f.page->SetOrientation(plat::poLandscape);
    f.page->SetWidth(6 * zd1CharX);
    f.page->SetHeight(3 * zd1CharY);
    EXPECT_EQ(f.run(), dataFile("dmp-styles-hp.prn"));
}

TEST(DMPExport, OverLongMemoLineRunsOnToTheRowsEnd)
{
    Fixture f(10, 3);
    f.exp->EscModel = 1;
    // Runs on in the page's style; the cells it covers keep their own.
    TzdDMPMemoView* runs = f.memo(2, 0, 4, 1, QStringLiteral("ABCDEFGHIJKLMNOP"));
    // With TruncOutboundText false, the 16 letters run past the 4-column box to the end of the
    // row. With it true, the second memo is cut to its 4 columns.
    runs->TruncOutboundText = false;
    runs->SetFontStyle({fsxBold});
    // Cut to its box.
    TzdDMPMemoView* cut = f.memo(2, 1, 4, 1, QStringLiteral("ABCDEFGHIJKLMNOP"));
    cut->TruncOutboundText = true;
    cut->SetFontStyle({fsxBold});
    // Wrapped text is written whole too, line by line.
    TzdDMPMemoView* wrapped = f.memo(8, 2, 1, 1, QStringLiteral("WXYZ"));
    wrapped->TruncOutboundText = false;
    EXPECT_EQ(f.run(), dataFile("dmp-overlong-epson.prn"));
}

TEST(DMPExport, CommandBelowEveryMemoAndLineIsNotWritten)
{
    // Only memos and lines extend the rows written out.
    Fixture f(5, 4);
    f.memo(0, 0, 2, 1, QStringLiteral("ab"));
    auto* cmd = new TzdDMPCommand(f.page.get());
    cmd->SetParent(f.page.get());
    cmd->SetTop(3 * zd1CharY);
    cmd->Command = QStringLiteral("41");
    EXPECT_EQ(f.run(), QByteArray("ab\r\n\x0c"));
}

TEST(DMPExport, CzechTextInCodePage852)
{
    // The built-in Czech texts choose code page 852.
    Fixture f(20, 2);
    // The non-breaking space comes back as an ordinary space after converting from code page 852.
    f.memo(0, 0, 20, 1, QStringLiteral("Příliš\u00a0žluťoučký"));
    QByteArray out = f.run();
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP852"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8")});
    iconv.write(out);
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished(-1));
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), QStringLiteral("Příliš žluťoučký\r\n\x0c"));
}

TEST(DMPExport, SettingsFileChoosesTheCodePage)
{
    QTemporaryDir dir;
    const struct {
        const char* setting; // nullptr: none in the file
        const char* bytes;
    } cases[] = {{nullptr, "fd"}, {"437", "3f"}, {"1250", "f8"}, {"9999", "fd"}, {"abc", "fd"}};
    for (const auto& c : cases) {
        TzdReport report;
        report.IniFile = dir.filePath(QStringLiteral("ZazaDuzudi.ini"));
        // The ini file is removed for each case, so a setting written for one case does not carry
        // over into the next.
        QFile::remove(report.IniFile);
        if (c.setting)
            plat::TIniFile(report.IniFile)
                .WriteString(QStringLiteral("DMP"), QStringLiteral("OEMCodePage"), QString::fromLatin1(c.setting));
        Fixture f(4, 1);
        f.exp->Report = &report;
        f.memo(0, 0, 1, 1, QStringLiteral("ř"));
        EXPECT_EQ(f.run(), hex(c.bytes) + "\r\n\x0c") << (c.setting ? c.setting : "none");
        f.exp.reset();
    }
}

TEST(DMPExport, OnTranslateChangesEveryTextBeforeTheBuffer)
{
    Fixture f(10, 2);
    f.memo(0, 0, 4, 1, QStringLiteral("ab"));
    auto* cmd = new TzdDMPCommand(f.page.get());
    cmd->SetParent(f.page.get());
    cmd->SetLeft(6 * zd1CharX);
    cmd->Command = QStringLiteral("#120#121");
    QStringList seen;
    // The handler records each text before upper-casing it. The memo arrives already padded to its
    // 4 columns ("ab  "), and the command arrives as its decoded bytes 120 and 121 ("xy"). Both
    // are therefore translated, and the two blank columns between them pad the row to "AB    XY".
    f.exp->OnTranslate = [&seen](TzdDotMatrixExport*, QString& text) {
        seen << text;
        text = text.toUpper();
    };
    // The memo's text padded to its width, then the command's bytes.
    EXPECT_EQ(f.run(), QByteArray("AB    XY\r\n\x0c"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ab  "), QStringLiteral("xy")}));
}

TEST(DMPExport, InTheExportFilterRegistryWhileItLives)
{
    // Scans the global registry for the exact filter pointer. The export adds itself when it is
    // constructed and removes itself when it is destroyed.
    const auto registered = [](TzdCustomExportFilter* f) {
        TzdExportFilterCollection* r = zdGetExportFilterRegistry();
        for (int i = 0; i < r->Count(); ++i)
            if (r->GetItem(i).Filter == f)
                return true;
        return false;
    };
    auto exp = std::make_unique<TzdDotMatrixExport>(nullptr);
    TzdCustomExportFilter* filter = exp.get();
    EXPECT_TRUE(registered(filter));
    exp.reset();
    EXPECT_FALSE(registered(filter));
}

TEST(DMPExport, CommandEndingInBlankIsNotTrimmed)
{
    // The definitions are global, so they are replaced for this test and the built-ins are loaded
    // back before the check. The expected output has no form feed because the custom printer
    // defines none.
    TzdDMPrinters* list = zd::DMPrinters();
    list->LoadFromXML("<?xml version=\"1.0\" encoding=\"utf-8\"?><printers><printer Name=\"T\" BoldOn=\"1B20\""
                      " BoldOff=\"1C\"/></printers>");
    Fixture f(6, 2);
    f.memo(4, 0, 3, 1, QString())->SetFontStyle({fsxBold});
    const QByteArray out = f.run();
    list->LoadFromXML(zd::BuiltInDMPrintersXML());
    // The memo's four blank columns stay in front of the bold command. The 0x20 at the end of
    // BoldOn is kept even though the trimming of trailing blanks would otherwise remove spaces at
    // the end of the row.
    EXPECT_EQ(out, QByteArray("    \x1b\x20\x1c\r\n"));
}

// A row of a plain "abc" and, further right, a bold "Bold" shorter than its
// box of 10 columns: the blanks after the last text go, however the style
// changes among them, under every built-in definition and under ones whose
// style commands are empty; the style's commands stay whole.
TEST(DMPExport, TrailingBlanksGoUnderEveryPrinterDefinition)
{
    // Columns 0 to 19 are "abc" followed by 17 blanks, up to where the bold box starts. After
    // "Bold", the 6 blanks of the box stay only when a closing style command follows them; with no
    // closing command, they go.
    const QByteArray plain = "abc" + QByteArray(17, ' ');
    struct Case {
        const char* name;
        int model;           // built-in position, or -1: Xml below
        const char* xml;     // definitions replacing the built-ins
        QByteArray expected; // the whole output
    };
    const Case cases[] = {
        {"None", 0, nullptr, plain + "Bold\r\n\x0c"},
        {"Epson Generic", 1, nullptr, "\x1b@" + plain + "\x1b\x45" "Bold" + QByteArray(6, ' ') + "\x1b\x46\r\n\x0c"},
        {"HP Generic", 2, nullptr,
         "\x1b\x45\x1b&l0O" + plain + "\x1b(s3B" "Bold" + QByteArray(6, ' ') + "\x1b(s0B\r\n\x0c"},
        {"IBM Generic", 3, nullptr, plain + "\x1b\x45" "Bold" + QByteArray(6, ' ') + "\x1b\x46\r\n\x0c"},
        {"no commands at all", -1, "<printer Name=\"Prazdna\"/>", plain + "Bold\r\n"},
        {"empty style commands", -1,
         "<printer Name=\"Jen reset\" Reset=\"1B40\" FormFeed=\"0C\" BoldOn=\"\" BoldOff=\"\"/>",
         "\x1b@" + plain + "Bold\r\n\x0c"},
        {"bold without its end", -1, "<printer Name=\"Jen zapnuti\" BoldOn=\"1B58\"/>", plain + "\x1bXBold\r\n"},
    };
    TzdDMPrinters* list = zd::DMPrinters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xml)
            list->LoadFromXML(QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><printers>") + c.xml +
                              "</printers>");
        Fixture f(40, 2);
        // Cases with their own XML use position 0, which is the first of their loaded definitions.
        // A definition without a FormFeed leaves the final form feed out.
        f.exp->EscModel = std::max(0, c.model);
        f.memo(0, 0, 10, 1, QStringLiteral("abc"));
        f.memo(20, 0, 10, 1, QStringLiteral("Bold"))->SetFontStyle({fsxBold});
        const QByteArray out = f.run();
        // The built-ins are restored after every case, so later cases and later tests see the
        // standard list.
        list->LoadFromXML(zd::BuiltInDMPrintersXML());
        EXPECT_EQ(out, c.expected);
    }
}

TEST(DMPExport, CopiesClampAndTheSharedReference)
{
    TzdDotMatrixExport a(nullptr);
    // Copies is clamped to the range 1 to 9999: 0 is raised to 1 and 20000 is lowered to 9999.
    a.SetCopies(0);
    EXPECT_EQ(a.Copies(), 1);
    a.SetCopies(20000);
    EXPECT_EQ(a.Copies(), 9999);
    {
        // The shared reference follows the newest export. Destroying the older b leaves it on c.
        // Once c is gone it reads null, even though a is still alive in this scope.
        auto b = std::make_unique<TzdDotMatrixExport>(nullptr);
        EXPECT_EQ(zd::DotMatrixExport(), b.get());
        auto c = std::make_unique<TzdDotMatrixExport>(nullptr);
        b.reset();
        EXPECT_EQ(zd::DotMatrixExport(), c.get());
    }
    EXPECT_EQ(zd::DotMatrixExport(), nullptr);
}

TEST(DMPExport, NoPrinterShowsMessageAndRemovesTheTemporaryFile)
{
    // Without an installed printer, FinishExport shows a single message and throws EAbort. That
    // path can only be checked where no real printer exists, so the test is skipped otherwise.
    if (zdPrinters()->HasRealPrinters())
        GTEST_SKIP() << "a printer is installed";
    TzdDMPPage page(nullptr);
    page.SetWidth(96);
    page.SetHeight(34);
    TzdDotMatrixExport exp(nullptr);
    plat::ScriptedServices ui;
    plat::ScopedServices scope(ui);
    ASSERT_TRUE(exp.StartExport());
    // StartExport has already created a temporary file in FileName. The test checks that
    // FinishExport removes it even though the export fails.
    const QString temp = exp.FileName;
    EXPECT_TRUE(QFile::exists(temp));
    exp.OpenPage(&page, 0);
    exp.ClosePage(&page, 0);
    // Said once, by the message: the export fails quietly.
    EXPECT_THROW(exp.FinishExport(), plat::EAbort);
    EXPECT_FALSE(QFile::exists(temp));
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].text, QStringLiteral("Na Vašem systému není nainstalována žádná tiskárna"));
}

} // namespace

#include "zdClass_band.h"
#include "zdClass_report.h"

namespace {

TEST(DMPObjects, TemplateRoundTrip)
{
    // Both units are started so that the report, the page, the memo and the command can all be
    // recreated by class when the report is loaded.
    zd::startReportUnit();
    zd::startDotMatrixUnit();
    TzdReport report;
    report.DotMatrixReport = true;
    auto* page = new TzdDMPPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetFontStyle({fsxCondensed});
    auto* memo = new TzdDMPMemoView(page);
    memo->SetParent(page);
    memo->SetName(QStringLiteral("Memo1"));
    // The bounds are already on the grid (two columns across, two rows down), so snapping does not
    // move them and the loaded left can be compared exactly.
    memo->SetBounds(19.2L, 34, 48, 17);
    memo->SetText(QStringLiteral("Text"));
    memo->SetFontStyle({fsxBold, fsx12cpi});
    auto* cmd = new TzdDMPCommand(page);
    cmd->SetParent(page);
    cmd->SetName(QStringLiteral("Cmd1"));
    cmd->Command = QStringLiteral("#27#64");
    plat::TMemoryStream stream;
    report.SaveToStream(stream);
    stream.SetPosition(0);

    TzdReport loaded;
    loaded.LoadFromStream(stream);
    auto* page2 = dynamic_cast<TzdDMPPage*>(loaded.FindObject(QStringLiteral("Page1")));
    auto* memo2 = dynamic_cast<TzdDMPMemoView*>(loaded.FindObject(QStringLiteral("Memo1")));
    auto* cmd2 = dynamic_cast<TzdDMPCommand*>(loaded.FindObject(QStringLiteral("Cmd1")));
    ASSERT_TRUE(page2 && memo2 && cmd2);
    EXPECT_EQ(page2->FontStyle(), TzdDMPFontStyles{fsxCondensed});
    EXPECT_EQ(memo2->FontStyle(), (TzdDMPFontStyles{fsxBold, fsx12cpi}));
    EXPECT_FALSE(memo2->ParentFont());
    EXPECT_NEAR(double(memo2->Left()), 19.2, 1e-9);
    // The loaded text is trimmed before comparing because the round trip may add a line end.
    EXPECT_EQ(memo2->Text().trimmed(), QStringLiteral("Text"));
    EXPECT_EQ(cmd2->Command, QStringLiteral("#27#64"));
}

} // namespace
