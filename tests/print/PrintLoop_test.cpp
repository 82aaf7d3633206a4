// The print loop over a synthetic five-page store, printed on the private
// scheduler's queues and checked on the captured jobs with poppler and PIL.
#include "CapturedPdf.h"
#include "ScriptedServices.h"
#include "SyntheticPages.h"

#include <cups/cups.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace plat;
using printtest::CapturedJob;
using printtest::jobInfo;
using printtest::jobPageCount;
using printtest::jobPageSizes;
using printtest::jobTexts;
using printtest::saveJob;
using printtest::SyntheticPages;
using printtest::paperOf;

namespace {

// Builds the text poppler is expected to find, joined with '|' as the tests join jobTexts; for
// example {4, 2} gives "Strana 4|Strana 2", one entry per printed side.
QString numbers(std::initializer_list<int> pages)
{
    QStringList texts;
    for (int p : pages)
        texts << QStringLiteral("Strana %1").arg(p);
    return texts.join(u'|');
}

// The test's store on ZdA4 without a dialog.
struct PrintCase {
    const char* name;
    int pages;
    QString pageNumbers;
    // The odd or even filter, applied together with pageNumbers; in the table, ppEven over five
    // pages leaves 2 and 4 before reverse turns them into 4, 2.
    TzdPrintPages which;
    bool reverse;
    int copies;
    bool collate;
    QString expected; // pages of the captured document
    QString copiesArg; // the copies the backend got
};

// Every TEST_F here starts on the ZdA4 queue. SandboxTest::SetUp runs first, and the queue is
// chosen only when the base has neither skipped nor failed.
class PrintLoop : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        printtest::UseQueue("ZdA4");
    }
    ScriptedServices ui;
    // Declared after ui, so it is built after ui and destroyed before it; the services therefore
    // point at ui only while ui is alive.
    ScopedServices use{ui};
};

} // namespace

// Each case traces one path through the loop. "list" keeps the order as given (4, 1, 3). Collated
// copies are repeated inside the document and send the backend copies=1. Uncollated copies print
// each page once and pass the count on (3). A count of 5000 reaches the backend as 1000. Zero
// copies print once.
TEST_F(PrintLoop, RangesOddEvenReverseAndCopiesGiveThePageSequence)
{
    const PrintCase cases[] = {
        {"all", 5, QString(), ppAll, false, 1, true, numbers({1, 2, 3, 4, 5}), QStringLiteral("1")},
        {"open range", 5, QStringLiteral("2-"), ppAll, false, 1, true, numbers({2, 3, 4, 5}), QStringLiteral("1")},
        {"list", 5, QStringLiteral("4, 1,3"), ppAll, false, 1, true, numbers({4, 1, 3}), QStringLiteral("1")},
        {"odd", 5, QString(), ppOdd, false, 1, true, numbers({1, 3, 5}), QStringLiteral("1")},
        {"even reversed", 5, QString(), ppEven, true, 1, true, numbers({4, 2}), QStringLiteral("1")},
        {"range reversed", 5, QStringLiteral("2-4"), ppAll, true, 1, true, numbers({4, 3, 2}), QStringLiteral("1")},
        {"collated", 3, QString(), ppAll, false, 2, true, numbers({1, 2, 3, 1, 2, 3}), QStringLiteral("1")},
        {"uncollated", 3, QString(), ppAll, false, 3, false, numbers({1, 2, 3}), QStringLiteral("3")},
        {"copies clamped", 1, QString(), ppAll, false, 5000, false, numbers({1}), QStringLiteral("1000")},
        {"no copies is one", 2, QString(), ppAll, false, 0, true, numbers({1, 2}), QStringLiteral("1")},
    };
    // One temporary folder serves all cases; saveJob writes each captured document into it.
    QTemporaryDir dir;
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Running the base set-up again per case means WaitForJobs(..., 1) sees this case's job
        // and no leftover from the case before.
        SandboxTest::SetUp(); // empties the capture folders
        SyntheticPages store(c.pages);
        store.TitleText = QString::fromLatin1(c.name);
        store.Options.ShowDialog = false;
        store.Options.PageNumbers = c.pageNumbers;
        store.Options.PrintPages = c.which;
        store.Options.Reverse = c.reverse;
        store.Options.Copies = c.copies;
        store.Options.Collate = c.collate;
        ASSERT_TRUE(store.Print());
        // Waits until one job reaches the ZdA4 capture; the size assertion then catches an extra
        // job or a missing one.
        const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs[0].title, QString::fromLatin1(c.name));
        EXPECT_EQ(jobs[0].copies, c.copiesArg);
        EXPECT_TRUE(jobs[0].HasOption(QStringLiteral("PageSize=A4"))) << jobs[0].options.toStdString();
        // Compares the pages actually rendered into the captured document, in order, not what the
        // store says it drew.
        EXPECT_EQ(jobTexts(saveJob(jobs[0], dir)).join(u'|'), c.expected);
        // What the dialog or the caller chose lasts one job.
        EXPECT_EQ(store.Options.Copies, c.copies);
        // Options.Copies is unchanged even for 5000 and 0, which the loop clamps or raises only
        // for the job, and the copy counter is back to 0 afterwards.
        EXPECT_EQ(store.PrintCopyNo, 0);
    }
}

// Page 7 of a five-page store names nothing. Print still returns true, draws no page and shows
// exactly one message box with the no-page text.
TEST_F(PrintLoop, APageBeyondTheReportPrintsNothingAndSendsNoJob)
{
    SyntheticPages store(5);
    store.Options.ShowDialog = false;
    store.Options.PageNumbers = QStringLiteral("7");
    // Scripts IDOK as the answer to the message box this print is expected to raise.
    ui.AnswerMessage(IDOK);
    EXPECT_TRUE(store.Print());
    EXPECT_TRUE(store.Drawn.empty());
    const std::vector<ServiceCall> boxes = ui.CallsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, zd::NoPageToPrintText());
    // A later job is the only one the queue sees.
    SyntheticPages later(1);
    // A distinct title shows that the single job the queue then holds comes from this store and
    // not from the empty print.
    later.TitleText = QStringLiteral("later");
    later.Options.ShowDialog = false;
    ASSERT_TRUE(later.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].title, QStringLiteral("later"));
}

// A list that names no page prints nothing in any mode, with any copies,
// sends the queue no job and says why; no list at all is every page.
TEST_F(PrintLoop, AListOfNoPagesPrintsNothingInEveryModeWithAnyCopies)
{
    // 6 lists × 4 modes × 2 collate settings give 48 prints of a five-page store with three
    // copies. Each list ("3-1", "0", "99", ",", "5-3,0", the smallest int) must select no page.
    for (const char* range : {"3-1", "0", "99", ",", "5-3,0", "-2147483648"})
        for (const TzdPrintMode mode : {pmDefault, pmSplit, pmJoin, pmScale})
            for (const bool collate : {true, false}) {
                SCOPED_TRACE(std::string(range) + " mode " + std::to_string(int(mode)) + (collate ? " collated" : ""));
                // ui is shared by all iterations, so the count before this print lets the check
                // below expect exactly one more box.
                const size_t said = ui.CallsOf(QStringLiteral("MessageBox")).size();
                ui.AnswerMessage(IDOK);
                SyntheticPages store(5);
                store.Options.ShowDialog = false;
                store.Options.PageNumbers = QString::fromLatin1(range);
                store.Options.PrintMode = mode;
                store.Options.Copies = 3;
                store.Options.Collate = collate;
                // The uncollated runs also switch to odd pages, so the empty list is checked
                // together with a page filter.
                store.Options.PrintPages = collate ? ppAll : ppOdd;
                // The return value is not checked here; only the drawn pages and the message count
                // are.
                store.Print();
                EXPECT_TRUE(store.Drawn.empty());
                const auto boxes = ui.CallsOf(QStringLiteral("MessageBox"));
                ASSERT_EQ(boxes.size(), said + 1);
                EXPECT_EQ(boxes.back().text, zd::NoPageToPrintText());
            }
    SyntheticPages later(5);
    later.TitleText = QStringLiteral("later");
    later.Options.ShowDialog = false;
    // A list of blanks counts as no list, so all five pages print. This job being the only one
    // captured shows none of the 48 empty prints reached the queue.
    later.Options.PageNumbers = QStringLiteral("  ");
    ASSERT_TRUE(later.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].title, QStringLiteral("later"));
    QTemporaryDir dir;
    EXPECT_EQ(jobTexts(saveJob(jobs[0], dir)).join(u'|'), numbers({1, 2, 3, 4, 5}));
}

TEST_F(PrintLoop, TraysSidesAndPaperReachTheSchedulersOptions)
{
    // Three pages give three jobs: page 1 takes the upper tray, page 2 the lower one, and page 3
    // changes paper and sides.
    SyntheticPages store(3);
    // The first page of a tray takes it; later pages of the same tray take
    // the other pages' tray.
    for (auto& p : store.Pages) {
        p.Bin = DMBIN_UPPER;
        p.BinOtherPages = DMBIN_LOWER;
        p.Duplex = dmVertical;
    }
    // The assignment replaces the whole page description, so tray and sides are set again for it.
    store.Pages[2] = paperOf(DMPAPER_A5);
    store.Pages[2].Bin = DMBIN_UPPER;
    store.Pages[2].BinOtherPages = DMBIN_LOWER;
    store.Pages[2].Duplex = dmHorizontal;
    store.Options.ShowDialog = false;
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 3);
    ASSERT_EQ(jobs.size(), 3);
    // dmVertical reaches the scheduler as DuplexNoTumble and dmHorizontal as DuplexTumble; the
    // tray names reach it as InputSlot values.
    EXPECT_TRUE(jobs[0].HasOption(QStringLiteral("InputSlot=Upper"))) << jobs[0].options.toStdString();
    EXPECT_TRUE(jobs[0].HasOption(QStringLiteral("Duplex=DuplexNoTumble")));
    EXPECT_TRUE(jobs[0].HasOption(QStringLiteral("PageSize=A4")));
    EXPECT_TRUE(jobs[1].HasOption(QStringLiteral("InputSlot=Lower"))) << jobs[1].options.toStdString();
    EXPECT_TRUE(jobs[1].HasOption(QStringLiteral("Duplex=DuplexNoTumble")));
    EXPECT_TRUE(jobs[2].HasOption(QStringLiteral("InputSlot=Lower")));
    EXPECT_TRUE(jobs[2].HasOption(QStringLiteral("Duplex=DuplexTumble")));
    EXPECT_TRUE(jobs[2].HasOption(QStringLiteral("PageSize=A5"))) << jobs[2].options.toStdString();
    QTemporaryDir dir;
    // The copy ends on the front of a sheet: a blank back side follows.
    EXPECT_EQ(jobPageSizes(jobInfo(saveJob(jobs[2], dir))), QStringList(2, QStringLiteral("420 x 595")));
}

TEST_F(PrintLoop, DuplexCollatedCopiesEachEndOnAWholeSheet)
{
    // A blank side follows every collated copy that ends on the front of a
    // sheet, the last one too; sides of their own (or none) need no blank.
    struct SidesCase {
        const char* name;
        int pages, copies;
        bool collate;
        TzdDuplexMode chosen; // the dialog's choice
        TzdDuplexMode ofPages; // the pages' own
        int sides; // sides of the captured document
        const char* texts; // their pages
        const char* copiesArg;
    };
    // Worked counts: three pages per copy are odd, so each copy gets a blank back, and two copies
    // give 8 sides. Two pages per copy are even and give 4 sides with no blank. One page three
    // times gives 6. Uncollated prints each page once (3 sides) and lets the backend make the 2
    // copies.
    const SidesCase cases[] = {
        {"3 x 2 collated long edge", 3, 2, true, dmVertical, dmNone, 8, "1 2 3 - 1 2 3 -", "1"},
        {"3 x 2 collated short edge", 3, 2, true, dmHorizontal, dmNone, 8, "1 2 3 - 1 2 3 -", "1"},
        {"3 x 2 collated, pages' own sides", 3, 2, true, dmNone, dmVertical, 8, "1 2 3 - 1 2 3 -", "1"},
        {"3 x 1 collated", 3, 1, true, dmVertical, dmNone, 4, "1 2 3 -", "1"},
        {"1 x 3 collated", 1, 3, true, dmVertical, dmNone, 6, "1 - 1 - 1 -", "1"},
        {"2 x 2 collated", 2, 2, true, dmVertical, dmNone, 4, "1 2 1 2", "1"},
        {"3 x 2 collated one-sided", 3, 2, true, dmNone, dmNone, 6, "1 2 3 1 2 3", "1"},
        {"3 x 2 collated simplex", 3, 2, true, dmSimplex, dmNone, 6, "1 2 3 1 2 3", "1"},
        {"3 x 2 uncollated", 3, 2, false, dmVertical, dmNone, 3, "1 2 3", "2"},
    };
    // "1 2 - 1": the texts of the sides, "-" for a blank one.
    const auto texts = [](const char* sides) {
        // A "-" becomes an empty entry, so "1 -" gives "Strana 1|" and the blank side must carry
        // no text at all.
        QStringList out;
        for (const QString& side : QString::fromLatin1(sides).split(u' '))
            out << (side == u"-" ? QString() : QStringLiteral("Strana ") + side);
        return out.join(u'|');
    };
    QTemporaryDir dir;
    for (const SidesCase& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxTest::SetUp(); // empties the capture folders
        SyntheticPages store(c.pages);
        for (auto& p : store.Pages)
            p.Duplex = c.ofPages;
        store.Options.ShowDialog = false;
        store.Options.Copies = c.copies;
        store.Options.Collate = c.collate;
        // With dmNone chosen, the pages' own mode decides; the third case shows it gives the same
        // 8 sides as a dialog choice.
        store.Options.Duplex = c.chosen;
        ASSERT_TRUE(store.Print());
        const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs[0].copies, QString::fromLatin1(c.copiesArg));
        const QString pdf = saveJob(jobs[0], dir);
        // Counts the sides with pdfinfo, so the blank sides, which carry no text, are counted as
        // well.
        EXPECT_EQ(jobPageCount(jobInfo(pdf)), c.sides);
        EXPECT_EQ(jobTexts(pdf).join(u'|').toStdString(), texts(c.texts).toStdString());
        // The dialog's duplex choice outlives the job.
        EXPECT_EQ(store.Options.Duplex, c.chosen);
    }
}

// A sheet of the document rendered by poppler at dpi, in grey.
QImage renderSheet(const QString& pdf, int sheet, int dpi, const QTemporaryDir& dir)
{
    // pdftoppm with -f and -l equal renders one sheet. -singlefile writes the name without a page
    // suffix, which is why ".png" is appended to the name below.
    const QString png = dir.filePath(QStringLiteral("sheet%1").arg(sheet));
    printtest::Run(QStringLiteral("pdftoppm -r %1 -gray -png -f %2 -l %2 -singlefile '%3' '%4'")
                       .arg(dpi)
                       .arg(sheet)
                       .arg(pdf, png));
    // Converted to 8-bit grey so that qGray below reads each pixel's level directly; the result is
    // a null image when pdftoppm wrote nothing.
    return QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Counts the pixels of column x darker than mid grey (below 128). The split test uses it to
// measure a line's length; squareOf uses it to find the square's columns.
int darkInColumn(const QImage& im, int x)
{
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        n += qGray(im.pixel(x, y)) < 128;
    return n;
}

// The square's box in millimetres: columns and rows with a long dark run,
// leaving out the vertical line, which is dark from edge to edge.
struct Box {
    // Edges in millimetres from the sheet's top left. Right and bottom lie one pixel past the last
    // dark one.
    double left = 0, top = 0, right = 0, bottom = 0;
};

Box squareOf(const QImage& im, int dpi)
{
    // All four edges stay -1 when nothing qualifies; the row scan is then skipped and the box
    // comes out as small negative millimetres.
    int l = -1, r = -1, t = -1, b = -1;
    for (int x = 0; x < im.width(); ++x) {
        const int n = darkInColumn(im, x);
        // More than 40 dark pixels (about 10 mm at 100 dpi) but under half the height: the
        // square's columns count, while the full-height line does not.
        if (n > 40 && n < im.height() / 2) {
            l = l < 0 ? x : l;
            r = x + 1;
        }
    }
    // Rows are scanned only between the square's columns, and a row counts when more than half of
    // that width is dark.
    for (int y = 0; y < im.height() && l >= 0; ++y) {
        int n = 0;
        for (int x = l; x < r; ++x)
            n += qGray(im.pixel(x, y)) < 128;
        if (n > (r - l) / 2) {
            t = t < 0 ? y : t;
            b = y + 1;
        }
    }
    // Pixels to millimetres: at 100 dpi, 100 px is 25.4 mm.
    const auto mm = [dpi](int px) { return px * 25.4 / dpi; };
    return {mm(l), mm(t), mm(r), mm(b)};
}

// An A5 page (148 × 210 mm) on a portrait A4 sheet grows by 210/148 ≈ 1.419 across and 297/210 ≈
// 1.414 down. Text takes the smaller factor, 1.414.
TEST_F(PrintLoop, ScaleFitsAnA5PageToAnA4Sheet)
{
    SyntheticPages store(1, paperOf(DMPAPER_A5));
    store.Options.ShowDialog = false;
    store.Options.PrintMode = pmScale;
    store.Options.PrintOnSheet = DMPAPER_A4;
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    QTemporaryDir dir;
    const QString pdf = saveJob(jobs[0], dir);
    EXPECT_EQ(jobPageSizes(jobInfo(pdf)), QStringList{QStringLiteral("595 x 842")});
    // Text objects scale their type by the smaller factor.
    EXPECT_NEAR(double(store.PrintScale), 297.0 / 210, 0.01);
    // The square of 20 mm at (20, 40) grows by 210/148 across and 297/210 down.
    const QImage sheet = renderSheet(pdf, 1, 100, dir);
    ASSERT_FALSE(sheet.isNull());
    const Box b = squareOf(sheet, 100);
    // Expected edges: left 20·1.419 ≈ 28.4 mm, right ≈ 56.8 mm, top 40·1.414 ≈ 56.6 mm, bottom ≈
    // 84.9 mm. The 0.6 mm tolerance is a little over two pixels at 100 dpi.
    const double kx = 210.0 / 148, ky = 297.0 / 210;
    EXPECT_NEAR(b.left, 20 * kx, 0.6);
    EXPECT_NEAR(b.right, 40 * kx, 0.6);
    EXPECT_NEAR(b.top, 40 * ky, 0.6);
    EXPECT_NEAR(b.bottom, 60 * ky, 0.6);
    EXPECT_EQ(jobTexts(pdf).join(u'|'), numbers({1}));
}

TEST_F(PrintLoop, SplitPrintsA3PagesOnTurnedA4SheetsWithTheLineAcrossEverySeam)
{
    // Two pages on the same tray and sides: the second is cut for the
    // same turned sheets as the first.
    SyntheticPages store(2, paperOf(DMPAPER_A3));
    // No tray or sides are set, and both pages are A3, so both pages go into one job.
    store.Options.ShowDialog = false;
    store.Options.PrintMode = pmSplit;
    store.Options.PrintOnSheet = DMPAPER_A4;
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].HasOption(QStringLiteral("PageSize=A4"))) << jobs[0].options.toStdString();
    QTemporaryDir dir;
    const QString pdf = saveJob(jobs[0], dir);
    // 420 mm of page on landscape sheets of 200 printable millimetres that
    // share 3 mm: three sheets a page, where portrait ones would take four.
    const QStringList sizes = jobPageSizes(jobInfo(pdf));
    EXPECT_EQ(sizes.join(u'|').toStdString(), QStringList(6, QStringLiteral("842 x 595")).join(u'|').toStdString());
    const QStringList texts = jobTexts(pdf);
    // Each page's number is printed on its first tile only, so sheets 1 and 4 carry it. value()
    // gives an empty string instead of failing if there are fewer sheets.
    EXPECT_EQ(texts.value(0), numbers({1}));
    EXPECT_EQ(texts.value(3), numbers({2}));
    // The vertical line at 100 mm crosses both seams: it runs over the
    // whole printable height of a page's first two sheets and on the third
    // to the page's end (420 mm less two tiles of 200 mm that share 3 mm).
    for (int sheet = 1; sheet <= sizes.size(); ++sheet) {
        // At 50 dpi a pixel is about 0.5 mm, so the 2 mm tolerance allows about four pixels.
        const QImage im = renderSheet(pdf, sheet, 50, dir);
        ASSERT_FALSE(im.isNull());
        int longest = 0;
        for (int x = 0; x < im.width(); ++x)
            longest = std::max(longest, darkInColumn(im, x));
        const double mm = longest * 25.4 / 50;
        // Sheets 3 and 6 are the last tiles of their pages, where the line is only 420 − 2·197 =
        // 26 mm long, 197 being 200 printable millimetres less the 3 mm shared.
        if (sheet % 3 != 0)
            EXPECT_NEAR(mm, 200, 2) << "sheet " << sheet;
        else
            EXPECT_NEAR(mm, 420 - 2 * 197 + 0, 2) << "sheet " << sheet;
    }
}

TEST_F(PrintLoop, SplitTakesTheOtherPagesTrayAndSidesForLaterPages)
{
    SyntheticPages store(2, paperOf(DMPAPER_A3));
    for (auto& p : store.Pages) {
        p.Bin = DMBIN_UPPER;
        p.BinOtherPages = DMBIN_LOWER;
    }
    // Only the second page changes sides. With the tray change as well, it gets its own job with
    // tumble duplex.
    store.Pages[1].Duplex = dmHorizontal;
    store.Options.ShowDialog = false;
    store.Options.PrintMode = pmSplit;
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 2);
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(jobs[0].HasOption(QStringLiteral("InputSlot=Upper"))) << jobs[0].options.toStdString();
    EXPECT_TRUE(jobs[1].HasOption(QStringLiteral("InputSlot=Lower"))) << jobs[1].options.toStdString();
    EXPECT_TRUE(jobs[1].HasOption(QStringLiteral("Duplex=DuplexTumble"))) << jobs[1].options.toStdString();
    QTemporaryDir dir;
    // The first page's three landscape tiles, with no blank side after them.
    EXPECT_EQ(jobPageSizes(jobInfo(saveJob(jobs[0], dir))), QStringList(3, QStringLiteral("842 x 595")));
    // Its three tiles, then the blank side that ends the two-sided copy.
    EXPECT_EQ(jobPageSizes(jobInfo(saveJob(jobs[1], dir))), QStringList(4, QStringLiteral("842 x 595")));
}

TEST_F(PrintLoop, SplitWithAnOverlapLargerThanTheSheetEnds)
{
    SyntheticPages store(1, paperOf(DMPAPER_A3));
    store.Options.ShowDialog = false;
    store.Options.PrintMode = pmSplit;
    // An overlap of 1000 mm, larger than any sheet. The test only needs the print to finish and to
    // produce no more than 9 sheets.
    store.Options.TileOverlap = 1000;
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    QTemporaryDir dir;
    EXPECT_LE(jobPageCount(jobInfo(saveJob(jobs[0], dir))), 9);
}

TEST_F(PrintLoop, JoinPutsTwoA5PagesOnEachLandscapeA4Sheet)
{
    // Five A5 pages, two per landscape A4 sheet, give three sheets; the last holds page 5 alone.
    SyntheticPages store(5, paperOf(DMPAPER_A5));
    store.Options.ShowDialog = false;
    store.Options.PrintMode = pmJoin;
    store.Options.PrintOnSheet = DMPAPER_A4;
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    QTemporaryDir dir;
    const QString pdf = saveJob(jobs[0], dir);
    EXPECT_EQ(jobPageSizes(jobInfo(pdf)), QStringList(3, QStringLiteral("842 x 595")));
    // The text of a sheet joins its pages with a space, in page order.
    EXPECT_EQ(jobTexts(pdf), (QStringList{QStringLiteral("Strana 1 Strana 2"), QStringLiteral("Strana 3 Strana 4"),
                                           QStringLiteral("Strana 5")}));
}

// Joined pages fill the whole cells that lie on the sheet, and no more:
// every page's bottom right corner is printed, inside the sheet, and the
// sheets hold as many pages as fit (turned when that holds more).
TEST_F(PrintLoop, JoinedPagesAllLieOnTheSheet)
{
    struct Case {
        const char* name;
        long double width, height; // of the pages, millimetres
        int sheet;                 // paper number
        const char* sheetSize;     // as pdfinfo gives it, in points
        // Worked example: 90 × 60 on portrait A4 fits 2 × 4 = 8, but turned it fits 297/90 → 3 by
        // 210/60 → 3 = 9, so the sheets are landscape. For 100 × 50, portrait gives 2 × 5 = 10 and
        // turned only 2 × 4 = 8.
        int perSheet;
    } cases[] = {
        {"60 x 40 on A4", 60, 40, DMPAPER_A4, "595 x 842", 21},
        {"100 x 50 on A4", 100, 50, DMPAPER_A4, "595 x 842", 10},
        {"A7 across on A4", 105, 74.25L, DMPAPER_A4, "595 x 842", 8},
        {"A5 on A4", 148, 210, DMPAPER_A4, "842 x 595", 2},
        {"90 x 60 on A4", 90, 60, DMPAPER_A4, "842 x 595", 9},
        {"70 x 36 on Letter", 70, 36, DMPAPER_LETTER, "612 x 792", 21},
        {"A4 on A4", 210, 297, DMPAPER_A4, "595 x 842", 1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxTest::SetUp(); // empties the capture folders
        // A user-sized page of the case's millimetres, so the cell size comes from the table and
        // not from a paper number.
        zd::PrintPageInfo label;
        label.Paper = DMPAPER_USER;
        label.PaperWidth = c.width;
        label.PaperHeight = c.height;
        // Three pages past one full sheet, so every case has a partly filled last sheet.
        const int pages = c.perSheet + 3;
        SyntheticPages store(pages, label);
        // Each page then prints the word Konec followed by its number at its bottom right corner,
        // which the pdftotext scan below looks for.
        store.MarkCorners = true;
        store.Options.ShowDialog = false;
        store.Options.PrintMode = pmJoin;
        store.Options.PrintOnSheet = c.sheet;
        ASSERT_TRUE(store.Print());
        const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        ASSERT_EQ(jobs.size(), 1);
        const QString pdf = saveJob(jobs[0], dir);
        // Rounds up; for example, 24 pages at 21 per sheet give (24 + 20) / 21 = 2 sheets.
        const int sheets = (pages + c.perSheet - 1) / c.perSheet;
        EXPECT_EQ(jobPageSizes(jobInfo(pdf)).join(u'|').toStdString(),
                  QStringList(sheets, QString::fromLatin1(c.sheetSize)).join(u'|').toStdString());
        // Each corner mark with its sheet and box, by pdftotext.
        QByteArray out;
        // pdftotext -bbox writes one page element per sheet and one word element per word, with
        // its box in points, to standard output.
        printtest::Run(QStringLiteral("pdftotext -bbox '%1' -").arg(pdf), &out);
        static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
        static const QRegularExpression wordRe(QStringLiteral(
            "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">Konec(\\d+)</word>"));
        int sheet = 0;
        double sheetW = 0, sheetH = 0;
        QStringList marks;
        for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
            // A page element starts the next sheet and sets the bounds that the marks after it
            // must stay within.
            if (const QRegularExpressionMatch m = pageRe.match(line); m.hasMatch()) {
                ++sheet;
                sheetW = m.captured(1).toDouble();
                sheetH = m.captured(2).toDouble();
            } else if (const QRegularExpressionMatch w = wordRe.match(line); w.hasMatch()) {
                // Records sheet:page and checks that the mark's box lies within the sheet, from 0
                // to its width and height.
                marks << QStringLiteral("%1:%2").arg(sheet).arg(w.captured(5));
                EXPECT_GE(w.captured(1).toDouble(), 0) << line.toStdString();
                EXPECT_GE(w.captured(2).toDouble(), 0) << line.toStdString();
                EXPECT_LE(w.captured(3).toDouble(), sheetW) << line.toStdString();
                EXPECT_LE(w.captured(4).toDouble(), sheetH) << line.toStdString();
            }
        }
        QStringList expected;
        for (int i = 0; i < pages; ++i)
            expected << QStringLiteral("%1:%2").arg(i / c.perSheet + 1).arg(i + 1);
        // Both lists are sorted the same way, so the order in which pdftotext emits words does not
        // matter.
        marks.sort();
        expected.sort();
        EXPECT_EQ(marks.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
}

TEST_F(PrintLoop, JoinedCollatedCopiesShowEveryPageCopiesTimesInOneDocument)
{
    SyntheticPages store(2, paperOf(DMPAPER_A5));
    store.Options.ShowDialog = false;
    store.Options.PrintMode = pmJoin;
    store.Options.Copies = 2;
    store.Options.Collate = true;
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    QTemporaryDir dir;
    EXPECT_EQ(jobTexts(saveJob(jobs[0], dir)),
              (QStringList{QStringLiteral("Strana 1 Strana 2"), QStringLiteral("Strana 1 Strana 2")}));
    // The store records page 0 and page 1 with 1, then again with 2: copy by copy, not page by
    // page.
    EXPECT_EQ(store.PrintedCopies, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
}

TEST_F(PrintLoop, StoppingAtPageTwoAbortsTheDocumentAndSendsNothing)
{
    SyntheticPages store(5);
    store.Options.ShowDialog = false;
    // The callback gets the index of the page being drawn. The stop is requested while page index
    // 1 is drawn, and no later page is drawn.
    store.OnDraw = [&store](int index) {
        if (index == 1)
            store.SetTerminated(true);
    };
    // Stopping makes Print return false and abort the document. Page index 1 still counts as
    // drawn, because the stop came from inside its draw.
    EXPECT_FALSE(store.Print());
    EXPECT_EQ(store.Drawn, (std::vector<int>{0, 1}));
    SyntheticPages later(1);
    later.TitleText = QStringLiteral("later");
    later.Options.ShowDialog = false;
    ASSERT_TRUE(later.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].title, QStringLiteral("later"));
}

TEST_F(PrintLoop, APageWithoutASizeIsLeftOutWithAnError)
{
    SyntheticPages store(4);
    // A zero width and a NaN height each make the page unprintable. Pages 1 and 4 still print in
    // one job, with one message box per page left out.
    store.Pages[1].PaperWidth = 0;
    store.Pages[2].PaperHeight = std::numeric_limits<long double>::quiet_NaN();
    store.Options.ShowDialog = false;
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    QTemporaryDir dir;
    EXPECT_EQ(jobTexts(saveJob(jobs[0], dir)).join(u'|'), numbers({1, 4}));
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 2u);
}

TEST_F(PrintLoop, ThePreviewIsPausedAndResumedAroundTheJobWithoutPreparingAgain)
{
    printtest::CountingPreview preview;
    SyntheticPages store(2);
    store.PreviewControl = &preview;
    store.Options.ShowDialog = false;
    ASSERT_TRUE(store.Print());
    // The preview is locked once before the job and unlocked once after it.
    EXPECT_EQ(preview.Locks, 1);
    EXPECT_EQ(preview.Unlocks, 1);
    // The pages print as they stand.
    EXPECT_EQ(preview.Reprepares, 0);
    // Each of the before and after events fires exactly once for one Print call.
    EXPECT_EQ(store.BeforeEvents, 1);
    EXPECT_EQ(store.AfterEvents, 1);
    // The job is waited for, though nothing is checked on it.
    printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
}

TEST_F(PrintLoop, ARefusedQueueGivesTheErrorAndFalse)
{
    // cupsreject makes the scheduler refuse new jobs on ZdLetter while keeping the queue.
    ASSERT_EQ(printtest::Run(QStringLiteral("cupsreject ZdLetter")), 0);
    printtest::UseQueue("ZdLetter");
    SyntheticPages store(1, paperOf(DMPAPER_LETTER));
    store.Options.ShowDialog = false;
    const bool printed = store.Print();
    // The queue is accepted again before any check, since a failing ASSERT would return before
    // reaching this line and leave the queue refusing jobs.
    printtest::Run(QStringLiteral("cupsaccept ZdLetter"));
    EXPECT_FALSE(printed);
    ASSERT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
}

TEST_F(PrintLoop, AnInvalidPrinterPrintsNothingAndGivesFalse)
{
    const QString ppd = QStringLiteral(SORVAMET_SOURCE_DIR "/tests/tools/cups-sandbox/ZdA4.ppd");
    // Creates a ZdGone queue that writes to /dev/null, only so it can be listed and then removed.
    ASSERT_EQ(printtest::Run(QStringLiteral("lpadmin -p ZdGone -E -v file:/dev/null -P '%1'").arg(ppd)), 0);
    TzdPrinters* printers = zdPrinters();
    printers->FillPrinters();
    // After the list is filled, the queue is deleted, so the selected entry names a printer the
    // scheduler no longer has and it is not initialized.
    printtest::Run(QStringLiteral("lpadmin -x ZdGone"));
    printers->SetPrinterIndex(printers->IndexOf(QStringLiteral("ZdGone")));
    ASSERT_FALSE(printers->CurrentPrinter()->IsInitialized());
    SyntheticPages store(1);
    store.Options.ShowDialog = false;
    const bool printed = store.Print();
    // The list and the selection are restored before any check, so a failure leaves no stale
    // printer selected for later tests.
    printers->FillPrinters();
    printers->SetPrinterIndex(-1);
    EXPECT_FALSE(printed);
    const std::vector<ServiceCall> boxes = ui.CallsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Printer selected is not valid"));
    // The after event still fires once, although the printer check failed.
    EXPECT_EQ(store.AfterEvents, 1);
}

TEST_F(PrintLoop, ToAFileThenTheNextJobGoesToThePrinter)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.prn"));
    SyntheticPages store(2);
    store.Options.ShowDialog = false;
    // Nothing to print: the file name must not linger for the next job.
    store.Options.PageNumbers = QStringLiteral("9");
    store.Options.FileName = file;
    ui.AnswerMessage(IDOK);
    // Nothing prints, so no file appears, and the printer's file name is cleared anyway.
    EXPECT_TRUE(store.Print());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(zdPrinters()->CurrentPrinter()->FileName().isEmpty());

    store.Options.PageNumbers.clear();
    // The same store with its list cleared writes both pages into the file, and again clears the
    // printer's file name afterwards.
    ASSERT_TRUE(store.Print());
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(jobTexts(file).join(u'|'), numbers({1, 2}));
    EXPECT_TRUE(zdPrinters()->CurrentPrinter()->FileName().isEmpty());

    SyntheticPages next(1);
    next.TitleText = QStringLiteral("next");
    next.Options.ShowDialog = false;
    // The size is taken before the next job; an unchanged size shows that the job went to the
    // queue and not into the file.
    const qint64 size = QFileInfo(file).size();
    ASSERT_TRUE(next.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].title, QStringLiteral("next"));
    EXPECT_EQ(QFileInfo(file).size(), size);
}

// Worked cases: 307.9 is 10.9 mm over 297 and stays at one tile; 308 is 11 over and takes two. 420
// over 197 takes three. A zero length on either side gives one tile.
TEST(PrintLoopRules, TileCountsTakeOneMoreTileForElevenMillimetres)
{
    struct {
        long double a, b;
        int tiles;
    } cases[] = {
        {420, 297, 2}, {297, 210, 2}, {297, 297, 1}, {308, 297, 2}, {307.9L, 297, 1},
        {420, 210, 2}, {420, 197, 3}, {0, 210, 1},   {210, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zd::TileFit(c.a, c.b), c.tiles) << double(c.a) << " / " << double(c.b);
    // CellFit counts whole cells across: 297/148 gives 2, 210/105 gives 2. It never gives less
    // than 1, so 100 against 148 is still 1.
    EXPECT_EQ(zd::CellFit(297, 148), 2);
    EXPECT_EQ(zd::CellFit(210, 148), 1);
    EXPECT_EQ(zd::CellFit(210, 105), 2);
    EXPECT_EQ(zd::CellFit(100, 148), 1);
}

// A plain TEST without the sandbox fixture, so it sets up its own scripted services below.
TEST(PrintLoopRules, NoInstalledPrinterGivesTheMessageAndFalse)
{
    // libcups pointed where no scheduler listens: the list holds the virtual printer alone.
    const QByteArray previous = cupsServer();
    cupsSetServer("/nonexistent/sorvamet-no-cups.sock");
    // Refilled against the unreachable socket and then deselected, so Print sees the list without
    // any real printer.
    zdPrinters()->FillPrinters();
    zdPrinters()->SetPrinterIndex(-1);
    ScriptedServices ui;
    ScopedServices use(ui);
    SyntheticPages store(1);
    store.Options.ShowDialog = false;
    const bool printed = store.Print();
    const bool real = zdPrinters()->HasRealPrinters();
    // The server and the printer list are restored before any check can return early.
    cupsSetServer(previous.constData());
    zdPrinters()->FillPrinters();
    zdPrinters()->SetPrinterIndex(-1);
    EXPECT_FALSE(real);
    EXPECT_FALSE(printed);
    ASSERT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox"))[0].text,
              QStringLiteral("Na Vašem systému není nainstalována žádná tiskárna"));
}

TEST_F(PrintLoop, TheToolPrintsTheSyntheticPagesAndRawBytes)
{
    const QString tool = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
    if (!QFile::exists(tool))
        GTEST_SKIP() << "zdreport is not built";
    // --reverse applies within each collated copy: pages 2 to 3 twice give 3, 2, 3, 2 in one
    // document.
    EXPECT_EQ(printtest::Run(tool + QStringLiteral(" --print ZdA4 --pages 2-3 --copies 2 --collate --reverse")), 0);
    QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    QTemporaryDir dir;
    EXPECT_EQ(jobTexts(saveJob(jobs[0], dir)).join(u'|'), numbers({3, 2, 3, 2}));

    // Four leading bytes followed by every byte value from 0 to 255, so the comparison covers the
    // whole byte range.
    QByteArray bytes("\x1b@\x1b\x45", 4);
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const QString raw = dir.filePath(QStringLiteral("matice.prn"));
    {
        QFile f(raw);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(printtest::Run(QStringLiteral("%1 --raw '%2' ZdLetter").arg(tool, raw)), 0);
    jobs = printtest::WaitForJobs(QStringLiteral("ZdLetter"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].type, QStringLiteral("application/vnd.cups-raw"));
    // cmp checks byte for byte that the raw job reached the queue unchanged.
    EXPECT_EQ(printtest::Run(QStringLiteral("cmp '%1' '%2'").arg(raw, jobs[0].dataFile)), 0);

    // Bad command lines and unknown printers.
    EXPECT_EQ(printtest::Run(tool + QStringLiteral(" --print ZdA4 --odd --even 2>/dev/null")), 2);
    EXPECT_EQ(printtest::Run(tool + QStringLiteral(" --print ZdA4 --mode sideways 2>/dev/null")), 2);
    EXPECT_EQ(printtest::Run(tool + QStringLiteral(" --print NoSuchQueue 2>/dev/null")), 1);
}

// A template printed from the shell goes the report list's way: bound to
// the records of the data file, prepared and printed to the queue; its
// first page's labels decode to the first records' codes.
TEST_F(PrintLoop, TheToolPrintsATemplateOverADataFile)
{
    const QString tool = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
    if (!QFile::exists(tool))
        GTEST_SKIP() << "zdreport is not built";
    const QString packet = QStringLiteral(SORVAMET_SOURCE_DIR "/tests/report_engine/data/records100.xml");
    // Prints only page 1 of the template filled with the records of the data file.
    EXPECT_EQ(printtest::Run(QStringLiteral("%1 --print ZdA4 --pages 1 --data '%2' '%3'")
                                 .arg(tool, packet, QStringLiteral(SORVAMET_BIN_DIR "/Ses/Code128.zd3"))),
              0);
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    QTemporaryDir dir;
    QByteArray decoded;
    // Renders the captured job at 300 dpi and decodes every barcode, one per line. The && makes a
    // failed rendering fail the whole command.
    ASSERT_EQ(printtest::Run(QStringLiteral("pdftoppm -r 300 -gray -png '%1' '%2/p' && zbarimg -q --raw '%2'/p*.png")
                                 .arg(jobs[0].dataFile, dir.path()),
                             &decoded),
              0);
    QByteArray first;
    // Reads the kod attribute of the first ROW. The packet is converted from CP1250 first so
    // xmllint gets UTF-8.
    ASSERT_EQ(printtest::Run(QStringLiteral("iconv -f CP1250 -t UTF-8 '%1' | xmllint --xpath 'string(//ROW[1]/@kod)' -")
                                 .arg(packet),
                             &first),
              0);
    EXPECT_TRUE(decoded.split('\n').contains(first.trimmed())) << decoded.toStdString();
    // At least 18 decoded lines must come from the first page.
    EXPECT_GE(decoded.count('\n'), 18) << decoded.toStdString();
}

TEST_F(PrintLoop, APageListThatIsNoListRaisesBeforeAnythingIsPrinted)
{
    SyntheticPages store(3);
    store.Options.ShowDialog = false;
    // "x" is not a number, so reading the list throws EConvertError before any page is drawn.
    store.Options.PageNumbers = QStringLiteral("1,x");
    // A file name that cannot be created shows that the throw comes before any output is opened,
    // and that the name is cleared anyway.
    store.Options.FileName = QStringLiteral("/nonexistent/never.prn");
    EXPECT_THROW(store.Print(), plat::EConvertError);
    EXPECT_TRUE(store.Drawn.empty());
    // The after event still fires once when the list throws.
    EXPECT_EQ(store.AfterEvents, 1);
    EXPECT_TRUE(zdPrinters()->CurrentPrinter()->FileName().isEmpty());
    // The caller's list is left exactly as given, invalid entry included.
    EXPECT_EQ(store.Options.PageNumbers, QStringLiteral("1,x"));
}
