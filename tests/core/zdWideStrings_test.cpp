/*
 * Checks TzdWideStrings, a list of Unicode lines with an object pointer per line, and the charset
 * helpers next to it. Persistence goes through TLinesHolder, whose DefineProperties hands the
 * filer to the list, so writer and reader see the list's custom property, with or without an
 * ancestor list to compare against. Other tests cover index rules of Put, Insert and reads, and
 * splitting text on line breaks. They also cover loading UTF-16 or 8-bit streams, saving UTF-16,
 * the UTF-8 line form, assignment to and from an 8-bit TStringList, and the charset to code page,
 * locale and string conversions.
 */
#include "zdWideStrings.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Objects.h"
#include "PropStream.h"
#include "TypeInfo.h"
#include "Streams.h"
#include "StringList.h"
#include "zdToolRunner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads every line through Get so the list's contents compare as one QStringList.
QStringList lines(const TzdWideStrings& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Get(i);
    return out;
}

// Builds a list by Add in the given order; it is returned by value, so the tests rely on the list
// being copyable.
TzdWideStrings listOf(const QStringList& items)
{
    TzdWideStrings list;
    for (const QString& s : items)
        list.Add(s);
    return list;
}

// An owner that stores its list as the custom properties of report files.
class TLinesHolder : public plat::TPersistent {
    PLAT_CLASS(TLinesHolder, plat::TPersistent)
public:
    // Lines is the list written and read; AncestorLines, when set, is the list the writer compares
    // against to decide whether anything needs writing.
    TzdWideStrings Lines;
    const TzdWideStrings* AncestorLines = nullptr;

protected:
    // Delegates to the list alone, so the holder's properties are exactly what TzdWideStrings
    // defines.
    void DefineProperties(plat::TFiler& filer) override { Lines.DefineProperties(filer, AncestorLines); }
};

} // namespace

PLAT_DEFINE_CLASS(TLinesHolder, c)
{
    (void)c;
}

TEST(TzdWideStrings, Utf8PropertyThroughThePropertyStream)
{
    TLinesHolder source;
    source.Lines = listOf({QStringLiteral("Žluťoučký kůň"), "", QStringLiteral("日本")});
    plat::TMemoryStream stream;
    {
        plat::TWriter writer(stream);
        writer.WriteProperties(&source);
    }
    // The lines travel as 8-bit strings holding their UTF-8 bytes.
    EXPECT_TRUE(stream.bytes().contains("UTF8"));
    // The Czech line's UTF-8 bytes appear in the stream unchanged, not converted to a code page.
    EXPECT_TRUE(stream.bytes().contains(QStringLiteral("Žluťoučký kůň").toUtf8()));

    TLinesHolder target;
    stream.SetPosition(0);
    {
        plat::TReader reader(stream);
        reader.ReadProperties(&target);
    }
    // The empty middle line and the non-Latin lines must survive the round trip.
    EXPECT_TRUE(target.Lines.Equals(source.Lines));

    // Nothing is written for an empty list or a list equal to its ancestor's.
    for (bool withAncestor : {false, true}) {
        TLinesHolder quiet;
        if (withAncestor) {
            // Here the list is not empty but equals its ancestor, which must also suppress the
            // property.
            quiet.Lines = source.Lines;
            quiet.AncestorLines = &source.Lines;
        }
        plat::TMemoryStream out;
        plat::TWriter writer(out);
        writer.WriteProperties(&quiet);
        EXPECT_FALSE(out.bytes().contains("UTF8"));
    }
}

TEST(TzdWideStrings, OlderStringsPropertyIsRead)
{
    plat::TMemoryStream stream;
    {
        plat::TWriter writer(stream);
        // Builds by hand the older property form: a list named Strings holding an 8-bit string and
        // a wide string.
        writer.WriteStr(QStringLiteral("Strings"));
        writer.WriteListBegin();
        writer.WriteString(QStringLiteral("čára")); // 8-bit, code page 1250
        writer.WriteWideString(QStringLiteral("日本"));
        writer.WriteListEnd();
    }
    TLinesHolder target;
    // The read must replace this old content, not append to it.
    target.Lines = listOf({"old"});
    stream.SetPosition(0);
    plat::TReader reader(stream);
    reader.ReadProperties(&target);
    EXPECT_EQ(lines(target.Lines), QStringList({QStringLiteral("čára"), QStringLiteral("日本")}));
}

TEST(TzdWideStrings, PutReplacesAndInsertInsertsOrBothAppend)
{
    TzdWideStrings list = listOf({"a", "b"});
    int tag = 7;
    // Put changes only the text: the object stored at index 0 is still attached afterwards.
    list.PutObject(0, &tag);
    list.Put(0, "x");
    EXPECT_EQ(lines(list), QStringList({"x", "b"}));
    EXPECT_EQ(list.GetObject(0), &tag); // the object stays
    // Put at index Count appends instead of failing: index 2 in a two-line list adds "c".
    list.Put(2, "c");
    EXPECT_EQ(lines(list), QStringList({"x", "b", "c"}));

    // Insert keeps every line and its object: the new line comes before.
    list.Insert(0, "first");
    list.Insert(2, "middle");
    // Insert at Count, 5 in a five-line list, also appends, so the list ends with "last".
    list.Insert(5, "last");
    EXPECT_EQ(lines(list), QStringList({"first", "x", "middle", "b", "c", "last"}));
    EXPECT_EQ(list.GetObject(0), nullptr);
    EXPECT_EQ(list.GetObject(1), &tag);
    // Both -1 and 7, past Count 6, are rejected by Insert and Put with the same message, leaving
    // the list at six lines.
    for (const int bad : {-1, 7}) {
        for (const bool insert : {true, false}) {
            try {
                insert ? list.Insert(bad, "d") : list.Put(bad, "d");
                ADD_FAILURE() << "index " << bad << " accepted";
            } catch (const plat::Exception& e) {
                EXPECT_EQ(e.message(), "Wide String Out of Bounds");
            }
        }
    }
    EXPECT_EQ(list.Count(), 6);
    // Delete does not append: index 6 equals Count and raises EListError.
    EXPECT_THROW(list.Delete(6), plat::EListError);
}

TEST(TzdWideStrings, OutOfRangeReadsAreQuiet)
{
    TzdWideStrings list = listOf({"a", "b"});
    // Reads outside the range give an empty string or nullptr instead of throwing, and PutObject
    // outside it does nothing.
    EXPECT_EQ(list.Get(5), QString());
    EXPECT_EQ(list.Get(-1), QString());
    EXPECT_EQ(list.GetObject(5), nullptr);
    list.PutObject(5, &list); // ignored
    // IndexOf is case-sensitive: "B" is not found.
    EXPECT_EQ(list.IndexOf("b"), 1);
    EXPECT_EQ(list.IndexOf("B"), -1);
}

TEST(TzdWideStrings, SplittingTextIntoLines)
{
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\rc\n", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {}},
        {QString("a") + QChar(0x2028) + "b", {"a", "b"}},
        {QString("a\r\nb") + QChar(0) + "c", {"a", "b"}},
        {"\r\n", {""}},
    };
    // CR LF, CR, LF and U+2028 each end a line, and "\n\r" is two breaks with an empty line
    // between. A NUL ends the text. A trailing break adds no empty last line, so "\r\n" gives one
    // empty line and "" gives none.
    for (const Case& c : cases) {
        TzdWideStrings list;
        list.SetTextStr(c.text);
        EXPECT_EQ(lines(list), c.lines) << c.text.toStdString();
    }
    // GetTextStr ends every line, the last included, with CR LF.
    EXPECT_EQ(listOf({"a"}).GetTextStr(), "a\r\n");
}

TEST(TzdWideStrings, LoadsUtf16WithMarkOrEightBitText)
{
    const QString two = QStringLiteral("čř");
    // Builds UTF-16LE bytes by hand after the FF FE byte order mark, low byte first.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : two) {
        utf16 += static_cast<char>(c.unicode() & 0xFF);
        utf16 += static_cast<char>(c.unicode() >> 8);
    }
    TzdWideStrings list;
    plat::TMemoryStream wide(utf16 + "x"); // an odd last byte is dropped
    list.LoadFromStream(wide);
    EXPECT_EQ(lines(list), QStringList({two}));

    // Bytes without the mark are read as code page 1250.
    plat::TMemoryStream narrow(plat::unicodeToCp1250(two));
    list.LoadFromStream(narrow);
    EXPECT_EQ(lines(list), QStringList({two}));

    // One or two bytes are too short for the marked UTF-16 road; both, the bare mark included, are
    // read as 8-bit code page 1250 text.
    for (const QByteArray& small : {QByteArray("\xFF", 1), QByteArray("\xFF\xFE", 2)}) {
        plat::TMemoryStream stream(small);
        list.LoadFromStream(stream);
        EXPECT_EQ(lines(list), QStringList({plat::cp1250ToUnicode(small)}));
    }
}

TEST(TzdWideStrings, SavesUtf16WithoutMarkAndReadsItBack)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("lines.txt");
    TzdWideStrings list = listOf({QStringLiteral("Žluťoučký kůň"), QStringLiteral("€ 5")});
    list.SaveToFile(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // SaveToFile writes UTF-16 with no byte order mark, so LoadFromStream would not take it as
    // marked.
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    // Checked through iconv only where it is installed; the decoded text must equal GetTextStr, CR
    // LF endings included.
    if (zdtest::toolAvailable("iconv")) {
        const auto utf8 = zdtest::runTool("iconv", {"-f", "UTF-16LE", "-t", "UTF-8"}, bytes);
        EXPECT_EQ(QString::fromUtf8(utf8.out), list.GetTextStr());
    }
    TzdWideStrings back;
    plat::TMemoryStream stream(bytes);
    // zdWideStringsLoadUTF16 reads markless UTF-16, the counterpart of SaveToFile.
    zdWideStringsLoadUTF16(back, stream);
    EXPECT_TRUE(back.Equals(list));
}

TEST(TzdWideStrings, Utf8LinesAndWhenTheyAreWritten)
{
    TzdWideStrings list = listOf({QStringLiteral("čárový kód"), "x"});
    // WriteUTF8 gives one byte array per line, and ReadUTF8 rebuilds the list from them.
    const QList<QByteArray> utf8 = list.WriteUTF8();
    EXPECT_EQ(utf8.first(), "\xc4\x8d\xc3\xa1rov\xc3\xbd k\xc3\xb3\x64");
    TzdWideStrings back;
    back.ReadUTF8(utf8);
    EXPECT_TRUE(back.Equals(list));

    // ShouldWriteUTF8 is false for an empty list and for a list equal to the given ancestor, and
    // true with no ancestor or once the ancestor differs.
    EXPECT_FALSE(TzdWideStrings().ShouldWriteUTF8(nullptr));
    EXPECT_TRUE(list.ShouldWriteUTF8(nullptr));
    EXPECT_FALSE(list.ShouldWriteUTF8(&back));
    back.Add("more");
    EXPECT_TRUE(list.ShouldWriteUTF8(&back));
}

TEST(TzdWideStrings, AssignsEightBitLists)
{
    plat::TStringList narrow;
    narrow.Add(QStringLiteral("a"));
    int tag = 1;
    narrow.AddObject(QStringLiteral("ř"), &tag);
    TzdWideStrings wide;
    // Assign copies both the strings and their objects from the 8-bit list.
    wide.Assign(narrow);
    EXPECT_EQ(lines(wide), QStringList({"a", QStringLiteral("ř")}));
    EXPECT_EQ(wide.GetObject(1), &tag);

    wide.Add(QStringLiteral("日本"));
    plat::TStringList out;
    // AssignTo converts back to code page 1250: each character outside it becomes '?', and objects
    // are copied along.
    wide.AssignTo(out);
    ASSERT_EQ(out.Count(), 3);
    EXPECT_EQ(out.Strings(2), "??"); // outside code page 1250
    EXPECT_EQ(out.Objects(1), &tag);
}

TEST(zdCharsets, CodePagesLocalesAndConversions)
{
    // The charset numbers map to the code pages asserted here; an unknown number raises EOSError.
    EXPECT_EQ(zdCharsetToCodePage(1), 1250);
    EXPECT_EQ(zdCharsetToCodePage(238), 1250);
    EXPECT_EQ(zdCharsetToCodePage(204), 1251);
    EXPECT_EQ(zdCharsetToCodePage(77), 2);
    EXPECT_EQ(zdCharsetToCodePage(255), 1);
    EXPECT_THROW(zdCharsetToCodePage(99), plat::EOSError);

    EXPECT_EQ(zdCharsetToLCID(238), 1029);
    EXPECT_EQ(zdCharsetToLCID(204), 1049);
    // The result for 0 depends on the environment the test runs in, so either of two values is
    // accepted.
    const int thread = zdCharsetToLCID(0);
    EXPECT_TRUE(thread == 1029 || thread == 1033);

    // The same byte reads differently per charset, and a code page given as the third argument
    // overrides the charset.
    EXPECT_EQ(zdAnsiToWide("\xe8", 238), QStringLiteral("č"));
    EXPECT_EQ(zdAnsiToWide("\xe8", 204), QStringLiteral("и"));
    EXPECT_EQ(zdAnsiToWide("\xe8", 204, 1250), QStringLiteral("č"));
    EXPECT_EQ(zdWideToAnsi(QStringLiteral("и"), 204), "\xe8");
    EXPECT_EQ(zdWideToAnsi(QStringLiteral("č"), 1), "\xe8");
    // An empty byte array converts to an empty string.
    EXPECT_EQ(zdAnsiToWide({}, 1), QString());
}
