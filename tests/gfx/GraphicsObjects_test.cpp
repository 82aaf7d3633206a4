/*
 * Checks the graphics objects and the type information they publish. It covers font size and
 * height through pixels per inch, assignment across resolutions and across kinds, counts of change
 * notifications, and a canvas background that follows its brush. It also covers published property
 * lists and access by name, canvas object properties that copy what is written, class lookup after
 * registration, and the colour identifier table with its text conversions.
 */
#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "TypeInfo.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(Font, SizeAndHeightConvertThroughPixelsPerInch)
{
    struct Case {
        int ppi, size, height;
    };
    // The height is minus the rounded size*ppi/72: 10 points at 96 is 13.33, giving -13, and 7 at
    // 300 is 29.17, giving -29. Converting back must return the same point size.
    const Case cases[] = {{96, 8, -11}, {96, 9, -12}, {96, 10, -13}, {96, 12, -16}, {600, 10, -83}, {300, 7, -29}};
    for (const Case& c : cases) {
        TFont f;
        f.SetPixelsPerInch(c.ppi);
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height) << c.ppi << " " << c.size;
        EXPECT_EQ(f.Size(), c.size) << c.ppi << " " << c.size;
    }
}

TEST(Font, AssignAcrossResolutionsKeepsThePointSize)
{
    TFont screen, printer;
    screen.SetSize(10);
    printer.SetPixelsPerInch(600);
    // Assigning copies the point size rather than the screen's pixel height of -13, so the printer
    // font recomputes -83 at its own 600 pixels per inch.
    printer.Assign(&screen);
    EXPECT_EQ(printer.Height(), -83);
    EXPECT_EQ(printer.Size(), 10);
}

TEST(GraphicsObjects, ChangeNotificationFiresOncePerRealChange)
{
    TPen pen;
    int owner = 0, event = 0;
    pen.SetOwnerListener([&](TGraphicsObject*) { ++owner; });
    pen.OnChange = TNotifyEvent([&](TObject* sender) { ++event; EXPECT_EQ(sender, &pen); }, &pen, nullptr);
    pen.SetColor(clRed);
    pen.SetColor(clRed);
    pen.SetWidth(3);
    pen.SetStyle(psSolid); // unchanged
    // Only the colour change and the width change count. Repeating red and setting the current
    // style fire neither the owner listener nor OnChange.
    EXPECT_EQ(owner, 2);
    EXPECT_EQ(event, 2);
}

TEST(GraphicsObjects, CanvasFollowsItsBrush)
{
    TCanvas c;
    c.Brush().SetColor(clRed);
    // A solid brush gives an opaque background in the brush's colour, and a hatched style turns
    // the background transparent.
    EXPECT_EQ(c.BkMode(), OPAQUE);
    EXPECT_EQ(c.BkColor(), clRed);
    c.Brush().SetStyle(bsHorizontal);
    EXPECT_EQ(c.BkMode(), TRANSPARENT);
}

TEST(GraphicsObjects, AssigningAcrossKindsRaisesConvertError)
{
    TPen pen;
    TFont font;
    try {
        pen.Assign(&font);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot assign a TFont to a TPen"));
    }
}

TEST(GraphicsObjects, PublishedPropertiesAreDeclaredInOrder)
{
    auto names = [](const TClass* cls) {
        QStringList out;
        for (const TPropInfo* p : GetPropList(cls))
            out << p->Name();
        return out;
    };
    // The expected lists are alphabetical, and the comparison checks that order as well as the
    // names.
    EXPECT_EQ(names(TFont::StaticClass()), (QStringList{"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}));
    EXPECT_EQ(names(TPen::StaticClass()), (QStringList{"Color", "Mode", "Style", "Width"}));
    EXPECT_EQ(names(TBrush::StaticClass()), (QStringList{"Color", "Style"}));
    EXPECT_EQ(GetPropInfo(TFont::StaticClass(), u"Color")->PropType()->Name(), QStringLiteral("TColor"));
    EXPECT_EQ(GetPropInfo(TFont::StaticClass(), u"Charset")->PropType()->Name(), QStringLiteral("TFontCharset"));
}

TEST(GraphicsObjects, PropertiesReadAndWriteByName)
{
    TFont f;
    const TPropInfo* style = FindPropInfo(&f, u"Style");
    // An ordinal property that holds a set is written as the set's bit mask.
    SetOrdProp(&f, style, TFontStyles{fsBold, fsUnderline}.mask());
    EXPECT_TRUE(f.HasStyle(fsBold));
    EXPECT_TRUE(f.HasStyle(fsUnderline));
    EXPECT_FALSE(f.HasStyle(fsItalic));
    SetOrdProp(&f, FindPropInfo(&f, u"Color"), clRed);
    EXPECT_EQ(f.Color(), clRed);
    SetStrProp(&f, FindPropInfo(&f, u"Name"), QStringLiteral("Arial"));
    EXPECT_EQ(f.Name(), QStringLiteral("Arial"));
    TBrush b;
    SetOrdProp(&b, FindPropInfo(&b, u"Style"), bsCross);
    EXPECT_EQ(b.Style(), bsCross);
    EXPECT_EQ(FindPropInfo(&b, u"Style")->PropType()->EnumName(bsDiagCross), QStringLiteral("bsDiagCross"));
}

TEST(GraphicsObjects, ACanvasPublishesItsOwnBrushFontAndPenAndCopiesWhatIsWritten)
{
    TCanvas c;
    EXPECT_EQ(GetObjectProp(&c, u"Brush"), &c.Brush());
    EXPECT_EQ(GetObjectProp(&c, u"Font"), &c.Font());
    EXPECT_EQ(GetObjectProp(&c, u"Pen"), &c.Pen());
    TPen pen;
    pen.SetColor(clLime);
    pen.SetWidth(3);
    // Writing the Pen property copies the values into the canvas's own pen; the object the
    // property returns stays the same.
    SetObjectProp(&c, u"Pen", &pen);
    EXPECT_EQ(GetObjectProp(&c, u"Pen"), &c.Pen());
    EXPECT_EQ(c.Pen().Color(), clLime);
    EXPECT_EQ(c.Pen().Width(), 3);
    TFont font;
    font.SetSize(20);
    SetObjectProp(&c, u"Font", &font);
    EXPECT_EQ(c.Font().Size(), 20);
    // Writing a null object copies nothing, so the brush keeps its white default.
    SetObjectProp(&c, u"Brush", nullptr); // nothing to copy
    EXPECT_EQ(c.Brush().Color(), clWhite);
}

TEST(GraphicsObjects, ClassesAreCreatableByName)
{
    // The classes are registered before FindClass looks them up by name.
    RegisterGraphicsClasses();
    const TClass* cls = FindClass(QStringLiteral("TFont"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, TFont::StaticClass());
    EXPECT_NE(FindClass(QStringLiteral("TBitmap")), nullptr);
}

TEST(Colors, IdentifierTableHasThePlatformOrderAndValues)
{
    const auto& t = ColorIdents();
    // The table has 52 entries. Its first, twentieth and last entries and clNone's value are
    // fixed, and every name must also convert when given in upper case.
    ASSERT_EQ(t.size(), 52u);
    EXPECT_STREQ(t.front().name, "clBlack");
    EXPECT_STREQ(t[19].name, "clMedGray");
    EXPECT_EQ(t[19].value, TColor(0x00A4A0A0));
    EXPECT_STREQ(t.back().name, "clWindowText");
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clNone, 536870911);
    for (const auto& e : t) {
        TColor v = 0;
        ASSERT_TRUE(IdentToColor(QString::fromLatin1(e.name).toUpper(), v)) << e.name;
        EXPECT_EQ(v, e.value) << e.name;
    }
}

TEST(Colors, TextConversions)
{
    EXPECT_EQ(ColorToString(clRed), QStringLiteral("clRed"));
    // A colour with no name becomes '$' and eight hex digits, which put blue first: RGB(1,2,3)
    // gives $00030201. A decimal string is read as a value, so 255 is clRed. ColorToRGB maps
    // system colours such as clWindow to their actual colours.
    EXPECT_EQ(ColorToString(RGB(1, 2, 3)), QStringLiteral("$00030201"));
    EXPECT_EQ(StringToColor(QStringLiteral("$00030201")), RGB(1, 2, 3));
    EXPECT_EQ(StringToColor(QStringLiteral("clbtnface")), clBtnFace);
    EXPECT_EQ(StringToColor(QStringLiteral("255")), clRed);
    EXPECT_THROW(StringToColor(QStringLiteral("reddish")), EConvertError);
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
}
