// The display format dialog: one format per bracketed expression, the
// predefined formats of each category, and the stored fields of each kind.

#include "Dialogs2TestUtil.h"
#include "zdClass_highlight.h"
#include "zdClass_memo.h"
#include "zdDialogsSecondHalf.h"
#include "zdEditFormat.h"
#include "zdEditMemo.h"
#include "zdUnicodeCtrls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace dlg2;

namespace {

TEST(DisplayFormatExpressions, AreFoundInOrderWithTheirDelimiters)
{
    // Each case gives a text, its opening and closing delimiters joined by a comma, and the
    // expressions expected in order of appearance, each with its delimiters. A nested bracket
    // stays inside its outer expression, an unclosed one at the end is dropped, a closing bracket
    // inside quotes does not end the expression, and two-character delimiters such as "<%,%>" are
    // handled the same way.
    const struct {
        const char* text;
        const char* delimiters;
        QStringList expected;
    } cases[] = {
        {"Cena [A] a [B + 1]", "[,]", {QStringLiteral("[A]"), QStringLiteral("[B + 1]")}},
        {"[IIF([A] > 0, [B], 0)] Kč", "[,]", {QStringLiteral("[IIF([A] > 0, [B], 0)]")}},
        {"bez výrazů", "[,]", {}},
        {"[A] a [B bez konce", "[,]", {QStringLiteral("[A]")}},
        {"[Text(']')] [C]", "[,]", {QStringLiteral("[Text(']')]"), QStringLiteral("[C]")}},
        {"<%X%> a <%Y%>", "<%,%>", {QStringLiteral("<%X%>"), QStringLiteral("<%Y%>")}},
    };
    // The case's text goes into the failure message, so a failing case can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(zd::format::expressions(QString::fromUtf8(c.text), QString::fromLatin1(c.delimiters)), c.expected)
            << c.text;
}

// There are four categories. Category 0 has no predefined formats. Category 2 has seven entries,
// each pairing a sample with its format string, and entry 1 pairs "28 lis 2002" with "dd mmm
// yyyy". Category 3 has four entries.
TEST(DisplayFormatPresets, CategoriesAndTheirEntries)
{
    EXPECT_EQ(zd::format::categories().size(), 4);
    EXPECT_TRUE(zd::format::presets(0).empty());
    const auto dates = zd::format::presets(2);
    ASSERT_EQ(dates.size(), 7u);
    EXPECT_EQ(dates[1].Sample, QStringLiteral("28 lis 2002"));
    EXPECT_EQ(dates[1].Format, QStringLiteral("dd mmm yyyy"));
    EXPECT_EQ(zd::format::presets(3).size(), 4u);
}

// The memo's text holds two expressions, [A] and [B], but it is given three numeric formats, the
// second one "%2.2f". The tests can then see the format beyond the last expression being dropped,
// and can see [B]'s own format.
struct FormatDialog : Fixture {
    TzdMemoView* memo = nullptr;
    FormatDialog()
    {
        memo = add<TzdMemoView>(page, "Memo1");
        memo->SetText(QStringLiteral("Od [A] do [B]"));
        for (int i = 0; i < 3; ++i)
            memo->Formats()->Add<TzdFormat>()->Kind = fkNumeric;
        memo->Formats()->GetItem(1)->FormatStr = QStringLiteral("%2.2f");
    }
    // Works the way a caller would: it copies the memo's formats into a local collection, lets the
    // dialog edit that copy, and assigns the copy back only when the dialog returns true. On
    // Cancel the memo's own collection is never touched.
    bool edit()
    {
        TzdFormatCollection result;
        result.Assign(memo->Formats());
        if (!zd::dialogs::EditDisplayFormat(memo, result))
            return false;
        memo->Formats()->Assign(&result);
        return true;
    }
};

TEST_F(FormatDialog, ModelKeepsOneFormatPerExpression)
{
    // The working collection is cut to two, one for each expression, while the memo itself still
    // holds three.
    zd::format::EditorModel model(memo);
    EXPECT_EQ(model.Expressions, (QStringList{QStringLiteral("[A]"), QStringLiteral("[B]")}));
    EXPECT_EQ(model.Working().Count(), 2);
    model.Select(1);
    EXPECT_EQ(model.PresetIndex(), 1);
    // The text kind keeps neither string: the "%g" and "," passed with it are discarded, as the
    // next two checks show.
    model.Store(int(fkText), QStringLiteral("%g"), QStringLiteral(","));
    EXPECT_TRUE(model.CurrentFormat()->FormatStr.isEmpty());
    EXPECT_TRUE(model.CurrentFormat()->DecimalSeparator.isEmpty());
    EXPECT_EQ(memo->Formats()->Count(), 3); // the object is untouched until OK
}

TEST_F(FormatDialog, TextWithoutExpressionsEditsTheSingleFormatWithoutCreatingOne)
{
    // Without any expression, the model works on one format of its own and leaves the object's
    // empty collection at zero.
    auto* plain = add<TzdMemoView>(page, "Memo2");
    plain->SetText(QStringLiteral("Jen text"));
    zd::format::EditorModel model(plain);
    EXPECT_FALSE(model.ExpressionsEnabled());
    EXPECT_EQ(model.Working().Count(), 1);
    EXPECT_EQ(plain->Formats()->Count(), 0);
}

TEST_F(FormatDialog, OkStoresTheChosenDateFormatAndDropsTheThird)
{
    // The steps in this lambda act on the dialog opened by edit() below.
    Runner run([](QDialog& d) {
        auto* expressions = child<QComboBox>(d, "ComboBox1");
        EXPECT_EQ(expressions->count(), 2);
        // Picking the second expression shows the format stored for [B].
        expressions->setCurrentIndex(1);
        EXPECT_EQ(child<QLineEdit>(d, "FormatE")->text(), QStringLiteral("%2.2f"));
        // Category row 2, format row 1 is the "dd mmm yyyy" preset checked in the presets test.
        // The separator field is off for it.
        child<QListWidget>(d, "CategoryLB")->setCurrentRow(2);
        child<QListWidget>(d, "FormatLB")->setCurrentRow(1);
        EXPECT_FALSE(child<QLineEdit>(d, "SeparatorE")->isEnabled());
        child<QPushButton>(d, "OkB")->click();
    });
    // After OK the memo keeps only two formats: the third had no expression. [B] is now a date and
    // [A] is still numeric.
    ASSERT_TRUE(edit());
    ASSERT_EQ(memo->Formats()->Count(), 2);
    EXPECT_EQ(memo->Formats()->GetItem(1)->Kind, fkDateTime);
    EXPECT_EQ(memo->Formats()->GetItem(1)->FormatStr, QStringLiteral("dd mmm yyyy"));
    EXPECT_EQ(memo->Formats()->GetItem(0)->Kind, fkNumeric);
    // saved() returns the serialized template, so this shows the new format string reached the
    // stored file and not just the object.
    EXPECT_TRUE(saved().contains("dd mmm yyyy"));
}

// The memo editor hands its text over as it changes: the formats chosen so
// far stay with their expressions, a new expression gets a new format, and
// the formats of expressions gone are dropped.
TEST_F(FormatDialog, ARefreshedTextKeepsTheFormatsChosenForItsExpressions)
{
    zd::format::EditorModel model(memo);
    // No Select has been made yet, so this stores the date format for the first expression, [A].
    model.Store(int(fkDateTime), QStringLiteral("dd mmm yyyy"), QString());
    model.Select(1);
    model.Refresh(QStringLiteral("Od [A] do [B] a [C]"));
    EXPECT_EQ(model.Expressions, (QStringList{QStringLiteral("[A]"), QStringLiteral("[B]"), QStringLiteral("[C]")}));
    // Refresh puts the selection back on the first expression, even though [B] was selected before
    // it.
    EXPECT_EQ(model.Current(), 0);
    ASSERT_EQ(model.Working().Count(), 3);
    EXPECT_EQ(model.Working().GetItem(0)->FormatStr, QStringLiteral("dd mmm yyyy"));
    EXPECT_EQ(model.Working().GetItem(1)->FormatStr, QStringLiteral("%2.2f"));
    // The newly added [C] gets a format of the text kind, not a copy of a neighbour's numeric one.
    EXPECT_EQ(model.Working().GetItem(2)->Kind, fkText);
    model.Refresh(QStringLiteral("Jen [A]"));
    ASSERT_EQ(model.Working().Count(), 1);
    EXPECT_EQ(model.Working().GetItem(0)->FormatStr, QStringLiteral("dd mmm yyyy"));
    // With no expressions left, one format remains and expression choice is switched off.
    model.Refresh(QStringLiteral("Bez výrazů"));
    EXPECT_FALSE(model.ExpressionsEnabled());
    EXPECT_EQ(model.Working().Count(), 1);
    EXPECT_EQ(memo->Formats()->Count(), 3); // the object is untouched until OK
}

// In the memo editor, what the format tab's fields hold when the user goes
// back to the text is kept: "[C]" typed there, the tab again lists three
// expressions and still shows the date format chosen for [A]; OK stores it.
TEST_F(FormatDialog, TheMemoEditorsFormatTabKeepsWhatWasChosenAcrossTextChanges)
{
    // The editor starts on the memo's own text. The format tab's current expression is [A], so the
    // date preset picked below is stored for [A].
    TzdMemoEditorForm editor;
    editor.SetMemo(memo, memo->Text());
    editor.show();
    auto* pages = editor.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QWidget* formatTab = editor.findChild<QWidget*>(QStringLiteral("Body"));
    // The tab widget and the format page are found by object name. The ASSERT ends the test if
    // either one is absent.
    ASSERT_TRUE(pages && formatTab);
    pages->setCurrentWidget(formatTab);
    child<QListWidget>(editor, "CategoryLB")->setCurrentRow(2);
    child<QListWidget>(editor, "FormatLB")->setCurrentRow(1);
    // Index 0 is the text page, where the text is changed.
    pages->setCurrentIndex(0);
    editor.Memo()->moveCursor(QTextCursor::End);
    editor.Memo()->insertPlainText(QStringLiteral(" a [C]"));
    pages->setCurrentWidget(formatTab);
    EXPECT_EQ(child<QComboBox>(editor, "ComboBox1")->count(), 3);
    EXPECT_EQ(child<QLineEdit>(editor, "FormatE")->text(), QStringLiteral("dd mmm yyyy"));
    // The editor is accepted directly rather than through a button. The three formats still reach
    // the memo, [B] keeping "%2.2f".
    editor.done(QDialog::Accepted);
    ASSERT_EQ(memo->Formats()->Count(), 3);
    EXPECT_EQ(memo->Formats()->GetItem(0)->FormatStr, QStringLiteral("dd mmm yyyy"));
    EXPECT_EQ(memo->Formats()->GetItem(1)->FormatStr, QStringLiteral("%2.2f"));
}

TEST_F(FormatDialog, CancelLeavesTheTemplateByteIdentical)
{
    // A category is changed before Cancel, so a difference would show if Cancel wrote anything
    // back.
    const QByteArray before = saved();
    Runner run([](QDialog& d) {
        child<QListWidget>(d, "CategoryLB")->setCurrentRow(3);
        child<QPushButton>(d, "CancelB")->click();
    });
    EXPECT_FALSE(edit());
    EXPECT_EQ(saved(), before);
}

} // namespace
