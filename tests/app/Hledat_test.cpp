/*
 * Drives the search dialog THledat over five records whose codes hold "ab" in different cases and
 * places, and checks which record each search leaves current and what the main window keeps
 * afterwards. The fixture's search() registers a step with onModal and then opens the dialog with
 * ShowHledat. Each step therefore runs while the dialog is shown, and checks placed after search()
 * see the state once it is rejected. Records are numbered 1 to 5 in the order they were added, and
 * record 1 is current when the dialog opens unless a test moves first.
 */
#include "Hledat_f.h"

#include "Dialogs_fixture.h"
#include "Prvky.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace dialogtest;

namespace {

class Search : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        newFile();
        // These codes put "ab" in records 1, 3, 4 and 5, and only record 4 equals it when case is
        // ignored.
        for (const char* code : {"ab0", "x", "xAB", "Ab", "abc"})
            addRecord(QString::fromLatin1(code));
        table().First();
    }
    void search(std::function<void(THledat&)> step)
    {
        // onModal must be set before ShowHledat opens the dialog, because the step runs inside the
        // modal loop and its Rejected result closes the dialog.
        onModal([step](QDialog& d) {
            step(static_cast<THledat&>(d));
            return int(QDialog::Rejected);
        });
        ShowHledat(window.get());
    }
    // item indexes the caption list: 0 is id, 1 is the code, and 2 to 5 are Pole 1 to Pole 4.
    static void find(THledat& d, int item, const char* text, bool whole = false)
    {
        d.VybranePole->SetItemIndex(item);
        d.Hledany->setText(QString::fromLatin1(text));
        d.Celevyrazy->setChecked(whole);
        d.Tl_HledatVyraz->click();
    }
};

TEST_F(Search, TheFieldListTakesTheCaptions)
{
    window->Popiska_kod = "Kod zbozi";
    search([&](THledat& d) {
        EXPECT_EQ(d.VybranePole->Items(), (QStringList{"id", "Kod zbozi", "Pole 1", "Pole 2", "Pole 3", "Pole 4"}));
        EXPECT_EQ(d.VybranePole->height(), 24 * 6 + 9);
        EXPECT_EQ(d.VybranePole->ItemIndex(), 0);
        // The search button stays disabled until the text is edited.
        EXPECT_FALSE(d.Tl_HledatVyraz->isEnabled());
    });
}

TEST_F(Search, FindsTheNextMatchIgnoringCaseAndNeverTheCurrentRecord)
{
    search([&](THledat& d) {
        // Record 1 "ab0" matches but is current, so the hits run through records 3, 4 and 5.
        find(d, 1, "ab");
        EXPECT_EQ(current("kod"), "xAB");
        d.Tl_HledatVyraz->click();
        EXPECT_EQ(current("kod"), "Ab");
        d.Tl_HledatVyraz->click();
        EXPECT_EQ(current("kod"), "abc");
    });
    // After the dialog closes, the window keeps the field name, the text and the whole-value flag,
    // and enables the find-next action.
    EXPECT_EQ(window->HledanePole, "kod");
    EXPECT_EQ(window->HledanyVyraz, "ab");
    EXPECT_FALSE(window->CeleVyrazy);
    EXPECT_TRUE(window->Akce_HledatZaznamDalsi->isEnabled());
    EXPECT_TRUE(messages().isEmpty());
}

// "Výběr pole" from the keyboard: Shift+Tab from the text reaches the
// chosen field only, and the arrows choose the next or previous field round
// the group (the choice sends the focus back to the text, as a click does).
TEST_F(Search, TheArrowsChooseTheField)
{
    ok();
    search([&](THledat& d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        auto radio = [&](int i) { return d.VybranePole->findChild<QRadioButton*>(QStringLiteral("VybranePole_%1").arg(i)); };
        ASSERT_EQ(QApplication::focusWidget(), d.Hledany);
        struct Step {
            Qt::Key arrow;
            int chosen;
        };
        // Trace from field 0: Down gives 1, Right gives 2, Up gives 1, Left gives 0, and Up from 0
        // wraps to the last field, 5.
        const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 1}, {Qt::Key_Left, 0}, {Qt::Key_Up, 5}};
        int before = 0;
        for (const Step& s : steps) {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            // Shift+Tab lands on the radio button of the field chosen in the previous step, not on
            // the first button.
            EXPECT_EQ(QApplication::focusWidget(), radio(before)) << "Shift+Tab reaches the chosen field " << before;
            key(s.arrow);
            EXPECT_EQ(d.VybranePole->ItemIndex(), s.chosen);
            EXPECT_EQ(QApplication::focusWidget(), d.Hledany);
            before = s.chosen;
        }
        // The chosen field is the one searched: "Pole 4" holds no "x".
        QTest::keyClicks(d.Hledany, "x");
        QTest::keyClick(d.Hledany, Qt::Key_Return);
    });
    EXPECT_EQ(window->HledanePole, "pole4");
    EXPECT_EQ(messages(), QStringList{u8("Hledaný výraz: x nebyl nalezen.")});
}

TEST_F(Search, EnterSearchesAndEscapeCloses)
{
    onModal([](QDialog& d) {
        auto& h = static_cast<THledat&>(d);
        h.VybranePole->SetItemIndex(1);
        QTest::keyClicks(h.Hledany, "abc");
        QTest::keyClick(h.Hledany, Qt::Key_Return);
        // Return runs the search without closing the dialog.
        EXPECT_TRUE(h.isVisible());
        QTest::keyClick(h.Hledany, Qt::Key_Escape);
        EXPECT_EQ(h.result(), int(QDialog::Rejected));
        EXPECT_FALSE(h.isVisible());
        return h.result();
    });
    ShowHledat(window.get());
    EXPECT_EQ(current("kod"), "abc");
}

TEST_F(Search, WholeValuesMatchOnlyEqualTexts)
{
    // A whole-value search skips "ab0", "xAB" and "abc" but takes "Ab", so the equality test
    // ignores case.
    search([&](THledat& d) { find(d, 1, "ab", true); });
    EXPECT_EQ(current("kod"), "Ab");
    EXPECT_TRUE(window->CeleVyrazy);
}

TEST_F(Search, SearchesTheIdField)
{
    search([&](THledat& d) { find(d, 0, "4", true); });
    EXPECT_EQ(current("kod"), "Ab");
}

TEST_F(Search, NotFoundIsReportedAndLeavesTheLastRecordCurrent)
{
    ok();
    search([&](THledat& d) { find(d, 1, "zz"); });
    EXPECT_EQ(messages(), QStringList{u8("Hledaný výraz: zz nebyl nalezen.")});
    // The failed search walked to the end of the table and leaves record 5 current.
    EXPECT_EQ(table().RecNo(), 5);
}

TEST_F(Search, AnEmptyTextIsRefused)
{
    ok();
    search([&](THledat& d) {
        d.Hledany->setText("a");
        d.Hledany->clear();
        // Clearing the text again does not disable the button, so the empty-text message is
        // reached by a click.
        EXPECT_TRUE(d.Tl_HledatVyraz->isEnabled()) << "stays enabled once the text changed";
        d.Tl_HledatVyraz->click();
    });
    EXPECT_EQ(messages(), QStringList{u8("Není zadaný hledaný výraz ...")});
    EXPECT_TRUE(window->HledanyVyraz.isEmpty());
    EXPECT_EQ(table().RecNo(), 1);
}

TEST_F(Search, BackReturnsToTheRecordCurrentWhenTheDialogOpened)
{
    // Record 2 is current when the dialog opens; the two searches reach records 3 and 4, and Back
    // returns to 2.
    table().Next();
    search([&](THledat& d) {
        find(d, 1, "ab");
        d.Tl_HledatVyraz->click();
        EXPECT_EQ(table().RecNo(), 4);
        d.Tl_Zpet->click();
        EXPECT_EQ(table().RecNo(), 2);
    });
}

TEST_F(Search, BackAfterTheRecordWasDeletedStaysPut)
{
    search([&](THledat& d) {
        // Deleting record 1, the one current at opening, leaves four records, so Back stays on the
        // last of them.
        table().Delete();
        table().Last();
        d.Tl_Zpet->click();
        EXPECT_EQ(table().RecNo(), 4);
    });
}

TEST_F(Search, AnEmptyViewFindsNothing)
{
    window->Akce_ZavritExecute();
    newFile("empty.xml");
    ok();
    search([&](THledat& d) { find(d, 1, "a"); });
    EXPECT_EQ(messages(), QStringList{u8("Hledaný výraz: a nebyl nalezen.")});
}

} // namespace

// The search text with the keys of every editor on "a", clef, "b": Left,
// Backspace, a face typed, Shift+Left and Ctrl+X, Ctrl+V twice, Home, Right
// and Delete take each symbol whole, and the search finds the code typed.
TEST_F(Search, TheSearchTextTakesSymbolsBeyondTheBasicPlaneWhole)
{
    // Each UTF-8 sequence here is one code point beyond the basic plane, which QString stores as
    // two UTF-16 units.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString edited = QStringLiteral("ab") + face;
    addRecord(edited);
    table().First();
    search([&](THledat& d) {
        d.VybranePole->SetItemIndex(1);
        QLineEdit* e = d.Hledany;
        e->setFocus();
        e->setText(QStringLiteral("a") + clef + QStringLiteral("b"));
        QTest::keyClick(e, Qt::Key_End);
        // The cursor now sits between the clef and "b", so Backspace deletes the whole clef and
        // leaves "ab".
        QTest::keyClick(e, Qt::Key_Left);
        QTest::keyClick(e, Qt::Key_Backspace);
        // A key press with no key code and the face as its text types the face, giving a, face, b.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, face);
        QApplication::sendEvent(e, &typed);
        // Shift+Left selects the whole face, Ctrl+X cuts it back to "ab", Ctrl+V restores it, and
        // End with Ctrl+V appends a second face.
        QTest::keyClick(e, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        // Home and Right step over "a", so Delete removes the whole face after it and leaves "ab"
        // followed by a face.
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Right);
        QTest::keyClick(e, Qt::Key_Delete);
        EXPECT_EQ(e->text(), edited);
        d.Tl_HledatVyraz->click();
        // Only the added record 6 holds the face, so the search lands there.
        EXPECT_EQ(current("kod"), edited);
    });
}
