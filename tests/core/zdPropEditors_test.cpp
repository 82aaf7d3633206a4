// Property editors and the inspector's property list: texts, value lists,
// typed values, sub-rows, common properties of a selection, the inspector's
// suspension around multi-object writes, and objects freed under an editor.

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Graphics.h"
#include "ScriptedServices.h"
#include "StringList.h"
#include "TypeInfo.h"
#include "zdClass_fill.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdDesignerDouble.h"
#include "zdDsgnIntf_prop.h"
#include "zdModelFixture.h"

#include <gtest/gtest.h>

namespace {

// Exercises the designer's property editors through property lists that zdCreatePropertyList
// builds for one or more selected objects. TzdEditorProbe publishes one property for each kind of
// editor. EditorFixture builds a report with a page that holds the probe, a test designer that
// counts inspector suspends, resumes and refreshes, and scripted services that answer or cancel
// the colour and font dialogs. Each test looks up a row by name, drives its editor through
// SetValue, GetValue, GetValues or Edit, and then checks the object's fields or the designer's
// counters. Members are built in declaration order, so the scripted services are installed before
// any test body runs.
enum TProbeKind { pkFirst, pkSecond, pkThird };
using TProbeKinds = plat::TSet<TProbeKind>;
// Registers the names that the Kind and Kinds editors list and parse. The names are given in
// enumerator order, so pkThird reads back as ordinal 2.
PLAT_DECLARE_ENUM(TProbeKind)
PLAT_DECLARE_SET(TProbeKinds)
PLAT_DEFINE_ENUM(TProbeKind, "pkFirst", "pkSecond", "pkThird")
PLAT_DEFINE_SET(TProbeKinds, TProbeKind)

// One published property of every kind the standard editors handle; the
// setter of Fragile raises when Broken is set.
class TzdEditorProbe : public TzdComponent {
    PLAT_CLASS(TzdEditorProbe, TzdComponent)
public:
    explicit TzdEditorProbe(plat::TComponent* AOwner) : TzdComponent(AOwner) {}
    // These starting values are what the tests first read: Kinds starts empty and shows as [], and
    // Color starts at clBlack.
    QChar Letter = u'A';
    qint32 Number = 0;
    double Ratio = 0;
    QString Caption;
    TProbeKind Kind = pkFirst;
    TProbeKinds Kinds;
    qint32 Color = plat::clBlack;
    qint16 Cursor = 0;
    qint32 Modal = 0;
    quint16 Keys = 0;
    double Stamp = 0;
    qint32 Fragile = 0;
    bool Broken = false;
    int fragile() const { return Fragile; }
    // Raises before writing, so a broken probe keeps its old Fragile. In a write to several
    // objects, the objects written earlier keep the new value.
    void setFragile(int v)
    {
        if (Broken)
            throw plat::Exception(QStringLiteral("setter failed"));
        Fragile = v;
    }
};

// The typed overloads give plain integer and double fields the colour, cursor, modal result,
// shortcut and date-time editors. Fragile goes through its getter and setter, so the setter's
// exception reaches the editor.
PLAT_DEFINE_CLASS(TzdEditorProbe, c)
{
    c.property("Letter", &TzdEditorProbe::Letter);
    c.property("Number", &TzdEditorProbe::Number);
    c.property("Ratio", &TzdEditorProbe::Ratio);
    c.property("Caption", &TzdEditorProbe::Caption);
    c.property("Kind", &TzdEditorProbe::Kind);
    c.property("Kinds", &TzdEditorProbe::Kinds);
    c.property<plat::ti::TColor>("Color", &TzdEditorProbe::Color);
    c.property<plat::ti::TCursor>("Cursor", &TzdEditorProbe::Cursor);
    c.property<plat::ti::TModalResult>("Modal", &TzdEditorProbe::Modal);
    c.property<plat::ti::TShortCut>("Keys", &TzdEditorProbe::Keys);
    c.property<plat::ti::TDateTime>("Stamp", &TzdEditorProbe::Stamp);
    c.property("Fragile", &TzdEditorProbe::fragile, &TzdEditorProbe::setFragile);
}

// A class of its own for hiding rows, so that no other test sees them hidden.
class TzdHiddenProbe : public TzdEditorProbe {
    PLAT_CLASS(TzdHiddenProbe, TzdEditorProbe)
public:
    explicit TzdHiddenProbe(plat::TComponent* AOwner) : TzdEditorProbe(AOwner) {}
};
// Publishes nothing of its own, so all its rows are inherited, and hiding them here leaves
// TzdEditorProbe's list unchanged.
PLAT_DEFINE_CLASS(TzdHiddenProbe, c) { (void)c; }

// The message that the Letter and Kind editors raise for text they cannot convert; the other
// editors' messages are not checked.
const QString kInvalid = QStringLiteral("Neplatná hodnota vlastnosti");

struct EditorFixture : ::testing::Test {
    TzdReport report;
    TzdReportPage* page;
    TzdEditorProbe* probe;
    std::unique_ptr<zdtest::TestDesigner> designer;
    plat::ScriptedServices services;
    // Declared after services, so it is built from a finished ScriptedServices and destroyed
    // before it.
    plat::ScopedServices useServices{services};

    // The report library is started before any report object is made. The page and the probe are
    // given the report as owner. The designer is made last, once the report holds its page and
    // probe.
    EditorFixture()
    {
        zdtest::startReportLibrary();
        page = new TzdReportPage(&report);
        page->SetParent(&report);
        probe = new TzdEditorProbe(&report);
        probe->SetParent(page);
        probe->SetName(QStringLiteral("Probe1"));
        designer = std::make_unique<zdtest::TestDesigner>(&report);
    }

    // Passes the fixture's designer to zdCreatePropertyList; the caller owns the returned list,
    // and it is freed when the test ends.
    std::unique_ptr<TzdPropertyList> listOf(std::vector<plat::TObject*> objects)
    {
        return zdCreatePropertyList(objects, designer.get());
    }
    // Raises std::runtime_error naming the row when it is absent, so a missing row fails the test
    // with a message instead of a null dereference.
    TzdPropertyEditor& editor(TzdPropertyList& list, const QString& name)
    {
        TzdPropertyItem* item = list.Find(name);
        if (!item)
            throw std::runtime_error(("no row " + name).toStdString());
        return *item->Editor;
    }
    // GetValues must run first to fill Values(). The strings are copied in the editor's own order,
    // so tests can check both order and count.
    static QStringList values(TzdPropertyEditor& e)
    {
        e.GetValues();
        QStringList out;
        for (int i = 0; i < e.Values().Count(); ++i)
            out << e.Values().Strings(i);
        return out;
    }
};

// ---------------------------------------------------------------------------
// Texts and typed values, one row per case.

struct TextCase {
    const char* property;
    const char* typed;    // typed into SetValue
    const char* shown;    // GetValue afterwards
    // -999 marks a row whose ordinal is not compared.
    qint64 stored;        // the ordinal stored (-999: not checked)
};

// Each row types a text, then reads back the shown text and the stored ordinal. The rows show
// several rules. Chars accept #n codes and show unprintable ones as #n. $ marks hex, so $10 is
// stored as 16. Names match without regard to case and are shown in canonical form. crSize is read
// as crSizeAll (-22). An unknown shortcut text is stored as 0 and shown as (None).
TEST_F(EditorFixture, TypedTextsAreStoredAndShown)
{
    const TextCase cases[] = {
        {"Letter", "#65", "A", 65},
        {"Letter", "#9", "#9", 9},
        {"Letter", "", "#0", 0},
        {"Letter", "z", "z", 'z'},
        {"Number", "$10", "16", 16},
        {"Number", "-7", "-7", -7},
        {"Kind", "PKTHIRD", "pkThird", 2},
        {"Color", "clred", "clRed", 0xFF},
        {"Color", "CLRED", "clRed", 0xFF},
        {"Color", "$00123456", "$00123456", 0x123456},
        {"Cursor", "crSize", "crSizeAll", -22},
        {"Cursor", "crHandPoint", "crHandPoint", -21},
        {"Cursor", "-99", "-99", -99},
        {"Modal", "mrCancel", "mrCancel", 2},
        {"Modal", "", "mrNone", 0},
        {"Modal", "11", "11", 11},
        {"Modal", "-1", "-1", -1},
        {"Keys", "Ctrl+A", "Ctrl+A", 0x4041},
        {"Keys", "shift+ctrl+f1", "Shift+Ctrl+F1", 0x6070},
        {"Keys", "(none)", "(None)", 0},
        {"Keys", "Nonsense+Q", "(None)", 0},
    };
    // All rows share one list and one probe, so each write to a property overwrites the previous
    // row's write to that property.
    auto list = listOf({probe});
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " <- '" + c.typed + "'");
        TzdPropertyEditor& e = editor(*list, QString::fromLatin1(c.property));
        e.SetValue(QString::fromUtf8(c.typed));
        EXPECT_EQ(e.GetValue(), QString::fromUtf8(c.shown));
        if (c.stored != -999)
            EXPECT_EQ(e.GetOrdinalValue(), c.stored);
    }
}

// Comma and dot are both accepted as the decimal separator, and blanks around the number are
// trimmed; Ratio is reset before each pass, so each pass proves its own write.
TEST_F(EditorFixture, FloatsTakeEitherSeparatorAndBlanks)
{
    auto list = listOf({probe});
    TzdPropertyEditor& e = editor(*list, QStringLiteral("Ratio"));
    for (const char* typed : {"1,5", "1.5", "  1.5 "}) {
        probe->Ratio = 0;
        e.SetValue(QString::fromLatin1(typed));
        EXPECT_DOUBLE_EQ(probe->Ratio, 1.5) << typed;
    }
    // 1,5x fails conversion and raises before any write, so Ratio keeps the 1.5 left by the last
    // loop pass.
    EXPECT_THROW(e.SetValue(QStringLiteral("1,5x")), plat::EConvertError);
    EXPECT_DOUBLE_EQ(probe->Ratio, 1.5); // nothing written before the text converted
}

// Every rejected text must raise plat::Exception. Comparing GetValue before and after proves the
// field was not touched.
TEST_F(EditorFixture, RejectedTextsRaiseAndKeepTheValue)
{
    const std::pair<const char*, const char*> bad[] = {
        {"Letter", "ab"}, {"Kind", "pkFourth"}, {"Number", "12a"}, {"Color", "clNotAColour"}, {"Cursor", "crNope"},
    };
    auto list = listOf({probe});
    for (const auto& [property, typed] : bad) {
        TzdPropertyEditor& e = editor(*list, QString::fromLatin1(property));
        const QString before = e.GetValue();
        try {
            e.SetValue(QString::fromLatin1(typed));
            ADD_FAILURE() << property << " accepted " << typed;
        } catch (const plat::Exception& ex) {
            // Only the Letter and Kind editors are held to the kInvalid message.
            if (QString::fromLatin1(property) == u"Letter" || QString::fromLatin1(property) == u"Kind")
                EXPECT_EQ(ex.message(), kInvalid);
        }
        EXPECT_EQ(e.GetValue(), before) << property;
    }
}

// The set row shows brackets around the names of the set elements and is read-only as text. It is
// edited through one sub-row per enum element, named in declaration order.
TEST_F(EditorFixture, SetsShowBracketsAndElementsToggleBits)
{
    auto list = listOf({probe});
    TzdPropertyItem* kinds = list->Find(QStringLiteral("Kinds"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->Editor->GetValue(), QStringLiteral("[]"));
    EXPECT_EQ(kinds->Editor->GetAttributes(), (TzdPropertyAttributes{fpaMultiSelect, fpaSubProperties, fpaReadOnly}));
    ASSERT_NE(kinds->SubProperty, nullptr);
    ASSERT_EQ(kinds->SubProperty->Count(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << kinds->SubProperty->GetItem(i).Editor->GetName();
    EXPECT_EQ(names, (QStringList{"pkFirst", "pkSecond", "pkThird"}));
    // Element rows accept true in any case. Setting elements 0 and 2 gives [pkFirst,pkThird], and
    // clearing element 0 leaves [pkThird]. Unset elements show False with a capital letter, and
    // yes is rejected.
    kinds->SubProperty->GetItem(0).Editor->SetValue(QStringLiteral("true"));
    kinds->SubProperty->GetItem(2).Editor->SetValue(QStringLiteral("TRUE"));
    EXPECT_EQ(kinds->Editor->GetValue(), QStringLiteral("[pkFirst,pkThird]"));
    EXPECT_EQ(kinds->SubProperty->GetItem(1).Editor->GetValue(), QStringLiteral("False"));
    kinds->SubProperty->GetItem(0).Editor->SetValue(QStringLiteral("False"));
    EXPECT_EQ(kinds->Editor->GetValue(), QStringLiteral("[pkThird]"));
    EXPECT_THROW(kinds->SubProperty->GetItem(1).Editor->SetValue(QStringLiteral("yes")), plat::Exception);
}

// Enum names come in declaration order, colours in their table order, and cursors sorted without
// the crSize alias. There are 11 modal results and 109 shortcut texts, and a plain integer offers
// no list.
TEST_F(EditorFixture, ValueListsOfTheStandardEditors)
{
    auto list = listOf({probe});
    EXPECT_EQ(values(editor(*list, "Kind")), (QStringList{"pkFirst", "pkSecond", "pkThird"}));
    const QStringList colours = values(editor(*list, "Color"));
    ASSERT_EQ(colours.size(), 52);
    EXPECT_EQ(colours.front(), QStringLiteral("clBlack")); // table order, not sorted
    EXPECT_EQ(colours.back(), QStringLiteral("clWindowText"));
    const QStringList cursors = values(editor(*list, "Cursor"));
    EXPECT_EQ(cursors.size(), 21);
    EXPECT_FALSE(cursors.contains(QStringLiteral("crSize")));
    EXPECT_EQ(cursors.front(), QStringLiteral("crAppStart")); // sorted
    const QStringList modal = values(editor(*list, "Modal"));
    EXPECT_EQ(modal.size(), 11);
    EXPECT_EQ(modal.at(10), QStringLiteral("mrYesToAll"));
    const QStringList keys = values(editor(*list, "Keys"));
    // Offsets of the shortcut list: (None) at 0, Ctrl letters from 1, Ctrl+Alt letters from
    // 1+26=27, and function keys from 27+26=53.
    ASSERT_EQ(keys.size(), 109);
    EXPECT_EQ(keys.at(0), QStringLiteral("(None)"));
    EXPECT_EQ(keys.at(1), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(keys.at(27), QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(keys.at(53), QStringLiteral("F1"));
    EXPECT_EQ(keys.back(), QStringLiteral("Shift+Alt+BkSp"));
    EXPECT_TRUE(values(editor(*list, "Number")).isEmpty());
}

// Edit on an editor with a value list moves to the next entry of the sorted list, wraps from the
// last entry to the first and returns true. Number has no list, so Edit returns false and Number
// keeps 5.
TEST_F(EditorFixture, EditStepsThroughTheSortedList)
{
    auto list = listOf({probe});
    TzdPropertyEditor& kind = editor(*list, "Kind");
    probe->Kind = pkSecond;
    EXPECT_TRUE(kind.Edit());
    EXPECT_EQ(probe->Kind, pkThird);
    EXPECT_TRUE(kind.Edit());
    EXPECT_EQ(probe->Kind, pkFirst); // from the last back to the first
    TzdPropertyEditor& number = editor(*list, "Number");
    probe->Number = 5;
    EXPECT_FALSE(number.Edit());
    EXPECT_EQ(probe->Number, 5);
}

// The scripted colour dialog returns clBlue, so Edit writes it and returns true. After Cancel, the
// dialog is dismissed, Edit returns false and Color keeps clBlue.
TEST_F(EditorFixture, ColourDialogWritesOnlyWhenAccepted)
{
    auto list = listOf({probe});
    TzdPropertyEditor& e = editor(*list, "Color");
    services.AnswerColor(plat::clBlue);
    EXPECT_TRUE(e.Edit());
    EXPECT_EQ(probe->Color, plat::clBlue);
    services.Cancel(QStringLiteral("ColorDialog"));
    EXPECT_FALSE(e.Edit());
    EXPECT_EQ(probe->Color, plat::clBlue);
}

// ---------------------------------------------------------------------------
// The property list of report objects

TEST_F(EditorFixture, MemoRowsAreSortedWithSubListsAndNoHiddenRows)
{
    // The rows must already be in case-insensitive name order; a copy sorted with the same
    // comparison must match. Font, Frame and Frame's Typ get sub-lists. The Font sub-list's Parent
    // is the top list. Font, its Name and Charset, Name and Color each get their own editor class.
    auto* memo = new TzdMemoView(&report);
    memo->SetParent(page);
    memo->SetName(QStringLiteral("Memo1"));
    auto list = listOf({memo});
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        names << list->GetItem(i).Editor->GetName();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names, sorted);
    TzdPropertyItem* font = list->Find(QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    EXPECT_NE(dynamic_cast<TzdFontProperty*>(font->Editor.get()), nullptr);
    EXPECT_EQ(font->Editor->GetValue(), QStringLiteral("(TFont)"));
    ASSERT_NE(font->SubProperty, nullptr);
    EXPECT_EQ(font->SubProperty->Parent, list.get());
    EXPECT_NE(font->SubProperty->Find(QStringLiteral("Style")), nullptr);
    EXPECT_NE(dynamic_cast<TzdFontNameProperty*>(font->SubProperty->Find(QStringLiteral("Name"))->Editor.get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TzdFontCharsetProperty*>(font->SubProperty->Find(QStringLiteral("Charset"))->Editor.get()),
              nullptr);
    TzdPropertyItem* frame = list->Find(QStringLiteral("Frame"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->SubProperty, nullptr);
    TzdPropertyItem* typ = frame->SubProperty->Find(QStringLiteral("Typ"));
    ASSERT_NE(typ, nullptr);
    ASSERT_NE(typ->SubProperty, nullptr);
    EXPECT_EQ(typ->SubProperty->Count(), 4); // one row per frame line
    EXPECT_NE(dynamic_cast<TzdNameProperty*>(list->Find(QStringLiteral("Name"))->Editor.get()), nullptr);
    EXPECT_NE(dynamic_cast<TzdColorProperty*>(list->Find(QStringLiteral("Color"))->Editor.get()), nullptr);
}

// zdHideProperties takes names separated by semicolons. Hiding the Kinds set removes its row and
// element rows, while Kind, a separate name, stays.
TEST_F(EditorFixture, HiddenSetHidesItsElements)
{
    zdHideProperties(TzdHiddenProbe::StaticClass(), QStringLiteral("Kinds;Caption"));
    auto* hidden = new TzdHiddenProbe(&report);
    hidden->SetParent(page);
    auto list = listOf({hidden});
    EXPECT_EQ(list->Find(QStringLiteral("Kinds")), nullptr);
    EXPECT_EQ(list->Find(QStringLiteral("Caption")), nullptr);
    EXPECT_NE(list->Find(QStringLiteral("Kind")), nullptr);
    // The ancestor keeps its rows.
    EXPECT_NE(listOf({probe})->Find(QStringLiteral("Kinds")), nullptr);
}

// An empty selection yields null rather than an empty list; with one object, Component returns
// that object.
TEST_F(EditorFixture, EmptySelectionGivesNoList)
{
    EXPECT_EQ(zdCreatePropertyList({}, designer.get()), nullptr);
    auto one = listOf({probe});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Component(), probe);
}

// Two memos on the fixture's page with different Left values, so a shared row spans objects that
// disagree.
struct TwoMemos : EditorFixture {
    TzdMemoView* a = new TzdMemoView(&report);
    TzdMemoView* b = new TzdMemoView(&report);
    TwoMemos()
    {
        a->SetParent(page);
        b->SetParent(page);
        a->SetName(QStringLiteral("Memo1"));
        b->SetName(QStringLiteral("Memo2"));
        a->SetLeft(10);
        b->SetLeft(20);
    }
};

// Name is left out when several objects are selected. Shared rows, sub-list rows included, hold
// the objects in selection order.
TEST_F(TwoMemos, SharedRowsHoldBothObjectsButNeverTheName)
{
    auto list = listOf({a, b});
    EXPECT_EQ(list->Find(QStringLiteral("Name")), nullptr);
    TzdPropertyItem* left = list->Find(QStringLiteral("Left"));
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->Editor->ObjectCount(), 2);
    EXPECT_EQ(left->Editor->GetObject(0), a);
    EXPECT_EQ(left->Editor->GetObject(1), b);
    TzdPropertyItem* font = list->Find(QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->SubProperty, nullptr);
    EXPECT_EQ(font->SubProperty->Find(QStringLiteral("Size"))->Editor->ObjectCount(), 2);
}

// Setting fsBold on the Style sub-row writes both memos inside one suspend and resume pair. The
// test calls RefreshInspector itself, and the counters show exactly one of each.
TEST_F(TwoMemos, FontStyleReachesBothMemosWithOneRefresh)
{
    auto list = listOf({a, b});
    TzdPropertyList* font = list->Find(QStringLiteral("Font"))->SubProperty.get();
    ASSERT_NE(font, nullptr);
    TzdPropertyItem* style = font->Find(QStringLiteral("Style"));
    ASSERT_NE(style, nullptr);
    TzdPropertyItem* bold = style->SubProperty->Find(QStringLiteral("fsBold"));
    ASSERT_NE(bold, nullptr);
    bold->Editor->SetValue(QStringLiteral("True"));
    designer->RefreshInspector(); // what the inspector does after a commit
    EXPECT_TRUE(a->Font()->HasStyle(plat::fsBold));
    EXPECT_TRUE(b->Font()->HasStyle(plat::fsBold));
    EXPECT_EQ(designer->Suspends, 1);
    EXPECT_EQ(designer->Resumes, 1);
    EXPECT_EQ(designer->Refreshes, 1);
}

TEST_F(TwoMemos, ObjectReferenceClassMismatchDropsTheRow)
{
    auto* picture = new TzdPictureView(&report);
    picture->SetParent(page);
    auto list = listOf({a, picture});
    // Frame: both hold a TzdFrame, kept; Memo exists on the memo only.
    EXPECT_NE(list->Find(QStringLiteral("Frame")), nullptr);
    EXPECT_EQ(list->Find(QStringLiteral("Memo")), nullptr);
}

// Rows of held objects join only objects of one class: two brush fills
// share the fill's rows, a gradient fill beside a brush fill drops the row.
TEST_F(TwoMemos, HeldObjectsOfAnotherClassDropTheirRow)
{
    auto list = listOf({a, b});
    TzdPropertyItem* fill = list->Find(QStringLiteral("Fill"));
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(fill->SubProperty, nullptr);
    TzdPropertyItem* back = fill->SubProperty->Find(QStringLiteral("BackColor"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Editor->ObjectCount(), 2);
    EXPECT_EQ(back->Editor->GetObject(1), b->Fill());
    // Switching b to a gradient fill makes the two Fill objects different classes. The list is
    // rebuilt to see this: Fill is then gone, while FillType still spans both memos.
    b->SetFillType(ftGradient);
    list = listOf({a, b});
    EXPECT_EQ(list->Find(QStringLiteral("Fill")), nullptr);
    ASSERT_NE(list->Find(QStringLiteral("FillType")), nullptr);
    EXPECT_EQ(list->Find(QStringLiteral("FillType"))->Editor->ObjectCount(), 2);
}

// The middle one of three probes raises in its setter. Writes go in selection order, so probe
// already holds 4 when second fails. The inspector must still end up resumed, with balanced
// counters, and refresh once afterwards.
TEST_F(EditorFixture, RaisingSetterLeavesTheInspectorWorking)
{
    auto* second = new TzdEditorProbe(&report);
    second->SetParent(page);
    auto* third = new TzdEditorProbe(&report);
    third->SetParent(page);
    second->Broken = true;
    auto list = listOf({probe, second, third});
    TzdPropertyEditor& fragile = editor(*list, "Fragile");
    EXPECT_THROW(fragile.SetValue(QStringLiteral("4")), plat::Exception);
    EXPECT_FALSE(designer->Suspended);
    EXPECT_EQ(designer->Suspends, designer->Resumes);
    designer->RefreshInspector();
    EXPECT_EQ(designer->Refreshes, 1);
    EXPECT_EQ(probe->Fragile, 4); // written before the failure
}

// Once the only selected object is deleted under the list, reads and writes through its editor
// raise EAccessViolation, and Component reads null.
TEST_F(EditorFixture, FreedObjectRaisesInsteadOfCrashing)
{
    auto* doomed = new TzdEditorProbe(&report);
    doomed->SetParent(page);
    auto list = listOf({doomed});
    TzdPropertyEditor& number = editor(*list, "Number");
    delete doomed;
    EXPECT_THROW(number.GetValue(), plat::EAccessViolation);
    EXPECT_THROW(number.SetValue(QStringLiteral("3")), plat::EAccessViolation);
    EXPECT_EQ(list->Component(), nullptr);
}

TEST_F(EditorFixture, ComponentReferenceListsOwnPageButAcceptsAnyReportName)
{
    // The memo's FlowTo points at another memo: listed from the memo's page,
    // the memo itself left out; a memo of another page is found by name.
    auto* memo = new TzdMemoView(&report);
    memo->SetParent(page);
    memo->SetName(QStringLiteral("Memo1"));
    auto* neighbour = new TzdMemoView(&report);
    neighbour->SetParent(page);
    neighbour->SetName(QStringLiteral("Memo2"));
    auto* page2 = new TzdReportPage(&report);
    page2->SetParent(&report);
    auto* far = new TzdMemoView(&report);
    far->SetParent(page2);
    far->SetName(QStringLiteral("Memo3"));
    auto list = listOf({memo});
    TzdPropertyEditor& flow = editor(*list, "FlowTo");
    const QStringList offered = values(flow);
    EXPECT_TRUE(offered.contains(QStringLiteral("Memo2")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Memo1")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Memo3")));
    // SetValue finds the name anywhere in the report, even though Memo3 was not offered. An
    // unknown name raises, and an empty text clears the reference.
    flow.SetValue(QStringLiteral("Memo3"));
    EXPECT_EQ(flow.GetValue(), QStringLiteral("Memo3"));
    EXPECT_THROW(flow.SetValue(QStringLiteral("Nobody")), plat::Exception);
    flow.SetValue(QString());
    EXPECT_EQ(flow.GetValue(), QString());
}

// The scripted font dialog sets size 23 on the font it is handed. Accepting writes that font to
// both memos, and after Cancel Edit returns false.
TEST_F(EditorFixture, FontDialogWritesToEveryObject)
{
    auto* a = new TzdMemoView(&report);
    a->SetParent(page);
    auto* b = new TzdMemoView(&report);
    b->SetParent(page);
    auto list = listOf({a, b});
    TzdPropertyEditor& font = editor(*list, "Font");
    services.AnswerFont([](plat::TFont& f) { f.SetSize(23); });
    EXPECT_TRUE(font.Edit());
    EXPECT_EQ(a->Font()->Size(), 23);
    EXPECT_EQ(b->Font()->Size(), 23);
    services.Cancel(QStringLiteral("FontDialog"));
    EXPECT_FALSE(font.Edit());
}

} // namespace
