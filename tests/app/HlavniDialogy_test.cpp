// The main window's commands open the program's dialogs.
#include "Dialogs_fixture.h"
#include "NovyEdit_f.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWindow>

using namespace dialogtest;

namespace {

class DialogCommands : public DialogTest {
protected:
    // Triggers the action and returns the object name and caption of the
    // modal window it showed.
    QStringList opened(const char* action)
    {
        QStringList seen;
        onModal([&](QDialog& d) {
            seen << d.objectName() << d.windowTitle();
            return int(QDialog::Rejected);
        });
        window->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        return seen;
    }
};

TEST_F(DialogCommands, EachCommandOpensItsDialog)
{
    newFile();
    addRecord("1");
    struct Case {
        const char* action;
        const char* dialog;
        QString caption;
    };
    const Case cases[] = {
        {"Akce_Konfig", "Konfig", "Konfigurace"},
        {"Akce_NovyZaznam", "NovyEdit", TNovyEdit::NovyZaznam()},
        {"Akce_EditZaznamu", "NovyEdit", TNovyEdit::EditaceZaznamu()},
        {"Akce_HledatZaznam", "Hledat", "Hledat"},
        {"Akce_Filtr", "FiltrZaznamu", "Filtr"},
        {"Akce_Generator", "Generator", u8("Generátor kódů")},
        {"Akce_VlozeniDatExcel", "VlozeniDatExcel", u8("Vložení dat Excelu")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opened(c.action), (QStringList{QString::fromLatin1(c.dialog), c.caption})) << c.action;
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(DialogCommands, ImportAsksForAFile)
{
    newFile();
    ui.Cancel(QStringLiteral("OpenDialog"));
    window->Akce_ImportDat->trigger();
    EXPECT_EQ(ui.CallsOf(QStringLiteral("OpenDialog")).size(), 1u);
}

// Where a double click falls in the grid, in the coordinates of the widget
// that takes it: a cell, the empty area, a column title, a row indicator.
struct GridSpot {
    QWidget* widget;
    QPoint at;
};

GridSpot rowSpot(QTableView& grid, int row)
{
    return {grid.viewport(), grid.visualRect(grid.model()->index(row, 1)).center()};
}
GridSpot belowTheRows(QTableView& grid) { return {grid.viewport(), {40, grid.viewport()->height() - 4}}; }
GridSpot rightOfTheColumns(QTableView& grid)
{
    QHeaderView* titles = grid.horizontalHeader();
    const int last = titles->logicalIndex(titles->count() - 1);
    return {grid.viewport(), {titles->sectionViewportPosition(last) + titles->sectionSize(last) + 20, 5}};
}
GridSpot titleSpot(QTableView& grid, int column)
{
    QHeaderView* titles = grid.horizontalHeader();
    return {titles->viewport(),
            {titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2, titles->height() / 2}};
}
GridSpot indicatorSpot(QTableView& grid, int row)
{
    QHeaderView* rows = grid.verticalHeader();
    return {rows->viewport(), {rows->width() / 2, rows->sectionViewportPosition(row) + rows->sectionSize(row) / 2}};
}
GridSpot cornerSpot(QTableView& grid)
{
    auto* corner = grid.findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_NE(corner, nullptr);
    return {corner, corner ? corner->rect().center() : QPoint()};
}
GridSpot indicatorBelowTheRows(QTableView& grid)
{
    return {grid.verticalHeader()->viewport(), {grid.verticalHeader()->width() / 2, grid.viewport()->height() - 4}};
}

// A user's double click as the window system delivers it: press, release,
// press (with the double click) and release, to whatever widget lies there.
void doubleClick(const GridSpot& spot, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* top = spot.widget->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    QTest::mouseDClick(top->windowHandle(), button, {}, spot.widget->mapTo(top, spot.at));
}

// A double click anywhere in the grid edits the current record; the first
// click of a double click on a row or its indicator makes that row current.
// A table without records, or no table, opens nothing.
TEST_F(DialogCommands, ADoubleClickAnywhereInTheGridEditsTheCurrentRecord)
{
    struct Case {
        const char* where;
        int records;         // -1: no table open
        GridSpot (*spot)(QTableView&);
        const char* edited;  // the code the record dialog shows; nullptr: nothing opens
    };
    const Case cases[] = {
        {"on the second row", 3, [](QTableView& g) { return rowSpot(g, 1); }, "B"},
        {"on the only row", 1, [](QTableView& g) { return rowSpot(g, 0); }, "A"},
        {"below the only row", 1, belowTheRows, "A"},
        {"below the rows, the last current", 3, belowTheRows, "C"},
        {"right of the columns", 1, rightOfTheColumns, "A"},
        {"on a column title", 3, [](QTableView& g) { return titleSpot(g, 1); }, "C"},
        {"on the second row's indicator", 3, [](QTableView& g) { return indicatorSpot(g, 1); }, "B"},
        {"on the indicator column below the rows", 3, indicatorBelowTheRows, "C"},
        {"on the corner", 3, cornerSpot, "C"},
        {"on an empty table", 0, belowTheRows, nullptr},
        {"on an empty table's column title", 0, [](QTableView& g) { return titleSpot(g, 1); }, nullptr},
        {"with no table open", -1, belowTheRows, nullptr},
    };
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        window->Akce_Zavrit->trigger();
        const QByteArray name = QStringLiteral("grid%1.xml").arg(++files).toLatin1();
        if (c.records >= 0)
            newFile(name.constData());
        const char* codes[] = {"A", "B", "C"};
        for (int i = 0; i < c.records; ++i)
            addRecord(QString::fromLatin1(codes[i]));
        QTableView& grid = *window->DBGrid1;
        QApplication::processEvents();
        const GridSpot spot = c.spot(grid);
        ASSERT_TRUE(spot.widget->rect().contains(spot.at));
        if (spot.widget == grid.viewport() && QString::fromLatin1(c.where).contains(u"below"))
            ASSERT_FALSE(grid.indexAt(spot.at).isValid());
        int opened = 0;
        QString caption, code;
        if (c.edited)
            onModal([&](QDialog& d) {
                ++opened;
                caption = d.windowTitle();
                if (auto* edit = dynamic_cast<TNovyEdit*>(&d))
                    code = edit->Ed_kod->text();
                return int(QDialog::Rejected);
            });
        doubleClick(spot);
        if (!c.edited) {
            EXPECT_TRUE(unexpectedWindows.isEmpty()) << unexpectedWindows.join(u' ').toStdString();
            unexpectedWindows.clear();
            continue;
        }
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(caption, TNovyEdit::EditaceZaznamu());
        EXPECT_EQ(code, QString::fromLatin1(c.edited));
        steps.clear();
    }
}

// A double click on a column title's edge fits the column to its texts, as
// the titles let the columns be resized; it edits nothing.
TEST_F(DialogCommands, ADoubleClickOnAColumnEdgeFitsTheColumnAndEditsNothing)
{
    newFile();
    addRecord(QStringLiteral("0123456789012345678901234567890123456789"));
    QTableView& grid = *window->DBGrid1;
    QHeaderView* titles = grid.horizontalHeader();
    grid.setColumnWidth(1, 30);
    QApplication::processEvents();
    const int edge = titles->sectionViewportPosition(1) + titles->sectionSize(1) - 1;
    doubleClick({titles->viewport(), QPoint(edge, titles->height() / 2)});
    EXPECT_GT(grid.columnWidth(1), 30);
}

// The rows of the grid have one height: a double click on a row indicator
// near the line between two rows edits that row as anywhere else on the
// indicator, and leaves the row's height. Only the left button's double
// click edits, on a title as on a row; the scroll bar, outside the grid's
// rows and titles, only scrolls.
TEST_F(DialogCommands, ADoubleClickOnARowIndicatorsEdgeEditsThatRowAndOnlyTheLeftButtonEdits)
{
    constexpr int kRecords = 60;
    newFile();
    for (int i = 1; i <= kRecords; ++i)
        addRecord(QStringLiteral("K%1").arg(i));
    QTableView& grid = *window->DBGrid1;
    QHeaderView* rows = grid.verticalHeader();
    grid.scrollToTop();
    QApplication::processEvents();
    ASSERT_TRUE(grid.verticalScrollBar()->isVisible());
    const int rowHeight = rows->sectionSize(1);
    const int second = rows->sectionViewportPosition(1);
    struct Case {
        const char* where;
        GridSpot spot;
        Qt::MouseButton button;
        const char* edited; // nullptr: nothing opens
    };
    const Case cases[] = {
        {"the second row's indicator at its top edge", {rows->viewport(), {rows->width() / 2, second + 1}},
         Qt::LeftButton, "K2"},
        {"the second row's indicator at its bottom edge",
         {rows->viewport(), {rows->width() / 2, second + rowHeight - 2}}, Qt::LeftButton, "K2"},
        {"a column title, the right button", titleSpot(grid, 1), Qt::RightButton, nullptr},
        {"a row indicator, the middle button", indicatorSpot(grid, 2), Qt::MiddleButton, nullptr},
        {"a row, the right button", rowSpot(grid, 3), Qt::RightButton, nullptr},
        {"the vertical scroll bar", {grid.verticalScrollBar(), grid.verticalScrollBar()->rect().center()},
         Qt::LeftButton, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        grid.scrollToTop();
        QApplication::processEvents();
        QString code;
        int opened = 0;
        if (c.edited)
            onModal([&](QDialog& d) {
                ++opened;
                if (auto* edit = dynamic_cast<TNovyEdit*>(&d))
                    code = edit->Ed_kod->text();
                return int(QDialog::Rejected);
            });
        doubleClick(c.spot, c.button);
        if (c.edited) {
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(code, QString::fromLatin1(c.edited));
        }
        EXPECT_TRUE(unexpectedWindows.isEmpty()) << unexpectedWindows.join(u' ').toStdString();
        unexpectedWindows.clear();
        steps.clear();
        QStringList resized;
        for (int r = 0; r < kRecords; ++r)
            if (rows->sectionSize(r) != rowHeight)
                resized << QStringLiteral("row %1: %2 px").arg(r + 1).arg(rows->sectionSize(r));
        EXPECT_TRUE(resized.isEmpty()) << resized.join(u", ").toStdString();
        for (int r = 0; r < kRecords; ++r)
            rows->resizeSection(r, rowHeight);
    }
}

} // namespace
