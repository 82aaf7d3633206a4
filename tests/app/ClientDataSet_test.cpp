/*
 * Checks the record table's behaviour through its public calls, one gtest fixture per test. The
 * fixture gives each test a fresh table opened with the standard record-table fields. Its helpers
 * append a record with a code and an optional first field, read the current record's code and id,
 * and list the codes of the visible rows in view order. The tests pair each call with the state it
 * must leave: the current record, the count, the edit mode and the notifications a bound control
 * or grid model receives. The last two tests build their own tables, one with a seeded random mix
 * of changes and one with thousands of fields.
 */
#include "ClientDataSet.h"
#include "DBGridModel.h"
#include "Exceptions.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <random>

using namespace plat;

namespace {

// Counts what a bound control is told.
struct RecordingLink : TDataLink {
    // Each notification is stored as a short tag, with its row where it has one, so a test can
    // compare the whole sequence or look for one entry.
    QStringList events;
    void DataSetChanged() override { events << QStringLiteral("changed"); }
    void RecordInserted(int row) override { events << QStringLiteral("inserted %1").arg(row); }
    void RecordRemoved(int row) override { events << QStringLiteral("removed %1").arg(row); }
    void RecordChanged(int row) override { events << QStringLiteral("record %1").arg(row); }
    void DataSetScrolled() override { events << QStringLiteral("scrolled"); }
    void UpdateData() override { events << QStringLiteral("update"); }
};

class RecordTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The definitions must be in place before CreateDataSet opens the table. A closed table
        // has no fields, as the last test shows.
        table.FieldDefs() = TClientDataSet::RecordTableDefs();
        table.CreateDataSet();
    }
    // An empty pole1 is never set at all, so that field keeps whatever Append gave it.
    void add(const QString& code, const QString& pole1 = {})
    {
        table.Append();
        table.FieldByName(QStringLiteral("kod")).SetAsString(code);
        if (!pole1.isEmpty())
            table.FieldByName(QStringLiteral("pole1")).SetAsString(pole1);
        table.Post();
    }
    QString code() const { return table.FieldByName(QStringLiteral("kod")).AsString(); }
    int id() const { return table.FieldByName(QStringLiteral("id")).AsInteger(); }
    // The codes of the view, in its order.
    QStringList column() const
    {
        QStringList codes;
        // Reads by view row rather than by moving the cursor, because the method is const. The
        // current record therefore stays where it was.
        for (int r = 0; r < table.RecordCount(); ++r)
            codes << table.RecordText(r, table.FieldIndex(QStringLiteral("kod")));
        return codes;
    }

    TClientDataSet table{nullptr};
};

} // namespace

// Each Append and Post numbers the record from 1 and leaves it current. After three records the
// count is 3, RecNo is 3 (1-based) and the id is 3.
TEST_F(RecordTable, AppendNumbersRecordsInOrderAndMakesTheNewOneCurrent)
{
    add(QStringLiteral("a"));
    add(QStringLiteral("b"));
    add(QStringLiteral("c"));
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(id(), 3);
    table.First();
    EXPECT_EQ(code(), "a");
    EXPECT_EQ(id(), 1);
    EXPECT_TRUE(table.Modified());
}

// A failed Post throws, keeps the insert pending in dsInsert, and does not spend an id: after
// Cancel the next number is still 1.
TEST_F(RecordTable, PostWithoutCodeFailsAndStoresNothing)
{
    table.Append();
    table.FieldByName(QStringLiteral("pole1")).SetAsString(QStringLiteral("x"));
    try {
        table.Post();
        FAIL() << "Post accepted an empty code";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "Field 'kod' must have a value");
    }
    EXPECT_EQ(table.State(), dsInsert);
    table.Cancel();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.AutoIncValue(), 1); // no number was used up
}

TEST_F(RecordTable, TextsAreCutToFiftyCharactersAndNamesIgnoreCase)
{
    table.Append();
    // Names match in any letter case, so "KOD" finds kod. The 60 characters are cut to the field's
    // 50.
    table.FieldByName(QStringLiteral("KOD")).SetAsString(QString(60, u'x'));
    table.Post();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Kod")).AsString().size(), 50);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Id")).Value().toInt64(), 1);
    EXPECT_TRUE(table.FieldByName(QStringLiteral("pole1")).Value().isNull());
    // Case folding does not strip accents, so "kód" names no field and throws.
    EXPECT_THROW(table.FieldByName(QStringLiteral("kód")), EDatabaseError);
    EXPECT_EQ(table.FieldNames(), (QStringList{"id", "kod", "pole1", "pole2", "pole3", "pole4"}));
    EXPECT_EQ(table.FieldByName(QStringLiteral("kod")).DisplayWidth(), 50);
    EXPECT_EQ(table.FieldByName(QStringLiteral("id")).DisplayWidth(), 10);
}

// A text field's value ends at its first NUL; what is left is then cut to
// the field's size, and a value that starts with a NUL is empty, so a code
// that does fails its post.
TEST_F(RecordTable, ATextFieldEndsAtItsFirstNul)
{
    // Each case is traced as cut at the NUL, then cut to 50. "12\0 3" becomes "12". Sixty x's plus
    // a NUL become fifty x's. "a" plus two NULs is "a", and a leading NUL leaves an empty value.
    const QChar nul(0);
    struct Case {
        QString set, stored;
    };
    const Case cases[] = {
        {QStringLiteral("12") + nul + QStringLiteral("3"), QStringLiteral("12")},
        {QStringLiteral("ab") + nul, QStringLiteral("ab")},
        {QString(60, u'x') + nul + QStringLiteral("y"), QString(50, u'x')},
        {QStringLiteral("a") + nul + nul + QString(60, u'z'), QStringLiteral("a")},
        {QString(nul) + QStringLiteral("abc"), QString()},
    };
    for (const Case& c : cases) {
        table.Append();
        table.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("k"));
        table.FieldByName(QStringLiteral("pole4")).SetAsString(c.set);
        table.Post();
        EXPECT_EQ(table.FieldByName(QStringLiteral("pole4")).AsString(), c.stored) << c.set.size();
    }
    table.Append();
    // The code becomes empty at its leading NUL, so the required kod field makes Post throw.
    table.FieldByName(QStringLiteral("kod")).SetAsString(QString(nul) + QStringLiteral("123"));
    EXPECT_THROW(table.Post(), EDatabaseError);
    table.Cancel();
    const QByteArray bytes = table.SaveToBytes();
    // Only the row data is searched, from <ROWDATA> on, for the '?' that a NUL would be written
    // as.
    EXPECT_FALSE(bytes.mid(bytes.indexOf("<ROWDATA>")).contains('?')) << bytes.toStdString();
}

// After Post the table is browsing, so setting a field throws until Edit. The id stays read-only
// even while editing.
TEST_F(RecordTable, IdIsReadOnlyAndFieldsNeedEditMode)
{
    add(QStringLiteral("a"));
    EXPECT_THROW(table.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("b")), EDatabaseError);
    table.Edit();
    EXPECT_THROW(table.FieldByName(QStringLiteral("id")).SetAsString(QStringLiteral("9")), EDatabaseError);
    table.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("b"));
    table.Post();
    EXPECT_EQ(code(), "b");
    EXPECT_EQ(id(), 1);
}

// Moving past either end leaves the position at 1 or 3 and sets Bof or Eof. SetRecNo outside
// 1..RecordCount throws, for both 0 and 4.
TEST_F(RecordTable, NavigationSetsBeginAndEndFlagsWithoutLeavingTheEnds)
{
    for (const char* c : {"1", "2", "3"})
        add(QString::fromLatin1(c));
    table.First();
    EXPECT_TRUE(table.Bof());
    table.Prior();
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_TRUE(table.Bof());
    table.Last();
    table.Next();
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_TRUE(table.Eof());
    table.SetRecNo(2);
    EXPECT_EQ(code(), "2");
    EXPECT_FALSE(table.Bof() || table.Eof());
    EXPECT_THROW(table.SetRecNo(4), EDatabaseError);
    EXPECT_THROW(table.SetRecNo(0), EDatabaseError);
}

// Deleting record 2 of 3 makes the following record, "3", current. Deleting the last record falls
// back to the one before it, "1". Deleting the only record leaves RecNo 0, and a further Delete
// throws. The next id is 4, not 1.
TEST_F(RecordTable, DeleteMovesToTheNextOrThePreviousAfterTheLast)
{
    for (const char* c : {"1", "2", "3"})
        add(QString::fromLatin1(c));
    table.SetRecNo(2);
    table.Delete();
    EXPECT_EQ(code(), "3");
    table.Delete();
    EXPECT_EQ(code(), "1");
    table.Delete();
    EXPECT_EQ(table.RecNo(), 0);
    EXPECT_THROW(table.Delete(), EDatabaseError);
    add(QStringLiteral("4"));
    EXPECT_EQ(id(), 4); // numbers of deleted records are not reused
}

TEST_F(RecordTable, FilterShowsOnlyAcceptedRecordsAndAskedRecordIsReadable)
{
    for (const char* c : {"ab1", "x", "AB2", "y"})
        add(QString::fromLatin1(c));
    // The lambda is called for each record and sets accept for it. Here only codes containing "ab"
    // in any case pass, which are ab1 and AB2.
    table.OnFilterRecord = TFilterRecordEvent(
        [](TClientDataSet* ds, bool& accept) {
            accept = ds->FieldByName(QStringLiteral("kod")).AsString().contains(QStringLiteral("ab"), Qt::CaseInsensitive);
        },
        nullptr, nullptr);
    table.SetFiltered(true);
    // RecordCount and RecNo count only the accepted records. RecordText(1, 1) reads the second
    // visible row's kod, which is AB2.
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(code(), "ab1");
    table.Next();
    EXPECT_EQ(code(), "AB2");
    EXPECT_EQ(table.RecordText(1, 1), "AB2");
    table.SetFiltered(false);
    EXPECT_EQ(table.RecordCount(), 4);
}

// While the filter is on, a record it rejects is never in the view: one
// appended stays out of it (the current record stays current), one changed
// so that the filter rejects it leaves it. Switched off, all are there.
TEST_F(RecordTable, RecordsTheFilterRejectsNeverJoinTheView)
{
    for (const char* c : {"ab1", "ab2"})
        add(QString::fromLatin1(c));
    table.OnFilterRecord = TFilterRecordEvent(
        [](TClientDataSet* ds, bool& accept) { accept = ds->FieldByName(QStringLiteral("kod")).AsString().startsWith(u'a'); },
        nullptr, nullptr);
    table.SetFiltered(true);
    table.First();
    // zzz is rejected, so the count stays 2 and ab1 stays current.
    add(QStringLiteral("zzz"));
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(code(), "ab1");
    add(QStringLiteral("ab3"));
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(code(), "ab3");
    table.First();
    // Renaming ab1 to yyy drops it from the view, so the next visible record, ab2, becomes
    // current.
    table.Edit();
    table.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("yyy"));
    table.Post();
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(code(), "ab2");
    EXPECT_EQ(column(), (QStringList{"ab2", "ab3"}));
    table.SetFiltered(false);
    // Unfiltered, the rows come back in insertion order, the rejected ones included.
    EXPECT_EQ(column(), (QStringList{"yyy", "ab2", "zzz", "ab3"}));
}

TEST_F(RecordTable, SavedPositionsReturnAndFailForDeletedRecords)
{
    for (const char* c : {"1", "2", "3"})
        add(QString::fromLatin1(c));
    table.SetRecNo(2);
    // The binary mark and its text form both lead back to record 2. The mark is refused once that
    // record is deleted.
    const TBookmark mark = table.GetBookmark();
    const QString text = table.Bookmark();
    table.First();
    table.GotoBookmark(mark);
    EXPECT_EQ(code(), "2");
    table.Last();
    table.SetBookmark(text);
    EXPECT_EQ(code(), "2");
    table.Delete();
    EXPECT_FALSE(table.BookmarkValid(mark));
    EXPECT_THROW(table.GotoBookmark(mark), EDatabaseError);
}

// DisableControls nests, so the link hears nothing until the second EnableControls. At that point
// it gets a single "changed" instead of the events it missed.
TEST_F(RecordTable, SuspendedControlsHearNothingUntilTheOutermostResume)
{
    RecordingLink link;
    table.AddDataLink(&link);
    table.DisableControls();
    table.DisableControls();
    add(QStringLiteral("1"));
    table.EnableControls();
    add(QStringLiteral("2"));
    EXPECT_TRUE(link.events.isEmpty());
    table.EnableControls();
    EXPECT_EQ(link.events, QStringList{QStringLiteral("changed")});
    link.events.clear();
    add(QStringLiteral("3"));
    // A later append first sends "update", then announces the third record with its 0-based row,
    // 2.
    EXPECT_EQ(link.events.first(), "update");
    EXPECT_TRUE(link.events.contains(QStringLiteral("inserted 2")));
}

TEST_F(RecordTable, ReplaceableHandlersRunAndCanBePutBack)
{
    int opened = 0, closing = 0;
    // The fixture's table is closed first, so the CreateDataSet below runs AfterOpen again.
    table.CloseWithoutWriteBack();
    const TDataSetNotifyEvent own([&](TClientDataSet*) { ++opened; }, &opened, nullptr);
    table.AfterOpen = own;
    // A binder saves the table's handler, installs its own and restores it.
    const TDataSetNotifyEvent saved = table.AfterOpen;
    // The wrapper forwards to the saved copy, so the open still reaches the original handler once.
    // Putting the saved copy back makes AfterOpen compare equal to own.
    table.AfterOpen = TDataSetNotifyEvent([&](TClientDataSet* ds) { saved(ds); }, &closing, nullptr);
    table.BeforeClose = TDataSetNotifyEvent([&](TClientDataSet*) { ++closing; }, &closing, nullptr);
    table.CreateDataSet();
    table.Close();
    table.AfterOpen = saved;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closing, 1);
    EXPECT_TRUE(table.AfterOpen == own);
}

TEST_F(RecordTable, GridModelStaysConsistentWhileControlsAreSuspended)
{
    TDBGridModel model(&table);
    // Fatal mode aborts the test on the first inconsistent signal or answer the model gives.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    add(QStringLiteral("1"));
    add(QStringLiteral("2"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 6);
    {
        // While this scope lasts the grid gets no notifications. Two deletes and an append happen
        // unseen, and the model only catches up when the scope ends.
        TControlsSuspended suspended(table);
        table.First();
        table.Delete();
        table.Delete();
        // The model has not been told yet: its rows still count, but read empty.
        EXPECT_EQ(model.rowCount(), 2);
        // Rows the table no longer has still exist in the model, but their cells read empty.
        EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString());
        add(QStringLiteral("3"));
    }
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "3");
    table.Edit();
    table.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("4"));
    table.Post();
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "4");
    // Closing the table clears the model's rows and its columns.
    table.CloseWithoutWriteBack();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

// Appends, edits to longer, shorter and empty values, and deletes in a
// seeded mix, with values long enough that the table's text is compacted
// on the way: every record keeps its values, also saved and read again.
TEST(RecordTableStore, ChangesToManyRecordsKeepEveryValue)
{
    TClientDataSet table(nullptr);
    TFieldDef text;
    text.Name = QStringLiteral("t");
    table.FieldDefs() = {TClientDataSet::RecordTableDefs()[0], text};
    table.CreateDataSet();
    // A fixed seed makes the 3000 steps repeat exactly on every run.
    std::mt19937 rng(4242);
    const auto value = [&rng] {
        // One value in four is empty. The rest are 0 to 2999 copies of a single letter.
        const int length = int(rng() % 4) == 0 ? 0 : int(rng() % 3000);
        return QString(length, QChar(u'a' + char16_t(rng() % 26)));
    };
    std::vector<QString> expected;
    for (int step = 0; step < 3000; ++step) {
        const int op = int(rng() % 3);
        // A step that would edit or delete on an empty table appends instead.
        if (op == 0 || expected.empty()) {
            const QString v = value();
            table.Append();
            table.Fields(1).SetAsString(v);
            table.Post();
            expected.push_back(v);
        } else if (op == 1) {
            const int at = int(rng() % expected.size());
            const QString v = value();
            // RecNo is 1-based, so vector index at maps to at + 1.
            table.SetRecNo(at + 1);
            table.Edit();
            table.Fields(1).SetAsString(v);
            table.Post();
            expected[size_t(at)] = v;
        } else {
            const int at = int(rng() % expected.size());
            table.SetRecNo(at + 1);
            table.Delete();
            expected.erase(expected.begin() + at);
        }
    }
    // Rows are compared by index against the vector, which holds because the view has no filter
    // and keeps insertion order.
    const auto check = [&expected](const TClientDataSet& t, const char* when) {
        ASSERT_EQ(t.RecordCount(), int(expected.size())) << when;
        for (int r = 0; r < t.RecordCount(); ++r)
            ASSERT_EQ(t.RecordText(r, 1), expected[size_t(r)]) << when << " record " << r;
    };
    check(table, "changed");
    TClientDataSet again(nullptr);
    // The saved bytes are read into a second table, which must hold the same values.
    again.LoadFromBytes(table.SaveToBytes());
    check(again, "read again");
}

// Fields are found by name in any letter case through an index, the first
// of equal names when a program defines two.
TEST(RecordTableFields, ManyFieldsAreFoundByNameInAnyCase)
{
    TClientDataSet table(nullptr);
    std::vector<TFieldDef> defs;
    for (int i = 0; i < 5000; ++i) {
        TFieldDef d;
        d.Name = QStringLiteral("Pole%1").arg(i);
        defs.push_back(d);
    }
    TFieldDef twin;
    twin.Name = QStringLiteral("POLE17");
    // The twin sits at index 5000 with the same folded name as Pole17. The lookup of 17 below
    // shows the first definition wins.
    defs.push_back(twin);
    table.FieldDefs() = defs;
    EXPECT_EQ(table.FieldIndex(QStringLiteral("pole0")), -1); // closed: no fields
    table.CreateDataSet();
    for (int i : {0, 17, 2500, 4999})
        EXPECT_EQ(table.FieldIndex(QStringLiteral("pOLE%1").arg(i)), i);
    // FindField returns nullptr where FieldByName would throw. No field is named pole5000, since
    // the field at index 5000 is the twin.
    EXPECT_EQ(table.FindField(QStringLiteral("pole5000")), nullptr);
    // The found field keeps the letter case it was defined with.
    EXPECT_EQ(table.FieldByName(QStringLiteral("POLE4999")).FieldName(), QStringLiteral("Pole4999"));
    table.CloseWithoutWriteBack();
    EXPECT_EQ(table.FieldIndex(QStringLiteral("pole1")), -1);
}
