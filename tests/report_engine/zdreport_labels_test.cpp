// The record packet of 100 records through zdreport prepare: groups whose
// totals are checked against figures that iconv and xmllint compute from
// the packet, and the label templates the program ships, whose pages are
// read back by barcode decoders.

#include "EngineFixture.h"
#include "zdToolRunner.h"
#include "../Decoders.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace enginetest;

namespace {

const QString kPacket = QStringLiteral(SORVAMET_TEST_DATA "/records100.xml");
const QString kShipped = QStringLiteral(SORVAMET_BIN_DIR "/Ses/");

zdtest::ToolResult prepareTool(const QStringList& Args)
{
    return zdtest::runTool(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"), QStringList{QStringLiteral("prepare")} + Args);
}

// The packet as UTF-8 (it is stored in code page 1250), by iconv.
QString utf8Packet(const QTemporaryDir& Dir)
{
    // The packet's raw bytes go to runTool together with the iconv arguments. Failures are only
    // EXPECTed, so a failed open or conversion still returns the path, possibly to an empty file.
    // The path is inside Dir, so it is valid only while Dir lives.
    QFile in(kPacket);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const zdtest::ToolResult r =
        zdtest::runTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"), QStringLiteral("-t"),
                                                  QStringLiteral("UTF-8")},
                        in.readAll());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString path = Dir.filePath(QStringLiteral("packet-utf8.xml"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(r.out);
    return path;
}

// Runs xmllint's --xpath on File and returns its trimmed standard output. For count() or sum()
// that is a bare number such as 7; for an attribute node set it is one kod="..." item per match,
// which packetCodes parses.
QString xpath(const QString& File, const QString& Expression)
{
    const zdtest::ToolResult r = zdtest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), Expression, File});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

// Every code of the packet, sorted, by xmllint.
QStringList packetCodes(const QString& Utf8Packet)
{
    QStringList codes;
    // Captures the value between the quotes of each kod="..." item that xmllint prints. Sorting
    // makes the list comparable with decoder output, whatever order the pages were read in.
    static const QRegularExpression attr(QStringLiteral("kod=\"([^\"]*)\""));
    for (auto it = attr.globalMatch(xpath(Utf8Packet, QStringLiteral("//ROW/@kod"))); it.hasNext();)
        codes << it.next().captured(1);
    codes.sort();
    return codes;
}

// Stops at the first tool that toolAvailable does not find; an empty list yields true.
bool checkersPresent(std::initializer_list<const char*> Tools)
{
    for (const char* t : Tools)
        if (!zdtest::toolAvailable(QString::fromLatin1(t)))
            return false;
    return true;
}

} // namespace

// The group checks need iconv and xmllint: the packet is in code page 1250, and xmllint reads the
// UTF-8 copy.
TEST(RecordPacket, GroupTotalsEqualThePacketsFigures)
{
    if (!checkersPresent({"iconv", "xmllint"}))
        GTEST_SKIP() << "iconv or xmllint missing";
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("groups.zd3"));
    {
        Fixture f;
        f.page->SetPaperFormat(256, 100, 2000);
        // The Condition on pole1 is the group key; the footer memo below prints it back, so each
        // footer can be matched to its rows.
        auto* header = f.band<TzdGroupHeader>(QStringLiteral("GroupHeader1"), 10, 10);
        header->Condition = QStringLiteral("zdDBDataset1.\"pole1\"");
        f.memo(header, QStringLiteral("Skupina"), 0, 0, 300, 10, QStringLiteral("[zdDBDataset1.\"pole1\"]"));
        auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 10);
        data->SetDataSetName(QStringLiteral("zdDBDataset1"));
        f.memo(data, QStringLiteral("Kod"), 0, 0, 300, 10, QStringLiteral("[zdDBDataset1.\"kod\"]"));
        auto* footer = f.band<TzdGroupFooter>(QStringLiteral("GroupFooter1"), 50, 10);
        // The footer text joins three values with '|': the group's pole1, the row count of
        // MasterData1 and the sum of id. The loop below splits this text on '|'.
        f.memo(footer, QStringLiteral("Soucty"), 0, 0, 300, 10,
               QStringLiteral("[zdDBDataset1.\"pole1\"]|[COUNT(MasterData1)]|[SUM(<zdDBDataset1.\"id\">)]"));
        f.namesRecordTable();
        // The fixture's scope closes right after saving, so zdreport reads only the file written
        // here.
        f.report.SaveToFile(templ);
    }
    // A fixed --clock keeps the dump reproducible for the golden comparison; --dump - sends the
    // dump to standard output.
    const zdtest::ToolResult r = prepareTool({templ, QStringLiteral("--data"), kPacket, QStringLiteral("--clock"),
                                              QStringLiteral("2024-05-06T07:08:09"), QStringLiteral("--dump"),
                                              QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString dump = QString::fromUtf8(r.out);
    // Only the text before the last "pages: " is compared with the golden file; everything from
    // there on is left out.
    expectGolden(QStringLiteral("groups_records"), dump.left(dump.lastIndexOf(QStringLiteral("pages: "))));
    const QString utf8 = utf8Packet(dir);
    QStringList footers;
    for (const QString& l : linesWith(dump, QString()))
        if (l.contains(u" Soucty "))
            footers << l.section(u'"', 1, 1);
    // The xpath checks below count every row with a given pole1, while a group ends wherever pole1
    // changes. So three footers matching the xpath figures also means each pole1 value forms one
    // run of rows.
    ASSERT_EQ(footers.size(), 3) << dump.toStdString();
    for (const QString& footer : footers) {
        const QStringList parts = footer.split(u'|');
        ASSERT_EQ(parts.size(), 3) << footer.toStdString();
        // For example, a footer "X|2|7" selects //ROW[@pole1='X'], and it passes only if xmllint
        // finds two such rows whose ids sum to 7.
        const QString rows = QStringLiteral("//ROW[@pole1='%1']").arg(parts[0]);
        EXPECT_EQ(parts[1], xpath(utf8, QStringLiteral("count(%1)").arg(rows))) << footer.toStdString();
        EXPECT_EQ(parts[2], xpath(utf8, QStringLiteral("sum(%1/@id)").arg(rows))) << footer.toStdString();
    }
}

TEST(ShippedTemplates, Code128SheetDecodesToExactlyThePacketsCodes)
{
    if (!checkersPresent({"iconv", "xmllint", "zbarimg"}))
        GTEST_SKIP() << "iconv, xmllint or zbarimg missing";
    QTemporaryDir dir;
    // zdreport --png writes its page images into this directory, which the loop below lists.
    const QString png = dir.filePath(QStringLiteral("png"));
    const zdtest::ToolResult r = prepareTool({kShipped + QStringLiteral("Code128.zd3"), QStringLiteral("--data"), kPacket,
                                              QStringLiteral("--png"), png, QStringLiteral("--dpi"), QStringLiteral("300")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One zbarimg run reads every page (the codes are sorted below).
    QStringList args{QStringLiteral("-q"), QStringLiteral("--raw")};
    for (const QString& page : QDir(png).entryList({QStringLiteral("*.png")}))
        args << png + u'/' + page;
    // The two options plus at least one page image; with no image, zbarimg would have nothing to
    // read.
    ASSERT_GT(args.size(), 2);
    // With --raw, each output line is only a symbol's data, with no type prefix, so the lines
    // compare directly with the packet codes.
    const zdtest::ToolResult z = zdtest::runTool(QStringLiteral("zbarimg"), args);
    QStringList decoded;
    for (const QString& line : QString::fromUtf8(z.out).split(u'\n', Qt::SkipEmptyParts))
        decoded << line.trimmed();
    decoded.sort();
    // Comparing sorted lists fails if any code is missing, decoded twice or not in the packet.
    EXPECT_EQ(decoded, packetCodes(utf8Packet(dir)));
}

namespace {

// Where the page images come from: the program's own drawing, or poppler's
// rendering of the PDF file the export writes.
enum class Pages { Drawn, FromPdf };

// The PDF export of the template, rendered by poppler into Png as the
// program names its page images (page001.png, ...).
void renderPdfPages(const QString& Template, const QString& Png, const QTemporaryDir& Dir)
{
    const QString pdf = Dir.filePath(QStringLiteral("labels.pdf"));
    // Runs the export without the prepare subcommand, writing the PDF next to the other temporary
    // files.
    const zdtest::ToolResult e = zdtest::runTool(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
                                                 {QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), kPacket, Template});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    ASSERT_TRUE(QDir().mkpath(Png));
    const zdtest::ToolResult r = zdtest::runTool(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, Png + QStringLiteral("/p")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Any message from pdftoppm on standard error fails the test, even with exit code 0.
    ASSERT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    static const QRegularExpression number(QStringLiteral("^p-0*(\\d+)\\.png$"));
    for (const QString& f : QDir(Png).entryList({QStringLiteral("p-*.png")})) {
        const QRegularExpressionMatch m = number.match(f);
        ASSERT_TRUE(m.hasMatch()) << f.toStdString();
        // For example, p-07.png becomes page007.png, the name decodeCellsWithZXing loads for page
        // 7.
        QFile::rename(Png + u'/' + f, Png + QStringLiteral("/page%1.png").arg(m.captured(1).toInt(), 3, 10, QChar(u'0')));
    }
}

// Each label cell of the prepared pages cut out of the 300 dpi page images
// (several linear codes on one page are more than ZXingReader reads) and
// decoded alone.
QStringList decodeCellsWithZXing(const QString& Template, const QTemporaryDir& Dir, Pages From = Pages::Drawn)
{
    const QString png = Dir.filePath(QStringLiteral("png"));
    // The dump is always requested, because it alone gives the cell positions. In FromPdf mode the
    // images come from a separate export run, so both runs must lay out the same pages.
    QStringList args{Template, QStringLiteral("--data"), kPacket, QStringLiteral("--dump"), QStringLiteral("-")};
    if (From == Pages::Drawn)
        args << QStringLiteral("--png") << png << QStringLiteral("--dpi") << QStringLiteral("300");
    else
        renderPdfPages(Template, png, Dir);
    const zdtest::ToolResult r = prepareTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Dump coordinates are pixels at 96 per inch; at 300 dpi, 100 of them become 312.5 image
    // pixels.
    const double scale = 300.0 / 96.0;
    const double margin = 10 * double(zd01cm); // the templates' margins
    QStringList cells, decoded;
    int cell = 0;
    QImage page;
    int pageNo = 0;
    for (const QString& l : QString::fromUtf8(r.out).split(u'\n')) {
        // Only dump lines whose second field is b1 are cells. Field 0 is the page number, fields 4
        // and 5 are x and y without the margin, and field 7 is the height.
        if (l.section(u' ', 1, 1) != u"b1")
            continue;
        const int p = l.section(u' ', 0, 0).toInt();
        // An image is loaded only when the page number changes, so this relies on the dump listing
        // cells page by page.
        if (p != pageNo) {
            pageNo = p;
            page.load(png + QStringLiteral("/page%1.png").arg(p, 3, 10, QChar(u'0')));
        }
        const double x = (margin + l.section(u' ', 4, 4).toDouble()) * scale;
        const double y = (margin + l.section(u' ', 5, 5).toDouble()) * scale;
        // The width is the fixed column width, not a value read from the dump line; the height
        // comes from field 7.
        const double w = 239.37 * scale, h = l.section(u' ', 7, 7).toDouble() * scale;
        const QString file = Dir.filePath(QStringLiteral("cell%1.png").arg(++cell));
        // The int() casts truncate toward zero, so each cut starts at or just before the cell's
        // scaled corner.
        page.copy(int(x), int(y), int(w), int(h)).save(file);
        cells << file;
    }
    // One ZXingReader run reads every cell.
    for (const zdtest::ReadSymbols& symbols : zdtest::zxingRead(cells))
        for (const zdtest::ReadSymbol& symbol : symbols)
            decoded << symbol.text;
    decoded.sort();
    return decoded;
}

} // namespace

// The two label templates in suites of their own, which run side by side.
TEST(ShippedEan13Labels, DecodeToExactlyThePacketsCodes)
{
    // The guard lists every external tool used: iconv and xmllint for the expected codes, and
    // ZXingReader for the cells.
    if (!checkersPresent({"iconv", "xmllint", "ZXingReader"}))
        GTEST_SKIP() << "iconv, xmllint or ZXingReader missing";
    QTemporaryDir dir;
    // The directory serves both as cell storage and for the UTF-8 copy, so it must outlive both
    // calls in this expression.
    EXPECT_EQ(decodeCellsWithZXing(kShipped + QStringLiteral("EAN13.zd3"), dir), packetCodes(utf8Packet(dir)));
}

TEST(ShippedQrLabels, DecodeToExactlyThePacketsCodes)
{
    if (!checkersPresent({"iconv", "xmllint", "ZXingReader"}))
        GTEST_SKIP() << "iconv, xmllint or ZXingReader missing";
    QTemporaryDir dir;
    EXPECT_EQ(decodeCellsWithZXing(kShipped + QStringLiteral("QR.zd3"), dir), packetCodes(utf8Packet(dir)));
}

// The same labels from the PDF files the export writes: every code is read
// back, the linear ones with their quiet zones and digits whole.
TEST(ShippedEan13LabelsInPdf, DecodeToExactlyThePacketsCodes)
{
    // pdftoppm is needed as well, because FromPdf pages come from poppler's rendering of the
    // exported file.
    if (!checkersPresent({"iconv", "xmllint", "ZXingReader", "pdftoppm"}))
        GTEST_SKIP() << "iconv, xmllint, ZXingReader or pdftoppm missing";
    QTemporaryDir dir;
    EXPECT_EQ(decodeCellsWithZXing(kShipped + QStringLiteral("EAN13.zd3"), dir, Pages::FromPdf),
              packetCodes(utf8Packet(dir)));
}

TEST(ShippedQrLabelsInPdf, DecodeToExactlyThePacketsCodes)
{
    if (!checkersPresent({"iconv", "xmllint", "ZXingReader", "pdftoppm"}))
        GTEST_SKIP() << "iconv, xmllint, ZXingReader or pdftoppm missing";
    QTemporaryDir dir;
    EXPECT_EQ(decodeCellsWithZXing(kShipped + QStringLiteral("QR.zd3"), dir, Pages::FromPdf),
              packetCodes(utf8Packet(dir)));
}

TEST(ShippedCode128LabelsInPdf, DecodeToExactlyThePacketsCodes)
{
    if (!checkersPresent({"iconv", "xmllint", "ZXingReader", "pdftoppm"}))
        GTEST_SKIP() << "iconv, xmllint, ZXingReader or pdftoppm missing";
    QTemporaryDir dir;
    // Code 128 appears only in PDF form among the ZXing tests; its drawn pages are checked by the
    // zbarimg test above.
    EXPECT_EQ(decodeCellsWithZXing(kShipped + QStringLiteral("Code128.zd3"), dir, Pages::FromPdf),
              packetCodes(utf8Packet(dir)));
}
