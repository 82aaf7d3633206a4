/*
 * Tests TStringList: byte-size bookkeeping, splitting and joining of Text, CommaText and
 * DelimitedText, name=value access, sorted lists and their duplicate rules, Find, index errors,
 * attached objects, change events, and loading and saving files and streams with their text
 * encodings.
 */
#include "StringList.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "Streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

QStringList items(const TStrings& list)
{
    return list.toStringList();
}

// Returns the message of the EStringListError that f throws, or a marker text when it throws none.
// Other exception types pass through.
template <typename F>
QString stringListErrorOf(F f)
{
    try {
        f();
    } catch (const EStringListError& e) {
        return e.message();
    }
    return QStringLiteral("<no EStringListError>");
}

} // namespace

// The size a list's strings take is kept as the list changes, by every
// way it changes: it always equals what the strings add up to.
TEST(StringList, ByteSizeFollowsEveryChange)
{
    // Counts the characters of all strings; ByteSize should be two bytes per character plus a
    // fixed amount per item.
    TStringList list(QStringList{"ab", "cde"});
    const auto counted = [&list] {
        qint64 chars = 0;
        for (int i = 0; i < list.Count(); ++i)
            chars += list.Strings(i).size();
        return chars;
    };
    // The fixed amount per item is worked out from the starting list: ab and cde have 5
    // characters, or 10 bytes, so slot is (ByteSize - 10) / 2.
    const qint64 slot = (list.ByteSize() - 2 * counted()) / list.Count();
    EXPECT_GT(slot, 0);
    // One change per kind of mutation, including whole-text setters, a sort, moves and a final
    // Clear.
    const std::function<void()> changes[] = {
        [&] { list.Add(QStringLiteral("fghij")); },
        [&] { list.Insert(0, QStringLiteral("k")); },
        [&] { list.SetStrings(1, QStringLiteral("long text")); },
        [&] { list.SetStrings(1, QString()); },
        [&] { list.Delete(2); },
        [&] { list.SetText(QStringLiteral("one\r\ntwo\r\nthree")); },
        [&] { list.SetCommaText(QStringLiteral("a,\"b c\",d")); },
        [&] { list.SetValues(QStringLiteral("name"), QStringLiteral("value")); },
        [&] { list.Sort(); },
        [&] { list.Move(0, 2); },
        [&] { list.Exchange(0, 1); },
        [&] { list.Clear(); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        // The same per-item amount must hold after every step, so any change that skips the
        // bookkeeping shows up here.
        EXPECT_EQ(list.ByteSize(), 2 * counted() + slot * list.Count()) << "after change " << i;
    }
    // After Clear, no bytes remain.
    EXPECT_EQ(list.ByteSize(), 0);
}

TEST(StringList, TextSplitsOnAnyLineEndAndJoinsWithCrLf)
{
    struct Case { QString text; QStringList lines; QString joined; };
    // CR, LF and CRLF each end a line. LF followed by CR counts as two ends, and CR followed by
    // CRLF counts as two ends. A final line end adds no empty line. Joining puts CRLF after every
    // line, including the last. Blanks, tabs and NUL characters inside a line are kept.
    const Case cases[] = {
        {"", {}, ""},
        {"a", {"a"}, "a\r\n"},
        {"a\r\n", {"a"}, "a\r\n"},
        {"a\r\nb\rc\n", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
        {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"\n\n", {"", ""}, "\r\n\r\n"},
        {"a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {QStringLiteral(" x \t\r\n"), {QStringLiteral(" x \t")}, QStringLiteral(" x \t\r\n")},
        {QString::fromUtf16(u"a\0b", 3), {QString::fromUtf16(u"a\0b", 3)}, QString::fromUtf16(u"a\0b\r\n", 5)},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(items(list), c.lines) << c.text.toStdString();
        EXPECT_EQ(list.Text(), c.joined) << c.text.toStdString();
    }
}

TEST(StringList, CommaTextQuotesWhatWouldNotReadBack)
{
    struct Case { QStringList lines; QString text; };
    // An item is quoted when it is empty on its own or contains a blank, comma, quote or tab.
    // Quotes inside are doubled. An empty item next to others needs no quotes because the comma
    // marks it, and non-ASCII letters need none.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y"}, "\"x,y\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"a", ""}, "a,"},
        {{"", "a"}, ",a"},
        {{"tab\there"}, "\"tab\there\""},
        {{"Kód=1", "Žluť"}, "Kód=1,Žluť"},
    };
    for (const Case& c : cases) {
        TStringList list(c.lines);
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(items(back), c.lines) << c.text.toStdString();
    }
}

TEST(StringList, CommaTextReadingSplitsAtCommasAndBlanksOutsideQuotes)
{
    struct Case { QString text; QStringList lines; };
    // Outside quotes, blanks split items as commas do. Blanks next to a comma merge with it, two
    // commas give an empty item and a trailing comma gives an empty last item. Text right after a
    // closing quote starts a new item, an unterminated quote takes the rest, and text of only
    // blanks gives no items.
    const Case cases[] = {
        {"a b,c", {"a", "b", "c"}},
        {"  a ,  b  ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\"a, b\" c", {"a, b", "c"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"unterminated", {"unterminated"}},
        {"\"a\"b", {"a", "b"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(items(list), c.lines) << c.text.toStdString();
    }
}

TEST(StringList, DelimitedTextUsesDelimiterAndQuoteChar)
{
    TStringList list(QStringList{"a;b", "c", "it's"});
    list.SetDelimiter(QLatin1Char(';'));
    list.SetQuoteChar(QLatin1Char('\''));
    // With ' as the quote character, it's is written with the quote doubled.
    EXPECT_EQ(list.DelimitedText(), "'a;b';c;'it''s'");
    EXPECT_EQ(list.CommaText(), "a;b,c,it's"); // CommaText keeps ',' and '"'
    TStringList back;
    back.SetDelimiter(QLatin1Char(';'));
    back.SetQuoteChar(QLatin1Char('\''));
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(items(back), items(list));
}

TEST(StringList, TabDelimitedTextQuotesItemsWithBlanks)
{
    TStringList list(QStringList{"a b", "c"});
    list.SetDelimiter(QLatin1Char('\t'));
    // A blank still forces quoting even with a tab delimiter.
    EXPECT_EQ(list.DelimitedText(), "\"a b\"\tc");
    TStringList back;
    back.SetDelimiter(QLatin1Char('\t'));
    back.SetDelimitedText("x y\t\tz");
    // Blanks split items too, and a blank run swallows the tab after it.
    EXPECT_EQ(back.toStringList(), (QStringList{"x", "y", "z"}));
}

TEST(StringList, NamesValuesAndValueFromIndex)
{
    TStringList list(QStringList{"Kod=12", "plain", "Empty=", "a=b=c"});
    // The name is the text before the first '='. An item without '=' has an empty name.
    EXPECT_EQ(list.Names(0), "Kod");
    EXPECT_EQ(list.Names(1), "");
    EXPECT_EQ(list.Values("KOD"), "12");
    // The value is everything after the first '=', so a=b=c gives b=c, and the lookup ignores
    // case.
    EXPECT_EQ(list.Values("a"), "b=c");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.ValueFromIndex(3), "b=c");
    EXPECT_EQ(list.IndexOfName("empty"), 2);

    // The whole item is rewritten with the name as passed, so Kod=12 becomes kod=13. An unknown
    // name is appended at the end.
    list.SetValues("kod", "13");
    EXPECT_EQ(list.Strings(0), "kod=13");
    list.SetValues("new", "v");
    EXPECT_EQ(list.Strings(list.Count() - 1), "new=v");
    list.SetValues("plain", "x"); // "plain" has no '=': it is not a name
    EXPECT_EQ(list.Values("plain"), "x");
    list.SetValues("Empty", ""); // an empty value removes the pair
    EXPECT_EQ(list.IndexOfName("Empty"), -1);
}

TEST(StringList, SortedListsFollowTheDuplicatesRules)
{
    TStringList list;
    list.SetSorted(true);
    // By default a sorted list ignores duplicates and compares without regard to case, so apple is
    // dropped next to Apple.
    for (const char* s : {"pear", "Apple", "fig", "apple"})
        list.Add(s);
    EXPECT_EQ(items(list), (QStringList{"Apple", "fig", "pear"})); // dupIgnore, case-insensitive
    // Adding an ignored duplicate returns the index of the item already there.
    EXPECT_EQ(list.Add("APPLE"), 0);

    list.SetDuplicates(dupError);
    // With dupError, the throw leaves the count at 3.
    EXPECT_EQ(stringListErrorOf([&] { list.Add("FIG"); }), "String list does not allow duplicates");
    EXPECT_EQ(list.Count(), 3);

    list.SetDuplicates(dupAccept);
    list.Add("fig");
    EXPECT_EQ(items(list), (QStringList{"Apple", "fig", "fig", "pear"}));

    // Once case counts, apple is no longer a duplicate and sorts right after Apple, at index 1.
    list.SetCaseSensitive(true);
    list.SetDuplicates(dupIgnore);
    list.Add("apple");
    EXPECT_EQ(list.IndexOf("apple"), 1);
    EXPECT_EQ(list.IndexOf("APPLE"), -1);
}

TEST(StringList, FindGivesTheFirstMatchOrTheInsertionPoint)
{
    TStringList list(QStringList{"b", "d", "d", "f"});
    list.SetDuplicates(dupAccept);
    list.SetSorted(true);
    struct Case { const char* s; bool found; int index; };
    // Find returns true and the index of the first of several equal items, so D matches index 1.
    // When nothing matches, it returns false and the index where the string would be inserted, for
    // example 4 for g.
    const Case cases[] = {{"a", false, 0}, {"b", true, 0}, {"c", false, 1}, {"D", true, 1}, {"g", false, 4}};
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(list.Find(c.s, index), c.found) << c.s;
        EXPECT_EQ(index, c.index) << c.s;
    }
}

TEST(StringList, SortedListsRefusePositionalChangesWithoutLosingItems)
{
    TStringList list(QStringList{"b", "a"});
    // Turning sorting on sorts the items already present.
    list.SetSorted(true);
    EXPECT_EQ(items(list), (QStringList{"a", "b"}));
    EXPECT_EQ(stringListErrorOf([&] { list.Insert(0, "z"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(stringListErrorOf([&] { list.SetStrings(0, "z"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(stringListErrorOf([&] { list.Move(0, 1); }), "Operation not allowed on sorted list");
    // Each refused operation leaves the items as they were.
    EXPECT_EQ(items(list), (QStringList{"a", "b"}));
}

TEST(StringList, IndexErrorsNameTheIndex)
{
    TStringList list(QStringList{"a"});
    // The message names the index that was refused.
    EXPECT_EQ(stringListErrorOf([&] { list.Strings(1); }), "List index out of bounds (1)");
    EXPECT_EQ(stringListErrorOf([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(stringListErrorOf([&] { list.Insert(2, "x"); }), "List index out of bounds (2)");
    EXPECT_EQ(stringListErrorOf([&] { list.Objects(3); }), "List index out of bounds (3)");
    // Moving to 1 fails on a one-item list because the target must also be an existing index.
    EXPECT_EQ(stringListErrorOf([&] { list.Move(0, 1); }), "List index out of bounds (1)");
    // Insert accepts Count as the index and appends, so 2 was refused above only because the count
    // was 1.
    list.Insert(1, "b"); // at Count appends
    EXPECT_EQ(items(list), (QStringList{"a", "b"}));
}

TEST(StringList, ObjectsTravelWithTheirStrings)
{
    int x = 0, y = 0;
    TStringList list;
    list.AddObject("y", &y);
    list.AddObject("x", &x);
    // After sorting, x's object is still &x: each object stays with its string through Sort, Move
    // and Assign.
    list.Sort();
    EXPECT_EQ(list.Objects(0), &x);
    list.Move(0, 1);
    EXPECT_EQ(list.Objects(1), &x);
    EXPECT_EQ(list.IndexOfObject(&y), 0);
    TStringList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Objects(1), &x);
    EXPECT_TRUE(copy.Equals(list));
}

TEST(StringList, ChangeEventsFireOncePerUpdateBracket)
{
    TStringList list;
    int changing = 0, changed = 0;
    list.OnChanging = [&] { ++changing; };
    list.OnChange = [&] { ++changed; };
    // Outside an update bracket, each change fires OnChanging and OnChange once.
    list.Add("a");
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    list.Delete(0);
    // Inside BeginUpdate nothing fires, and EndUpdate fires each event once for all three changes.
    EXPECT_EQ(changed, 1);
    list.EndUpdate();
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    // Replacing the whole text counts as a single change.
    list.SetText("x\r\ny\r\nz");
    EXPECT_EQ(changed, 3);
    list.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(changed, 3);
}

TEST(StringList, FilesAreCodePage1250WithCrLf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("lines.txt");
    TStringList list(QStringList{"Kód", "Žluťoučký kůň", "€"});
    list.SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is checked byte for byte: code page 1250 text with CRLF after every line, including
    // the last.
    EXPECT_EQ(f.readAll(), QByteArray("K\xF3" "d\r\n\x8Elu\x9Do" "u\xE8k\xFD k\xF9\xF2\r\n\x80\r\n"));
    TStringList back;
    back.LoadFromFile(file);
    EXPECT_EQ(items(back), items(list));
    try {
        back.LoadFromFile(dir.filePath("missing.txt"));
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // The message starts with the quoted path, followed by the reason.
        EXPECT_TRUE(e.message().startsWith("Cannot open file \"" + dir.filePath("missing.txt") + "\". "));
    }
    EXPECT_EQ(items(back), items(list)); // a failed load keeps the lines
}

TEST(StringList, LoadingReadsCodePage1250UnlessTheFileStartsWithTheUtf8Mark)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"mark", QByteArray("\xEF\xBB\xBFP\xC5\x99\xC3\xADli\xC5\xA1\r\nk\xC5\xAF\xC5\x88"), {"Příliš", "kůň"}},
        {"mark, ASCII", QByteArray("\xEF\xBB\xBF" "abc"), {"abc"}},
        {"mark only", QByteArray("\xEF\xBB\xBF"), {}},
        {"UTF-16 LE", QByteArray("\xFF\xFE" "P\0Y\x01\r\0\n\0k\0o\x01", 14), {"Př", "ků"}},
        {"UTF-16 BE", QByteArray("\xFE\xFF" "\0P\x01Y\0\n\0k\x01o", 12), {"Př", "ků"}},
        {"code page 1250", QByteArray("\x8Elu\x9Do" "u\xE8k\xFD\r\nk\xF9\xF2"), {"Žluťoučký", "kůň"}},
        // Code page 1250 whose bytes happen to be valid UTF-8.
        {"looks like UTF-8", QByteArray("V\xDD\x8A" "KA\n\xC8\x8A"), {"VÝŠKA", "ČŠ"}},
        // UTF-8 without the mark is code page 1250 like any other bytes.
        {"no mark", QByteArray("\xC5\xBElu\xC5\xA5\nx"), {"ĹľluĹĄ", "x"}},
        {"ASCII", QByteArray("a\r\nb"), {"a", "b"}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("in.txt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TStringList list;
        list.LoadFromFile(file);
        EXPECT_EQ(items(list), c.lines);
        // LoadFromStream must decode exactly as LoadFromFile does.
        TMemoryStream stream(c.bytes);
        list.LoadFromStream(stream);
        EXPECT_EQ(items(list), c.lines);
    }
    // What a list saves, it loads back.
    TStringList saved;
    // Letters that code page 1250 can hold survive a save and load unchanged.
    saved.Add(QString::fromUtf8("VÝŠKA"));
    saved.Add(QString::fromUtf8("ČŠéšť"));
    saved.SaveToFile(dir.filePath("out.txt"));
    TStringList back;
    back.LoadFromFile(dir.filePath("out.txt"));
    EXPECT_EQ(items(back), items(saved));
}

TEST(StringList, StreamsLoadFromThePosition)
{
    TMemoryStream stream(QByteArray("skip\r\na\r\nb"));
    // Position 6 is past skip and its CRLF, so loading starts at the a line.
    stream.SetPosition(6);
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(items(list), (QStringList{"a", "b"}));
    TMemoryStream out;
    list.SaveToStream(out);
    // SaveToStream also ends every line, including the last, with CRLF.
    EXPECT_EQ(out.bytes(), QByteArray("a\r\nb\r\n"));
}
