// Bands taller than the page: a stretched memo of 30 lines on a label page
// 60 mm high, in each kind of band, the header-list bands among them. Every
// line prints once, nothing runs over the page footer, and the page header
// heads every page.

#include "EngineFixture.h"

#include "Canvas.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdReportWindows.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace enginetest;

namespace tallbands {

constexpr long double kPageHeight = 60 * zd01cm;
constexpr long double kHeaderHeight = 20;
constexpr long double kFooterHeight = 20;
constexpr long double kFooterTop = kPageHeight - kFooterHeight;
constexpr int kLines = 30;

QStringList numbered(int From, int To)
{
    QStringList l;
    for (int i = From; i <= To; ++i)
        l << QStringLiteral("Řádek %1").arg(i);
    return l;
}

// One object of a dump: page, path, name, geometry and text.
struct Placed {
    int page = 0;
    QString path, name;
    double left = 0, top = 0, width = 0, height = 0;
    QString text;
};

std::vector<Placed> placed(const QString& Dump)
{
    std::vector<Placed> out;
    for (const QString& line : Dump.split(u'\n')) {
        const QStringList w = line.split(u' ');
        if (w.size() < 8 || w[0] == u"page" || w[0] == u"outline" || w[0] == u"anchor")
            continue;
        Placed p{w[0].toInt(), w[1], w[3], w[4].toDouble(), w[5].toDouble(), w[6].toDouble(), w[7].toDouble(), {}};
        if (const qsizetype quote = line.indexOf(u'"'); quote >= 0)
            p.text = line.mid(quote + 1).chopped(1);
        out.push_back(p);
    }
    return out;
}

// The label page: 100 × 60 mm without margins, a page header and footer
// of 20 pixels, and one data row (unless the tall band is the data band).
struct Labels : Fixture {
    Labels()
    {
        page->SetPaperFormat(256, 100, 60);
        page->TitleBeforeHeader = false;
    }

    void pageHeader()
    {
        memo(band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, kHeaderHeight), QStringLiteral("Head"), 0, 0,
             200, kHeaderHeight, QStringLiteral("Záhlaví"));
    }
    void pageFooter()
    {
        memo(band<TzdPageFooter>(QStringLiteral("PageFooter1"), 200, kFooterHeight), QStringLiteral("Foot"), 0, 0,
             200, kFooterHeight, QStringLiteral("Zápatí"));
    }
    TzdMasterData* dataRow()
    {
        auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 120, 20);
        data->SetRowCount(1);
        memo(data, QStringLiteral("Row"), 0, 0, 200, 20, QStringLiteral("Data"));
        return data;
    }
    // The 30 lines in a band that grows with them and may split.
    void tall(TzdBand* Band)
    {
        Band->SetName(QStringLiteral("Tall"));
        Band->Stretched = true;
        Band->AllowSplit = true;
        memo(Band, QStringLiteral("Long"), 0, 0, 300, 20, numbered(1, kLines).join(QStringLiteral("\r\n")))
            ->SetStretchMode(smActualHeight);
    }
    // Tall headers of the data band, printed again on every page.
    void tallHeader()
    {
        auto* header = band<TzdHeader>({}, 100, 20);
        header->ReprintOnNewPage = true;
        tall(header);
    }
    void tallGroupHeader()
    {
        auto* group = band<TzdGroupHeader>({}, 100, 20);
        group->Condition = QStringLiteral("1");
        group->ReprintOnNewPage = true;
        tall(group);
    }
};

// The dump in a failure message.
struct Report {
    const QString& dump;
};
std::ostream& operator<<(std::ostream& os, const Report& r) { return os << r.dump.toStdString(); }

// The lines of the tall memo, in the order of the pages.
QStringList printedLines(const std::vector<Placed>& All)
{
    QStringList lines;
    for (const Placed& p : All)
        if (p.name == u"Long")
            lines << p.text.split(QStringLiteral("\\n"));
    return lines;
}

// Every line once and in order; nothing below the page footer's top; the
// footer on every page, and the page header at the top of every page from
// HeaderFrom on (0: no separate page header).
void expectWhole(const QString& Dump, int Pages, int HeaderFrom)
{
    const std::vector<Placed> all = placed(Dump);
    EXPECT_EQ(printedLines(all), numbered(1, kLines)) << Report{Dump};
    // Objects sit in their bands: their page position adds the band's top.
    std::map<std::pair<int, QString>, const Placed*> bands;
    for (const Placed& p : all)
        if (!p.path.contains(u'/'))
            bands[{p.page, p.path}] = &p;
    for (const Placed& p : all) {
        const Placed* band = bands[{p.page, p.path.section(u'/', 0, 0)}];
        if (!band || band->name == u"PageFooter1")
            continue;
        const double top = band == &p ? p.top : band->top + p.top;
        EXPECT_LE(top + p.height, double(kFooterTop) + 0.01)
            << "page " << p.page << ' ' << p.name.toStdString() << '\n' << Report{Dump};
    }
    EXPECT_GE(Pages, 3) << Report{Dump};
    for (int page = 1; page <= Pages; ++page) {
        SCOPED_TRACE(page);
        const QStringList footer = objectLines(Dump, page, QStringLiteral("PageFooter1"));
        ASSERT_EQ(footer.size(), 1) << Report{Dump};
        EXPECT_DOUBLE_EQ(footer[0].section(u' ', 5, 5).toDouble(), std::round(double(kFooterTop) * 100) / 100);
        if (HeaderFrom == 0 || page < HeaderFrom)
            continue;
        const QStringList header = objectLines(Dump, page, QStringLiteral("PageHeader1"));
        ASSERT_EQ(header.size(), 1) << Report{Dump};
        EXPECT_EQ(header[0].section(u' ', 5, 5), QStringLiteral("0.00")) << Report{Dump};
    }
}

struct KindCase {
    const char* name;
    std::function<void(Labels&)> build;
    bool ownHeader = false; // the tall band is the page header itself
    int dataRows = 1; // the rows printing "Data"
};

} // namespace tallbands

using namespace tallbands;

TEST(EngineTallBands, EveryKindOfBandSplitsOverThePagesBetweenHeaderAndFooter)
{
    const KindCase cases[] = {
        {"report title",
         [](Labels& f) {
             f.tall(f.band<TzdReportTitle>({}, 40, 20));
             f.dataRow();
         }},
        {"child of the report title",
         [](Labels& f) {
             auto* title = f.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 30, 10);
             auto* child = f.band<TzdChild>({}, 50, 20);
             title->SetChild(child);
             f.tall(child);
             f.dataRow();
         }},
        {"report summary",
         [](Labels& f) {
             f.dataRow();
             f.tall(f.band<TzdReportSummary>({}, 160, 20));
         }},
        {"master data",
         [](Labels& f) {
             auto* data = f.band<TzdMasterData>({}, 120, 20);
             data->SetRowCount(1);
             f.tall(data);
         },
         false, 0},
        {"data header",
         [](Labels& f) {
             f.tallHeader();
             f.dataRow();
         }},
        {"group header",
         [](Labels& f) {
             f.tallGroupHeader();
             f.dataRow();
         }},
        {"column header",
         [](Labels& f) {
             f.tall(f.band<TzdColumnHeader>({}, 60, 20));
             f.dataRow();
         }},
        {"page header",
         [](Labels& f) {
             f.tall(f.band<TzdPageHeader>({}, 0, 20));
             f.dataRow();
         },
         true},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Labels f;
        if (!c.ownHeader)
            f.pageHeader();
        f.pageFooter();
        c.build(f);
        const QString dump = f.dump();
        expectWhole(dump, f.store()->GetPageCount(), c.ownHeader ? 0 : 1);
        EXPECT_EQ(dump.count(QStringLiteral("\"Data\"")), c.dataRows) << Report{dump};
    }
}

TEST(EngineTallBands, ATitleBeforeTheHeaderFillsTheFirstPageAndTheHeaderHeadsTheRest)
{
    Labels f;
    f.page->TitleBeforeHeader = true;
    f.pageHeader();
    f.pageFooter();
    f.tall(f.band<TzdReportTitle>({}, 40, 20));
    f.dataRow();
    const QString dump = f.dump();
    // The title takes the first page from its top; the header has no room
    // there and heads every later page, once.
    expectWhole(dump, f.store()->GetPageCount(), 2);
    const QStringList first = objectLines(dump, 1, QStringLiteral("Tall"));
    ASSERT_EQ(first.size(), 1) << Report{dump};
    EXPECT_EQ(first[0].section(u' ', 5, 5), QStringLiteral("0.00"));
    EXPECT_TRUE(objectLines(dump, 1, QStringLiteral("PageHeader1")).isEmpty()) << Report{dump};
    EXPECT_EQ(dump.count(QStringLiteral(" PageHeader1 ")), f.store()->GetPageCount() - 1) << Report{dump};
}

// A title that may not split and does not fit under the page header stays
// under it on the first page: on the next the header would stand above it
// again, and the first page would be left without the title. Since it fits
// on no page, it is split there, which ends it below its text and above
// the footer; the data row follows it.
TEST(EngineTallBands, ATitleThatMayNotSplitStaysUnderTheHeaderOnTheFirstPage)
{
    Labels f;
    f.pageHeader();
    f.pageFooter();
    f.memo(f.band<TzdReportTitle>(QStringLiteral("Title"), 40, kFooterTop - 10), QStringLiteral("TitleText"), 0, 0,
           200, 20, QStringLiteral("Titulek"));
    f.dataRow();
    const QString dump = f.dump();
    EXPECT_EQ(f.store()->GetPageCount(), 1) << Report{dump};
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("TitleText")).size(), 1) << Report{dump};
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("PageHeader1")).size(), 1) << Report{dump};
    EXPECT_EQ(dump.count(QStringLiteral("\"Titulek\"")), 1) << Report{dump};
    for (const Placed& p : placed(dump))
        if (p.name == u"Title" || p.name == u"MasterData1")
            EXPECT_LE(p.top + p.height, double(kFooterTop) + 0.01) << p.name.toStdString() << Report{dump};
}

TEST(EngineTallBands, HeadersPrintedAgainOnEachPageSplitAgainAndTheRowsGoOnBelow)
{
    // Twelve rows after the tall band: they break the page, and the band
    // prints again, whole, above the rows that follow.
    const KindCase cases[] = {
        {"data header", [](Labels& f) { f.tallHeader(); }},
        {"group header", [](Labels& f) { f.tallGroupHeader(); }},
        {"column header", [](Labels& f) { f.tall(f.band<TzdColumnHeader>({}, 60, 20)); }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Labels f;
        f.pageHeader();
        f.pageFooter();
        c.build(f);
        f.dataRow()->SetRowCount(12);
        const QString dump = f.dump();
        const int pages = f.store()->GetPageCount();
        // Each print of the band is whole and in order.
        const std::vector<Placed> all = placed(dump);
        const QStringList lines = printedLines(all);
        const int prints = int(lines.size()) / kLines;
        EXPECT_GE(prints, 2) << Report{dump};
        ASSERT_EQ(lines.size(), prints * kLines) << Report{dump};
        for (int i = 0; i < prints; ++i)
            EXPECT_EQ(lines.mid(i * kLines, kLines), numbered(1, kLines)) << i << Report{dump};
        EXPECT_EQ(dump.count(QStringLiteral("\"Data\"")), 12) << Report{dump};
        for (const Placed& p : all)
            if (p.name == u"MasterData1" || p.name == u"Tall")
                EXPECT_LE(p.top + p.height, double(kFooterTop) + 0.01) << p.page << Report{dump};
        for (int page = 1; page <= pages; ++page)
            EXPECT_EQ(objectLines(dump, page, QStringLiteral("PageHeader1")).size(), 1) << page << Report{dump};
    }
}

TEST(EngineTallBands, ThePreviewWindowShowsTheTitleOverThreePages)
{
    static const bool windows = [] {
        Fixture::started();
        zd::startPreviewUnit();
        return true;
    }();
    ASSERT_TRUE(windows);
    Labels f;
    f.pageHeader();
    f.pageFooter();
    f.tall(f.band<TzdReportTitle>({}, 40, 20));
    f.dataRow();
    f.report.PreviewOptions()->Modal = false;
    f.report.PreviewOptions()->Maximized = false;
    f.report.OldStyleProgress = true;
    f.report.ShowProgress = false;
    f.report.ShowReport();
    QPointer<TzdPreviewForm> form;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* shown = dynamic_cast<TzdPreviewForm*>(w); shown && shown->isVisible())
            form = shown;
    ASSERT_NE(form.data(), nullptr) << f.report.ErrorList().join(u'\n').toStdString();
    const std::unique_ptr<TzdPreviewForm> owned(form.data());
    ASSERT_EQ(form->Preview()->PageCount(), 3);
    EXPECT_EQ(form->PanelText(0), QStringLiteral("Strana 1 z 3"));
    form->Button(QStringLiteral("LastB"))->click();
    EXPECT_EQ(form->PageE->text(), QStringLiteral("3"));
    // The pages the window shows.
    const QString shown = zdtool::dumpPages(*dynamic_cast<TzdPreviewPages*>(form->Preview()->PreviewPages()));
    expectWhole(shown, 3, 1);
    EXPECT_EQ(objectLines(shown, 3, QStringLiteral("MasterData1")).size(), 1) << Report{shown};
}

TEST(EngineTallBands, AHeaderPrintedAgainThatCannotFitUnderThePageHeaderTurnsNoPageForNothing)
{
    // A group header taller than the room under the page header: a page
    // turned for it would only start with the same page header again. It
    // fits on no page and is split where it stands, on the first page too.
    Labels f;
    f.pageHeader();
    f.pageFooter();
    auto* group = f.band<TzdGroupHeader>(QStringLiteral("GroupHeader1"), 100, double(kFooterTop) - 10);
    group->Condition = QStringLiteral("1");
    group->ReprintOnNewPage = true;
    f.memo(group, QStringLiteral("Group"), 0, 0, 200, 20, QStringLiteral("Skupina"));
    f.dataRow()->SetRowCount(3);
    const QString dump = f.dump();
    const int pages = f.store()->GetPageCount();
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(objectLines(dump, page, QStringLiteral("GroupHeader1")).size(), 1) << page << Report{dump};
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("MasterData1")).size(), 3) << Report{dump};
}

// Bands that may not split, taller than the room a page leaves between its
// headers and its footer but lower than the page: they fit on no page and
// are split where they stand. The page is 210 × 100 mm with 10 mm margins
// (302 pixels of printable height); the tall band holds nine lines of 30
// pixels, 270 in all, and comes in every kind; the page has a page header
// of 20 with a child of 20, and a page footer of 20, or two columns too.
namespace fitsnopage {

constexpr long double kPrintable = 80 * zd01cm;
constexpr long double kTallHeight = 270;
constexpr int kTallLines = 9;
constexpr long double kMarginPx = 10 * zd01cm;
constexpr long double kLinesLeft = 200; // the tall band's lines, right of everything else

struct Room : Fixture {
    Room()
    {
        page->SetPaperFormat(256, 210, 100);
        page->TopMargin = page->BottomMargin = page->LeftMargin = page->RightMargin = 10;
        page->TitleBeforeHeader = false;
    }
    TzdBand* headerWithChild()
    {
        auto* header = band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
        memo(header, QStringLiteral("Head"), 0, 0, 100, 20, QStringLiteral("Záhlaví"));
        auto* child = band<TzdChild>(QStringLiteral("HeadChild"), 25, 20);
        memo(child, QStringLiteral("HeadChildText"), 0, 0, 100, 20, QStringLiteral("Podzáhlaví"));
        header->SetChild(child);
        return header;
    }
    void pageFooter()
    {
        memo(band<TzdPageFooter>(QStringLiteral("PageFooter1"), 900, 20), QStringLiteral("Foot"), 0, 0, 100, 20,
             QStringLiteral("Zápatí"));
    }
    // Rows of 20 pixels with a number each.
    TzdMasterData* rows(long double Top, int Count)
    {
        auto* data = band<TzdMasterData>(QStringLiteral("Rows"), Top, 20);
        data->SetRowCount(Count);
        memo(data, QStringLiteral("RowText"), 0, 0, 100, 20, QStringLiteral("Data [Line]"));
        return data;
    }
    // The lines of 30 pixels filling the band, right of everything else.
    template <class T>
    T* tall(long double Top, long double Height = kTallHeight)
    {
        T* b = band<T>(QStringLiteral("Tall"), Top, Height);
        b->AllowSplit = false;
        for (int i = 0; i < int(Height / 30); ++i)
            memo(b, QStringLiteral("Line%1").arg(i + 1), kLinesLeft, i * 30, 200, 30, QStringLiteral("Řádek %1").arg(i + 1));
        return b;
    }
};

struct BandKind {
    const char* name;
    std::function<void(Room&)> build;
    int tallPrints; // how often the tall band prints; 0: once a page or column
    int tallLines = kTallLines;
};

// A column header or footer prints on every page: 150 pixels of it leave
// the rows less room than it takes (a taller one would fill every page).
constexpr long double kColumnBandHeight = 150;

const BandKind kKinds[] = {
    {"data", [](Room& f) { f.tall<TzdMasterData>(100)->SetRowCount(2); }, 2},
    {"data header",
     [](Room& f) {
         f.tall<TzdHeader>(80);
         f.rows(400, 2);
     },
     1},
    {"data footer",
     [](Room& f) {
         f.rows(80, 2);
         f.tall<TzdFooter>(400);
     },
     1},
    {"group header",
     [](Room& f) {
         f.tall<TzdGroupHeader>(80)->Condition = QStringLiteral("1");
         f.rows(400, 2);
     },
     1},
    {"group footer",
     [](Room& f) {
         f.band<TzdGroupHeader>(QStringLiteral("Group"), 80, 20)->Condition = QStringLiteral("1");
         f.rows(120, 2);
         f.tall<TzdGroupFooter>(400);
     },
     1},
    {"child of a data row",
     [](Room& f) {
         TzdMasterData* data = f.rows(80, 2);
         data->SetChild(f.tall<TzdChild>(400));
     },
     2},
    {"column header",
     [](Room& f) {
         f.tall<TzdColumnHeader>(60, kColumnBandHeight);
         f.rows(400, 30);
     },
     0, int(kColumnBandHeight / 30)},
    {"column footer",
     [](Room& f) {
         f.rows(80, 30);
         f.tall<TzdColumnFooter>(600, kColumnBandHeight);
     },
     0, int(kColumnBandHeight / 30)},
    {"report title",
     [](Room& f) {
         f.tall<TzdReportTitle>(50);
         f.rows(400, 2);
     },
     1},
    {"report summary",
     [](Room& f) {
         f.rows(80, 2);
         f.tall<TzdReportSummary>(400);
     },
     1},
};

struct PageKind {
    const char* name;
    bool footer;
    int columns;
};

const PageKind kPageKinds[] = {
    {"header with child", false, 1},
    {"header with child and footer", true, 1},
    {"header with child, footer, two columns", true, 2},
};

// No page is left with its headers and footers alone; no object lies below
// the footer's top or the printable height; every line of the tall band
// prints once per print.
void expectSplitInsideThePages(TzdPreviewPages& pages, const PageKind& kind, const BandKind& band)
{
    const long double bottom = kPrintable - (kind.footer ? 20 : 0) + 0.01;
    const QStringList pageBands{QStringLiteral("PageHeader1"), QStringLiteral("HeadChild"), QStringLiteral("PageFooter1")};
    QStringList lines;
    for (int p = 0; p < pages.GetPageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        TzdReportPage* page = pages.GetPage(p);
        ASSERT_NE(page, nullptr);
        bool body = false;
        for (TzdComponent* obj : page->AllObjects()) {
            auto* band = dynamic_cast<TzdBand*>(obj);
            if (band) {
                if (!pageBands.contains(band->Name()) && !dynamic_cast<TzdColumnHeader*>(band) &&
                    !dynamic_cast<TzdColumnFooter*>(band))
                    body = true;
                if (band->Name() != u"PageFooter1")
                    EXPECT_LE(double(band->Top() + band->Height()), double(bottom)) << band->Name().toStdString();
            }
            if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj); memo && memo->Name().startsWith(u"Line")) {
                lines << memo->Text().trimmed();
                EXPECT_LE(double(memo->GetAbsTop() + memo->Height()), double(bottom)) << memo->Text().toStdString();
            }
        }
        EXPECT_TRUE(body) << "a page with its headers and footer alone";
        // What the preview draws: no ink of the lines under the footer's top.
        const QSize size = pages.GetPageSize(p);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        plat::TCanvas canvas(&image);
        ASSERT_TRUE(pages.DrawPage(p, &canvas, 1, 1, 0, 0));
        int ink = 0;
        for (int y = int(std::ceil(double(kMarginPx + bottom))); y < image.height(); ++y)
            for (int x = int(kMarginPx + kLinesLeft); x < int(kMarginPx + kLinesLeft + 200); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_EQ(ink, 0) << "ink under the footer's top";
    }
    QStringList once;
    for (int i = 1; i <= band.tallLines; ++i)
        once << QStringLiteral("Řádek %1").arg(i);
    const int prints = band.tallPrints > 0 ? band.tallPrints : int(lines.size() / once.size());
    EXPECT_GE(prints, 1);
    QStringList expected;
    for (int n = 0; n < prints; ++n)
        expected << once;
    EXPECT_EQ(lines, expected);
}

} // namespace fitsnopage

TEST(EngineTallBands, ABandThatFitsNoPageIsSplitWhereItStandsInEveryKindAndPage)
{
    using namespace fitsnopage;
    for (const PageKind& pageKind : kPageKinds)
        for (const BandKind& kind : kKinds) {
            SCOPED_TRACE(std::string(kind.name) + " on a page with " + pageKind.name);
            Room f;
            f.headerWithChild();
            if (pageKind.footer)
                f.pageFooter();
            if (pageKind.columns > 1)
                f.page->SetColumns(pageKind.columns);
            kind.build(f);
            ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
            expectSplitInsideThePages(*f.store(), pageKind, kind);
        }
}
