// The edits with arrows of the program's dialogs (the settings' length and
// the generator's three numbers): typed keys and arrows, clicked or the
// arrow keys in the field, work on the one number the field shows, within
// the field's range, and the dialog uses what it shows.

#include "Generator_f.h"
#include "Konfig_f.h"

#include "Dialogs_fixture.h"
#include "Prvky.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace dialogtest;

namespace {

// One edit with arrows under test: its label for messages, its range, how to find its field and
// arrows in the open dialog, and how to open that dialog from the main window.
struct ProgramArrowField {
    const char* name;
    int min, max;
    // The field and its arrows, ready for typing.
    std::function<std::pair<QLineEdit*, plat::TUpDown*>(QDialog&)> controls;
    std::function<void(THlavni*)> show;
};

// One step of a test. TypedFirst replaces the field's text before the arrow and TypedAfter
// replaces it after. Up picks the direction, and Key picks an arrow key over a click on the arrow.
// Expect must be both the text shown and the arrows' position.
struct ProgramArrowCase {
    QString label;
    QString typedFirst;
    bool up;
    bool key;
    QString typedAfter;
    int expect;
    // The arrow key of the numeric keypad (Num Lock off).
    bool keypad = false;
};

// Texts the field can hold (it takes digits only, and so many of them).
std::vector<ProgramArrowCase> programArrowCases(const ProgramArrowField& F, int MaxLength)
{
    const auto n = [](int v) { return QString::number(v); };
    // A middle value capped at 10, so that it is short enough to type into any field. For example,
    // 1..50 gives 25, which becomes 10; 1..9 gives 5.
    const int mid = (F.min + F.max) / 2 > 10 ? 10 : (F.min + F.max) / 2;
    std::vector<ProgramArrowCase> cases = {
        {"typed, up arrow clicked", n(mid), true, false, {}, mid + 1},
        {"typed, down arrow clicked", n(mid), false, false, {}, mid - 1},
        {"typed, Up key", n(mid), true, true, {}, mid + 1},
        {"typed, Down key", n(mid), false, true, {}, mid - 1},
        {"typed, Up key on the keypad", n(mid), true, true, {}, mid + 1, true},
        {"typed, Down key on the keypad", n(mid), false, true, {}, mid - 1, true},
        {"arrow, then typed", {}, true, false, n(mid), mid},
        {"maximum, up arrow clicked", n(F.max), true, false, {}, F.max},
        {"minimum, down arrow clicked", n(F.min), false, false, {}, F.min},
        {"minimum, Down key", n(F.min), false, true, {}, F.min},
    };
    // A text past the maximum is tried only if the field's character limit lets it be typed. For
    // 1..9 the text "10" needs two characters. Up then stops at the maximum, and Down steps from
    // the maximum, not from the typed number.
    if (n(F.max + 1).size() <= MaxLength) {
        cases.push_back({"beyond the maximum, Up key", n(F.max + 1), true, true, {}, F.max});
        cases.push_back({"beyond the maximum, down arrow clicked", n(F.max + 1), false, false, {}, F.max - 1});
    }
    // A minimum of zero has no lower text made of digits only ("-1"), so this case needs a minimum
    // above zero.
    if (F.min > 0)
        cases.push_back({"below the minimum, down arrow clicked", n(F.min - 1), false, false, {}, F.min});
    return cases;
}

// Each test first runs DialogTest's set-up and then starts a new file.
class ProgramArrows : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        newFile();
    }
};

// The click gives the field focus. Home followed by Shift+End selects all of its text, so the
// typed text replaces the text rather than adding to it.
void retypeField(QLineEdit* Field, const QString& Text)
{
    QTest::mouseClick(Field, Qt::LeftButton, {}, QPoint(5, Field->height() / 2));
    QTest::keyClick(Field, Qt::Key_Home);
    QTest::keyClick(Field, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(Field, Text);
}

TEST_F(ProgramArrows, EveryEditWithArrowsStepsWhatItShowsWithinItsRange)
{
    // Builds a field's controls from member pointers of TGenerator, so that the generator's three
    // fields share one lookup.
    const auto generator = [](QLineEdit* TGenerator::*Field, plat::TUpDown* TGenerator::*Arrows) {
        return [Field, Arrows](QDialog& d) {
            auto& g = static_cast<TGenerator&>(d);
            g.ChB_DoplnovatNuly->setChecked(true); // the digits count is open only with zero filling
            return std::pair<QLineEdit*, plat::TUpDown*>{g.*Field, g.*Arrows};
        };
    };
    const ProgramArrowField fields[] = {
        {"Max. délka", 1, 50,
         [](QDialog& d) {
             auto& k = static_cast<TKonfig&>(d);
             return std::pair<QLineEdit*, plat::TUpDown*>{k.Edit_MaxDelka, k.MaxDelka};
         },
         [](THlavni* w) { ShowKonfig(w); }},
        {"Generování zahájit od čísla", 0, 30000,
         generator(&TGenerator::Ed_VychoziHodnota, &TGenerator::UpDown_VychoziHodnota),
         [](THlavni* w) { ShowGenerator(w); }},
        {"Počet znaků", 1, 9, generator(&TGenerator::Ed_PocetZnaku, &TGenerator::UpDown_PocetZnaku),
         [](THlavni* w) { ShowGenerator(w); }},
        {"Počet cyklů", 1, 30000, generator(&TGenerator::Ed_PocetCyklu, &TGenerator::UpDown_PocetCyklu),
         [](THlavni* w) { ShowGenerator(w); }},
    };
    for (const ProgramArrowField& f : fields) {
        // The field's own limit of characters decides which texts can be typed.
        int maxLength = 0;
        // A first opening of the dialog only reads the field's character limit and closes the
        // dialog. The cases depend on that limit.
        onModal([&](QDialog& d) {
            maxLength = f.controls(d).first->maxLength();
            return int(QDialog::Rejected);
        });
        f.show(window.get());
        for (const ProgramArrowCase& c : programArrowCases(f, maxLength)) {
            const QString label = QString::fromUtf8(f.name) + QStringLiteral(": ") + c.label;
            QString shown;
            int position = -1;
            // Each case sets its handler before opening the dialog. The handler records the text
            // and the position before closing the dialog, so they can be checked afterwards.
            onModal([&](QDialog& d) {
                auto [field, arrows] = f.controls(d);
                if (!c.typedFirst.isEmpty())
                    retypeField(field, c.typedFirst);
                if (c.key)
                    QTest::keyClick(field, c.up ? Qt::Key_Up : Qt::Key_Down,
                                    c.keypad ? Qt::KeypadModifier : Qt::NoModifier);
                else
                    QTest::mouseClick(arrows->findChild<QToolButton*>(c.up ? QStringLiteral("Up") : QStringLiteral("Down")),
                                      Qt::LeftButton);
                if (!c.typedAfter.isEmpty())
                    retypeField(field, c.typedAfter);
                shown = field->text();
                position = arrows->Position();
                return int(QDialog::Rejected);
            });
            f.show(window.get());
            EXPECT_EQ(shown, QString::number(c.expect)) << qPrintable(label);
            // The arrows' position is checked as well as the text: the two must agree even after a
            // text out of range.
            EXPECT_EQ(position, c.expect) << qPrintable(label);
        }
    }
    // No step, at a limit or past one, may beep in any field.
    EXPECT_EQ(beeps(), 0);
}

} // namespace
