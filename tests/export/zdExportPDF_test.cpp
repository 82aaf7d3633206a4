// The PDF filter's document structure, driven through its hooks over
// synthetic pages; every file is checked by qpdf and poppler.
#include "PdfCheck.h"
#include "PdfExportFixture.h"
#include "../TestUtil.h"

#include "zdExportPDF.h"

#include "Exceptions.h"
#include "Streams.h"
#include "zdClass_fill.h"
#include "zdClass_shape.h"
#include "zdClass_view.h"

#include <QDir>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pdftest;

namespace {

// The expected output of the one-page test. The directory comes from the SORVAMET_TEST_DATA macro,
// and setting SORVAMET_UPDATE_GOLDEN rewrites this file from the current output.
const QString kGolden = QStringLiteral(SORVAMET_TEST_DATA "/onepage.pdf");

TzdPDFPageInfo a4()
{
    TzdPDFPageInfo p;
    p.Width = 794;
    p.Height = 1123;
    p.LeftMargin = p.TopMargin = p.RightMargin = p.BottomMargin = 10;
    return p;
}

// A fixed file id and clock make the output repeatable. Both the golden comparison and the
// comparison of file against memory-stream output rely on identical bytes.
void fixIdAndClock(TzdPDFExport& pdf)
{
    // The file shows these 32 characters as the hex id, used for both halves of /ID.
    pdf.FileIDSource = [] { return QByteArray("0123456789abcdef0123456789abcdef"); };
    // An offset of 3600 seconds is written as +01'00' in /CreationDate.
    pdf.Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(3600)); };
}

// An outline of (text, page, top, children) items walked like the prepared pages'.
struct Item {
    QString text;
    int page;
    int top;
    std::vector<Item> children;
};

// Serves an in-memory tree through the outline interface. m_path holds the child indexes from the
// root to the current level, and ReadItem reads child Index of that level. LevelUp must follow a
// LevelInto, and indexes must be in range.
class TestOutline : public TzdCustomOutline {
public:
    // The root holds the top-level items as its children. Its own text, page and top are never
    // read.
    explicit TestOutline(std::vector<Item> items) : TzdCustomOutline(nullptr), m_root{QString(), 0, 0, std::move(items)} {}
    int ItemCount() override { return int(current().children.size()); }
    // The export only reads the outline, so the adding and shifting hooks do nothing.
    void AddItem(const QString&, int) override {}
    void LevelInto(int Index) override { m_path.push_back(Index); }
    void LevelRoot() override { m_path.clear(); }
    void LevelUp() override { m_path.pop_back(); }
    void ReadItem(int Index, QString& Text, int& Page, int& Top) override
    {
        const Item& i = current().children[size_t(Index)];
        Text = i.text;
        Page = i.page;
        Top = i.top;
    }
    void ShiftFollowingItems(TzdXMLItem*, int) override {}
    TzdXMLItem* LastItem() override { return nullptr; }

private:
    // Walks from the root along m_path on each call, so after LevelInto(0) then LevelInto(1) it
    // returns the second child of the first top-level item.
    const Item& current() const
    {
        const Item* i = &m_root;
        for (int k : m_path)
            i = &i->children[size_t(k)];
        return *i;
    }
    Item m_root;
    std::vector<int> m_path;
};

// Exports the prepared pages listed (their count is pageCount); objects[k]
// go on prepared page k.
QString exportPages(TzdPDFExport& pdf, const QString& file, const std::vector<int>& pages,
                    const std::map<int, std::vector<TzdView*>>& objects = {})
{
    // The name is set even when empty. With OutputStream set, the stream becomes the target
    // instead.
    pdf.FileName = file;
    // A start that returns false, rather than raising, gives a non-empty result that the tests'
    // ASSERT_EQ against QString() reports.
    if (!pdf.StartExport())
        return QStringLiteral("not started");
    for (int index : pages) {
        // Each page gets the a4() layout and its prepared index. Its objects are written before
        // ClosePage, in list order, which also fixes the order of the page's annotations.
        pdf.OpenPageInfo(a4(), index);
        if (auto it = objects.find(index); it != objects.end())
            for (TzdView* v : it->second)
                pdf.WriteObject(v);
        pdf.ClosePage(nullptr, index);
    }
    // Exceptions from FinishExport reach the caller, which is how the failure tests catch them
    // through pdfRaised.
    pdf.FinishExport();
    return {};
}

// The objects qpdf lists, keyed "obj:n 0 R".
QJsonObject qpdfObjects(const QString& file)
{
    // qpdf's "qpdf" array holds objects keyed "obj:n 0 R"; all of them are merged into one map. A
    // key seen twice keeps its last value.
    const Tool t = runTool(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--json"), file});
    const QJsonObject root = QJsonDocument::fromJson(t.out).object();
    QJsonObject objects;
    for (const QJsonValue& v : root.value(QStringLiteral("qpdf")).toArray())
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                objects.insert(it.key(), it.value());
        }
    return objects;
}

// Every Write is counted and reports zero bytes written, so each write attempt looks like a failed
// one. Read and Seek do nothing.
class FailingStream : public plat::TStream {
public:
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void*, qint64) override
    {
        ++writes;
        return 0;
    }
    qint64 Seek(qint64, plat::TSeekOrigin) override { return 0; }
    int writes = 0;
};

} // namespace

TEST(PdfNumbers, TwoDecimalsHalfAwayFromZeroNoNegativeZero)
{
    // Two decimals, rounded half away from zero: 0.375 gives 0.38 and -0.375 gives -0.38. A
    // negative value that rounds to zero, such as -0.001, is written "0.00", never "-0.00", while
    // -0.005 still reaches -0.01.
    const std::vector<std::pair<long double, const char*>> cases = {
        {12.5L, "12.50"}, {0, "0.00"},       {-3, "-3.00"},      {0.375L, "0.38"},       {-0.375L, "-0.38"},
        {-0.001L, "0.00"}, {0.004L, "0.00"}, {1e9L, "1000000000.00"}, {595.5L, "595.50"}, {-0.005L, "-0.01"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(zd::pdfNum(value), QByteArray(text)) << double(value);
}

TEST(PdfNumbers, NonFiniteValuesAreRefused)
{
    for (long double v : {std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity(),
                          std::numeric_limits<long double>::quiet_NaN()})
        EXPECT_TRUE(pdfRaised([&] { zd::pdfNum(v); }).startsWith(QStringLiteral("EInvalidOp"))) << double(v);
}

TEST(PdfNumbers, PageColourComponents)
{
    // 0 and 255 are written as bare 0 and 1, the rest with two decimals. 10 gives 0.03 even though
    // 10/255 is about 0.039.
    EXPECT_EQ(zd::pdfPageColorComponent(10), "0.03");
    EXPECT_EQ(zd::pdfPageColorComponent(128), "0.50");
    EXPECT_EQ(zd::pdfPageColorComponent(255), "1");
    EXPECT_EQ(zd::pdfPageColorComponent(0), "0");
}

TEST(PdfStrings, TextStringsAndLiterals)
{
    // A UTF-16BE hex string behind the FEFF mark; an empty string keeps the mark alone. "Ž1" gives
    // 017D and 0031.
    EXPECT_EQ(zd::pdfTextString(QString()), "<FEFF>");
    EXPECT_EQ(zd::pdfTextString(QStringLiteral("Ž1")), "<FEFF017D0031>");
    // Parentheses and backslash get a backslash, and CR and LF become \r and \n.
    EXPECT_EQ(zd::pdfEscapeLiteral(QByteArray("a(b)\\\r\n")), "a\\(b\\)\\\\\\r\\n");
}

TEST(PdfExport, OnePageFileMatchesTheGoldenFileByteForByte)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.pdf"));
    TzdPDFExport pdf(nullptr);
    fixIdAndClock(pdf);
    // Uncompressed streams keep the content readable and the bytes independent of any compression
    // library.
    pdf.Compressed = false;
    ASSERT_EQ(exportPages(pdf, file, {0}), QString());
    checkPdf(file);
    const QByteArray bytes = fileBytes(file);
    // When the variable is set, the current bytes replace the golden file and the comparison below
    // passes by construction.
    if (qEnvironmentVariableIsSet("SORVAMET_UPDATE_GOLDEN")) {
        QFile out(kGolden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    EXPECT_EQ(bytes, fileBytes(kGolden));
    // Page tree, content, page, information, catalog.
    EXPECT_TRUE(bytes.contains("xref\r\n0 6\r\n"));
    EXPECT_TRUE(bytes.contains("/Size 6\r\n"));
    EXPECT_TRUE(bytes.contains("/ID [<0123456789abcdef0123456789abcdef><0123456789abcdef0123456789abcdef>]"));
    EXPECT_TRUE(bytes.contains("/CreationDate (D:20240305140709+01'00')"));
    // The binary comment is the second line, on its own.
    EXPECT_TRUE(bytes.startsWith("%PDF-1.5\r\n%\xE2\xE3\xCF\xD3\r\n"));
}

TEST(PdfExport, EveryCrossReferenceLineIsTwentyBytesAndPointsAtItsObject)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("xref.pdf"));
    TzdPDFExport pdf(nullptr);
    auto* link = new TzdShapeView(nullptr);
    std::unique_ptr<TzdShapeView> owner(link);
    link->SetBounds(10, 10, 100, 50);
    // A link to a page adds an annotation object, so the table covers more than pages and
    // contents.
    link->SetURL(QStringLiteral("@2"));
    pdf.PreparedPageCount = 3;
    ASSERT_EQ(exportPages(pdf, file, {0, 1, 2}, {{0, {link}}}), QString());
    checkPdf(file);
    const QByteArray bytes = fileBytes(file);
    // The +2 skips the CRLF before "xref", so x is the offset of the keyword itself, which
    // startxref must name.
    const qsizetype x = bytes.lastIndexOf("\r\nxref\r\n") + 2;
    // 11 is the length of "startxref\r\n". The number runs up to the next CR.
    const QByteArray startxref = bytes.mid(bytes.lastIndexOf("startxref\r\n") + 11).split('\r').first();
    EXPECT_EQ(startxref.toLongLong(), x);
    // Split on LF only, so head[0] is "xref\r" and head[1] is "0 N\r"; N, the entry count, is the
    // second field.
    const QList<QByteArray> head = bytes.mid(x).split('\n');
    const int count = head[1].trimmed().split(' ')[1].toInt();
    // Entries start after those two lines, with each +1 counting the LF that the split removed.
    qsizetype pos = x + head[0].size() + 1 + head[1].size() + 1;
    // Every entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, n or f,
    // then CRLF.
    for (int n = 0; n < count; ++n, pos += 20) {
        const QByteArray entry = bytes.mid(pos, 20);
        ASSERT_TRUE(entry.endsWith("\r\n")) << n;
        if (n == 0) {
            // Entry 0 is the free list head, with generation 65535.
            EXPECT_EQ(entry, "0000000000 65535 f\r\n");
            continue;
        }
        EXPECT_EQ(entry.mid(10, 10), " 00000 n\r\n");
        // Each in-use offset must land exactly on "n 0 obj" for its own number n.
        EXPECT_TRUE(bytes.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << n;
    }
    EXPECT_TRUE(bytes.mid(pos).startsWith("trailer\r\n"));
}

TEST(PdfExport, ViewerPreferencesPrintScalingIsAName)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.Compressed = false;
    pdf.Title = QStringLiteral("Štítky");
    ASSERT_EQ(exportPages(pdf, file, {0}), QString());
    checkPdf(file);
    const QByteArray bytes = fileBytes(file);
    // PrintScaling must be the name /None; a boolean false must not appear.
    EXPECT_TRUE(bytes.contains("/PrintScaling /None\r\n"));
    EXPECT_FALSE(bytes.contains("/PrintScaling false"));
    EXPECT_TRUE(bytes.contains("/DisplayDocTitle true"));
    const Tool info = runTool(QStringLiteral("/usr/bin/pdfinfo"), {file});
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QStringLiteral("Štítky")));
}

TEST(PdfExport, PageColourAndPageFrame)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("colour.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.Compressed = false;
    pdf.FileName = file;
    TzdFrame frame;
    // Only the left and top sides are drawn, and the top one as a double line.
    frame.Typ = TzdFrameTypes{ftLeft, ftTop};
    frame.TopLine()->Style = fsDouble;
    TzdPDFPageInfo page = a4();
    // The colour packs red in the low byte: 10, 128 and 255 become 0.03 0.50 1, set for both
    // stroke (RG) and fill (rg).
    page.Color = 10 | (128 << 8) | (255 << 16);
    page.Frame = &frame;
    ASSERT_TRUE(pdf.StartExport());
    pdf.OpenPageInfo(page, 0);
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
    checkPdf(file);
    const QByteArray bytes = fileBytes(file);
    // Zero line width, the colour, then the first move to 28.35 28.35 must follow each other in
    // that order.
    EXPECT_TRUE(bytes.contains("0.00 w\r\n0.03 0.50 1 RG\r\n0.03 0.50 1 rg\r\n28.35 28.35 m\r\n"));
    // The left side once, the double top side twice.
    EXPECT_EQ(bytes.count(" m\r\n") - 1, 3);
}

TEST(PdfExport, NoExportedPageIsAnErrorAndWritesNoFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("none.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.FileName = file;
    ASSERT_TRUE(pdf.StartExport());
    // A start that succeeded followed by no pages must still fail at the end, without a file and
    // without a temporary file.
    EXPECT_FALSE(pdfRaised([&] { pdf.FinishExport(); }).isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // no temporary left behind
}

TEST(PdfExport, AFailedExportKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    TzdPDFExport pdf(nullptr);
    // A password no PDF reader could type fails the export before it starts.
    pdf.UserPassword = QStringLiteral("\u4E2D");
    EXPECT_FALSE(pdfRaised([&] { exportPages(pdf, file, {0}); }).isEmpty());
    EXPECT_EQ(fileBytes(file), "previous");
    // Once the password is cleared, the same filter object must export normally again.
    pdf.UserPassword.clear();
    // The next export on the same filter writes a sound file.
    ASSERT_EQ(exportPages(pdf, file, {0}), QString());
    EXPECT_TRUE(fileBytes(file).startsWith("%PDF-1.5"));
}

TEST(PdfExport, AWriteErrorFailsTheExportOnce)
{
    TzdPDFExport pdf(nullptr);
    auto* stream = new FailingStream;
    // OutputStream takes ownership; the raw pointer stays valid for counting while pdf lives.
    pdf.OutputStream.reset(stream);
    ASSERT_TRUE(pdf.StartExport());
    pdf.OpenPageInfo(a4(), 0);
    pdf.ClosePage(nullptr, 0);
    // With a single page, the write and its failure only come at FinishExport.
    EXPECT_TRUE(pdfRaised([&] { pdf.FinishExport(); }).startsWith(QStringLiteral("EWriteError")));
    // One write only: after the first failed write no further write is tried.
    EXPECT_EQ(stream->writes, 1);
}

// The file's bytes reach a memory stream whole: an empty one takes them as
// they are, one with bytes already in it gets them after its own.
TEST(PdfExport, MemoryStreamsGetTheFileBytesAfterTheirOwn)
{
    // ASSERT_TRUE inside the lambda returns only from the lambda.
    auto write = [](TzdPDFExport& pdf) {
        fixIdAndClock(pdf);
        ASSERT_TRUE(pdf.StartExport());
        pdf.OpenPageInfo(a4(), 0);
        pdf.ClosePage(nullptr, 0);
        pdf.FinishExport();
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.pdf"));
    TzdPDFExport toFile(nullptr);
    toFile.FileName = file;
    write(toFile);
    const QByteArray expected = fileBytes(file);
    ASSERT_TRUE(expected.startsWith("%PDF-1.5"));

    TzdPDFExport toEmpty(nullptr);
    auto* empty = new plat::TMemoryStream;
    toEmpty.OutputStream.reset(empty);
    write(toEmpty);
    EXPECT_EQ(empty->bytes(), expected);
    // Afterwards the stream's position must be at its end, past the PDF bytes.
    EXPECT_EQ(empty->Position(), empty->Size());

    TzdPDFExport toFilled(nullptr);
    auto* filled = new plat::TMemoryStream(QByteArray("abc"));
    // The stream is positioned at its end before the export, so the PDF follows "abc".
    filled->Seek(0, plat::soEnd);
    toFilled.OutputStream.reset(filled);
    write(toFilled);
    EXPECT_EQ(filled->bytes(), "abc" + expected);
    EXPECT_EQ(filled->Position(), filled->Size());
}

// Finished pages leave memory page by page: the offsets of a file written
// in pieces still point at their objects, and a file, an empty memory
// stream and a filled one get the same bytes.
TEST(PdfExport, AManyPageFileHandedOverPageByPageIsWhole)
{
    // Five pages with three shapes each. Colours step by 0x102030 per page, so page 4 gets
    // 0x50A0F0.
    std::vector<std::unique_ptr<TzdShapeView>> shapes;
    std::map<int, std::vector<TzdView*>> objects;
    for (int page = 0; page < 5; ++page)
        for (int k = 0; k < 3; ++k) {
            shapes.push_back(std::make_unique<TzdShapeView>(nullptr));
            shapes.back()->SetBounds(20 + 100 * k, 20 + 30 * page, 90, 25);
            shapes.back()->SetColor(plat::TColor(0x102030 * (page + 1)));
            objects[page].push_back(shapes.back().get());
        }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("five.pdf"));
    TzdPDFExport toFile(nullptr);
    fixIdAndClock(toFile);
    ASSERT_EQ(exportPages(toFile, file, {0, 1, 2, 3, 4}, objects), QString());
    checkPdf(file);
    const QByteArray expected = fileBytes(file);
    // MultilineOption lets $ match before each LF, so an in-use entry line ends in \r. The
    // captured group is its offset.
    const QRegularExpression entry(QStringLiteral("^(\\d{10}) 00000 n\r$"), QRegularExpression::MultilineOption);
    int number = 0;
    for (auto it = entry.globalMatch(QString::fromLatin1(expected)); it.hasNext();) {
        const qint64 offset = it.next().captured(1).toLongLong();
        ++number;
        // Entries are numbered from 1 in table order, each offset must open its own object, and
        // the free entry 0 is skipped by the pattern.
        EXPECT_TRUE(expected.mid(offset).startsWith(QByteArray::number(number) + " 0 obj")) << number;
    }
    // More than ten objects shows the file really spans several pages' worth of objects.
    EXPECT_GT(number, 10);
    for (const QByteArray& before : {QByteArray(), QByteArray("abc")}) {
        TzdPDFExport toStream(nullptr);
        fixIdAndClock(toStream);
        auto* stream = new plat::TMemoryStream(before);
        stream->Seek(0, plat::soEnd);
        toStream.OutputStream.reset(stream);
        // No file name: the memory stream is the only target, with the same fixed id and clock as
        // the file export.
        ASSERT_EQ(exportPages(toStream, QString(), {0, 1, 2, 3, 4}, objects), QString());
        EXPECT_EQ(stream->bytes(), before + expected);
    }
}

// A write that fails after pages went to the temporary file (here: the
// process may write only a few bytes into a file) fails the export at
// once and again at its end; the previous file stays and no temporary
// file is left.
TEST(PdfExport, AWriteErrorOnAFinishedPageKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    TzdShapeView shape(nullptr);
    shape.SetBounds(10, 10, 50, 50);
    TzdPDFExport pdf(nullptr);
    pdf.FileName = file;
    ASSERT_TRUE(pdf.StartExport());
    QString atPage, atEnd;
    {
        // Writes beyond 64 bytes fail while this object lives. The limit ends with the block,
        // before the file checks below.
        const FileSizeLimit full(64);
        pdf.OpenPageInfo(a4(), 0);
        pdf.WriteObject(&shape);
        atPage = pdfRaised([&] { pdf.ClosePage(nullptr, 0); });
        atEnd = pdfRaised([&] { pdf.FinishExport(); });
    }
    EXPECT_TRUE(atPage.startsWith(QStringLiteral("EWriteError: Cannot write file"))) << atPage.toStdString();
    // The end of the export repeats the first error's exact text.
    EXPECT_EQ(atEnd, atPage);
    EXPECT_EQ(fileBytes(file), "previous");
    // Only the previous file remains in the folder; the temporary file is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.pdf")});
}

TEST(PdfExport, AFileThatCannotBeCreatedFailsTheStart)
{
    TzdPDFExport pdf(nullptr);
    pdf.FileName = QStringLiteral("/nonexistent-folder/x.pdf");
    // The error comes at the start, not later at the first write.
    EXPECT_TRUE(pdfRaised([&] { pdf.StartExport(); }).startsWith(QStringLiteral("EFCreateError")));
}

TEST(PdfExport, NoFileNameAndNoStreamCancels)
{
    TzdPDFExport pdf(nullptr);
    // No target at all cancels quietly, with no exception.
    EXPECT_FALSE(pdf.StartExport());
}

TEST(PdfExport, LinksAndBookmarksLandOnExportedPagesUnderAPageRange)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("range.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.Outline = true;
    pdf.PreparedPageCount = 4;
    // Outline pages count prepared pages from 0 here: 1 and 3 are exported and 2 is not. So
    // "Vynecháno" falls out together with "Také", even though "Také" points at an exported page.
    TestOutline outline({{QStringLiteral("Úvod"), 1, 0, {{QStringLiteral("Detail"), 3, 100, {}}}},
                         {QStringLiteral("Vynecháno"), 2, 0, {{QStringLiteral("Také"), 3, 0, {}}}},
                         {QStringLiteral("Konec"), 3, 40, {}}});
    pdf.OutlineSource = &outline;
    std::unique_ptr<TzdShapeView> toFourth(new TzdShapeView(nullptr)), toThird(new TzdShapeView(nullptr)),
        web(new TzdShapeView(nullptr));
    toFourth->SetBounds(10, 10, 50, 20);
    // Link numbers count prepared pages from 1: "@4" is prepared index 3, the second exported
    // page, while "@3" is index 2, which is not exported.
    toFourth->SetURL(QStringLiteral("@4"));
    toThird->SetBounds(10, 40, 50, 20);
    toThird->SetURL(QStringLiteral("@3"));
    web->SetBounds(10, 70, 50, 20);
    web->SetURL(QStringLiteral("https://example.org/a(b)"));
    // Prepared pages 1 and 3 (the second and fourth) are exported.
    ASSERT_EQ(exportPages(pdf, file, {1, 3}, {{1, {toFourth.get(), toThird.get(), web.get()}}}), QString());
    checkPdf(file);

    const Tool t = runTool(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--json"), file});
    const QJsonObject json = QJsonDocument::fromJson(t.out).object();
    const QJsonArray pages = json.value(QStringLiteral("pages")).toArray();
    ASSERT_EQ(pages.size(), 2);
    const QString second = pages[1].toObject().value(QStringLiteral("object")).toString();
    // Outline: "Úvod" with its child "Detail", then "Konec"; "Vynecháno" is
    // left out with its subtree.
    const QJsonArray outlines = json.value(QStringLiteral("outlines")).toArray();
    ASSERT_EQ(outlines.size(), 2);
    EXPECT_EQ(outlines[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Úvod"));
    EXPECT_EQ(outlines[0].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 1);
    const QJsonArray kids = outlines[0].toObject().value(QStringLiteral("kids")).toArray();
    ASSERT_EQ(kids.size(), 1);
    EXPECT_EQ(kids[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Detail"));
    EXPECT_EQ(kids[0].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 2);
    EXPECT_EQ(outlines[1].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Konec"));
    EXPECT_EQ(outlines[1].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 2);

    // Links of the first page: to the fourth prepared page (the second
    // exported one), to a page not exported (no destination), to the web.
    const QJsonObject objects = qpdfObjects(file);
    // The annotation order is the order in which the views were written on page 1.
    const QJsonArray annots = objects.value("obj:" + pages[0].toObject().value(QStringLiteral("object")).toString())
                                  .toObject().value(QStringLiteral("value")).toObject()
                                  .value(QStringLiteral("/Annots")).toArray();
    ASSERT_EQ(annots.size(), 3);
    auto annot = [&](int k) {
        return objects.value("obj:" + annots[k].toString()).toObject().value(QStringLiteral("value")).toObject();
    };
    // The destination's first element is the object of the second exported page.
    EXPECT_EQ(annot(0).value(QStringLiteral("/Dest")).toArray()[0].toString(), second);
    EXPECT_FALSE(annot(1).contains(QStringLiteral("/Dest")));
    EXPECT_EQ(annot(2).value(QStringLiteral("/A")).toObject().value(QStringLiteral("/URI")).toString(),
              QStringLiteral("u:https://example.org/a(b)"));
}

// The file links only to web pages and mail, as the preview opens only
// those: a link to a program, a share or a file of the reader's is left out,
// while page links stay. poppler lists the addresses it finds.
TEST(PdfExport, OnlyWebAndMailAddressesBecomeLinks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("links.pdf"));
    const struct {
        const char* url;
        bool linked;
    } cases[] = {
        {"https://example.org/a", true},  {"http://example.org/b", true}, {"MAILTO:info@example.org", true},
        {"file:///etc/passwd", false},    {"javascript:app.alert(1)", false}, {"smb://server/share", false},
        {"/home/user/tajne.txt", false},  {"C:\\Windows\\notepad.exe", false}, {"ftp://example.org/f", false},
        {"launch.exe", false},
    };
    std::vector<std::unique_ptr<TzdShapeView>> owned;
    std::vector<TzdView*> views;
    int top = 0;
    // Each call adds a 50 × 10 shape 12 units lower and lets setup set its link.
    auto add = [&](auto setup) {
        owned.push_back(std::make_unique<TzdShapeView>(nullptr));
        owned.back()->SetBounds(10, top += 12, 50, 10);
        setup(*owned.back());
        views.push_back(owned.back().get());
    };
    QStringList expected;
    for (const auto& c : cases) {
        const QString url = QString::fromLatin1(c.url);
        // Each URL is set twice, once through SetURL and once as an hkURL hyperlink, so both paths
        // must filter alike and a linked URL is expected twice.
        add([&](TzdShapeView& v) { v.SetURL(url); });
        add([&](TzdShapeView& v) {
            v.Hyperlink()->Kind = hkURL;
            v.Hyperlink()->Value = url;
        });
        if (c.linked)
            expected << url << url;
    }
    // A page link on the only prepared page, which must stay.
    add([](TzdShapeView& v) { v.SetURL(QStringLiteral("@1")); });
    TzdPDFExport pdf(nullptr);
    pdf.PreparedPageCount = 1;
    ASSERT_EQ(exportPages(pdf, file, {0}, {{0, views}}), QString());
    checkPdf(file);
    const Tool t = runTool(QStringLiteral("/usr/bin/pdfinfo"), {QStringLiteral("-url"), file});
    QStringList listed;
    // The first line of pdfinfo -url output is skipped as its header. The URL is the last
    // space-separated field of each line, listed in annotation order.
    for (const QString& line : QString::fromUtf8(t.out).split(u'\n', Qt::SkipEmptyParts).mid(1))
        listed << line.section(u' ', -1);
    EXPECT_EQ(listed, expected);
    // The page link is there as well: one annotation more than the addresses.
    const QJsonObject objects = qpdfObjects(file);
    const QJsonObject json = QJsonDocument::fromJson(runTool(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--json"), file}).out).object();
    const QString page = json.value(QStringLiteral("pages")).toArray()[0].toObject().value(QStringLiteral("object")).toString();
    const QJsonArray annots = objects.value("obj:" + page).toObject().value(QStringLiteral("value")).toObject()
                                  .value(QStringLiteral("/Annots")).toArray();
    // One more than the listed addresses: the "@1" page link.
    EXPECT_EQ(annots.size(), expected.size() + 1);
}

namespace {

// A link target, its literal string as it appears in the file, and the text qpdf reads back,
// without qpdf's "u:" prefix.
struct UriCase {
    QString url;
    QByteArray written; // the string as the file holds it
    QString read;       // as a reader takes it
};

std::vector<UriCase> uriCases()
{
    // Non-ASCII is written as UTF-8 percent escapes, a space as %20 and a backslash as %5C.
    // Parentheses are only backslash-escaped, and an existing %25 or brackets stay as they are.
    return {
        {QStringLiteral("https://example.cz/ceník?zboží=ž"),
         "(https://example.cz/cen%C3%ADk?zbo%C5%BE%C3%AD=%C5%BE)",
         QStringLiteral("https://example.cz/cen%C3%ADk?zbo%C5%BE%C3%AD=%C5%BE")},
        {QStringLiteral("https://example.cz/a b"), "(https://example.cz/a%20b)", QStringLiteral("https://example.cz/a%20b")},
        {QStringLiteral("https://example.cz/a)b(c"), "(https://example.cz/a\\)b\\(c)",
         QStringLiteral("https://example.cz/a)b(c")},
        {QStringLiteral("https://example.cz/a\\b"), "(https://example.cz/a%5Cb)", QStringLiteral("https://example.cz/a%5Cb")},
        {QStringLiteral("https://example.cz/100%25?x=[1]"), "(https://example.cz/100%25?x=[1])",
         QStringLiteral("https://example.cz/100%25?x=[1]")},
        {QStringLiteral("mailto:sklad@example.cz"), "(mailto:sklad@example.cz)", QStringLiteral("mailto:sklad@example.cz")},
    };
}

} // namespace

TEST(PdfExport, LinkUrisAreAsciiInLiteralStringsAndPrinted)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("uris.pdf"));
    std::vector<std::unique_ptr<TzdShapeView>> links;
    std::vector<TzdView*> views;
    int top = 10;
    for (const UriCase& c : uriCases()) {
        links.push_back(std::make_unique<TzdShapeView>(nullptr));
        links.back()->SetBounds(10, top, 100, 20);
        links.back()->SetURL(c.url);
        views.push_back(links.back().get());
        top += 30;
    }
    TzdPDFExport pdf(nullptr);
    ASSERT_EQ(exportPages(pdf, file, {0}, {{0, views}}), QString());
    checkPdf(file);
    const QByteArray bytes = fileBytes(file);
    const QJsonObject objects = qpdfObjects(file);
    QStringList read;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject value = it.value().toObject().value(QStringLiteral("value")).toObject();
        // Only link annotations are collected; other objects are skipped.
        if (value.value(QStringLiteral("/Subtype")).toString() != u"/Link")
            continue;
        // Printed with the page: the print flag, as PDF/A asks.
        EXPECT_EQ(value.value(QStringLiteral("/F")).toInt(), 4);
        read << value.value(QStringLiteral("/A")).toObject().value(QStringLiteral("/URI")).toString();
    }
    ASSERT_EQ(read.size(), int(uriCases().size()));
    for (const UriCase& c : uriCases()) {
        // Each written form must be followed directly by CRLF.
        EXPECT_TRUE(bytes.contains("/URI " + c.written + "\r\n")) << c.written.toStdString();
        EXPECT_TRUE(read.contains(QStringLiteral("u:") + c.read)) << c.read.toStdString() << "\n"
                                                                  << read.join(u'\n').toStdString();
    }
}

TEST(PdfExport, APageLinkThatNamesNoPageIsLeftOutAndSaidOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.pdf"));
    std::unique_ptr<TzdShapeView> bad(new TzdShapeView(nullptr)), again(new TzdShapeView(nullptr)),
        byKind(new TzdShapeView(nullptr)), good(new TzdShapeView(nullptr));
    bad->SetName(QStringLiteral("Odkaz"));
    bad->SetBounds(10, 10, 50, 20);
    bad->SetURL(QStringLiteral("@abc"));
    // The same name with the same bad target on another object: the expected messages contain it
    // only once.
    again->SetName(QStringLiteral("Odkaz")); // the same object on the next label
    again->SetBounds(10, 40, 50, 20);
    again->SetURL(QStringLiteral("@abc"));
    byKind->SetName(QStringLiteral("Cislo"));
    byKind->SetBounds(10, 70, 50, 20);
    byKind->Hyperlink()->Kind = hkPageNumber;
    // A page-number link whose value is not a number is refused as well.
    byKind->Hyperlink()->Value = QStringLiteral("druhá");
    good->SetBounds(10, 100, 50, 20);
    good->SetURL(QStringLiteral("@1"));
    TzdPDFExport pdf(nullptr);
    pdf.PreparedPageCount = 1;
    ASSERT_EQ(exportPages(pdf, file, {0}, {{0, {bad.get(), again.get(), byKind.get(), good.get()}}}), QString());
    // Messages appear in the order of first occurrence, one for "Odkaz" and one for "Cislo".
    EXPECT_EQ(pdf.Messages(),
              (QStringList{QString::fromUtf8("Odkaz: odkaz na stránku \"abc\" neudává číslo stránky; odkaz byl vynechán"),
                           QString::fromUtf8("Cislo: odkaz na stránku \"druhá\" neudává číslo stránky; odkaz byl vynechán")}));
    const QByteArray bytes = fileBytes(file);
    EXPECT_EQ(bytes.count("/Subtype /Link"), 1); // the good one only
    if (haveTools())
        checkPdf(file);
}

TEST(PdfExport, PermissionValueFollowsTheProtectionFlags)
{
    TzdPDFExport pdf(nullptr);
    // P counts the print, modify, copy and annotate bits (4, 8, 16 and 32) up from -64. All four
    // set gives -4, none gives -64, and print plus copy gives -64 + 4 + 16 = -44.
    EXPECT_EQ(pdf.PermissionValue(), -4);
    pdf.SetProtectionFlags(TzdPDFEncBits{});
    EXPECT_EQ(pdf.PermissionValue(), -64);
    pdf.SetProtectionFlags(TzdPDFEncBits{ePrint, eCopy});
    EXPECT_EQ(pdf.PermissionValue(), -44);
}
