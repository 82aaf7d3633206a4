// Where the page columns start, on the first page and on every later one,
// with every page option that puts bands above them.

#include "EngineFixture.h"

#include <map>

using namespace enginetest;

namespace {

constexpr long double kHeaderHeight = 20, kChildHeight = 20, kTitleHeight = 30, kColumnHeaderHeight = 20;
constexpr long double kRowHeight = 20;
constexpr int kRows = 100; // three full pages and more

enum class Title { None, BeforeHeader, AfterHeader };

struct PageOptions {
    const char* name;
    bool child;                // the page header has a full-width child band
    Title title;
    bool onPreviousPage;       // a second template page goes on where the first ends
};

void PrintTo(const PageOptions& o, std::ostream* os) { *os << o.name; }

// The bands of one two-column template page, named after Suffix.
void addColumnPage(Fixture& f, TzdReportPage* page, const PageOptions& o, const QString& suffix)
{
    page->SetColumns(2);
    page->ColumnWidth = 45;
    auto* header = f.band<TzdPageHeader>(QStringLiteral("PageHeader") + suffix, 0, kHeaderHeight, page);
    f.memo(header, QStringLiteral("Head") + suffix, 0, 0, 100, kHeaderHeight, QStringLiteral("Strana"));
    if (o.child) {
        auto* child = f.band<TzdChild>(QStringLiteral("Child") + suffix, 30, kChildHeight, page);
        f.memo(child, QStringLiteral("Under") + suffix, 0, 0, 300, kChildHeight, QStringLiteral("pod hlavickou"));
        header->SetChild(child);
    }
    if (o.title != Title::None) {
        page->TitleBeforeHeader = o.title == Title::BeforeHeader;
        f.band<TzdReportTitle>(QStringLiteral("Title") + suffix, 60, kTitleHeight, page);
    }
    auto* columnHeader = f.band<TzdColumnHeader>(QStringLiteral("ColumnHeader") + suffix, 100, kColumnHeaderHeight, page);
    f.memo(columnHeader, QStringLiteral("Columns") + suffix, 0, 0, 100, kColumnHeaderHeight, QStringLiteral("sloupec"));
    auto* rows = f.band<TzdMasterData>(QStringLiteral("Rows") + suffix, 130, kRowHeight, page);
    rows->SetRowCount(kRows);
    f.memo(rows, QStringLiteral("Row") + suffix, 0, 0, 100, kRowHeight, QStringLiteral("[Line]"));
}

// The tops of the objects named Name on each prepared page, by page index
// and then left to right.
std::map<int, std::vector<std::pair<long double, long double>>> placesOf(TzdPreviewPages& store, const QString& name)
{
    std::map<int, std::vector<std::pair<long double, long double>>> places;
    for (int p = 0; p < store.GetPageCount(); ++p)
        for (TzdComponent* c : store.GetPage(p)->AllObjects())
            if (c->Name() == name)
                places[p].push_back({c->GetAbsLeft(), c->GetAbsTop()});
    for (auto& [page, list] : places)
        std::sort(list.begin(), list.end());
    return places;
}

class PageColumns : public ::testing::TestWithParam<PageOptions> {};

// On each of pages 1 to 3, both columns start at the same height, below
// the page header and its child; a page that no title opens starts its
// columns right there, as the first page does without a title.
TEST_P(PageColumns, EveryColumnOfEveryPageStartsBelowThePageHeaderAndItsChild)
{
    const PageOptions o = GetParam();
    Fixture f;
    addColumnPage(f, f.page, o, QStringLiteral("1"));
    QString last = QStringLiteral("1");
    if (o.onPreviousPage) {
        TzdReportPage* second = f.addPage(QStringLiteral("Page2"));
        second->PrintOnPreviousPage = true;
        addColumnPage(f, second, o, QStringLiteral("2"));
        last = QStringLiteral("2");
    }
    const QString dump = f.dump();
    ASSERT_GE(f.store()->GetPageCount(), 3) << dump.toStdString();
    const long double below = kHeaderHeight + (o.child ? kChildHeight : 0);
    const auto first = placesOf(*f.store(), QStringLiteral("ColumnHeader1"));
    const auto second = placesOf(*f.store(), QStringLiteral("ColumnHeader") + last);
    // Pages 1 to 3 of the first template page; with a second one that goes
    // on where it ends, the pages that one opens.
    std::vector<std::pair<int, const std::vector<std::pair<long double, long double>>*>> pages;
    for (const auto& [page, list] : first)
        if (page < 3)
            pages.push_back({page, &list});
    if (o.onPreviousPage)
        for (const auto& [page, list] : second)
            if (!first.count(page) && page + 1 < f.store()->GetPageCount())
                pages.push_back({page, &list});
    ASSERT_GE(pages.size(), o.onPreviousPage ? 5u : 3u) << dump.toStdString();
    for (const auto& [page, list] : pages) {
        SCOPED_TRACE(page + 1);
        ASSERT_EQ(list->size(), 2u) << dump.toStdString();
        EXPECT_GT((*list)[1].first, (*list)[0].first);
        EXPECT_NEAR(double((*list)[1].second), double((*list)[0].second), 1e-4) << dump.toStdString();
        const bool titled = page == 0 && o.title != Title::None;
        EXPECT_NEAR(double((*list)[0].second), double(below + (titled ? kTitleHeight : 0)), 1e-4)
            << dump.toStdString();
    }
    // As many rows in the second column as in the first on a full page.
    const auto rowPlaces = placesOf(*f.store(), QStringLiteral("Row1"));
    ASSERT_TRUE(rowPlaces.count(1));
    const auto& rows = rowPlaces.at(1);
    const long double splitX = (rows.front().first + rows.back().first) / 2;
    const auto inFirst = std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first < splitX; });
    EXPECT_EQ(inFirst, qsizetype(rows.size()) - inFirst) << dump.toStdString();
}

const PageOptions kOptions[] = {
    {"Plain", false, Title::None, false},
    {"Child", true, Title::None, false},
    {"TitleBeforeHeader", false, Title::BeforeHeader, false},
    {"ChildTitleBeforeHeader", true, Title::BeforeHeader, false},
    {"TitleAfterHeader", false, Title::AfterHeader, false},
    {"ChildTitleAfterHeader", true, Title::AfterHeader, false},
    {"OnPreviousPage", false, Title::None, true},
    {"ChildOnPreviousPage", true, Title::None, true},
    {"ChildTitleOnPreviousPage", true, Title::AfterHeader, true},
};

INSTANTIATE_TEST_SUITE_P(EveryPageOption, PageColumns, ::testing::ValuesIn(kOptions),
                         [](const ::testing::TestParamInfo<PageOptions>& i) { return std::string(i.param.name); });

} // namespace
