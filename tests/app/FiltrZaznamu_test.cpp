/*
 * Tests the record filter dialog on a new file of six records whose codes differ in case and
 * content. Each test queues a step through filter(), which drives the dialog's controls and checks
 * whether the dialog accepted, and then opens the dialog. range() switches the dialog to the Id
 * field and applies a from–to pair. Afterwards the test checks the table's visible records, the
 * status label, the record counter and the window's remembered filter field and expression. A test
 * queues OK answers before opening the dialog whenever a refusal raises a message box.
 */
#include "FiltrZaznamu_f.h"
#include "Generator_f.h"
#include "ImportDat.h"
#include "NovyEdit_f.h"

#include "Dialogs_fixture.h"
#include "Prvky.h"
#include "zdDBSet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace dialogtest;

namespace {

class Filter : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        newFile();
        for (const char* code : {"xabc", "ABCD", "q", "zz", "aBc", "w"})
            addRecord(QString::fromLatin1(code));
        // Rewinds to record 1, so that each Next() in a test lands on a known record number: one
        // Next() gives record 2.
        table().First();
    }
    // Runs the dialog; the step drives it and returns whether it should have closed.
    void filter(std::function<bool(TFiltrZaznamu&)> step)
    {
        onModal([step](QDialog& d) {
            auto& f = static_cast<TFiltrZaznamu&>(d);
            const bool closes = step(f);
            // An Accepted result means the dialog closed itself. A step that returns false while
            // the dialog accepted, or true while it stayed open, fails here. The dialog's own
            // result is handed back so the runner closes with it.
            EXPECT_EQ(f.result() == QDialog::Accepted, closes);
            return f.result();
        });
        ShowFiltrZaznamu(window.get());
    }
    static void range(TFiltrZaznamu& f, const char* from, const char* to)
    {
        // Item 0 is the Id field. Choosing it swaps the condition edit for the two range edits.
        f.VybranePole->SetItemIndex(0);
        f.Ed_RozsahOd->setText(QString::fromLatin1(from));
        f.Ed_RozsahDo->setText(QString::fromLatin1(to));
        f.Tl_Filtr->click();
    }
    QString status() const { return window->ParametrFiltru->text(); }
};

TEST_F(Filter, OpensOnTheCodeFieldWithTheLastIdAsTheRangesEnd)
{
    table().Next();
    filter([&](TFiltrZaznamu& f) {
        // The dialog opens on item 1, the code field, whatever record is current. The range
        // defaults to 1 and 6 because six records were added. The range edits sit at the height of
        // the condition edit, hidden until item 0 is chosen.
        EXPECT_EQ(f.VybranePole->ItemIndex(), 1);
        EXPECT_EQ(f.PopiskaVyrazu->text(), u8("Výraz podmínky"));
        EXPECT_TRUE(f.PodminkaFiltru->isVisible());
        EXPECT_FALSE(f.Ed_RozsahOd->isVisible());
        EXPECT_EQ(f.Ed_RozsahOd->text(), "1");
        EXPECT_EQ(f.Ed_RozsahDo->text(), "6");
        EXPECT_EQ(f.Ed_RozsahOd->geometry().y(), f.PodminkaFiltru->geometry().y());
        EXPECT_FALSE(f.Tl_Filtr->isEnabled());
        f.VybranePole->SetItemIndex(0);
        EXPECT_EQ(f.PopiskaVyrazu->text(), u8("Rozsah čísla Id (od - do)"));
        EXPECT_FALSE(f.PodminkaFiltru->isVisible());
        EXPECT_TRUE(f.Ed_RozsahDo->isVisible());
        return false;
    });
    EXPECT_EQ(table().RecNo(), 2) << "the current record is kept";
}

TEST_F(Filter, TextConditionKeepsRecordsContainingItInAnyCase)
{
    filter([&](TFiltrZaznamu& f) {
        // The surrounding spaces are trimmed back into the edit. "ABC" then matches xabc, ABCD and
        // aBc regardless of case, so three of the six records stay and the counter reads "1 z 3".
        f.PodminkaFiltru->setText("  ABC ");
        f.Tl_Filtr->click();
        EXPECT_EQ(f.PodminkaFiltru->text(), "ABC");
        return true;
    });
    EXPECT_EQ(column("kod"), (QStringList{"xabc", "ABCD", "aBc"}));
    EXPECT_EQ(status(), "Filtr : ABC");
    EXPECT_EQ(window->FiltrPole, 1);
    EXPECT_EQ(window->CisloZaznamu->text(), "1 z 3");
}

TEST_F(Filter, IdRangeChecks)
{
    // Two OK answers, one for each refusal. The 3–3 range and the 5–2 range each raise one box,
    // and the dialog stays open through both.
    ok(2);
    filter([&](TFiltrZaznamu& f) {
        range(f, "3", "3");
        range(f, "5", "2");
        return false;
    });
    const QString wrong = u8("Rozsah hodnot pro pole Id je chybně zadaný.\r\n");
    EXPECT_EQ(messages(), (QStringList{wrong + u8("(obě hodnoty jsou stejné)"),
                                       wrong + u8("(počáteční hodnota je vyšší než konečná)")}));
    EXPECT_FALSE(table().Filtered());
}

TEST_F(Filter, IdRangeKeepsTheIdsThatExist)
{
    table().Next();
    table().Next();
    // Two Next() calls make the third record current, so Delete() removes id 3. The range 2–5 then
    // keeps ids 2, 4 and 5. The status and FiltrVyraz hold the range as typed, and FiltrPole 0
    // names the Id field.
    table().Delete(); // id 3
    filter([&](TFiltrZaznamu& f) {
        range(f, "2", "5");
        return true;
    });
    EXPECT_EQ(column("id"), (QStringList{"2", "4", "5"}));
    EXPECT_EQ(status(), "Filtr : 2 - 5");
    EXPECT_EQ(window->FiltrPole, 0);
    EXPECT_EQ(window->FiltrVyraz, "2 - 5");
}

TEST_F(Filter, ARangeThatIsNotWholeNumbersChangesNothing)
{
    ok();
    filter([&](TFiltrZaznamu& f) {
        // "1." fails the integer conversion. That raises one box, leaves the table unfiltered and
        // leaves the status at "none".
        range(f, "1.", "4");
        return false;
    });
    EXPECT_EQ(messages(), QStringList{"'1.' is not a valid integer value."});
    EXPECT_FALSE(table().Filtered());
    EXPECT_EQ(status(), u8("Filtr : není zadán"));
}

TEST_F(Filter, RangeEditsTakeOnlyDigits)
{
    filter([&](TFiltrZaznamu& f) {
        f.VybranePole->SetItemIndex(0);
        f.Ed_RozsahDo->clear();
        // The letter is dropped with one beep, and both digits pass.
        QTest::keyClicks(f.Ed_RozsahDo, "1x2");
        EXPECT_EQ(f.Ed_RozsahDo->text(), "12");
        return false;
    });
    EXPECT_EQ(beeps(), 1);
}

TEST_F(Filter, AnEmptyConditionIsRefused)
{
    ok();
    filter([&](TFiltrZaznamu& f) {
        // A condition of spaces only counts as empty and is refused with one box.
        f.PodminkaFiltru->setText("   ");
        f.Tl_Filtr->click();
        return false;
    });
    EXPECT_EQ(messages(), QStringList{u8("Není zadán výraz podmínky.")});
    EXPECT_FALSE(table().Filtered());
}

TEST_F(Filter, ANewConditionReplacesTheActiveOneAndCancelRemovesIt)
{
    filter([&](TFiltrZaznamu& f) {
        f.PodminkaFiltru->setText("abc");
        f.Tl_Filtr->click();
        return true;
    });
    // The second condition replaces the first rather than narrowing it. Applied over the xabc,
    // ABCD and aBc result, "z" would leave nothing, yet zz shows.
    filter([&](TFiltrZaznamu& f) {
        f.PodminkaFiltru->setText("z");
        f.Tl_Filtr->click();
        return true;
    });
    EXPECT_EQ(column("kod"), QStringList{"zz"});
    // Cancelling the filter brings back all six records and resets the status.
    window->Akce_ZrusitFiltrExecute();
    EXPECT_EQ(table().RecordCount(), 6);
    EXPECT_EQ(status(), u8("Filtr : není zadán"));
}

TEST_F(Filter, StornoLeavesTheFilterAlone)
{
    filter([&](TFiltrZaznamu& f) {
        f.PodminkaFiltru->setText("q");
        // Storno closes the dialog rejected, so the typed "q" is never applied.
        f.Tl_Storno->click();
        return false;
    });
    EXPECT_FALSE(table().Filtered());
    EXPECT_EQ(table().RecordCount(), 6);
}

// Records that come in while the filter is on (typed, generated, imported)
// show in the grid, count in the counter and reach the report's table
// adapter only when the filter accepts them.
TEST_F(Filter, RecordsAddedLaterShowOnlyWhenTheFilterAcceptsThem)
{
    filter([&](TFiltrZaznamu& f) {
        f.PodminkaFiltru->setText("ABC");
        f.Tl_Filtr->click();
        return true;
    });
    // Codes of letters, as the settings may allow.
    window->PouzeCisla = false;
    window->MaxDelka = 20;
    onModal([](QDialog& d) {
        auto& r = static_cast<TNovyEdit&>(d);
        // "nope" fails the active "ABC" filter and "abc-typed" passes it. The window title changes
        // to editing only after the passing code.
        r.Ed_kod->setText("nope");
        r.Tl_OK->click();
        // Nothing shown is the hidden record: "OK" goes on with a new one.
        EXPECT_EQ(r.windowTitle(), TNovyEdit::NovyZaznam());
        EXPECT_TRUE(r.Ed_kod->text().isEmpty());
        r.Ed_kod->setText("abc-typed");
        r.Tl_OK->click();
        EXPECT_EQ(r.windowTitle(), TNovyEdit::EditaceZaznamu());
        return int(QDialog::Rejected);
    });
    ShowNovyEdit(window.get(), TNovyEdit::NovyZaznam());
    // The comma joins onModal and ShowGenerator into the loop's one statement. Each prefix
    // therefore queues a step and opens the generator once, giving the codes zz1, zz2, abc1 and
    // abc2 (no zero filling).
    for (const char* prefix : {"zz", "abc"})
        onModal([prefix](QDialog& d) {
            auto& g = static_cast<TGenerator&>(d);
            g.Ed_Prefix->setText(QString::fromLatin1(prefix));
            g.Ed_Suffix->clear();
            g.ChBox_x10->setChecked(false);
            g.ChB_DoplnovatNuly->setChecked(false);
            g.Ed_VychoziHodnota->setText("1");
            g.Ed_PocetZnaku->setText("2");
            g.Ed_PocetCyklu->setText("2");
            g.Tl_Spustit->click();
            return int(QDialog::Rejected);
        }), ShowGenerator(window.get());
    ui.AnswerFile({QStringLiteral(SORVAMET_TEST_DATA "/import/kody.txt")}, 2);
    ASSERT_TRUE(ShowImportDat(window.get()));

    // Only what passes "ABC" shows: the three originals, the typed code, abc1 and abc2 (zz1 and
    // zz2 are hidden), and the passing imported code.
    const QStringList shown{"xabc", "ABCD", "aBc", "abc-typed", "abc1", "abc2", "ABC001"};
    EXPECT_EQ(column("kod"), shown);
    // The counter reads "n z total". Its third space-separated section is the total, which must
    // equal the seven codes shown.
    EXPECT_EQ(window->CisloZaznamu->text().section(u' ', 2), QString::number(shown.size()));
    // The report adapter is walked from First() until Eof() over the same table. It must yield
    // exactly the records the grid shows, in the same order.
    TzdDBDataset adapter(nullptr);
    adapter.SetDataSet(&table());
    adapter.SetCloseDataSource(false);
    QStringList walked;
    adapter.First();
    while (!adapter.Eof()) {
        walked << adapter.GetValue(QStringLiteral("kod")).toString();
        adapter.Next();
    }
    EXPECT_EQ(walked, shown);
}

} // namespace
