/*
 * Exercises the standard controls and forms on real Qt widgets, driving them with QTest mouse and
 * key events and checking both the controls' properties and the widgets beneath them. FormFixture
 * shows one form per test, and make() places controls on it or on a given parent, with the form as
 * owner of each. Handlers are attached as lambdas that count or log what they hear, and the tests
 * compare those counts and logs. A later group builds its own TForm to cover closing, modal runs,
 * outer and client bounds, and freeing. ScriptedServices stands in where a handler's exception
 * raises an error box.
 */
#include "Exceptions.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A shown form to put controls on; tests type and click on real widgets.
struct FormFixture : ::testing::Test {
    // Built with no owner before SetUp runs; every control make() creates is owned by it and is
    // freed with it.
    TForm form{nullptr};
    void SetUp() override
    {
        // Sized before being shown, so controls placed later have a known client area to fit into.
        form.SetBounds(0, 0, 400, 300);
        form.Dialog()->show();
        // Lets the show take effect before any control is placed or clicked.
        QApplication::processEvents();
    }
    template <class C>
    C* make(int left = 10, int top = 10, TWinControl* parent = nullptr)
    {
        // The form owns every control whatever its parent. SetParent decides where the control
        // shows, which radio group it joins and whose client area it aligns in. Each control
        // starts at 100 by 22.
        auto* c = new C(&form);
        c->SetParent(parent ? parent : &form);
        c->SetBounds(left, top, 100, 22);
        return c;
    }
};

using StdControls = FormFixture;

TEST_F(StdControls, CheckBoxClicksCycleThroughGrayedOnlyWhenAllowed)
{
    auto* box = make<TCheckBox>();
    int clicks = 0;
    box->OnClick = TNotifyEvent([&](TObject*) { ++clicks; }, nullptr, nullptr);
    struct Case {
        bool allowGrayed;
        std::vector<TCheckBoxState> states;
    };
    // Without AllowGrayed, a click toggles between checked and unchecked. With it, the cycle from
    // unchecked runs checked, grayed, unchecked, checked.
    for (const Case& c : {Case{false, {cbChecked, cbUnchecked, cbChecked}},
                          Case{true, {cbChecked, cbGrayed, cbUnchecked, cbChecked}}}) {
        box->SetAllowGrayed(c.allowGrayed);
        // Each case starts from unchecked, so its list is the whole cycle from there.
        box->SetState(cbUnchecked);
        for (TCheckBoxState expected : c.states) {
            QTest::mouseClick(box->Widget(), Qt::LeftButton, {}, QPoint(6, box->Height() / 2));
            EXPECT_EQ(box->State(), expected) << "AllowGrayed " << c.allowGrayed;
        }
    }
    // Only required to be more than zero; the test does not fix how many OnClick events the cycles
    // give.
    EXPECT_GT(clicks, 0);
    // Grayed set by the program even without AllowGrayed, as the platform allows.
    box->SetAllowGrayed(false);
    box->SetState(cbGrayed);
    EXPECT_EQ(box->State(), cbGrayed);
    // Grayed does not count as Checked.
    EXPECT_FALSE(box->Checked());
}

TEST_F(StdControls, RadioButtonsGroupByParentAndTheProgramMayUncheck)
{
    auto* panel = make<TPanel>(200, 10);
    // Resized to 150 square so the third radio button, placed at 5,5 inside it, fits.
    panel->SetBounds(200, 10, 150, 150);
    auto* a = make<TRadioButton>(10, 10);
    auto* b = make<TRadioButton>(10, 40);
    // Its parent is the panel, not the form, so it forms a group of its own.
    auto* other = make<TRadioButton>(5, 5, panel);
    other->SetChecked(true);
    a->SetChecked(true);
    // Clicking b moves the form's check from a to b and leaves the panel's button alone.
    QTest::mouseClick(b->Widget(), Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(other->Checked()) << "a radio button on another parent is another group";
    // Unchecking from code leaves the whole group unchecked, a state a click cannot reach.
    b->SetChecked(false);
    EXPECT_FALSE(b->Checked());
    EXPECT_FALSE(a->Checked());
}

// A click only checks: on the checked button it changes nothing and does
// not click; the keyboard's Space takes the same road.
TEST_F(StdControls, AClickOnTheCheckedRadioButtonLeavesItCheckedWithoutAClick)
{
    auto* a = make<TRadioButton>(10, 10);
    auto* b = make<TRadioButton>(10, 40);
    int clicks = 0;
    b->OnClick = TNotifyEvent([&](TObject*) { ++clicks; }, nullptr, nullptr);
    a->SetChecked(true);
    // The first click checks b and fires one OnClick.
    QTest::mouseClick(b->Widget(), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(b->Widget(), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(clicks, 1) << "the checked button does not click again";
    b->Widget()->setFocus();
    // Space on the already checked b changes nothing. Space on a then moves the check over, as a
    // click would.
    QTest::keyClick(b->Widget(), Qt::Key_Space);
    EXPECT_TRUE(b->Checked());
    QTest::keyClick(a->Widget(), Qt::Key_Space);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
}

// Aligned controls share the parent's client area, the top and bottom ones
// first, and follow it when it or they change.
TEST_F(StdControls, AlignedControlsShareTheClientAreaAndFollowIt)
{
    // The control's own Left, Top, Width and Height, gathered into a rectangle for comparison.
    const auto bounds = [](const TControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); };
    auto* client = make<TPanel>();
    // Made first, yet it gets what is left after the others, so alignment order does not follow
    // creation order.
    client->SetAlign(alClient);
    auto* top = make<TPanel>();
    top->SetHeight(30);
    top->SetAlign(alTop);
    auto* bottom = make<TPanel>();
    bottom->SetHeight(20);
    bottom->SetAlign(alBottom);
    auto* left = make<TPanel>();
    left->SetWidth(50);
    left->SetAlign(alLeft);
    // With a client area of w by h: top takes 0,0,w,30, bottom takes 0,h-20,w,20, left fits
    // between them at 0,30,50,h-50, and client fills 50,30,w-50,h-50.
    const int w = form.ClientWidth();
    const int h = form.ClientHeight();
    EXPECT_EQ(bounds(top), QRect(0, 0, w, 30));
    EXPECT_EQ(bounds(bottom), QRect(0, h - 20, w, 20));
    EXPECT_EQ(bounds(left), QRect(0, 30, 50, h - 50));
    EXPECT_EQ(bounds(client), QRect(50, 30, w - 50, h - 50));
    // Widening the form by 100 widens only the client panel: w-50 becomes w+50.
    form.SetClientWidth(w + 100);
    EXPECT_EQ(bounds(client), QRect(50, 30, w + 50, h - 50)) << "the form grew";
    // Growing the top by 10 pushes the client down to 40 and shortens it to h-40-20, that is h-60.
    top->SetHeight(40);
    EXPECT_EQ(bounds(client), QRect(50, 40, w + 50, h - 60)) << "the top control grew";
    // A hidden top control gives its height back. The client starts at 0 and is h-20 high, while
    // left still takes 50.
    top->SetVisible(false);
    EXPECT_EQ(bounds(client), QRect(50, 0, w + 50, h - 20)) << "the top control is hidden";
    // Freeing left gives its width back, so the client spans the full w+100.
    delete left;
    EXPECT_EQ(bounds(client), QRect(0, 0, w + 100, h - 20)) << "the left control went";
    // With alNone the control stops following, so shrinking the form back leaves it at w+100.
    client->SetAlign(alNone);
    form.SetClientWidth(w);
    EXPECT_EQ(client->Width(), w + 100) << "a control no longer aligned keeps its size";
}

TEST_F(StdControls, SpeedButtonsOfOneGroupIndexKeepOneDown)
{
    auto* a = make<TSpeedButton>(10, 10);
    auto* b = make<TSpeedButton>(40, 10);
    auto* loose = make<TSpeedButton>(70, 10);
    // a and b share group 1. loose is alone in group 2, so pressing a or b never lifts it.
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    loose->SetGroupIndex(2);
    loose->SetDown(true);
    QTest::mouseClick(a->Widget(), Qt::LeftButton);
    EXPECT_TRUE(a->Down());
    QTest::mouseClick(b->Widget(), Qt::LeftButton);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(loose->Down());
    // Clicking the down button again does nothing while AllowAllUp is off.
    QTest::mouseClick(b->Widget(), Qt::LeftButton);
    EXPECT_TRUE(b->Down()) << "without AllowAllUp the down button stays down";
    // With AllowAllUp the second click lifts b, leaving no button of group 1 down.
    b->SetAllowAllUp(true);
    QTest::mouseClick(b->Widget(), Qt::LeftButton);
    EXPECT_FALSE(b->Down());
    EXPECT_FALSE(a->Down());
    auto* ungrouped = make<TSpeedButton>(100, 10);
    // A button of group 0 ignores SetDown(true).
    ungrouped->SetDown(true);
    EXPECT_FALSE(ungrouped->Down()) << "a button of group 0 never stays down";
}

TEST_F(StdControls, KeyPressHandlerSwallowsOrReplacesTheKey)
{
    auto* edit = make<TEdit>();
    edit->OnKeyPress = TKeyPressEvent(
        [](TObject*, QChar& key) {
            // Setting the key to a null character drops it, and assigning another character types
            // that instead, so xaxc types bc.
            if (key == QLatin1Char('x'))
                key = QChar();
            else if (key == QLatin1Char('a'))
                key = QLatin1Char('b');
        },
        nullptr, nullptr);
    // Focus is given so the typed keys reach this edit's widget.
    edit->SetFocus();
    QTest::keyClicks(edit->Widget(), QStringLiteral("xaxc"));
    EXPECT_EQ(edit->Text(), QStringLiteral("bc"));
}

TEST_F(StdControls, KeyDownHandlerSettingKeyToZeroCancelsTheKey)
{
    auto* memo = make<TMemo>();
    std::vector<quint16> seen;
    memo->OnKeyDown = TKeyEvent(
        [&](TObject*, quint16& key, TShiftState) {
            // OnKeyDown hears key codes, not characters: lower-case p, q, r arrive as the codes of
            // 'P', 'Q', 'R'.
            seen.push_back(key);
            // A key code set to 0 is never typed, yet the handler has already logged it.
            if (key == 'Q')
                key = 0;
        },
        nullptr, nullptr);
    QTest::keyClicks(memo->Widget(), QStringLiteral("pqr"));
    // Lines()->Text ends every line with CR LF, the last one included.
    EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("pr\r\n"));
    EXPECT_EQ(seen, (std::vector<quint16>{'P', 'Q', 'R'}));
}

// A clipboard no program owns reads as data without a format (X11); Qt 6.4
// crashed pasting that into a multi-line box.
TEST_F(StdControls, AMemoPastesNothingFromAnEmptyClipboardAndTextFromAFullOne)
{
    auto* memo = make<TMemo>();
    memo->SetFocus();
    QTest::keyClicks(memo->Widget(), QStringLiteral("ab"));
    // An empty QMimeData stands for a clipboard that no program owns and that holds no format.
    QApplication::clipboard()->setMimeData(new QMimeData);
    // Both paste shortcuts, Ctrl+V and Shift+Insert, must leave the text as it was.
    QTest::keyClick(memo->Widget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(memo->Widget(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("ab\r\n"));
    // A real text is then pasted at the cursor, after ab.
    QApplication::clipboard()->setText(QStringLiteral("c"));
    QTest::keyClick(memo->Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("abc\r\n"));
}

// A memo with a MaxLength takes from a paste of megabytes only what fits;
// a full memo refuses typed characters but still edits.
TEST_F(StdControls, AMemoTakesWhatFitsItsMaxLength)
{
    auto* memo = make<TMemo>();
    memo->SetMaxLength(10);
    memo->SetFocus();
    QTest::keyClicks(memo->Widget(), QStringLiteral("ab"));
    // Five million x's. With ab already in a memo of 10, only 8 of them fit.
    QApplication::clipboard()->setText(QString(5'000'000, u'x'));
    QTest::keyClick(memo->Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), QStringLiteral("abxxxxxxxx\r\n"));
    // A full memo refuses y, z and Return: the text is unchanged, and no new line appears.
    QTest::keyClicks(memo->Widget(), QStringLiteral("yz"));
    QTest::keyClick(memo->Widget(), Qt::Key_Return);
    EXPECT_EQ(memo->Text(), QStringLiteral("abxxxxxxxx\r\n"));
    // Backspace frees one place, so y fits and z is refused again, ending in xxxxxxxy.
    QTest::keyClick(memo->Widget(), Qt::Key_Backspace);
    QTest::keyClicks(memo->Widget(), QStringLiteral("yz"));
    EXPECT_EQ(memo->Text(), QStringLiteral("abxxxxxxxy\r\n"));
    // Cleared so later tests do not start with megabytes on the clipboard.
    QApplication::clipboard()->clear();
}

// Text another program put on the clipboard ends at its first NUL, as the
// platform's clipboard text does: an edit with a MaxLength and a memo, with
// and without one, paste only what comes before it, by Ctrl+V and by the
// context menu's "Paste".
TEST_F(StdControls, APasteEndsAtTheFirstNulOfTheClipboardsText)
{
    // Three boxes: an edit with a MaxLength of 50, a memo without a limit, and a memo with a limit
    // of 50, so the limited and unlimited paste paths are both covered.
    auto* edit = make<TEdit>();
    edit->SetMaxLength(50);
    auto* memo = make<TMemo>(10, 40);
    auto* limited = make<TMemo>(10, 70);
    limited->SetMaxLength(50);
    // Reads the widget's own text, bypassing the control's Text(), which adds a CR LF to a memo.
    const auto boxText = [](TCustomEdit* box) {
        if (auto* line = qobject_cast<QLineEdit*>(box->Widget()))
            return line->text();
        return static_cast<QPlainTextEdit*>(box->Widget())->toPlainText();
    };
    // The Menu key: the window system asks for the menu as the key goes
    // down, and the control shows it once the key is let go.
    const auto menuPaste = [](QWidget* w) {
        QTest::keyPress(w, Qt::Key_Menu);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &event);
        QTest::keyRelease(w, Qt::Key_Menu);
        // The context menu, once shown, is the active popup widget.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no context menu";
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLatin1String("&Paste")))
                paste = a;
        ASSERT_NE(paste, nullptr) << "no Paste in the context menu";
        paste->trigger();
        // Closed so the next round starts without a popup in the way.
        menu->close();
    };
    const QChar nul(0);
    for (TCustomEdit* box : {static_cast<TCustomEdit*>(edit), static_cast<TCustomEdit*>(memo),
                             static_cast<TCustomEdit*>(limited)}) {
        for (bool byMenu : {false, true}) {
            SCOPED_TRACE(box == edit ? "edit" : box == memo ? "memo" : "memo with MaxLength");
            SCOPED_TRACE(byMenu ? "context menu" : "Ctrl+V");
            // Each round starts from ab with the cursor at the very end, so only the paste adds
            // text.
            box->SetText(QStringLiteral("ab"));
            box->SetFocus();
            QTest::keyClick(box->Widget(), Qt::Key_End, Qt::ControlModifier);
            // Two NULs: 12, NUL, 3, NUL. Only the 12 before the first NUL may land, giving ab12.
            QApplication::clipboard()->setText(QStringLiteral("12") + nul + QStringLiteral("3") + nul);
            if (byMenu)
                menuPaste(box->Widget());
            else
                QTest::keyClick(box->Widget(), Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(boxText(box), QStringLiteral("ab12"));
        }
    }
    QApplication::clipboard()->clear();
}

// A character typed as a keyboard or an input method sends it: one key
// event whose text is the whole character.
void typeCharacter(QWidget* W, const QString& Text)
{
    // The key is Key_unknown and the event text is the whole character. A character made of two
    // UTF-16 units thus arrives in one event, not in two.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &release);
}

// MaxLength counts characters: one beyond the basic plane (two UTF-16
// units) is one, typed, pasted or set, in an edit and in a memo. The edit's
// OnKeyPress still hears a key typed into it when full (the control hears
// the key before the box refuses it), and a key it replaces counts as what
// it becomes; Ctrl+Z still takes back what was typed.
TEST_F(StdControls, MaxLengthCountsCharactersBeyondTheBasicPlaneAsOne)
{
    // A character beyond the basic plane: clef.size() is 2, yet it counts as one toward MaxLength.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    auto* edit = make<TEdit>();
    // Three characters at most.
    edit->SetMaxLength(3);
    int heard = 0;
    edit->OnKeyPress = TKeyPressEvent(
        [&](TObject*, QChar& key) {
            ++heard;
            if (key == QLatin1Char('a'))
                key = QLatin1Char('b');
        },
        nullptr, nullptr);
    edit->SetFocus();
    typeCharacter(edit->Widget(), clef);
    typeCharacter(edit->Widget(), clef);
    // After two clefs, the first a becomes b and takes the third place. The second a is refused,
    // but its OnKeyPress still ran, so heard is 2.
    QTest::keyClicks(edit->Widget(), QStringLiteral("aa"));
    EXPECT_EQ(edit->Text(), clef + clef + QStringLiteral("b"));
    EXPECT_EQ(heard, 2) << "the a typed into the full edit was heard too";
    // One undo takes back all three typed characters, leaving the edit empty.
    QTest::keyClick(edit->Widget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(edit->Text().isEmpty()) << "the refused key left the typing to take back";
    // Four clefs pasted into the empty edit: only three fit.
    QApplication::clipboard()->setText(clef.repeated(4));
    QTest::keyClick(edit->Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), clef.repeated(3));
    // SetText is cut to three characters as well.
    edit->SetText(clef.repeated(5));
    EXPECT_EQ(edit->Text(), clef.repeated(3));
    // xy plus two clefs is four characters, so the last clef is cut and xy plus one clef remains.
    edit->SetText(QStringLiteral("xy") + clef + clef);
    EXPECT_EQ(edit->Text(), QStringLiteral("xy") + clef);

    auto* memo = make<TMemo>(10, 40);
    memo->SetMaxLength(3);
    memo->SetFocus();
    QApplication::clipboard()->setText(clef.repeated(4));
    // The memo applies the same count to a paste; the trailing CR LF is not counted against the
    // limit.
    QTest::keyClick(memo->Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), clef.repeated(3) + QStringLiteral("\r\n"));
    // Once the memo is full, a further clef typed as one event is refused.
    typeCharacter(memo->Widget(), clef);
    EXPECT_EQ(memo->Text(), clef.repeated(3) + QStringLiteral("\r\n"));
    memo->SetText(clef.repeated(5));
    EXPECT_EQ(memo->Text(), clef.repeated(3) + QStringLiteral("\r\n"));
    QApplication::clipboard()->clear();
}

TEST_F(StdControls, FormKeyPreviewSeesKeysFirst)
{
    auto* edit = make<TEdit>();
    // With KeyPreview on, the form's OnKeyPress runs before the edit's, so the upper-cased key is
    // the one typed.
    form.SetKeyPreview(true);
    form.OnKeyPress = TKeyPressEvent([](TObject*, QChar& key) { key = key.toUpper(); }, nullptr, nullptr);
    QTest::keyClicks(edit->Widget(), QStringLiteral("ab"));
    EXPECT_EQ(edit->Text(), QStringLiteral("AB"));
}

TEST_F(StdControls, MaskedEditFollowsTheRuntimeMaskRules)
{
    auto* edit = make<TMaskEdit>();
    // Two digit places, a slash, two digit places. With ;1 the literals are kept in Text, and _
    // marks an empty place.
    edit->SetEditMask(QStringLiteral("00/00;1;_"));
    EXPECT_EQ(edit->EditText(), QStringLiteral("__/__"));
    edit->SetFocus();
    static_cast<QLineEdit*>(edit->Widget())->setCursorPosition(0);
    // 1 goes in, x is refused at a digit place, and 2, 3, 4 follow, with the slash stepped over.
    QTest::keyClicks(edit->Widget(), QStringLiteral("1x234"));
    EXPECT_EQ(edit->EditText(), QStringLiteral("12/34")) << "a letter does not fit a digit place";
    EXPECT_EQ(edit->Text(), QStringLiteral("12/34"));
    // ;0 drops the literals from Text: 56 followed by two spaces for the empty places, while
    // EditText still shows 56/__.
    edit->SetEditMask(QStringLiteral("00/00;0;_"));
    edit->SetText(QStringLiteral("56"));
    EXPECT_EQ(edit->EditText(), QStringLiteral("56/__"));
    EXPECT_EQ(edit->Text(), QStringLiteral("56  ")) << "literals are not saved with ;0";
    // Backspace here leaves the mask's display as it was.
    QTest::keyClick(edit->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(edit->EditText(), QStringLiteral("56/__"));
}

TEST_F(StdControls, ListBoxIndexedMembersCheckTheirIndex)
{
    auto* list = make<TListBox>();
    list->Items()->SetText(QStringLiteral("a\r\nb\r\nc"));
    list->SetMultiSelect(true);
    // Two of the three items are selected, so SelCount is 2.
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(2));
    // Out-of-range reads throw EListError with the index in the message, whether the index is
    // negative, one past the end or far beyond it.
    for (int bad : {-1, 3, 1000})
        try {
            list->Selected(bad);
            ADD_FAILURE() << bad;
        } catch (const EListError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    EXPECT_THROW(list->SetSelected(3, true), EListError);

    auto* checks = make<TCheckListBox>(10, 100);
    checks->Items()->Add(QStringLiteral("one"));
    // A grayed item is not Checked.
    checks->SetState(0, cbGrayed);
    EXPECT_EQ(checks->State(0), cbGrayed);
    EXPECT_FALSE(checks->Checked(0));
    // Only index 0 exists, so index 1 and index -1 both throw.
    EXPECT_THROW(checks->SetChecked(1, true), EListError);
    EXPECT_THROW(checks->State(-1), EListError);
}

TEST_F(StdControls, ItemsAndLinesArePublishedAsStringListsThatTakeAnyList)
{
    auto* list = make<TListBox>();
    auto* combo = make<TComboBox>(10, 40);
    auto* memo = make<TMemo>(10, 70);
    obj::TStringList source;
    source.SetText(QStringLiteral("x\r\ny"));
    // List and combo box publish Items, and the memo publishes Lines; each is reached through its
    // property information.
    for (auto [control, name] : {std::pair<TControl*, const char16_t*>{list, u"Items"}, {combo, u"Items"},
                                 {memo, u"Lines"}}) {
        SCOPED_TRACE(control->ClassName().toStdString());
        const TPropInfo* prop = FindPropInfo(control, name);
        // Declared as a TStrings property, so any string list can be assigned to it.
        EXPECT_EQ(prop->PropType()->ClassType(), obj::TStrings::StaticClass());
        TObject* lines = GetObjectProp(control, prop);
        ASSERT_NE(dynamic_cast<obj::TStrings*>(lines), nullptr);
        SetObjectProp(control, prop, &source); // copied, not taken
        // After the assignment the control still holds its own object, now holding x and y.
        EXPECT_EQ(GetObjectProp(control, prop), lines);
        EXPECT_EQ(dynamic_cast<::plat::TStrings*>(lines)->toStringList(), (QStringList{"x", "y"}));
    }
    EXPECT_EQ(list->Items()->Count(), 2);
    // The memo's copy reads back with a CR LF after each line.
    EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("x\r\ny\r\n"));
}

TEST_F(StdControls, ComboBoxCloseUpFollowsItsDropDownOnlyAndNotItsHidingOrFreeing)
{
    auto* combo = make<TComboBox>();
    combo->Items()->SetText(QStringLiteral("Praha\r\nBrno"));
    int dropped = 0, closed = 0;
    combo->OnDropDown = TNotifyEvent([&](TObject*) { ++dropped; }, nullptr, nullptr);
    combo->OnCloseUp = TNotifyEvent([&](TObject*) { ++closed; }, nullptr, nullptr);
    // Hiding and showing a control whose list was never dropped must not fire OnCloseUp.
    combo->Hide();
    combo->Show();
    EXPECT_EQ(closed, 0) << "hiding a closed list is no close-up";
    // Dropping the list down and closing it from code gives one OnDropDown and one OnCloseUp.
    combo->SetDroppedDown(true);
    combo->SetDroppedDown(false);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(closed, 1);
    // Freed while shown: its handlers must not run on the half-freed control.
    delete combo;
    EXPECT_EQ(closed, 1);
}

TEST_F(StdControls, ComboBoxTextItemIndexAndStyle)
{
    auto* combo = make<TComboBox>();
    int changes = 0;
    combo->OnChange = TNotifyEvent([&](TObject*) { ++changes; }, nullptr, nullptr);
    // Filling the list neither selects an item nor fires OnChange.
    combo->Items()->SetText(QStringLiteral("Praha\r\nBrno"));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes, 0) << "filling the list is no change of the text";
    // Text matching an item selects it, here index 1. Text matching no item gives -1 and is kept
    // as typed.
    combo->SetText(QStringLiteral("Brno"));
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SetText(QStringLiteral("Ostrava"));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Ostrava"));
    combo->SetStyle(csDropDownList);
    // In csDropDownList style, index 0 shows its item's text. An index past the end, such as 7,
    // gives -1.
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text(), QStringLiteral("Praha"));
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Typing B picks Brno by its first letter. This user change is the only OnChange: none of the
    // settings from code above fired one.
    QTest::keyClicks(combo->Widget(), QStringLiteral("B"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Brno"));
    EXPECT_EQ(changes, 1);
}

TEST_F(StdControls, RenamingFollowsTheCaptionOnlyWhileTheyAgree)
{
    auto* button = make<TButton>();
    // While the caption equals the name, renaming carries the caption along: Button1 and then OkB.
    button->SetName(QStringLiteral("Button1"));
    EXPECT_EQ(button->Caption(), QStringLiteral("Button1"));
    button->SetName(QStringLiteral("OkB"));
    EXPECT_EQ(button->Caption(), QStringLiteral("OkB"));
    button->SetCaption(QStringLiteral("OK"));
    // Once the caption differs, here OK, a rename leaves it alone.
    button->SetName(QStringLiteral("Ok2"));
    EXPECT_EQ(button->Caption(), QStringLiteral("OK"));
    auto* list = make<TListBox>();
    list->SetName(QStringLiteral("List1"));
    // A list box has no caption that follows its name.
    EXPECT_TRUE(list->Caption().isEmpty());
}

TEST_F(StdControls, PublishedPropertiesReachTheWidgets)
{
    auto* memo = make<TMemo>();
    // Properties set by name reach the widget: a Text with CR LF gives two lines, WordWrap false
    // sets NoWrap, and Left moves the widget.
    SetPropValue(memo, u"Text", Variant(QStringLiteral("a\r\nb")));
    EXPECT_EQ(memo->Lines()->Count(), 2);
    SetPropValue(memo, u"WordWrap", Variant(false));
    EXPECT_EQ(static_cast<QPlainTextEdit*>(memo->Widget())->lineWrapMode(), QPlainTextEdit::NoWrap);
    SetPropValue(memo, u"Left", Variant(33));
    EXPECT_EQ(memo->Widget()->x(), 33);
    auto* box = make<TCheckBox>();
    // An enumerated property is set from its identifier as a string.
    SetPropValue(box, u"State", Variant(QStringLiteral("cbChecked")));
    EXPECT_TRUE(box->Checked());
    // A check box's Alignment reads taRightJustify until it is changed.
    EXPECT_EQ(GetPropValue(box, u"Alignment").toString(), QStringLiteral("taRightJustify"));
    const TPropInfo* state = GetPropInfo(box, u"State");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->PropType()->Name(), QStringLiteral("TCheckBoxState"));
}

TEST_F(StdControls, AnExceptionFromAHandlerIsReportedNotPassedToTheEventLoop)
{
    // The scripted services record the error box instead of showing it, and the click returns
    // normally.
    ScriptedServices ui;
    ScopedServices use(ui);
    auto* button = make<TButton>();
    button->OnClick = TNotifyEvent([](TObject*) { throw EConvertError(QStringLiteral("bad value")); }, nullptr,
                                   nullptr);
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    ASSERT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    // The message is the exception's text with a full stop added.
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox"))[0].text, QStringLiteral("bad value."));
}

TEST_F(StdControls, FreeingAWindowedControlFreesTheControlsOnIt)
{
    auto* panel = make<TPanel>();
    auto* inner = make<TEdit>(0, 0, panel);
    inner->SetName(QStringLiteral("Inner"));
    // The form owns inner, so FindComponent on the form finds it, although the panel is its
    // parent.
    ASSERT_EQ(form.FindComponent(u"Inner"), inner);
    // Freeing the panel frees inner too, and the form no longer finds it or counts either as a
    // control.
    delete panel;
    EXPECT_EQ(form.FindComponent(u"Inner"), nullptr);
    EXPECT_EQ(form.ControlCount(), 0);
}

// ---------------------------------------------------------------- forms

TEST(Forms, CloseQueryFalseKeepsTheFormOpen)
{
    TForm form(nullptr);
    bool allow = false;
    int closes = 0;
    // canClose follows allow, so the first attempts are refused.
    form.OnCloseQuery = TCloseQueryEvent([&](TObject*, bool& canClose) { canClose = allow; }, nullptr, nullptr);
    form.OnClose = TCloseEvent([&](TObject*, TCloseAction&) { ++closes; }, nullptr, nullptr);
    form.Dialog()->show();
    // A refused Close keeps the window shown and does not run OnClose.
    form.Close();
    EXPECT_TRUE(form.Dialog()->isVisible());
    EXPECT_FALSE(form.Dialog()->close()) << "the window's close button asks too";
    EXPECT_TRUE(form.Dialog()->isVisible());
    EXPECT_EQ(closes, 0);
    allow = true;
    // Once allowed, Close hides the window and runs OnClose exactly once.
    form.Close();
    EXPECT_FALSE(form.Dialog()->isVisible());
    EXPECT_EQ(closes, 1);
}

TEST(Forms, ModalButtonsEndTheRunWithTheirResultUnlessCloseQueryRefuses)
{
    TForm form(nullptr);
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    // Clicking ok tries to end the modal run with mrOk; cancel does the same with mrCancel and
    // also answers Escape.
    ok->SetModalResult(mrOk);
    ok->SetBounds(10, 10, 75, 25);
    auto* cancel = new TButton(&form);
    cancel->SetParent(&form);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    cancel->SetBounds(100, 10, 75, 25);
    int queries = 0;
    // The first query refuses (queries becomes 1); the second allows (queries becomes 2).
    form.OnCloseQuery = TCloseQueryEvent([&](TObject*, bool& canClose) { canClose = ++queries > 1; }, nullptr,
                                         nullptr);
    // The real modal loop: the first OK is refused, the second one ends it.
    QTimer::singleShot(0, [&] {
        // Posted through singleShot, so the click runs inside ShowModal's own loop. The nested
        // shot runs after the refused click has been handled.
        QTest::mouseClick(ok->Widget(), Qt::LeftButton);
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(form.Dialog()->isVisible());
            // A refused close leaves the window shown and the modal result back at 0.
            EXPECT_EQ(form.ModalResult(), 0);
            QTest::mouseClick(ok->Widget(), Qt::LeftButton);
        });
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    // Escape presses the Cancel button.
    QTimer::singleShot(0, [&] { QTest::keyClick(form.Dialog(), Qt::Key_Escape); });
    // The form is shown modally a second time, and Escape presses cancel.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(form.Dialog()->isVisible());
}

// A form's bounds are its outer rectangle, frame included, whether they
// were set before the window was framed or after; its client size is the
// inside. (The offscreen platform draws a frame of its own.)
TEST(Forms, BoundsAreTheOuterRectangleAndTheClientSizeTheInside)
{
    TForm form(nullptr);
    // Outer rectangle set before the window has a frame; the client height is then set to 300.
    form.SetBounds(100, 80, 420, 380);
    form.SetClientHeight(300);
    form.Dialog()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Dialog()));
    const QRect outer = form.Dialog()->frameGeometry();
    // The frame's extra size is the outer size minus the inside size.
    const QSize frame = outer.size() - form.Dialog()->size();
    ASSERT_FALSE(frame.isNull()) << "no frame to tell the outside from the inside";
    EXPECT_EQ(outer.topLeft(), QPoint(100, 80));
    EXPECT_EQ(outer.width(), 420);
    EXPECT_EQ(form.Dialog()->height(), 300);
    // Height is the outer height: 300 plus the frame's height.
    EXPECT_EQ(form.Height(), 300 + frame.height());
    EXPECT_EQ(form.ClientHeight(), 300);

    // Setting the client width sets the inside to 400 and the outer width to 400 plus the frame's
    // width, without moving the left edge.
    form.SetClientWidth(400);
    EXPECT_EQ(form.Dialog()->width(), 400);
    EXPECT_EQ(form.Width(), 400 + frame.width());
    EXPECT_EQ(form.Left(), 100);
    // After showing, SetBounds sets the frame geometry exactly, so the client width is 300 minus
    // the frame's width.
    form.SetBounds(50, 40, 300, 200);
    EXPECT_EQ(form.Dialog()->frameGeometry(), QRect(50, 40, 300, 200));
    EXPECT_EQ(form.ClientWidth(), 300 - frame.width());
}

TEST(Forms, ShowModalGoesThroughTheModalRunner)
{
    TForm form(nullptr);
    // The runner replaces the real loop: ShowModal returns the runner's mrNo without a modal run,
    // and Modal() is false afterwards.
    ScopedModalRunner runner([](QDialog&) { return mrNo; });
    EXPECT_EQ(form.ShowModal(), mrNo);
    EXPECT_FALSE(form.Modal());
}

} // namespace

// A form shown while a modal window runs (a script's form shown from a
// handler of the modal preview) is the user's too: the modal window does
// not block it, as the platform leaves windows made after it enabled.
TEST(Forms, AFormShownWhileAModalWindowRunsTakesInput)
{
    // The modal window is shown first; the form is made and shown after it.
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    TForm form(nullptr);
    form.SetBounds(20, 20, 200, 120);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 80, 25);
    int clicks = 0;
    button->OnClick = TNotifyEvent([&](TObject*) { ++clicks; }, nullptr, nullptr);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Dialog()));
    // Through the window system, where a modal window blocks the others.
    const QPoint at = button->Widget()->mapTo(form.Dialog(), QPoint(40, 12));
    // at is in the dialog's coordinates because the click goes to the top-level window's handle.
    QTest::mouseClick(form.Dialog()->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1);
    // Both are hidden so later tests find no active modal widget.
    form.Hide();
    modal.hide();
}

// A date picker and a check list box under the user's keyboard and mouse,
// with handlers that log who got what: each is entered and exited as the
// focus moves between them, runs its key handlers on what is typed (an
// OnKeyDown that sets Key to 0 swallows the key), Tab leaves the picker
// from any of its fields, and the picker's calendar dropping down (from
// its arrow, F4 or Alt+Down) leaves it entered.
TEST_F(StdControls, PickerAndCheckListHearTheKeysAndKeepTheFocusUnderTheCalendar)
{
    auto* edit = make<TEdit>(10, 10);
    auto* picker = make<TDateTimePicker>(10, 40);
    auto* checks = make<TCheckListBox>(10, 70);
    checks->SetBounds(10, 70, 100, 60);
    checks->Items()->Add(QStringLiteral("a"));
    checks->Items()->Add(QStringLiteral("b"));
    // Shared with the handlers: the form outlives the test's locals.
    auto log = std::make_shared<QString>();
    // The flags are shared pointers, so the handlers' copies see the test switch them on and off.
    auto swallowSpace = std::make_shared<bool>(false);
    auto swallowF4 = std::make_shared<bool>(false);
    for (TWinControl* c : std::initializer_list<TWinControl*>{edit, picker, checks}) {
        const QString n = c->ClassName() + u' ';
        c->OnEnter = TNotifyEvent([log, n](TObject*) { *log += n + QStringLiteral("Enter\n"); }, nullptr, nullptr);
        c->OnExit = TNotifyEvent([log, n](TObject*) { *log += n + QStringLiteral("Exit\n"); }, nullptr, nullptr);
        c->OnKeyDown = TKeyEvent(
            [log, n, swallowSpace, swallowF4](TObject*, quint16& key, TShiftState) {
                *log += n + QStringLiteral("KeyDown %1\n").arg(key);
                // swallowSpace pairs with key code 32 and swallowF4 with 115; setting the code to
                // 0 swallows the key.
                if ((*swallowSpace && key == 32) || (*swallowF4 && key == 115))
                    key = 0;
            },
            nullptr, nullptr);
        c->OnKeyUp = TKeyEvent(
            [log, n](TObject*, quint16& key, TShiftState) { *log += n + QStringLiteral("KeyUp %1\n").arg(key); }, nullptr,
            nullptr);
        c->OnKeyPress = TKeyPressEvent(
            [log, n](TObject*, QChar& key) { *log += n + QStringLiteral("KeyPress ") + key + u'\n'; }, nullptr, nullptr);
    }
    // Keys go to the window handle and are routed to the focused widget, as real typing would be.
    QWindow* window = form.Dialog()->windowHandle();
    form.Dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Maps a point inside a control to the form's coordinates, where the window's clicks land.
    const auto at = [this](const TControl* c, QPoint p) { return c->Widget()->mapTo(form.Widget(), p); };
    edit->SetFocus();

    log->clear();
    // Tab from the edit: the edit exits and the picker enters.
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(log->contains(QStringLiteral("TEdit Exit\nTDateTimePicker Enter\n"))) << log->toStdString();
    log->clear();
    QTest::keyClick(window, Qt::Key_1);
    // The digit 1 gives exactly KeyDown with code 49, KeyPress with the character, then KeyUp, and
    // no focus change.
    EXPECT_EQ(*log, QStringLiteral("TDateTimePicker KeyDown 49\nTDateTimePicker KeyPress 1\nTDateTimePicker KeyUp 49\n"));

    // Tab leaves it from any of its fields, as Shift+Tab comes back to it.
    log->clear();
    // The cursor now sits in a field after the first, yet Tab leaves the picker straight for the
    // check list.
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(checks->Focused());
    EXPECT_TRUE(log->contains(QStringLiteral("TDateTimePicker Exit\nTCheckListBox Enter\n"))) << log->toStdString();
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(picker->Focused());
    log->clear();
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(edit->Focused());
    EXPECT_TRUE(log->contains(QStringLiteral("TDateTimePicker Exit\nTEdit Enter\n"))) << log->toStdString();
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(picker->Focused());

    // F4 and Alt+Down drop the calendar down from the keyboard; a key
    // handler may swallow them first.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> dropKeys[] = {{Qt::Key_F4, {}}, {Qt::Key_Down, Qt::AltModifier}};
    // Each key opens a popup holding a calendar. Escape closes it, and the picker stays focused,
    // with no Exit logged.
    for (const auto& [key, mods] : dropKeys) {
        log->clear();
        QTest::keyClick(window, key, mods);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << key;
        EXPECT_TRUE(QApplication::activePopupWidget()->findChild<QCalendarWidget*>() ||
                    qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(picker->Focused());
        EXPECT_FALSE(log->contains(QStringLiteral("Exit"))) << log->toStdString();
        EXPECT_FALSE(log->contains(QStringLiteral("Mouse"))) << log->toStdString();
    }
    *swallowF4 = true;
    // With F4 swallowed by OnKeyDown, no calendar opens.
    QTest::keyClick(window, Qt::Key_F4);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the swallowed F4 dropped nothing";
    *swallowF4 = false;

    // The calendar drops down from the arrow at the right end.
    log->clear();
    // Five pixels from the right edge at half height is where the drop-down arrow is hit.
    QTest::mouseClick(window, Qt::LeftButton, {}, at(picker, QPoint(picker->Width() - 5, picker->Height() / 2)));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(picker->Focused());
    EXPECT_FALSE(log->contains(QStringLiteral("Exit"))) << log->toStdString();
    // Neither Exit nor Enter: the picker stays entered through the popup.
    EXPECT_FALSE(log->contains(QStringLiteral("Enter"))) << log->toStdString();

    auto* view = static_cast<QListWidget*>(checks->Widget());
    log->clear();
    // The centre of item 1, mapped from the viewport to the list, and then to the form.
    QTest::mouseClick(window, Qt::LeftButton, {},
                      at(checks, view->viewport()->mapTo(view, view->visualItemRect(view->item(1)).center())));
    // Clicking the list moves focus from the picker; Exit comes before Enter.
    EXPECT_TRUE(log->startsWith(QStringLiteral("TDateTimePicker Exit\nTCheckListBox Enter\n"))) << log->toStdString();
    log->clear();
    QTest::keyClick(window, Qt::Key_Space);
    // KeyPress logs the space character itself, so two spaces follow the word.
    EXPECT_EQ(*log, QStringLiteral("TCheckListBox KeyDown 32\nTCheckListBox KeyPress  \nTCheckListBox KeyUp 32\n"));
    EXPECT_EQ(checks->State(1), cbChecked);
    *swallowSpace = true;
    // The swallowed Space does not toggle the item back to unchecked.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(checks->State(1), cbChecked) << "the swallowed Space left it checked";
}

// A form being freed takes its controls away one by one, and Qt hands the
// focus on from each: none of them is entered or exited for it.
TEST(FormsFreed, RunNoFocusHandlersOfTheirControls)
{
    // Made with new so it can be freed in the middle of the test, while its handlers are still
    // set.
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto log = std::make_shared<QString>();
    TEdit* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10 + 30 * i, 100, 22);
        edit->SetName(QStringLiteral("Edit%1").arg(i));
        edit->OnEnter = TNotifyEvent([log](TObject* s) { *log += static_cast<TEdit*>(s)->Name() + QStringLiteral(" Enter\n"); },
                                     nullptr, nullptr);
        edit->OnExit = TNotifyEvent([log](TObject* s) { *log += static_cast<TEdit*>(s)->Name() + QStringLiteral(" Exit\n"); },
                                    nullptr, nullptr);
        if (!first)
            first = edit;
    }
    form->Dialog()->show();
    form->Dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Dialog()));
    first->SetFocus();
    ASSERT_TRUE(first->Focused());
    log->clear();
    // One Tab shows the handlers are live: Edit0 exits and Edit1 enters.
    QTest::keyClick(form->Dialog()->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(*log, QStringLiteral("Edit0 Exit\nEdit1 Enter\n"));
    log->clear();
    // Freeing the form moves the focus from control to control, yet no OnEnter or OnExit may run.
    delete form;
    EXPECT_TRUE(log->isEmpty()) << log->toStdString();
}

namespace {

// The control whose widget is seen at that point of the form's window.
TControl* controlAt(const TForm& form, QPoint at)
{
    // Starts from the deepest widget at the point and walks up to the first one that belongs to a
    // control; nullptr if no control's widget is there.
    for (QWidget* w = form.Widget()->childAt(at); w; w = w->parentWidget())
        if (TControl* c = TControl::FromWidget(w))
            return c;
    return nullptr;
}

} // namespace

// A panel holding an edit, and a scroll box holding a panel taller than
// its view with a button at the bottom: the edit shows and hears its own
// mouse and keys (the panel none of them, the form the keys only with
// KeyPreview); the scroll box's range reaches the button, which its scroll
// bar brings into view; a control aligned to the scroll box's client fills
// its view and takes no range of its own.
TEST_F(StdControls, ControlsOnPanelsAndInScrollBoxesShowAndKeepTheirOwnInput)
{
    auto* panel = make<TPanel>();
    panel->SetBounds(10, 10, 180, 120);
    // The edit sits on the panel, which holds no other control.
    auto* edit = make<TEdit>(10, 10, panel);
    auto* box = make<TScrollBox>();
    box->SetBounds(200, 10, 180, 120);
    auto* tall = make<TPanel>(5, 5, box);
    // 200 high in a box 120 high, so the button at 170 starts out beyond the view.
    tall->SetBounds(5, 5, 140, 200);
    auto* bottom = make<TButton>(10, 170, tall);
    auto* filled = make<TScrollBox>();
    filled->SetBounds(10, 150, 180, 100);
    auto* memo = make<TMemo>(0, 0, filled);
    // Aligned to the scroll box's client, the memo should fill the view and add no scroll range.
    memo->SetAlign(alClient);

    auto log = std::make_shared<QString>();
    // The same logging handlers on each, so the log shows which of them hears an event.
    for (TWinControl* c : std::initializer_list<TWinControl*>{&form, panel, edit, box, tall, bottom}) {
        const QString n = c == &form ? QStringLiteral("form") : c->ClassName();
        // The mouse button is logged as a number; the left button appears as 0 in the expected
        // logs.
        c->OnMouseDown = TMouseEvent([log, n](TObject*, TMouseButton b, TShiftState, int, int) {
            *log += n + QStringLiteral(" down %1\n").arg(int(b));
        }, nullptr, nullptr);
        c->OnMouseUp = TMouseEvent([log, n](TObject*, TMouseButton b, TShiftState, int, int) {
            *log += n + QStringLiteral(" up %1\n").arg(int(b));
        }, nullptr, nullptr);
        c->OnKeyDown = TKeyEvent([log, n](TObject*, quint16& k, TShiftState) { *log += n + QStringLiteral(" kdown %1\n").arg(k); },
                                 nullptr, nullptr);
        c->OnClick = TNotifyEvent([log, n](TObject*) { *log += n + QStringLiteral(" click\n"); }, nullptr, nullptr);
    }
    QWindow* window = form.Dialog()->windowHandle();
    form.Dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto middle = [this](const TControl* c) { return c->Widget()->mapTo(form.Widget(), QPoint(c->Width() / 2, c->Height() / 2)); };

    ASSERT_EQ(controlAt(form, middle(edit)), edit);
    log->clear();
    QTest::mouseClick(window, Qt::LeftButton, {}, middle(edit));
    // Only the edit hears the click; the panel beneath it hears nothing.
    EXPECT_EQ(log->toStdString(), "TEdit down 0\nTEdit up 0\nTEdit click\n");
    for (const bool preview : {false, true}) {
        form.SetKeyPreview(preview);
        log->clear();
        QTest::keyClick(window, Qt::Key_F2);
        // F2 logs as 113. With KeyPreview the form hears it before the edit; without it, only the
        // edit does.
        EXPECT_EQ(log->toStdString(), preview ? "form kdown 113\nTEdit kdown 113\n" : "TEdit kdown 113\n");
    }
    form.SetKeyPreview(false);

    auto* area = static_cast<QScrollArea*>(box->Widget());
    // The range is the panel's top of 5 plus its height of 200.
    EXPECT_EQ(area->widget()->height(), 5 + 200) << "the range reaches the panel's bottom";
    EXPECT_NE(controlAt(form, middle(bottom)), bottom) << "beyond the view";
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Clicks the bar's track just above its lower arrow; the arrow is taken as a square as wide as
    // the bar. This pages the view down.
    QTest::mouseClick(window, Qt::LeftButton, {}, bar->mapTo(form.Widget(), QPoint(bar->width() / 2, bar->height() - bar->width() - 4)));
    // Waits rather than checking at once, since the view may move after the click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controlAt(form, middle(bottom)) == bottom; }));
    log->clear();
    QTest::mouseClick(window, Qt::LeftButton, {}, middle(bottom));
    EXPECT_EQ(log->toStdString(), "TButton down 0\nTButton up 0\nTButton click\n");

    auto* view = static_cast<QScrollArea*>(filled->Widget())->viewport();
    // The memo is exactly the size of the view, and no vertical bar is needed.
    EXPECT_EQ(memo->Widget()->size(), view->size());
    EXPECT_FALSE(static_cast<QScrollArea*>(filled->Widget())->verticalScrollBar()->isVisible());
}
