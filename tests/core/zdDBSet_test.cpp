// The table adapter over the record table: ranges, filters, field names
// and aliases, errors for unknown fields, and the table's handlers, which a
// run must leave exactly as it found them.

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "StringList.h"
#include "zdClass_report.h"
#include "zdDBSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct AdapterFixture {
    plat::TComponent owner{nullptr};
    // Members are initialised in declaration order, so owner exists before the table and the
    // adapter take its address as their owner argument.
    plat::TClientDataSet* table = new plat::TClientDataSet(&owner);
    TzdDBDataset* adapter = new TzdDBDataset(&owner);
    TzdReport report{nullptr};
    int afterOpenCalls = 0;
    // Both handlers are kept as fixture members so that later tests can compare the table's
    // handlers against them with == and show that a run put back these exact objects.
    plat::TDataSetNotifyEvent afterOpen{[this](plat::TClientDataSet*) { ++afterOpenCalls; }, this, &afterOpenCalls};
    // This handler does nothing; it exists only so its identity can be checked after a run.
    plat::TDataSetNotifyEvent beforeClose{[](plat::TClientDataSet*) {}, this, &beforeClose};

    // With the default Count of 6, the table holds records whose kod runs from K1 to K6 in
    // insertion order.
    explicit AdapterFixture(int Count = 6)
    {
        table->FieldDefs() = plat::TClientDataSet::RecordTableDefs();
        table->CreateDataSet();
        for (int i = 1; i <= Count; ++i) {
            table->Append();
            table->FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("K%1").arg(i));
            table->Post();
        }
        // The table is set to its first record, and its handlers are assigned only after it has
        // been created and filled.
        table->First();
        table->AfterOpen = afterOpen;
        table->BeforeClose = beforeClose;
        // The adapter's name appears in the unknown-field error and in the not-connected message
        // that later tests expect.
        adapter->SetName(QStringLiteral("zdDBDataset1"));
        adapter->SetDataSet(table);
        // The report is where the adapter records errors for unknown fields; tests read them back
        // through ErrorList.
        adapter->ListingReport = &report;
    }

    // One run as the engine makes it: every code the adapter walks.
    QStringList run()
    {
        QStringList codes;
        // Initialize must come before First, and Finalize ends the run; tests that need to act in
        // the middle of a run repeat these steps by hand instead of calling run.
        adapter->Initialize();
        adapter->First();
        while (!adapter->Eof()) {
            codes << plat::VarToStr(adapter->GetValue(QStringLiteral("kod")));
            adapter->Next();
        }
        adapter->Finalize();
        return codes;
    }

    // This reads the table's own cursor, not the adapter's, so a test can see where the table
    // stands once a run has finished.
    QString current() const { return table->FieldByName(QStringLiteral("kod")).AsString(); }
};

} // namespace

TEST(TableAdapter, WalksTheFilteredTableInItsOrder)
{
    AdapterFixture f;
    // The filter rejects K2 and K5, so once filtering is switched on, four of the six records
    // remain visible.
    f.table->OnFilterRecord = plat::TFilterRecordEvent(
        [](plat::TClientDataSet* t, bool& accept) {
            accept = t->FieldByName(QStringLiteral("kod")).AsString() != u"K2"
                     && t->FieldByName(QStringLiteral("kod")).AsString() != u"K5";
        },
        nullptr, nullptr);
    f.table->SetFiltered(true);
    EXPECT_EQ(f.run(), (QStringList{"K1", "K3", "K4", "K6"}));
    // RecordCount follows the filter and gives 4 rather than the table's 6 records.
    EXPECT_EQ(f.adapter->RecordCount(), 4);
}

TEST(TableAdapter, RangesFromAndToTheCurrentRecordAndByCount)
{
    struct Case {
        TzdRangeBegin begin;
        TzdRangeEnd end;
        int count;
        QStringList codes;
        const char* after; // the table's record after the run
    };
    // The table sits on record 3 (K3) before every case. The after column is K3 each time, even
    // when the run walked to K6 or began at K1, so the table always ends on the record it started
    // on.
    const Case cases[] = {
        {rbCurrent, reCurrent, 0, {"K3"}, "K3"},
        {rbCurrent, reLast, 0, {"K3", "K4", "K5", "K6"}, "K3"},
        {rbFirst, reCurrent, 0, {"K1", "K2", "K3"}, "K3"},
        // The third record ends the run without the table moving past it.
        {rbFirst, reCount, 3, {"K1", "K2", "K3"}, "K3"},
    };
    for (const Case& c : cases) {
        AdapterFixture f;
        // Record numbers are 1-based here: record 3 is the row whose kod is K3, as the after
        // column shows.
        f.table->SetRecNo(3);
        f.adapter->SetRangeBegin(c.begin);
        f.adapter->SetRangeEnd(c.end);
        f.adapter->SetRangeEndCount(c.count);
        // The range values are streamed so that a failure shows which case broke.
        EXPECT_EQ(f.run(), c.codes) << int(c.begin) << int(c.end);
        EXPECT_EQ(f.current(), QString::fromLatin1(c.after)) << int(c.begin) << int(c.end);
    }
}

TEST(TableAdapter, UnknownFieldGivesNullAndOneErrorNamingTheDataset)
{
    AdapterFixture f;
    // The evaluated object name becomes the prefix of the error text.
    f.report.EvaluatedObjectName = QStringLiteral("Memo1");
    f.adapter->Initialize();
    f.adapter->First();
    EXPECT_EQ(plat::VarToStr(f.adapter->GetValue(QStringLiteral("kod"))), QStringLiteral("K1"));
    // kód differs from the field kod by one letter, so no field matches and the value is null.
    EXPECT_TRUE(f.adapter->GetValue(QString::fromUtf8("kód")).isNull());
    const QString expected = QString::fromUtf8("Memo1: Pole nenalezeno: zdDBDataset1.\"kód\"");
    // For an unknown field, the display text is the error message itself.
    EXPECT_EQ(f.adapter->GetDisplayText(QString::fromUtf8("kód")), expected);
    // Two lookups of the same unknown field leave only one entry in the error list.
    EXPECT_EQ(f.report.ErrorList(), QStringList{expected});
    f.adapter->Finalize();
}

TEST(TableAdapter, AliasesRenameFieldsAndDashedEntriesHideThem)
{
    AdapterFixture f;
    // kod=Code renames kod, and the dash entry hides id. The list then holds only one name, Code.
    f.adapter->FieldAliases()->SetText(QStringLiteral("kod=Code\n-id=id"));
    plat::TStringList list;
    f.adapter->GetFieldList(list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), QStringLiteral("Code"));
    f.adapter->Initialize();
    f.adapter->First();
    // Next moves to the second record, so the alias has to read K2.
    f.adapter->Next();
    EXPECT_EQ(plat::VarToStr(f.adapter->GetValue(QStringLiteral("Code"))), QStringLiteral("K2"));
    EXPECT_EQ(f.adapter->GetFieldType(QStringLiteral("Code")), fftString);
    EXPECT_EQ(f.adapter->GetDisplayWidth(QStringLiteral("Code")), 50);
    f.adapter->Finalize();
}

TEST(TableAdapter, RunLeavesTheTableOpenWithItsOwnHandlers)
{
    AdapterFixture f;
    // The codes are ignored; the test checks only the state that the run leaves behind.
    f.run();
    EXPECT_TRUE(f.table->Active());
    EXPECT_TRUE(f.table->AfterOpen == f.afterOpen);
    EXPECT_TRUE(f.table->BeforeClose == f.beforeClose);
    EXPECT_FALSE(f.table->AfterRefresh.IsAssigned());
    // Hooked is false once the adapter's own handlers are off the table.
    EXPECT_FALSE(f.adapter->Hooked());
}

TEST(TableAdapter, HandlersComeBackWhenTheSavedRecordWasDeleted)
{
    AdapterFixture f;
    int refreshes = 0;
    const plat::TDataSetNotifyEvent own([&](plat::TClientDataSet*) { ++refreshes; }, &refreshes, nullptr);
    f.table->AfterRefresh = own;
    // With rbCurrent, the run starts on, and saves, record 2 (K2).
    f.table->SetRecNo(2);
    f.adapter->SetRangeBegin(rbCurrent);
    f.adapter->Initialize();
    f.adapter->First();
    // A script deletes the record the run started on.
    f.table->Delete();
    // Finalize cannot return to the deleted record, yet it must not throw and must still restore
    // the handlers checked below.
    EXPECT_NO_THROW(f.adapter->Finalize());
    EXPECT_TRUE(f.table->AfterOpen == f.afterOpen);
    EXPECT_FALSE(f.adapter->Hooked());
    // Left hooked, the next run would take the adapter's handler for the
    // table's and call itself without end; the table's own runs once.
    f.adapter->Initialize();
    f.table->Refresh();
    EXPECT_EQ(refreshes, 1);
    f.adapter->Finalize();
    // After the second run, both handlers are again the table's own objects.
    EXPECT_TRUE(f.table->AfterRefresh == own);
    EXPECT_TRUE(f.table->AfterOpen == f.afterOpen);
}

TEST(TableAdapter, WithoutATableTheRunStopsWithTheNotConnectedText)
{
    AdapterFixture f;
    // Unbinding the table makes the next Initialize throw a message that names the adapter.
    f.adapter->SetDataSet(nullptr);
    try {
        f.adapter->Initialize();
        // Reached only if Initialize did not throw.
        FAIL() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("DataSet zdDBDataset1 není připojen k datům"));
    }
}

TEST(TableAdapter, ABindingThatGoesAwayIsForgotten)
{
    AdapterFixture f;
    f.adapter->Initialize();
    f.adapter->First();
    // The table is destroyed in the middle of a run. The adapter then reports no table and no
    // hook, and Finalize still completes without throwing.
    delete f.table;
    EXPECT_EQ(f.adapter->Table(), nullptr);
    EXPECT_FALSE(f.adapter->Hooked());
    EXPECT_NO_THROW(f.adapter->Finalize());
}

// Values keep their field's type through the adapter; a fixed-point field
// is a float, or currency when the adapter is asked for it.
TEST(TableAdapter, ValuesKeepTheirFieldsTypeAndFixedPointIsAFloatOrCurrency)
{
    plat::TComponent owner(nullptr);
    auto* table = new plat::TClientDataSet(&owner);
    // There are two rows: the first fills all three fields, and the second is empty, so every
    // value read from it is null.
    table->LoadFromBytes("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                         "<FIELD attrname=\"bcd\" fieldtype=\"fixed\" DECIMALS=\"6\"/>"
                         "<FIELD attrname=\"kdy\" fieldtype=\"SQLdateTime\"/>"
                         "<FIELD attrname=\"ok\" fieldtype=\"boolean\"/>"
                         "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                         "<ROW bcd=\"1.123456\" kdy=\"20240131T12:00:00000\" ok=\"TRUE\"/><ROW/>"
                         "</ROWDATA></DATAPACKET>");
    auto* adapter = new TzdDBDataset(&owner);
    adapter->SetName(QStringLiteral("zdDBDataset1"));
    adapter->SetDataSet(table);
    adapter->Initialize();
    adapter->First();
    const plat::Variant bcd = adapter->GetValue(QStringLiteral("bcd"));
    EXPECT_EQ(bcd.type(), plat::varDouble);
    EXPECT_DOUBLE_EQ(bcd.toDouble(), 1.123456);
    EXPECT_EQ(adapter->GetValue(QStringLiteral("kdy")).type(), plat::varDate);
    EXPECT_DOUBLE_EQ(adapter->GetValue(QStringLiteral("kdy")).toDate(), 45322.5);
    EXPECT_EQ(adapter->GetValue(QStringLiteral("ok")).type(), plat::varBoolean);
    EXPECT_EQ(int(adapter->GetFieldType(QStringLiteral("kdy"))), 3);
    EXPECT_EQ(adapter->GetFieldType(QStringLiteral("ok")), fftBoolean);
    EXPECT_EQ(adapter->GetFieldType(QStringLiteral("bcd")), fftNumeric);
    // With this flag set, reads of the fixed-point field return currency instead of a double.
    adapter->BCDToCurrency = true;
    EXPECT_EQ(adapter->GetValue(QStringLiteral("bcd")).type(), plat::varCurrency);
    // 1.123456 at four decimals becomes 1.1235, which is held scaled by 10000 as 11235.
    EXPECT_EQ(adapter->GetValue(QStringLiteral("bcd")).toCurrencyScaled(), 11235); // four decimals
    adapter->Next();
    for (const char* field : {"bcd", "kdy", "ok"})
        EXPECT_TRUE(adapter->GetValue(QString::fromLatin1(field)).isNull()) << field;
    adapter->Finalize();
}

// A table of thousands of fields: each is found by its name in any letter
// case, the first of two names that differ only in case wins, and the
// field list keeps the table's order.
TEST(TableAdapter, ManyFieldsAreFoundByNameInAnyCase)
{
    QByteArray xml = "<DATAPACKET><METADATA><FIELDS>";
    QByteArray row = "<ROW";
    // Each field fI is a string field, and the single row gives it the value vI, for example f1499
    // = v1499.
    for (int i = 0; i < 3000; ++i) {
        xml += "<FIELD attrname=\"f" + QByteArray::number(i) + "\" fieldtype=\"string\"/>";
        row += " f" + QByteArray::number(i) + "=\"v" + QByteArray::number(i) + "\"";
    }
    xml += "</FIELDS></METADATA><ROWDATA>" + row + "/></ROWDATA></DATAPACKET>";
    plat::TComponent owner(nullptr);
    auto* table = new plat::TClientDataSet(&owner);
    table->LoadFromBytes(xml);
    auto* adapter = new TzdDBDataset(&owner);
    adapter->SetName(QStringLiteral("zdDBDataset1"));
    adapter->SetDataSet(table);
    TzdReport report(nullptr);
    adapter->ListingReport = &report;
    adapter->Initialize();
    adapter->First();
    // The lookups use an upper-case F, and the samples are the first, a middle and the last field.
    for (int i : {0, 1499, 2999})
        EXPECT_EQ(plat::VarToStr(adapter->GetValue(QStringLiteral("F%1").arg(i))), QStringLiteral("v%1").arg(i));
    // f3000 is one past the last field. Its lookup yields null and is the only error, because
    // every earlier lookup succeeded.
    EXPECT_TRUE(adapter->GetValue(QStringLiteral("f3000")).isNull());
    EXPECT_EQ(report.ErrorList().size(), 1);
    plat::TStringList names;
    adapter->GetFieldList(names);
    ASSERT_EQ(names.Count(), 3000);
    EXPECT_EQ(names.Strings(2999), QStringLiteral("f2999"));
    // Aliases name the fields reports see; an alias in two letter cases is
    // the first entry's.
    adapter->FieldAliases()->SetText(QStringLiteral("f7=Sedm\nf8=SEDM"));
    // The aliases were changed between runs, so the lookups by alias below happen in a fresh run.
    adapter->Finalize();
    adapter->Initialize();
    adapter->First();
    EXPECT_EQ(plat::VarToStr(adapter->GetValue(QStringLiteral("sedm"))), QStringLiteral("v7"));
    EXPECT_EQ(adapter->GetFieldType(QStringLiteral("Sedm")), fftString);
    adapter->Finalize();
}
