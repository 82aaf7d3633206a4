#include "VlozeniDatExcel_f.h"

#include "Dialogs_fixture.h"
#include "PlainEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace dialogtest;

namespace {

class Paste : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        newFile();
    }
    void form(std::function<void(TVlozeniDatExcel&)> step)
    {
        onModal([step](QDialog& d) {
            step(static_cast<TVlozeniDatExcel&>(d));
            return int(QDialog::Rejected);
        });
        ShowVlozeniDatExcel(window.get());
    }
    // Pastes the text from the clipboard and converts it.
    void convert(TVlozeniDatExcel& f, const QString& text, bool header = false)
    {
        ui.SetClipboardText(text);
        f.Tl_Vlozit->click();
        f.ChBox_JeZahlavi->setChecked(header);
        f.Tl_Konverze->click();
    }
    static QStringList row(const TVlozeniDatExcel& f, int r)
    {
        QStringList cells;
        for (int c = 0; c < f.Grid1->ColCount(); ++c)
            cells << f.Grid1->Cells(c, r);
        return cells;
    }
};

TEST_F(Paste, TheFormStartsOnTheInputPageWithAnEmptyGrid)
{
    form([&](TVlozeniDatExcel& f) {
        EXPECT_EQ(f.windowTitle(), u8("Vložení dat Excelu"));
        EXPECT_EQ(f.PageControl1->currentIndex(), 0);
        EXPECT_EQ(f.PageControl1->tabText(0), u8("Vstupní pole"));
        EXPECT_EQ(f.Memo1->Lines().Count(), 0);
        EXPECT_EQ(f.Grid1->RowCount(), 2);
        EXPECT_EQ(f.Grid1->ColCount(), 2);
        EXPECT_EQ(f.La_Pocitadlo->text(), "0 z 0");
        EXPECT_TRUE(f.Memo1->ShowLineNumbers());
        EXPECT_EQ(f.Memo1->font().pixelSize(), 13);
        EXPECT_EQ(f.Memo1->GutterFont().pixelSize(), 11);
        EXPECT_TRUE(f.Memo1->Options().contains(eoShowSpecialChars));
        EXPECT_TRUE(f.Memo1->Options().contains(eoTabsToSpaces));
    });
}

TEST_F(Paste, BlankLinesLeaveNoEmptyRows)
{
    form([&](TVlozeniDatExcel& f) {
        convert(f, "1\ta\r\n\r\n \t \r\n\r\n2\tb\r\n3\tc\r\n\r\n\r\n");
        EXPECT_EQ(f.Memo1->Lines().Count(), 3) << "the blank lines leave the text too";
        EXPECT_EQ(f.PageControl1->currentIndex(), 1);
        EXPECT_EQ(f.Grid1->RowCount(), 4);
        EXPECT_EQ(row(f, 1), (QStringList{"1", "1", "a"}));
        EXPECT_EQ(row(f, 3), (QStringList{"3", "3", "c"}));
        EXPECT_EQ(row(f, 0), (QStringList{"", "pole_1", "pole_2"}));
        EXPECT_EQ(f.La_Pocitadlo->text(), "1 z 4");
    });
}

TEST_F(Paste, AHeaderLineGivesTheTitles)
{
    form([&](TVlozeniDatExcel& f) {
        convert(f, u8("Číslo účtu\tPole 1\tA/B,C.D\\E\n111\tx\ty\n222\tz\n"), true);
        EXPECT_EQ(f.Grid1->RowCount(), 3);
        EXPECT_EQ(row(f, 0), (QStringList{"", "cislo_uctu", "pole_1", "a_b_c_d_e"}));
        EXPECT_EQ(row(f, 1), (QStringList{"1", "111", "x", "y"}));
        EXPECT_EQ(row(f, 2), (QStringList{"2", "222", "z", ""}));
    });
}

TEST_F(Paste, ALineStartingWithATabLosesItsEmptyFirstCell)
{
    ok();
    form([&](TVlozeniDatExcel& f) {
        convert(f, "A\tB\tC\n\t\tc2\n\tb3\tc3\t\t\n");
        EXPECT_EQ(row(f, 2), (QStringList{"2", "c2", "", ""}));
        EXPECT_EQ(row(f, 3), (QStringList{"3", "b3", "c3", ""}));
        EXPECT_EQ(f.Grid1->ColCount(), 4) << "trailing empty cells add no columns";
        f.Tl_PrenosDat->click();
    });
    EXPECT_EQ(column("kod"), (QStringList{"A", "c2", "b3"}));
    EXPECT_EQ(column("pole1"), (QStringList{"B", "", "c3"}));
}

TEST_F(Paste, EnterInTheGridPressesNoButton)
{
    form([&](TVlozeniDatExcel& f) {
        convert(f, "1\ta\n2\tb\n");
        for (QPushButton* b : f.findChildren<QPushButton*>())
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
        QTest::keyClick(f.Grid1, Qt::Key_Return);
        QTest::keyClick(f.Grid1, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(table().RecordCount(), 0) << "no transfer";
    EXPECT_TRUE(messages().isEmpty());
}

// The form opens in the memo, where the text goes, not on its page tab.
TEST_F(Paste, TheFormOpensWithTheFocusInTheMemo)
{
    form([&](TVlozeniDatExcel& f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus == f.Memo1 || f.Memo1->isAncestorOf(focus)) << focus->objectName().toStdString();
    });
}

// From the grid the keyboard reaches the rest of the form: Tab and
// Shift+Tab go on to "Přenos dat" (which Space then presses), Ctrl+Tab to
// the other page, and Tab in a cell being edited keeps the text and leaves.
TEST_F(Paste, TabShiftTabAndCtrlTabLeaveTheGrid)
{
    struct Case {
        const char* what;
        std::function<void(TVlozeniDatExcel&)> keys;
        std::function<bool(TVlozeniDatExcel&)> reached;
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); };
    auto onTransfer = [](TVlozeniDatExcel& f) { return QApplication::focusWidget() == f.Tl_PrenosDat; };
    const Case cases[] = {
        {"Tab",
         [&](TVlozeniDatExcel& f) {
             for (int i = 0; i < 8 && QApplication::focusWidget() != f.Tl_PrenosDat; ++i)
                 key(Qt::Key_Tab);
         },
         onTransfer},
        {"Shift+Tab", [&](TVlozeniDatExcel&) { key(Qt::Key_Backtab, Qt::ShiftModifier); }, onTransfer},
        {"Ctrl+Tab", [&](TVlozeniDatExcel&) { key(Qt::Key_Tab, Qt::ControlModifier); },
         [](TVlozeniDatExcel& f) { return f.PageControl1->currentIndex() == 0; }},
        {"Tab while editing",
         [&](TVlozeniDatExcel&) {
             key(Qt::Key_F2);
             key(Qt::Key_End);
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
             key(Qt::Key_Tab);
         },
         [](TVlozeniDatExcel& f) {
             return f.Grid1->Cells(1, 1) == QStringLiteral("K1x") && !f.Grid1->isAncestorOf(QApplication::focusWidget()) &&
                    QApplication::focusWidget() != f.Grid1;
         }},
    };
    for (const Case& c : cases) {
        form([&](TVlozeniDatExcel& f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            convert(f, "K1\ta\nK2\tb\n");
            ASSERT_EQ(QApplication::focusWidget(), f.Grid1);
            c.keys(f);
            EXPECT_TRUE(c.reached(f)) << c.what << ": focus on "
                                      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                      : std::string("nothing"));
        });
    }
    // Space on "Přenos dat", reached by Shift+Tab, transfers.
    ok();
    form([&](TVlozeniDatExcel& f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        convert(f, "K1\ta\nK2\tb\n");
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        key(Qt::Key_Space);
    });
    EXPECT_EQ(column("kod"), (QStringList{"K1", "K2"}));
}

TEST_F(Paste, TransferAppendsTheRowsByColumnPosition)
{
    const QString longText(60, u'p');
    ok();
    form([&](TVlozeniDatExcel& f) {
        convert(f, u8("K1\tžluť\tb\tc\td\te\n") + "K2\t" + longText + "\n");
        f.Tl_PrenosDat->click();
    });
    EXPECT_EQ(column("kod"), (QStringList{"K1", "K2"}));
    EXPECT_EQ(column("pole1"), (QStringList{u8("žluť"), longText.left(50)}));
    EXPECT_EQ(column("pole4"), (QStringList{"d", ""}));
    EXPECT_EQ(messages(), QStringList{u8("Vložení položek do příkazu je ukončeno.")});
    EXPECT_TRUE(window->Akce_UlozitSoubor->isEnabled());
    EXPECT_EQ(window->CisloZaznamu->text(), "2 z 2");
}

TEST_F(Paste, MovingAColumnFirstMakesItsValuesTheCodes)
{
    ok();
    form([&](TVlozeniDatExcel& f) {
        convert(f, "a1\ta2\ta3\nb1\tb2\tb3\n");
        f.Grid1->horizontalHeader()->moveSection(2, 0);
        EXPECT_EQ(row(f, 0), (QStringList{"", "pole_3", "pole_1", "pole_2"}));
        f.Tl_PrenosDat->click();
    });
    EXPECT_EQ(column("kod"), (QStringList{"a3", "b3"}));
    EXPECT_EQ(column("pole1"), (QStringList{"a1", "b1"}));
}

// A code too long is listed and stops the whole transfer; a code the user
// emptied is no such error (its row would fail when stored).
TEST_F(Paste, TooLongCodesAreListedAndNothingIsAdded)
{
    addRecord("old");
    const QString tooLong(51, u'9');
    onModal([&](QDialog& d) {
        auto& f = static_cast<TVlozeniDatExcel&>(d);
        convert(f, "1\ta\n2\tb\n3\tc\n" + tooLong + "\td\n5\te\n");
        f.Grid1->SetCells(1, 3, {}); // a code the user emptied in the grid
        f.Tl_PrenosDat->click();
        return int(QDialog::Rejected);
    });
    onModal([&](QDialog& errors) {
        EXPECT_EQ(errors.windowTitle(), u8("Výpis chyb"));
        EXPECT_EQ(errors.size(), QSize(850, 650));
        auto* memo = errors.findChild<QPlainTextEdit*>();
        EXPECT_NE(memo, nullptr);
        if (memo) {
            EXPECT_EQ(memo->toPlainText(), u8("Chyba v položce 4  Výraz v poli 1 přesahuje povolený počet znaků"));
            EXPECT_FALSE(memo->isReadOnly());
            EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        }
        return int(QDialog::Accepted);
    });
    ShowVlozeniDatExcel(window.get());
    EXPECT_EQ(column("kod"), QStringList{"old"});
    EXPECT_EQ(table().State(), plat::dsBrowse);
    EXPECT_TRUE(messages().isEmpty());
}

// A row whose code is empty fails its post with the table's message: the
// transfer stops at that row, the rows before it stay in the table (to be
// saved), and neither that row nor the rows after it are added.
TEST_F(Paste, ARowWithoutACodeStopsTheTransferThere)
{
    addRecord("old");
    ok();
    form([&](TVlozeniDatExcel& f) {
        convert(f, "1\ta\n2\tb\n3\tc\n4\td\n");
        f.Grid1->SetCells(1, 3, {}); // a code the user emptied in the grid
        window->Akce_UlozitSoubor->setEnabled(false);
        f.Tl_PrenosDat->click();
    });
    EXPECT_EQ(messages(), QStringList{u8("Field 'kod' must have a value\r\n(řádek 3)")});
    EXPECT_EQ(column("kod"), (QStringList{"old", "1", "2"}));
    EXPECT_EQ(column("pole1"), (QStringList{"", "a", "b"}));
    EXPECT_EQ(table().State(), plat::dsBrowse) << "no record left half-made";
    EXPECT_EQ(window->CisloZaznamu->text(), "3 z 3");
    EXPECT_TRUE(window->Akce_UlozitSoubor->isEnabled());
}

// The rows a stopped transfer added are in the file after "Uložit soubor",
// and after closing the file without it (written back on closing).
TEST_F(Paste, TheRowsBeforeAStopAreInTheFileAfterSavingOrClosing)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "closed");
        window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        newFile();
        addRecord("old");
        window->Akce_UlozitSoubor->trigger();
        const qsizetype before = messages().size();
        ok();
        form([&](TVlozeniDatExcel& f) {
            convert(f, " 1 \ta\n2\tb\n3\tc\n");
            f.Grid1->SetCells(1, 1, QStringLiteral(" 1 "));
            f.Grid1->SetCells(1, 3, {});
            f.Tl_PrenosDat->click();
        });
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_TRUE(window->Akce_UlozitSoubor->isEnabled());
        if (save) {
            window->Akce_UlozitSoubor->trigger();
            EXPECT_FALSE(window->Akce_UlozitSoubor->isEnabled());
        }
        window->Akce_ZavritExecute();
        ASSERT_FALSE(table().Active());
        window->OtevritSoubor(path("data.xml"));
        EXPECT_EQ(column("kod"), (QStringList{"old", " 1 ", "2"}));
        EXPECT_EQ(column("pole1"), (QStringList{"", "a", "b"}));
        EXPECT_EQ(column("id"), (QStringList{"1", "2", "3"}));
    }
}

TEST_F(Paste, TheCounterAndTheRowButtons)
{
    QString text;
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("%1\tx\n").arg(i);
    form([&](TVlozeniDatExcel& f) {
        convert(f, text);
        EXPECT_FALSE(f.Tl_Zacatek->isEnabled());
        EXPECT_FALSE(f.Tl_Vzad->isEnabled());
        EXPECT_TRUE(f.Tl_Vpred->isEnabled());
        f.Tl_Konec->click();
        EXPECT_EQ(f.La_Pocitadlo->text(), "10 z 11");
        EXPECT_FALSE(f.Tl_Vpred->isEnabled());
        EXPECT_FALSE(f.Tl_Konec->isEnabled());
        EXPECT_TRUE(f.Tl_Zacatek->isEnabled());
        f.Tl_Vzad->click();
        EXPECT_EQ(f.La_Pocitadlo->text(), "9 z 11");
        f.Tl_Vpred->click();
        f.Tl_Vpred->click();
        EXPECT_EQ(f.La_Pocitadlo->text(), "10 z 11");
        f.Tl_Zacatek->click();
        EXPECT_EQ(f.La_Pocitadlo->text(), "1 z 11");
        f.Grid1->setCurrentCell(4, 1);
        EXPECT_EQ(f.La_Pocitadlo->text(), "5 z 11") << "a click in the grid updates the counter";
    });
}

TEST_F(Paste, NothingToConvertOrTransfer)
{
    ok(2);
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->SetText("  \r\n\t\r\n");
        f.Tl_Konverze->click();
        EXPECT_EQ(f.PageControl1->currentIndex(), 0);
        f.Tl_PrenosDat->click();
    });
    EXPECT_EQ(messages(), (QStringList{u8("Není žádný textový obsah."), u8("Tabulka je prázdná...")}));
    EXPECT_EQ(table().RecordCount(), 0);
}

TEST_F(Paste, UndoAfterConversionNeverReplaysStaleRecords)
{
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->SetText("1\ta\r\n\r\n2\tb\r\n\r\n3\tc");
        f.Memo1->setFocus();
        QTest::keyClick(f.Memo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(f.Memo1, "x"); // a typed record before the blank lines go
        f.Tl_Konverze->click();
        EXPECT_EQ(f.Memo1->Text(), "1\ta\r\n2\tb\r\n3\tcx");
        EXPECT_FALSE(f.Memo1->Edit().UndoAvailable()) << "no record of the old line numbers is left";
        f.PageControl1->setCurrentIndex(0);
        QTest::keyClick(f.Memo1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f.Memo1->Text(), "1\ta\r\n2\tb\r\n3\tcx");
    });
}

// A line broken in column 1 takes its bookmark down with its text; Ctrl+Z
// joins the lines again and brings the bookmark back up with it, also one
// set on the new line's text after the break.
TEST_F(Paste, UndoingALineBreakTakesTheBookmarksBackWithTheirText)
{
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->SetText("a\r\nbc\r\nd");
        f.Memo1->setFocus();
        const TPlainEdit& edit = f.Memo1->Edit();
        const auto lineOf = [&edit](int n) { return edit.Bookmarks(n) ? edit.Bookmarks(n)->MarkLine() : -1; };
        QTest::keyClick(f.Memo1, Qt::Key_Down);
        QTest::keyClick(f.Memo1, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(lineOf(1), 2);
        QTest::keyClick(f.Memo1, Qt::Key_Return);
        ASSERT_EQ(f.Memo1->Text(), "a\r\n\r\nbc\r\nd");
        EXPECT_EQ(lineOf(1), 3);
        QTest::keyClick(f.Memo1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f.Memo1->Text(), "a\r\nbc\r\nd");
        EXPECT_EQ(lineOf(1), 2);

        // Broken inside the line: bookmark 2 set on the part that went down.
        QTest::keyClick(f.Memo1, Qt::Key_Right);
        QTest::keyClick(f.Memo1, Qt::Key_Return);
        ASSERT_EQ(f.Memo1->Text(), "a\r\nb\r\nc\r\nd");
        QTest::keyClick(f.Memo1, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(lineOf(2), 3);
        QTest::keyClick(f.Memo1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f.Memo1->Text(), "a\r\nbc\r\nd");
        EXPECT_EQ(lineOf(1), 2);
        EXPECT_EQ(lineOf(2), 2);
    });
}

TEST_F(Paste, TheMemoTakesTypingAndACtrlCCopiesTheColumnBlock)
{
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->SetText("abc\r\ndef");
        f.Memo1->setFocus();
        QKeyEvent dead(QEvent::KeyPress, 0, Qt::NoModifier, u8("č")); // what a dead key sends
        QApplication::sendEvent(f.Memo1, &dead);
        EXPECT_EQ(f.Memo1->Lines().Strings(0), u8("čabc"));
        QTest::keyClick(f.Memo1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); // column mode
        QTest::keyClick(f.Memo1, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(f.Memo1, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(f.Memo1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(ui.ClipboardText(), "a\r\ne");
    });
}

// Ctrl+Shift+I over the whole text, then Ctrl+Z: the indentation goes and
// the selection comes back in the mode the user had, so copying and Ctrl+A
// take the whole text, not a column of it.
TEST_F(Paste, UndoOfABlockIndentLeavesNoColumnSelection)
{
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->setFocus();
        QTest::keyClicks(f.Memo1, "abcd");
        QTest::keyClick(f.Memo1, Qt::Key_Return);
        QTest::keyClicks(f.Memo1, "ef");
        QTest::keyClick(f.Memo1, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(f.Memo1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(f.Memo1, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(f.Memo1->Text(), "        abcd\r\n        ef");
        QTest::keyClick(f.Memo1, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(f.Memo1->Text(), "abcd\r\nef");
        EXPECT_EQ(f.Memo1->Edit().ActiveSelMode(), smNormal);
        QTest::keyClick(f.Memo1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(ui.ClipboardText(), "abcd\r\nef") << "the restored selection";
        QTest::keyClick(f.Memo1, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(f.Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.Memo1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(ui.ClipboardText(), "abcd\r\nef") << "Ctrl+A";
        QTest::keyClick(f.Memo1, Qt::Key_Delete);
        EXPECT_EQ(f.Memo1->Text(), "");
    });
}

// Two lines selected from the middle of the first, Ctrl+Shift+U, Ctrl+Z: the
// blanks come back and so does the selection as the user made it, so Ctrl+C
// copies that text (not a rectangle padded with blanks) and Delete joins
// the lines (rather than leaving two lines of blanks).
TEST_F(Paste, UndoOfABlockUnindentLeavesNoColumnSelection)
{
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->setFocus();
        QTest::keyClicks(f.Memo1, "        ab");
        QTest::keyClick(f.Memo1, Qt::Key_Return); // indented like the line above
        QTest::keyClicks(f.Memo1, "cdefg");
        const QString text = "        ab\r\n        cdefg";
        ASSERT_EQ(f.Memo1->Text(), text);
        QTest::keyClick(f.Memo1, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(f.Memo1, Qt::Key_Right);
        QTest::keyClick(f.Memo1, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(f.Memo1, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(f.Memo1, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(f.Memo1->Text(), "ab\r\ncdefg");
        QTest::keyClick(f.Memo1, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(f.Memo1->Text(), text);
        EXPECT_EQ(f.Memo1->Edit().ActiveSelMode(), smNormal);
        QTest::keyClick(f.Memo1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(ui.ClipboardText(), "    ab\r\n        cdefg") << "the restored selection";
        QTest::keyClick(f.Memo1, Qt::Key_Delete);
        EXPECT_EQ(f.Memo1->Text(), "    ");
    });
}

// Ctrl+A selects all the text also when the user works in column mode.
TEST_F(Paste, SelectAllInColumnModeTakesTheWholeText)
{
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->SetText("abcd\r\nef");
        f.Memo1->setFocus();
        QTest::keyClick(f.Memo1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); // column mode
        QTest::keyClick(f.Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.Memo1, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(ui.ClipboardText(), "abcd\r\nef");
        EXPECT_EQ(f.Memo1->Text(), "");
    });
}

// One Ctrl+Z takes back the indentation of 2,000 lines, and Ctrl+Shift+Z
// puts all of it back.
TEST_F(Paste, ABlockIndentOfTwoThousandLinesUndoesWhole)
{
    form([&](TVlozeniDatExcel& f) {
        QStringList lines;
        for (int i = 1; i <= 2000; ++i)
            lines << QStringLiteral("%1\tx").arg(i);
        const QString text = lines.join(QStringLiteral("\r\n"));
        f.Memo1->SetText(text);
        f.Memo1->setFocus();
        QTest::keyClick(f.Memo1, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(f.Memo1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(f.Memo1, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        const QString indented = f.Memo1->Text();
        ASSERT_TRUE(indented.startsWith(QStringLiteral("        1\tx\r\n")));
        ASSERT_TRUE(indented.endsWith(QStringLiteral("\r\n        2000\tx")));
        // The lines that are still indented, rather than 2,000 lines of text.
        const auto indentedLines = [&f] { return f.Memo1->Text().count(QStringLiteral("        ")); };
        QTest::keyClick(f.Memo1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(indentedLines(), 0);
        EXPECT_TRUE(f.Memo1->Text() == text);
        EXPECT_FALSE(f.Memo1->Edit().UndoAvailable());
        QTest::keyClick(f.Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(indentedLines(), 2000);
        EXPECT_TRUE(f.Memo1->Text() == indented);
        QTest::keyClick(f.Memo1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(indentedLines(), 0);
    });
}

TEST_F(Paste, AnEmptyClipboardLeavesTheText)
{
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->SetText("keep");
        ui.SetClipboardText({});
        f.Tl_Vlozit->click();
        EXPECT_EQ(f.Memo1->Text(), "keep");
    });
}

TEST(PasteText, CellsOfALine)
{
    struct Case {
        const char* line;
        QStringList cells;
    };
    const Case cases[] = {
        {"a\tb\tc", {"a", "b", "c"}},
        {"\ta", {"a"}},
        {" \t a \r", {"a"}},
        {"\t\tb\t\tc\t", {"b", "", "c"}},
        {"a\t\tb\t\t", {"a", "", "b"}},
        {"", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zd::BunkyRadku(QString::fromLatin1(c.line)), c.cells) << c.line;
    EXPECT_EQ(zd::UpravitTitulek(u8(" Číslo účtu ")), "cislo_uctu");
    EXPECT_EQ(zd::UpravitTitulek(u8("ŽLUŤ/Ä")), u8("zlut_Ä"));
}

} // namespace
namespace {

// The memo draws every row that fits its window as it shows in the form,
// where it lies well inside the window (its last rows were left blank: the
// text was taken for lying outside the window by the memo's distance from
// the window's corner). What the form shows of the memo is what the memo
// paints on its own, down to the last row.
TEST_F(Paste, TheMemoDrawsEveryRowThatFitsItsWindow)
{
    form([&](TVlozeniDatExcel& f) {
        QString text;
        for (int i = 1; i <= 300; ++i)
            text += QStringLiteral("r%1\ta\r\n").arg(i);
        ui.SetClipboardText(text);
        f.Tl_Vlozit->click();
        f.Memo1->setFocus();
        QTest::keyClick(f.Memo1, Qt::Key_Home, Qt::ControlModifier);
        const TPlainEdit& e = f.Memo1->Edit();
        ASSERT_EQ(e.TopRow(), 1);
        QWidget* viewport = f.Memo1->viewport();
        ASSERT_GE(e.VisibleRows() * e.RowHeight(), viewport->height() - e.RowHeight());
        ASSERT_GT(viewport->mapTo(&f, QPoint(0, 0)).y(), 2 * e.RowHeight()) << "the memo lies inside the window";
        // The whole form, as its window buffer holds it.
        const QImage shown = f.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(
            QRect(viewport->mapTo(&f, QPoint(0, 0)), viewport->size()));
        const QImage own = f.Memo1->Render();
        ASSERT_EQ(shown.size(), own.size());
        // Below the first row, where the caret may stand.
        const int top = e.RowHeight();
        EXPECT_TRUE(shown.copy(0, top, shown.width(), shown.height() - top) == own.copy(0, top, own.width(), own.height() - top));
        // The last row that fits whole has its number and its text.
        const int last = e.VisibleRows();
        const auto inked = [&](int x0, int x1) {
            for (int y = (last - 1) * e.RowHeight(); y < last * e.RowHeight(); ++y)
                for (int x = x0; x < x1; ++x)
                    if (qGray(shown.pixel(x, y)) < 100)
                        return true;
            return false;
        };
        EXPECT_TRUE(inked(0, e.GutterExtent())) << "no number on row " << last;
        EXPECT_TRUE(inked(e.GutterExtent(), e.GutterExtent() + 8 * e.CellWidth())) << "no text on row " << last;
    });
}

} // namespace

namespace {

// Whether anything is drawn in the text cell of a column of the first
// visible row of a row (as the memo paints itself).
bool cellInked(TPlainMemo& memo, int column, int row)
{
    const TPlainEdit& e = memo.Edit();
    const QImage image = memo.Render();
    const QRect cell(e.GutterExtent() + 2 + (column - e.LeftColumn()) * e.CellWidth(),
                     (row - e.TopRow()) * e.RowHeight(), e.CellWidth(), e.RowHeight());
    const QRgb background = image.pixel(cell.right(), cell.bottom());
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace

// A pasted line of 10,000 characters, ten times the memo's first scroll
// width: End shows its last character with the caret after it, and what is
// typed there is kept, whichever line of the text the long one is.
TEST_F(Paste, TypingAfterTheEndOfAVeryLongLineIsKeptAndShown)
{
    const QString longLine = QString(9999, u'a') + u'Z';
    const struct {
        QStringList lines;
        int row;
    } cases[] = {
        {{longLine}, 1},
        {{QStringLiteral("x\ty"), longLine, QStringLiteral("z")}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        form([&](TVlozeniDatExcel& f) {
            ui.SetClipboardText(c.lines.join(QStringLiteral("\r\n")));
            f.Tl_Vlozit->click();
            f.Memo1->setFocus();
            const TPlainEdit& e = f.Memo1->Edit();
            QTest::keyClick(f.Memo1, Qt::Key_Home, Qt::ControlModifier);
            for (int i = 1; i < c.row; ++i)
                QTest::keyClick(f.Memo1, Qt::Key_Down);
            QTest::keyClick(f.Memo1, Qt::Key_End);
            EXPECT_EQ(e.CaretPos().Char, 10001);
            EXPECT_EQ(e.CaretPos().Line, c.row);
            EXPECT_LE(e.LeftColumn(), 10000);
            EXPECT_GT(e.LeftColumn() + e.ColumnsInView(), 10001) << "the caret's cell is in view";
            const plat::TPoint caret = e.DisplayToPixel(e.BufferToDisplay(e.CaretPos()));
            EXPECT_TRUE(f.Memo1->viewport()->rect().contains(caret.X, caret.Y)) << caret.X << "," << caret.Y;
            EXPECT_TRUE(cellInked(*f.Memo1, 10000, c.row)) << "the last character is drawn";
            QTest::keyClicks(f.Memo1, "bc");
            const QString typed = f.Memo1->Lines().Strings(c.row - 1);
            EXPECT_EQ(typed.size(), 10002);
            EXPECT_TRUE(typed == longLine + QStringLiteral("bc")) << typed.right(5).toStdString();
            EXPECT_EQ(e.CaretPos().Char, 10003);
            EXPECT_TRUE(cellInked(*f.Memo1, 10002, c.row)) << "what was typed is drawn";
        });
    }
}

// Czech words are words to the word commands and the double click, also
// with the letters š, ť, ž and Š, Ť, Ž (154, 157, 158, 138, 141, 142 in
// code page 1250).
TEST_F(Paste, CzechLettersStayInsideTheirWords)
{
    const QString line = u8("žluťoučký kůň");
    const QString capitals = u8("ŠŤASTNÝ ŽLUŤOUČKÝ");
    const struct {
        const char* what;
        QString text;
        int caret; // the caret's character before the keys
        std::function<void(QWidget*)> keys;
        QString result;
        int caretAfter;
        QString selected;
    } cases[] = {
        {"Ctrl+Right", line, 1, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Right, Qt::ControlModifier); }, line, 11,
         {}},
        {"Ctrl+Right on capitals", capitals, 1,
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Right, Qt::ControlModifier); }, capitals, 9, {}},
        {"Ctrl+Left twice", line, 14,
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Left, Qt::ControlModifier);
             QTest::keyClick(w, Qt::Key_Left, Qt::ControlModifier);
         },
         line, 1, {}},
        {"Ctrl+Backspace", line, 10, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace, Qt::ControlModifier); },
         u8(" kůň"), 1, {}},
        {"Ctrl+T", line, 1, [](QWidget* w) { QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier); }, u8("kůň"), 1, {}},
        {"Ctrl+T on capitals", capitals, 9, [](QWidget* w) { QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier); },
         u8("ŠŤASTNÝ "), 9, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form([&](TVlozeniDatExcel& f) {
            f.Memo1->SetText(c.text);
            f.Memo1->setFocus();
            TPlainEdit& e = f.Memo1->Edit();
            e.MoveCaretAndCollapse(TBufferCoord{c.caret, 1});
            c.keys(f.Memo1);
            EXPECT_EQ(f.Memo1->Text(), c.result);
            EXPECT_EQ(e.CaretPos().Char, c.caretAfter);
            EXPECT_EQ(e.SelectedText(), c.selected);
        });
    }
    // A double click on the l of the word selects the whole word.
    form([&](TVlozeniDatExcel& f) {
        f.Memo1->SetText(line);
        const TPlainEdit& e = f.Memo1->Edit();
        QWidget* vp = f.Memo1->viewport();
        const QPoint l(e.GutterExtent() + 2 + e.CellWidth() + e.CellWidth() / 2, e.RowHeight() / 2);
        // What the window system sends for a double click, with the pointer
        // there (the editor asks where it is).
        const QPoint global = vp->mapToGlobal(l);
        QCursor::setPos(global);
        ASSERT_EQ(QCursor::pos(), global);
        const struct {
            QEvent::Type type;
            Qt::MouseButtons buttons;
        } events[] = {{QEvent::MouseButtonPress, Qt::LeftButton},
                      {QEvent::MouseButtonRelease, Qt::NoButton},
                      {QEvent::MouseButtonDblClick, Qt::LeftButton},
                      {QEvent::MouseButtonRelease, Qt::NoButton}};
        for (const auto& ev : events) {
            QMouseEvent me(ev.type, l, global, Qt::LeftButton, ev.buttons, Qt::NoModifier);
            QApplication::sendEvent(vp, &me);
        }
        EXPECT_EQ(e.SelectedText(), u8("žluťoučký"));
    });
}

// The form's editor with the keys of every editor on "a", clef, "b": Left,
// Backspace, a face typed, Shift+Left and Ctrl+X, Ctrl+V twice, Home, Right
// and Delete take each symbol whole. A cell of 50 characters, the last of
// them a clef, fits its field whole, and the data file keeps what was typed.
TEST_F(Paste, SymbolsBeyondTheBasicPlaneStayWholeUpToTheDataFile)
{
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString edited = QStringLiteral("ab") + face;
    const QString x49(49, u'x'); // a field holds 50 characters: the clef after these is the 50th
    ok();
    form([&](TVlozeniDatExcel& f) {
        ui.SetClipboardText(QStringLiteral("a") + clef + QStringLiteral("b\r\nK2\t") + x49 + clef + QStringLiteral("\r\n"));
        f.Tl_Vlozit->click();
        TPlainMemo* m = f.Memo1;
        m->setFocus();
        QTest::keyClick(m, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(m, Qt::Key_End);
        QTest::keyClick(m, Qt::Key_Left);
        QTest::keyClick(m, Qt::Key_Backspace);
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, face);
        QApplication::sendEvent(m, &typed);
        QTest::keyClick(m, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(m, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(ui.ClipboardText(), face);
        QTest::keyClick(m, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(m, Qt::Key_End);
        QTest::keyClick(m, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(m, Qt::Key_Home);
        QTest::keyClick(m, Qt::Key_Right);
        QTest::keyClick(m, Qt::Key_Delete);
        EXPECT_EQ(m->Lines().Strings(0), edited);
        f.Tl_Konverze->click();
        f.Tl_PrenosDat->click();
    });
    EXPECT_EQ(column("kod"), (QStringList{edited, "K2"}));
    EXPECT_EQ(column("pole1"), (QStringList{"", x49 + clef}));
    window->Akce_UlozitSoubor->trigger();
    ui.AnswerFile({path("data.xml")});
    window->Akce_Otevrit->trigger();
    EXPECT_EQ(column("kod"), (QStringList{edited, "K2"}));
    EXPECT_EQ(column("pole1"), (QStringList{"", x49 + clef}));
    const QByteArray file = readAll(path("data.xml"));
    EXPECT_TRUE(file.contains("ab&#128512;")) << file.toStdString();
    EXPECT_FALSE(file.contains("&#65533;")) << "no half of a character";
}

namespace {

// U+1D11E MUSICAL SYMBOL G CLEF: one character, two UTF-16 units.
const QString kPastedClef = QString::fromUtf8("\xF0\x9D\x84\x9E");

} // namespace

// "Vložení dat MS Excel" from the main window, a row whose code is 26 clefs:
// 26 characters are within the 50 of a code, so nothing is listed as too
// long and the row is transferred whole, up to the data file.
TEST_F(Paste, ACodeOf26CharactersBeyondTheBasicPlaneIsTransferred)
{
    const QString code = kPastedClef.repeated(26);
    bool transferred = false;
    onModal([&](QDialog& d) {
        auto& f = static_cast<TVlozeniDatExcel&>(d);
        ui.SetClipboardText(code + QStringLiteral("\tPraha\r\n"));
        QTest::mouseClick(f.Tl_Vlozit, Qt::LeftButton);
        QTest::mouseClick(f.Tl_Konverze, Qt::LeftButton);
        ok();
        QTest::mouseClick(f.Tl_PrenosDat, Qt::LeftButton);
        transferred = true;
        return int(QDialog::Rejected);
    });
    window->Akce_VlozeniDatExcel->trigger();
    ASSERT_TRUE(transferred);
    EXPECT_EQ(messages(), QStringList{u8("Vložení položek do příkazu je ukončeno.")}) << "no list of errors";
    EXPECT_EQ(column("kod"), QStringList{code});
    EXPECT_EQ(column("pole1"), QStringList{"Praha"});
    window->Akce_UlozitSoubor->trigger();
    EXPECT_EQ(readAll(path("data.xml")).count("&#119070;"), 26);
}

// The class: a code of 50 characters beyond the basic plane is transferred,
// one of 51 is listed and stops the transfer; a free field of 51 is cut to
// 50 by the table, never to half a character.
TEST_F(Paste, FiftyCharactersBeyondTheBasicPlaneAreFifty)
{
    const QString c50 = kPastedClef.repeated(50), c51 = kPastedClef.repeated(51);
    struct Case {
        const char* name;
        QString row;
        QStringList errors; // the lines of "Výpis chyb"; none: transferred
        QString kod, pole1;
    };
    const Case cases[] = {
        {"a code of 50", c50 + u'\t' + c50, {}, c50, c50},
        {"a field of 51", QStringLiteral("K\t") + c51, {}, QStringLiteral("K"), c50},
        {"a code of 51", c51 + QStringLiteral("\tx"),
         {u8("Chyba v položce 1  Výraz v poli 1 přesahuje povolený počet znaků")}, {}, {}},
        {"a code of 49 and a letter", kPastedClef.repeated(49) + QStringLiteral("a\tx"), {},
         kPastedClef.repeated(49) + u'a', QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        newFile();
        ui.Reset();
        QStringList listed;
        onModal([&](QDialog& d) {
            auto& f = static_cast<TVlozeniDatExcel&>(d);
            convert(f, c.row + QStringLiteral("\r\n"));
            if (c.errors.isEmpty())
                ok();
            else
                onModal([&](QDialog& errors) {
                    if (auto* memo = errors.findChild<QPlainTextEdit*>())
                        listed = memo->toPlainText().split(u'\n');
                    return int(QDialog::Accepted);
                });
            f.Tl_PrenosDat->click();
            return int(QDialog::Rejected);
        });
        window->Akce_VlozeniDatExcel->trigger();
        EXPECT_EQ(listed, c.errors);
        if (c.errors.isEmpty()) {
            EXPECT_EQ(column("kod"), QStringList{c.kod});
            EXPECT_EQ(column("pole1"), QStringList{c.pole1});
            window->Akce_UlozitSoubor->trigger();
            window->Akce_ZavritExecute();
            window->OtevritSoubor(path("data.xml"));
            EXPECT_EQ(column("kod"), QStringList{c.kod}) << "opened again";
            EXPECT_EQ(column("pole1"), QStringList{c.pole1}) << "opened again";
            EXPECT_FALSE(readAll(path("data.xml")).contains("&#65533;")) << "no half of a character";
        } else {
            EXPECT_TRUE(column("kod").isEmpty()) << "nothing transferred";
        }
    }
}
