// The export loop over the synthetic store with a filter that records what
// it is asked to do.
#include "Exceptions.h"
#include "ScriptedServices.h"
#include "SyntheticPages.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"

#include <QRectF>

#include <memory>

#include <gtest/gtest.h>

using namespace plat;
using printtest::SyntheticPages;

namespace {

// Stands in for an export filter. It appends one string to Log for each callback the export loop
// makes, so a test can compare the whole sequence of calls. DialogResult and Start script the
// answers of the settings dialog and of StartExport.
class RecordingFilter : public TzdCustomExportFilter {
public:
    // With ShowDialog off, the loop skips ShowSettingsDialog and goes straight to StartExport; the
    // cancelling test turns it back on.
    RecordingFilter() : TzdCustomExportFilter(nullptr) { ShowDialog = false; }
    // With a result of 2 the export fails with only "dialog" logged and no start. The default of 1
    // lets the loop go on.
    int ShowSettingsDialog() override
    {
        Log << QStringLiteral("dialog");
        return DialogResult;
    }
    bool StartExport() override
    {
        Log << QStringLiteral("start");
        // A false return ends the export after "start", with no pages and no finish, and Export
        // still reports success.
        return Start;
    }
    // Indexes here are zero-based, while PageNumbers counts from 1: list page 2 is logged as "open
    // 1".
    void OpenPage(TzdReportPage*, int Index) override { Log << QStringLiteral("open %1").arg(Index); }
    void ClosePage(TzdReportPage*, int Index) override { Log << QStringLiteral("close %1").arg(Index); }
    void FinishExport() override { Log << QStringLiteral("finish"); }

    QStringList Log;
    int DialogResult = 1;
    bool Start = true;
};

} // namespace

TEST(ExportLoop, PagesOfTheListAreOpenedAndClosedInOrderBetweenStartAndFinish)
{
    SyntheticPages store(5);
    RecordingFilter filter;
    int before = 0;
    // The handler counts its calls; the check below expects exactly one per Export.
    filter.OnBeforeExport = TNotifyEvent([&before](TObject*) { ++before; }, &before, nullptr);
    // On five pages, "4,2-3,9" selects pages 4, 2 and 3, which are indexes 3, 1 and 2. The 9 lies
    // beyond the store and is dropped without failing the export.
    filter.PageNumbers = QStringLiteral("4,2-3,9");
    // The store calls this between a page's open and close, which puts "objects N" inside each
    // pair.
    store.OnExportPage = [&filter](TzdCustomExportFilter*, int index) { filter.Log << QStringLiteral("objects %1").arg(index); };
    EXPECT_TRUE(store.Export(&filter));
    EXPECT_EQ(before, 1);
    // Pages go in the store's order, whatever the order of the list.
    EXPECT_EQ(filter.Log, (QStringList{"start", "open 1", "objects 1", "close 1", "open 2", "objects 2", "close 2",
                                       "open 3", "objects 3", "close 3", "finish"}));
    EXPECT_EQ(store.PrintCopyNo, 0);
}

// Page numbers of which the report has none: the filter is not started
// (no file, no printout), the user is told, and the export fails; no page
// numbers at all are every page.
TEST(ExportLoop, AListOfNoPagesStartsNoExportAndSaysSo)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    // None of these selects a page of five. "3-1" runs backwards, "0" is below the first page,
    // "99" is past the last, "," and "-" name nothing, and the last is the smallest int.
    for (const char* range : {"3-1", "0", "99", ",", "-", "-2147483648"}) {
        SCOPED_TRACE(range);
        SyntheticPages store(5);
        RecordingFilter filter;
        filter.PageNumbers = QString::fromLatin1(range);
        EXPECT_FALSE(store.Export(&filter));
        EXPECT_TRUE(filter.Log.isEmpty()) << filter.Log.join(u' ').toStdString();
    }
    const std::vector<ServiceCall> boxes = ui.CallsOf(QStringLiteral("MessageBox"));
    // One message box for each of the six lists, and none from the filter, which never started.
    ASSERT_EQ(boxes.size(), 6u);
    for (const ServiceCall& box : boxes)
        EXPECT_TRUE(box.text.contains(QString::fromUtf8("Žádná stránka k exportu"))) << box.text.toStdString();

    // With no pages at all the export fails, even though no page numbers are given.
    SyntheticPages empty(0);
    RecordingFilter none;
    EXPECT_FALSE(empty.Export(&none));
    EXPECT_TRUE(none.Log.isEmpty());

    SyntheticPages store(2);
    RecordingFilter all;
    // A blank list counts as no list, so both pages go out. There are no "objects" entries because
    // OnExportPage is not set here.
    all.PageNumbers = QStringLiteral(" ");
    EXPECT_TRUE(store.Export(&all));
    EXPECT_EQ(all.Log, (QStringList{"start", "open 0", "close 0", "open 1", "close 1", "finish"}));
}

TEST(ExportLoop, TheCurrentPageIsTheShownOneOrTheFirstWithoutAPreview)
{
    printtest::CountingPreview preview;
    for (bool withPreview : {true, false}) {
        SyntheticPages store(5);
        // The base class's ShownPageNo is set, and it counts from 1. With a preview, page 3
        // becomes index 2.
        store.TzdCustomPreviewPages::ShownPageNo = 3;
        store.PreviewControl = withPreview ? &preview : nullptr;
        RecordingFilter filter;
        // CurPage makes the loop write the current page's number into PageNumbers, which the check
        // below reads back.
        filter.CurPage = true;
        EXPECT_TRUE(store.Export(&filter));
        EXPECT_EQ(filter.PageNumbers, withPreview ? QStringLiteral("3") : QStringLiteral("1"));
        EXPECT_EQ(filter.Log.mid(1, 2), (QStringList{withPreview ? "open 2" : "open 0",
                                                     withPreview ? "close 2" : "close 0"}));
    }
    // The preview's drawing was paused for the export and resumed; the
    // pages were exported as they stand.
    EXPECT_EQ(preview.Locks, 1);
    EXPECT_EQ(preview.Unlocks, 1);
    EXPECT_EQ(preview.Reprepares, 0);
}

TEST(ExportLoop, ACancelledDialogExportsNothingAndARefusedStartIsNoError)
{
    SyntheticPages store(2);
    RecordingFilter cancelled;
    cancelled.ShowDialog = true;
    cancelled.DialogResult = 2;
    EXPECT_FALSE(store.Export(&cancelled));
    EXPECT_EQ(cancelled.Log, QStringList{"dialog"});
    RecordingFilter refused;
    refused.Start = false;
    EXPECT_TRUE(store.Export(&refused));
    EXPECT_EQ(refused.Log, QStringList{"start"});
    // A null filter fails at once.
    EXPECT_FALSE(store.Export(nullptr));
}

TEST(ExportLoop, StoppingEndsQuietlyAndAFailureIsReportedWithThePageClosed)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    SyntheticPages store(3);
    RecordingFilter stopped;
    store.OnExportPage = [](TzdCustomExportFilter*, int index) {
        if (index == 1)
            throw EExportTerminated(QStringLiteral("stopped"));
    };
    EXPECT_TRUE(store.Export(&stopped));
    EXPECT_EQ(stopped.Log, (QStringList{"start", "open 0", "close 0", "open 1", "close 1", "finish"}));
    EXPECT_TRUE(ui.Calls().empty());

    RecordingFilter failing;
    // An I/O error on the first page still closes it and calls FinishExport. The export then fails
    // with one box: the error-list heading followed by the message.
    store.OnExportPage = [](TzdCustomExportFilter*, int index) {
        if (index == 0)
            throw EInOutError(QStringLiteral("Disk full"));
    };
    EXPECT_FALSE(store.Export(&failing));
    EXPECT_EQ(failing.Log, (QStringList{"start", "open 0", "close 0", "finish"}));
    const std::vector<ServiceCall> boxes = ui.CallsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Nastala(y) následující chyba(y):"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("Disk full")));
}

// --- the objects of real pages

namespace {

// Pages with a page header, a data band with a memo and a page footer.
class PagedStore : public SyntheticPages {
public:
    // Each page is 800 by 1100 with margins of 10, 20, 5 and 15. It holds a header band at top 0,
    // a data band at 40 and a footer band at 1000. Each band is 700 by 20 and carries one memo of
    // 200 by 18.
    explicit PagedStore(int count) : SyntheticPages(count)
    {
        for (int i = 0; i < count; ++i) {
            auto page = std::make_unique<TzdReportPage>(nullptr);
            page->SetWidth(800);
            page->SetHeight(1100);
            page->LeftMargin = 10;
            page->RightMargin = 20;
            page->TopMargin = 5;
            page->BottomMargin = 15;
            // The lambda returns the memo so the data band's memo can get its text. Each memo's
            // name is its band's name plus "Memo".
            const auto band = [&](TzdBand* b, const QString& name, long double top) {
                b->SetName(name);
                b->SetParent(page.get());
                b->SetBounds(0, top, 700, 20);
                auto* memo = new TzdMemoView(b);
                memo->SetName(name + QStringLiteral("Memo"));
                memo->SetParent(b);
                memo->SetBounds(5, 0, 200, 18);
                return memo;
            };
            band(new TzdPageHeader(page.get()), QStringLiteral("Header"), 0);
            band(new TzdMasterData(page.get()), QStringLiteral("Data"), 40)
                ->SetText(QStringLiteral("Strana %1 z [TOTALPAGES#]").arg(i + 1));
            band(new TzdPageFooter(page.get()), QStringLiteral("Footer"), 1000);
            // The store owns the pages; the bands and memos are created with the page or band as
            // their owner.
            Reports.push_back(std::move(page));
        }
    }
    TzdReportPage* GetPage(int Index) override
    {
        // An index outside 0 to size-1 yields nullptr instead of indexing past the vector.
        return Index >= 0 && Index < int(Reports.size()) ? Reports[size_t(Index)].get() : nullptr;
    }
    std::vector<std::unique_ptr<TzdReportPage>> Reports;
};

// Names of the objects written, one string per page.
class ObjectFilter : public RecordingFilter {
public:
    void OpenPage(TzdReportPage*, int) override { Pages << QString(); }
    void WriteObject(TzdComponent* Obj) override
    {
        // Names are joined by single spaces, with no leading space for the first object of a page.
        Pages.last() += (Pages.last().isEmpty() ? QString() : QStringLiteral(" ")) + Obj->Name();
        if (auto* memo = dynamic_cast<TzdMemoView*>(Obj))
            Texts << memo->Text().trimmed();
        if (Obj->Name() == QLatin1String("_pagebackground"))
            Backgrounds << QRectF(double(Obj->Left()), double(Obj->Top()), double(Obj->Width()),
                                  double(Obj->Height()));
        // OnWrite lets a test act after a given object has been written, for example to stop the
        // store.
        if (OnWrite)
            OnWrite(Obj);
    }
    QStringList Pages, Texts;
    QList<QRectF> Backgrounds;
    std::function<void(TzdComponent*)> OnWrite;
};

} // namespace

TEST(ExportLoop, BackgroundThenEachBandWithItsChildren)
{
    PagedStore store(2);
    // With mirrored margins on page index 1, that page's background starts at the right margin,
    // 20, instead of the left, 10.
    store.Reports[1]->MirrorMargins = true;
    ObjectFilter filter;
    EXPECT_TRUE(store.Export(&filter));
    const QString page = QStringLiteral("_pagebackground Header HeaderMemo Data DataMemo Footer FooterMemo");
    EXPECT_EQ(filter.Pages, (QStringList{page, page}));
    // The printable area; an odd page of mirrored margins starts at the right one.
    ASSERT_EQ(filter.Backgrounds.size(), 2);
    // Each margin unit is 3.77953 page pixels (96/25.4). The width is 800 - (10+20)*3.77953 ≈
    // 686.61. The height is 1100 - (5+15)*3.77953 ≈ 1024.41.
    const double w = 800 - 30 * 3.77953, h = 1100 - 20 * 3.77953;
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(filter.Backgrounds[i].left(), (i == 0 ? 10 : 20) * 3.77953, 1e-6) << i;
        EXPECT_NEAR(filter.Backgrounds[i].top(), 5 * 3.77953, 1e-6);
        EXPECT_NEAR(filter.Backgrounds[i].width(), w, 1e-6);
        EXPECT_NEAR(filter.Backgrounds[i].height(), h, 1e-6);
    }
    // Deferred tags know the page count.
    EXPECT_TRUE(filter.Texts.contains(QStringLiteral("Strana 2 z 2"))) << filter.Texts.join(u'|').toStdString();
}

// Suppressing repeated headers and footers keeps the header only on the first page and the footer
// only on the last. DataOnly writes DataMemo alone, with no background and no bands. A memo
// visible only in preview and print is skipped, while its band is still written.
TEST(ExportLoop, RepeatedHeadersFootersDataOnlyAndHiddenViews)
{
    const struct {
        bool suppress, dataOnly, hideFooterMemo;
        QStringList pages;
    } cases[] = {
        {true, false, false,
         {QStringLiteral("_pagebackground Header HeaderMemo Data DataMemo"),
          QStringLiteral("_pagebackground Data DataMemo"),
          QStringLiteral("_pagebackground Data DataMemo Footer FooterMemo")}},
        {false, true, false, {QStringLiteral("DataMemo"), QStringLiteral("DataMemo"), QStringLiteral("DataMemo")}},
        {false, false, true,
         {QStringLiteral("_pagebackground Header HeaderMemo Data DataMemo Footer"),
          QStringLiteral("_pagebackground Header HeaderMemo Data DataMemo Footer"),
          QStringLiteral("_pagebackground Header HeaderMemo Data DataMemo Footer")}},
    };
    for (const auto& c : cases) {
        PagedStore store(3);
        if (c.hideFooterMemo)
            for (auto& page : store.Reports)
                static_cast<TzdView*>(page->FindObject(QStringLiteral("FooterMemo")))
                    ->SetVisibility(TzdVisibilityTypes{vsPreview, vsPrint});
        ObjectFilter filter;
        filter.SuppressPageHeadersFooters = c.suppress;
        filter.DataOnly = c.dataOnly;
        EXPECT_TRUE(store.Export(&filter));
        EXPECT_EQ(filter.Pages, c.pages) << c.suppress << c.dataOnly << c.hideFooterMemo;
    }
}

TEST(ExportLoop, StoppedAfterAnObjectEndsQuietlyWithThePageClosed)
{
    PagedStore store(2);
    ObjectFilter filter;
    filter.OnWrite = [&store](TzdComponent* obj) {
        if (obj->Name() == QLatin1String("Data"))
            store.SetTerminated(true);
    };
    EXPECT_TRUE(store.Export(&filter));
    EXPECT_EQ(filter.Pages, QStringList{QStringLiteral("_pagebackground Header HeaderMemo Data")});
    EXPECT_EQ(filter.Log, (QStringList{"start", "close 0", "finish"}));
}

TEST(ExportLoop, AutoWidthMemoIsSizedToItsTextBeforeTheFilterSeesIt)
{
    PagedStore store(1);
    auto* memo = static_cast<TzdMemoView*>(store.Reports[0]->FindObject(QStringLiteral("DataMemo")));
    // With AutoWidth on and word wrap off, the width of 10 is replaced by the width of the memo's
    // text before WriteObject. The seen value of more than 50 shows that.
    memo->AutoWidth = true;
    memo->WordWrap = false;
    memo->SetWidth(10);
    long double seen = 0;
    ObjectFilter filter;
    filter.OnWrite = [&seen](TzdComponent* obj) {
        if (obj->Name() == QLatin1String("DataMemo"))
            seen = obj->Width();
    };
    EXPECT_TRUE(store.Export(&filter));
    EXPECT_GT(double(seen), 50);
}

TEST(ExportLoop, AFilterThatFailsToFinishFailsTheExport)
{
    // A filter whose output could not be handed over: quietly when it has
    // said so itself (EAbort), else with the error list; an earlier error
    // is the one reported.
    class Finishing : public RecordingFilter {
    public:
        // Calling the base first logs "finish", so each case can check that FinishExport ran
        // before it threw.
        void FinishExport() override
        {
            RecordingFilter::FinishExport();
            if (Quiet)
                throw EAbort(QStringLiteral("said"));
            throw EInOutError(QStringLiteral("Queue refused"));
        }
        bool Quiet = true;
    };
    const struct {
        bool quiet, pageFails;
        const char* message; // nullptr: no message box
    } cases[] = {{true, false, nullptr}, {false, false, "Queue refused"}, {false, true, "Disk full"}};
    for (const auto& c : cases) {
        ScriptedServices ui;
        ScopedServices use(ui);
        SyntheticPages store(2);
        store.OnExportPage = [&c](TzdCustomExportFilter*, int index) {
            // Here the page error comes first. The box shows "Disk full", not the later "Queue
            // refused".
            if (c.pageFails && index == 0)
                throw EInOutError(QStringLiteral("Disk full"));
        };
        Finishing filter;
        filter.Quiet = c.quiet;
        EXPECT_FALSE(store.Export(&filter));
        // FinishExport is called even after a page has failed.
        EXPECT_EQ(filter.Log.last(), QStringLiteral("finish"));
        const std::vector<ServiceCall> boxes = ui.CallsOf(QStringLiteral("MessageBox"));
        // EAbort from the filter fails the export without any message box.
        if (!c.message) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.endsWith(QString::fromLatin1(c.message))) << boxes[0].text.toStdString();
        }
    }
}
