// The binary property stream: tags, records, the hand-written fixture.

#include "Exceptions.h"
#include "ObjectsFixture.h"
#include "PropStream.h"
#include "Streams.h"
#include "../MutationTestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <limits>

using namespace plat;
using namespace fixture;

namespace {

// Runs f on a writer over a fresh memory stream and returns that stream's bytes. s.bytes() is
// evaluated before w is destroyed, so the result holds only what the writer has already put into s
// by the time f returns.
QByteArray written(const std::function<void(TWriter&)>& f)
{
    TMemoryStream s;
    TWriter w(s);
    f(w);
    return s.bytes();
}

// Turns hex text into raw bytes. It builds both the values handed to the writer and the payloads
// the reader is expected to return.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Reads the records file from the SORVAMET_TEST_DATA directory. If the file can't be opened it
// returns an empty array, and every caller turns that into a hard failure with
// ASSERT_FALSE(isEmpty()).
QByteArray fixtureBytes()
{
    QFile f(QStringLiteral(SORVAMET_TEST_DATA "/records.bin"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

// Each case writes one value and compares the hex of the whole output, so one byte too many or too
// few fails the case. The integers come in pairs on each side of the points where the expected
// output grows longer: 127/128, -128 and -32768, 32767-range/32768, and 1<<32.
TEST(PropStream, WriterUsesTheSmallestTagForEachValue)
{
    struct Case {
        std::function<void(TWriter&)> write;
        const char* bytes;
    };
    // The idents "false" and "True" expect the same bytes as WriteBoolean(false) and
    // WriteBoolean(true), so those words are written as the boolean tags whatever their
    // capitalisation. "nil" likewise matches WriteValue(vaNil).
    const Case cases[] = {
        {[](TWriter& w) { w.WriteListBegin(); }, "01"},
        {[](TWriter& w) { w.WriteListEnd(); }, "00"},
        {[](TWriter& w) { w.WriteInteger(0); }, "0200"},
        {[](TWriter& w) { w.WriteInteger(-128); }, "0280"},
        {[](TWriter& w) { w.WriteInteger(127); }, "027f"},
        {[](TWriter& w) { w.WriteInteger(128); }, "038000"},
        {[](TWriter& w) { w.WriteInteger(-32768); }, "030080"},
        {[](TWriter& w) { w.WriteInteger(32768); }, "0400800000"},
        {[](TWriter& w) { w.WriteInteger(-2147483648LL); }, "0400000080"},
        {[](TWriter& w) { w.WriteInteger(1LL << 32); }, "130000000001000000"},
        {[](TWriter& w) { w.WriteFloat(1.0L); }, "050000000000000080ff3f"},
        {[](TWriter& w) { w.WriteFloat(-2.5L); }, "0500000000000000a000c0"},
        {[](TWriter& w) { w.WriteFloat(0.0L); }, "0500000000000000000000"},
        {[](TWriter& w) { w.WriteString(QStringLiteral("Ab")); }, "06024162"},
        {[](TWriter& w) { w.WriteString(QStringLiteral("Žluť")); }, "06048e6c759d"},
        {[](TWriter& w) { w.WriteIdent(QStringLiteral("alLeft")); }, "0706616c4c656674"},
        {[](TWriter& w) { w.WriteIdent(QStringLiteral("false")); }, "08"},
        {[](TWriter& w) { w.WriteIdent(QStringLiteral("True")); }, "09"},
        {[](TWriter& w) { w.WriteIdent(QStringLiteral("nil")); }, "0d"},
        {[](TWriter& w) { w.WriteIdent(QStringLiteral("Null")); }, "00"},
        {[](TWriter& w) { w.WriteBoolean(false); }, "08"},
        {[](TWriter& w) { w.WriteBoolean(true); }, "09"},
        {[](TWriter& w) { w.WriteBinary(hex("00ff")); }, "0a0200000000ff"},
        {[](TWriter& w) { w.WriteSet(0b101, typeInfoOf<TTestOptions>()); }, "0b06746f426f6c6407746f556e64657200"},
        {[](TWriter& w) { w.WriteSet(0, typeInfoOf<TTestOptions>()); }, "0b00"},
        {[](TWriter& w) { w.WriteValue(vaNil); }, "0d"},
        {[](TWriter& w) { w.WriteWideString(QStringLiteral("Ω")); }, "1201000000a903"},
        {[](TWriter& w) { w.WriteStr(QStringLiteral("Font.Name")); }, "09466f6e742e4e616d65"},
    };
    // The expected hex is streamed into the failure message, so a failing case is named by its
    // bytes.
    for (const Case& c : cases)
        EXPECT_EQ(written(c.write).toHex(), QByteArray(c.bytes)) << c.bytes;
}

TEST(PropStream, LongTextsTakeTheLongStringTag)
{
    // The text is 300 one-byte characters. The test expects a five-byte header followed by the 300
    // text bytes, so 305 bytes in all.
    const QString text(300, u'x');
    const QByteArray bytes = written([&](TWriter& w) { w.WriteString(text); });
    EXPECT_EQ(bytes.left(5).toHex(), "0c2c010000");
    EXPECT_EQ(bytes.size(), 305);
}

TEST(PropStream, CollectionsAreListsOfItemProperties)
{
    // Each of the two items gets one property set away from its default. The expected record for
    // each item therefore carries only that one property.
    TCollection items(TTestItem::StaticClass());
    auto* a = items.Add<TTestItem>();
    a->SetLabel("a");
    items.Add<TTestItem>()->SetWeight(2);
    const QByteArray bytes = written([&](TWriter& w) { w.WriteCollection(&items); });
    // 0e | 01 "Label" "a" 00 | 01 "Weight" int8 2 00 | 00
    EXPECT_EQ(bytes.toHex(), QByteArray("0e01054c6162656c0601610001065765696768740202" "0000"));
    // A null collection is still written, as an empty list, rather than being left out of the
    // stream.
    EXPECT_EQ(written([](TWriter& w) { w.WriteCollection(nullptr); }).toHex(), "0e00");
}

// Writes one value of every kind inside a list, then reads them back in the same order with the
// matching read calls. Any read that takes too many or too few bytes shifts every later value, and
// the final AtEnd check catches that.
TEST(PropStream, ReaderReadsBackEveryTag)
{
    TMemoryStream s;
    {
        // The writer lives in its own block, so it is destroyed before the stream is rewound and
        // read.
        TWriter w(s);
        w.WriteListBegin();
        // The integers cover every width up to qint64's minimum, which has no positive counterpart
        // and so is the hardest value to read back exactly.
        for (qint64 v : {0LL, -1LL, 300LL, -70000LL, 1LL << 40, std::numeric_limits<qint64>::min()})
            w.WriteInteger(v);
        w.WriteFloat(3.25L);
        w.WriteFloat(1.0L / 3.0L);
        w.WriteString("short");
        w.WriteString(QString(400, u'č'));
        w.WriteWideString(QStringLiteral("日本"));
        w.WriteIdent("alClient");
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteBinary(hex("deadbeef"));
        w.WriteSet(0b110, typeInfoOf<TTestOptions>());
        w.WriteValue(vaNil);
        w.WriteListEnd();
    }
    // Rewinds to the start; without this the reader would begin at the stream's end.
    s.SetPosition(0);
    TReader r(s);
    r.ReadListBegin();
    for (qint64 v : {0LL, -1LL, 300LL, -70000LL, 1LL << 40, std::numeric_limits<qint64>::min()})
        EXPECT_EQ(r.ReadInteger(), v);
    EXPECT_EQ(r.ReadFloat(), 3.25L);
    EXPECT_EQ(r.ReadFloat(), 1.0L / 3.0L);
    EXPECT_EQ(r.ReadString(), "short");
    EXPECT_EQ(r.ReadString(), QString(400, u'č'));
    EXPECT_EQ(r.ReadWideString(), QStringLiteral("日本"));
    EXPECT_EQ(r.ReadIdent(), "alClient");
    EXPECT_TRUE(r.ReadBoolean());
    // A boolean written as false is read here as the ident "False", while true is read with
    // ReadBoolean. The reader therefore accepts the boolean tags either way.
    EXPECT_EQ(r.ReadIdent(), "False");
    EXPECT_EQ(r.ReadBinary(), hex("deadbeef"));
    EXPECT_EQ(r.ReadSet(typeInfoOf<TTestOptions>()), 0b110u);
    EXPECT_EQ(r.ReadIdent(), "nil");
    // EndOfList reports true just before the terminator, without consuming it; ReadListEnd then
    // takes it.
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_TRUE(r.AtEnd());
}

TEST(PropStream, ExtendedFloatsRoundTrip)
{
    const long double values[] = {0.0L, -0.0L, 1.0L, -1.0L, 0.1L, 1e300L, 1e-300L, 1e4000L, 1e-4940L,
                                  std::numeric_limits<long double>::max(), std::numeric_limits<long double>::denorm_min()};
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the separate signbit check is what catches a lost
    // sign on negative zero. The values also reach max and denorm_min, the two ends of the long
    // double range.
    for (long double v : values) {
        unsigned char buf[10];
        encodeExtended(v, buf);
        const long double back = decodeExtended(buf);
        EXPECT_EQ(back, v);
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    unsigned char buf[10];
    // Infinity and NaN are checked by their class only, because a NaN never compares equal, not
    // even to itself.
    encodeExtended(std::numeric_limits<long double>::infinity(), buf);
    EXPECT_TRUE(std::isinf(decodeExtended(buf)));
    encodeExtended(std::numeric_limits<long double>::quiet_NaN(), buf);
    EXPECT_TRUE(std::isnan(decodeExtended(buf)));
}

TEST(PropStream, HandWrittenRecordsReadIntoAnObject)
{
    const QByteArray bytes = fixtureBytes();
    // Stops the test here when the records file is missing, instead of reading an empty stream.
    ASSERT_FALSE(bytes.isEmpty());
    TComponent root(nullptr);
    TTestObject o(&root);
    TTestObject target(&root);
    target.SetName("Target");
    // Link points at target before the read and is expected to be null afterwards, so reading the
    // records changes it. No FixupReferences call follows in this test.
    o.SetLink(&target);
    TMemoryStream s(bytes);
    TReader r(s);
    r.SetRoot(&root);
    r.ReadProperties(&o);
    EXPECT_EQ(o.IntValue(), -5);
    EXPECT_EQ(o.BigValue(), 70000);
    EXPECT_EQ(o.ByteValue(), 200);
    EXPECT_EQ(o.CharValue(), 'x');
    EXPECT_FALSE(o.Flag());
    EXPECT_EQ(o.Kind(), tkdOdd);
    // The set is compared as a whole, so an extra element read from the stream fails the test just
    // as a missing one does.
    EXPECT_EQ(o.Options(), (TTestOptions{toBold, toUnder}));
    EXPECT_EQ(o.Ratio(), 2.5);
    EXPECT_EQ(o.Text(), QStringLiteral("Žluťoučký kůň"));
    EXPECT_EQ(o.Caption(), QString(300, u'L'));
    EXPECT_EQ(o.Wide(), QStringLiteral("Ωμέγα"));
    EXPECT_EQ(o.Value().type(), varBoolean);
    EXPECT_TRUE(o.Value().toBoolean());
    EXPECT_EQ(o.Sub()->Size(), 300);
    EXPECT_EQ(o.Sub()->Name(), "Tahoma");
    EXPECT_EQ(o.Link(), nullptr);
    EXPECT_EQ(o.lines, (QStringList{"first", "second"}));
    EXPECT_EQ(o.blob, hex("0001feff"));
    ASSERT_EQ(o.Items()->Count(), 2);
    EXPECT_EQ(static_cast<TTestItem*>(o.Items()->Items(0))->Label(), "one");
    EXPECT_EQ(static_cast<TTestItem*>(o.Items()->Items(0))->Weight(), 1);
    EXPECT_EQ(static_cast<TTestItem*>(o.Items()->Items(1))->Label(), QStringLiteral("dvě"));
}

TEST(PropStream, WrittenPropertiesReadBackIntoAFreshObject)
{
    TComponent root(nullptr);
    root.SetName("Root");
    TTestObject source(&root);
    TTestObject target(&root);
    target.SetName("Target");
    source.SetIntValue(1234567);
    // -(1<<50) needs more than 32 bits, so it must survive as a 64-bit integer.
    source.SetBigValue(-(1LL << 50));
    source.SetWideCharValue(QChar(0x03A9));
    source.SetFlag(false);
    source.SetKind(tkdFancy);
    source.SetOptions({toItalic});
    // 0xFF00000F cast to qint32 is negative (-16777201). This checks that the colour keeps its
    // sign through the stream.
    source.SetColor(qint32(0xFF00000F));
    source.SetRatio(-0.125);
    source.SetExtValue(1.0L / 7.0L);
    source.SetMoney(12.5);
    source.SetText(QStringLiteral("ěščř"));
    source.SetWide(QStringLiteral("Ωμ"));
    source.SetValue(Variant(QStringLiteral("v")));
    source.Sub()->SetSize(14);
    source.SetLink(&target);
    source.SetEdge(1, 7.5);
    source.lines = {"a", "b"};
    source.blob = hex("01");
    source.Items()->Add<TTestItem>()->SetLabel("only");

    TMemoryStream s;
    {
        TWriter w(s);
        w.SetRoot(&root);
        w.WriteProperties(&source);
    }
    s.SetPosition(0);
    TTestObject copy(&root);
    TReader r(s);
    r.SetRoot(&root);
    // BeginReferences is called before ReadProperties and FixupReferences after it. Between the
    // two, links named in the stream are held back, which the check on Link being null shows.
    r.BeginReferences();
    r.ReadProperties(&copy);
    EXPECT_EQ(copy.Link(), nullptr); // references wait for the fix-up
    r.FixupReferences();

    EXPECT_EQ(copy.IntValue(), 1234567);
    EXPECT_EQ(copy.BigValue(), -(1LL << 50));
    EXPECT_EQ(copy.WideCharValue(), QChar(0x03A9));
    EXPECT_FALSE(copy.Flag());
    EXPECT_EQ(copy.Kind(), tkdFancy);
    EXPECT_EQ(copy.Options(), TTestOptions{toItalic});
    EXPECT_EQ(copy.Color(), qint32(0xFF00000F));
    EXPECT_EQ(copy.Ratio(), -0.125);
    EXPECT_EQ(copy.ExtValue(), 1.0L / 7.0L);
    EXPECT_EQ(copy.Money(), 12.5);
    EXPECT_EQ(copy.Text(), QStringLiteral("ěščř"));
    EXPECT_EQ(copy.Wide(), QStringLiteral("Ωμ"));
    EXPECT_EQ(copy.Value().toString(), "v");
    EXPECT_EQ(copy.Sub()->Size(), 14);
    // Only after the fix-up does the name in the stream resolve to target, found through the root
    // set on the reader.
    EXPECT_EQ(copy.Link(), &target);
    EXPECT_EQ(copy.Edge(1), 7.5);
    EXPECT_EQ(copy.lines, (QStringList{"a", "b"}));
    EXPECT_EQ(copy.blob, hex("01"));
    ASSERT_EQ(copy.Items()->Count(), 1);
    EXPECT_EQ(static_cast<TTestItem*>(copy.Items()->Items(0))->Label(), "only");
}

TEST(PropStream, DefaultsAndUnstoredPropertiesAreLeftOut)
{
    TTestObject o(nullptr);
    // Even with the collection cleared, the writer is expected to emit Items.
    o.Items()->Clear();
    const QByteArray bytes = written([&](TWriter& w) { w.WriteProperties(&o); });
    TMemoryStream s(bytes);
    TReader r(s);
    QStringList names;
    // Takes name and value pairs until the stream runs out. ReadStr takes the name and SkipValue
    // passes over the value, whatever its kind, so the value types don't need to be known here.
    while (!r.AtEnd()) {
        names << r.ReadStr();
        r.SkipValue();
    }
    // Ordinals without a declared default are always written; Name (not
    // stored), ReadOnlyValue (no setter) and the handler never; empty
    // strings and zero floats not.
    EXPECT_EQ(names, (QStringList{"IntValue", "BigValue", "WideCharValue", "Sub.Name", "Items"}));
}

TEST(PropStream, AnAncestorDecidesWhatDiffers)
{
    TTestObject ancestor(nullptr);
    TTestObject o(nullptr);
    // IntValue and lines match the ancestor, so they are left out. Properties that the writer
    // emits with no ancestor, such as BigValue, also match here and are expected to be left out
    // too. Only Text and Sub.Size differ, so only they remain.
    ancestor.SetIntValue(5);
    o.SetIntValue(5);
    o.SetText("changed");
    o.Sub()->SetSize(11);
    ancestor.lines = {"same"};
    o.lines = {"same"};
    const QByteArray bytes = written([&](TWriter& w) {
        w.SetAncestor(&ancestor);
        w.WriteProperties(&o);
    });
    TMemoryStream s(bytes);
    TReader r(s);
    QStringList names;
    while (!r.AtEnd()) {
        names << r.ReadStr();
        r.SkipValue();
    }
    EXPECT_EQ(names, (QStringList{"Text", "Sub.Size"}));
    // The definer sees the ancestor too: a differing list is written.
    o.lines = {"other"};
    const QByteArray again = written([&](TWriter& w) {
        w.SetAncestor(&ancestor);
        w.WriteProperties(&o);
    });
    // The name is searched for with its one-byte length prefix, 5 for "Lines", so that a match
    // inside another string does not count.
    EXPECT_TRUE(again.contains("\x05Lines"));
}

TEST(PropStream, BrokenInputRaisesReadErrors)
{
    struct Case {
        const char* bytes;
        const char* message;
    };
    // Each is one record for a TTestObject.
    const Case cases[] = {
        {"08496e7456616c7565", "Stream read error"},                 // name, no value
        {"08496e7456616c756504ff", "Stream read error"},             // truncated int32
        {"08496e7456616c756563", "Invalid property value"},          // unknown tag
        {"0454657874 0cffffff7f41", "Stream read error"},            // long string longer than the stream
        {"0454657874 12ffffff7f", "Stream read error"},              // wide string longer than the stream
        {"044b696e64 0703626164", "Invalid property value"},         // unknown enumeration name
        {"074f7074696f6e73 0b03626164 00", "Invalid property value"},// unknown set element
        {"074d697373696e67 0200", "Property Missing does not exist"},
        {"084e6f537563682e58 0200", "Invalid property path"},        // NoSuch.X
    };
    for (const Case& c : cases) {
        TTestObject o(nullptr);
        // Spaces in the hex texts only separate name and value for readability; they are removed
        // before decoding.
        TMemoryStream s(QByteArray::fromHex(QByteArray(c.bytes).replace(' ', "")));
        TReader r(s);
        try {
            r.ReadProperties(&o);
            ADD_FAILURE() << c.bytes;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.bytes;
            // Each case must match the message and also throw a filer or stream error class. A
            // generic exception with the right text would fail this check.
            EXPECT_TRUE(e.inheritsFrom("EFilerError") || e.inheritsFrom("EStreamError")) << c.bytes;
        }
    }
}

TEST(PropStream, DeeplyNestedListsAreRefusedNotRecursedInto)
{
    // Every byte is the list-begin tag from the first test's table, so a reader that recursed once
    // per level would nest 100000 deep. The test instead expects an EReadError.
    QByteArray bytes(100000, '\x01');
    TMemoryStream s(bytes);
    TReader r(s);
    EXPECT_THROW(r.SkipValue(), EReadError);
}

TEST(PropStream, UnknownReferencesStayUnset)
{
    TComponent root(nullptr);
    TTestObject o(&root);
    // The Link value names no component under root. Fixing up references afterwards leaves Link
    // unset rather than throwing.
    TMemoryStream s(QByteArray::fromHex("044c696e6b 0707556e6b6e6f776e"));
    TReader r(s);
    r.SetRoot(&root);
    r.ReadProperties(&o);
    r.FixupReferences();
    EXPECT_EQ(o.Link(), nullptr);
}

TEST(PropStream, AnIndependentReaderAgreesWithTheWriter)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // The test is skipped, not failed, when the interpreter is not at that path.
    if (!QFile::exists(python))
        GTEST_SKIP() << "no /usr/bin/python3";
    TComponent root(nullptr);
    TTestObject target(&root);
    target.SetName("Target");
    TTestObject o(&root);
    o.SetIntValue(-300);
    o.SetBigValue(1LL << 33);
    o.SetKind(tkdOdd);
    o.SetOptions({toBold, toItalic});
    o.SetRatio(2.5);
    o.SetText(QStringLiteral("Žluť"));
    o.SetWide(QStringLiteral("Ω"));
    o.SetCaption(QString(256, u'c'));
    o.SetFlag(false);
    o.SetLink(&target);
    o.lines = {"x"};
    o.blob = hex("abcd");
    o.Items()->Add<TTestItem>()->SetLabel("i");

    // The process id in the file name keeps concurrent runs from writing the same temporary file.
    const QString path = QDir::temp().filePath(QStringLiteral("objects_records_%1.bin").arg(QCoreApplication::applicationPid()));
    {
        // The file stream lives in an inner block, so it is closed before the Python script opens
        // the file.
        TFileStream f(path, fmCreate);
        TWriter w(f);
        w.SetRoot(&root);
        w.WriteProperties(&o);
    }
    QProcess p;
    p.start(python, {QStringLiteral(SORVAMET_TEST_DATA "/read_records.py"), path});
    // A timeout of -1 means wait for the script to finish with no time limit.
    ASSERT_TRUE(p.waitForFinished(-1));
    // The file is removed before the exit code is checked, so a failed assertion does not leave it
    // behind.
    QFile::remove(path);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // SkipEmptyParts drops the empty piece after the final newline, so the result can be compared
    // line for line.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        "IntValue=-300",
        "BigValue=8589934592",
        "WideCharValue=W\"Ž\"",
        "Flag=False",
        "Kind=tkdOdd",
        "Options=[toBold,toItalic]",
        "Ratio=2.5",
        "Text=\"Žluť\"",
        "Wide=W\"Ω\"",
        "Caption=L\"" + QString(256, u'c') + "\"",
        "Sub.Name=\"Arial\"",
        "Link=Target",
        "Items={<Label=\"i\">}",
        "Lines=(\"x\")",
        "Blob=bin:abcd",
    };
    EXPECT_EQ(lines, expected);
}

// ---------------------------------------------------------------- damaged streams

namespace {

// Values one after another, as a variant reader meets them.
QByteArray everyVariantTag()
{
    // Writes values with no enclosing list, as a stream of separate variants. It ends with the nil
    // and null values.
    return written([](TWriter& w) {
        for (qint64 v : {0LL, -1LL, 300LL, -70000LL, 1LL << 40})
            w.WriteInteger(v);
        w.WriteFloat(3.25L);
        w.WriteString("short");
        w.WriteString(QString(300, u'x'));
        w.WriteWideString(QStringLiteral("日本"));
        w.WriteBoolean(false);
        w.WriteValue(vaNil);
        w.WriteValue(vaNull);
    });
}

// Wraps each tag kind in a single list, so a mutation can damage the list's structure as well as
// its values.
QByteArray everyTagList()
{
    return written([](TWriter& w) {
        w.WriteListBegin();
        for (qint64 v : {0LL, -1LL, 300LL, -70000LL, 1LL << 40})
            w.WriteInteger(v);
        w.WriteFloat(3.25L);
        w.WriteString("short");
        w.WriteWideString(QStringLiteral("日本"));
        w.WriteIdent("alClient");
        w.WriteBoolean(true);
        w.WriteBinary(hex("deadbeef"));
        w.WriteSet(0b110, typeInfoOf<TTestOptions>());
        w.WriteValue(vaNil);
        w.WriteListEnd();
    });
}

// Registers a component named Target under root, so a link in the records has a name it can
// resolve to.
void readIntoObject(const QByteArray& bytes)
{
    TComponent root(nullptr);
    TTestObject o(&root);
    TTestObject target(&root);
    target.SetName("Target");
    TMemoryStream s(bytes);
    TReader r(s);
    r.SetRoot(&root);
    r.ReadProperties(&o);
}

// Reads variants until the stream is used up; the first exception ends the run for that input.
void readVariants(const QByteArray& bytes)
{
    TMemoryStream s(bytes);
    TReader r(s);
    while (!r.AtEnd())
        (void)r.ReadVariant();
}

// Skips values until the stream is used up. It exercises SkipValue on its own, apart from any
// property setter.
void skipValues(const QByteArray& bytes)
{
    TMemoryStream s(bytes);
    TReader r(s);
    while (!r.AtEnd())
        r.SkipValue();
}

} // namespace

// Three mutation runs, each with its own inputs and reader. Each run must see more than 100 inputs
// accepted, and the object run must also see more than 100 refused, so the mutations demonstrably
// reach both outcomes.
TEST(PropStream, MutatedStreamsReadOrRaiseReadErrors)
{
    const QByteArray records = fixtureBytes();
    ASSERT_FALSE(records.isEmpty());
    const auto tokens = mutation::binaryTokens();
    const auto objects = mutation::runMutations({records}, 3000, 20261210, tokens, readIntoObject);
    EXPECT_GT(objects.accepted, 100);
    EXPECT_GT(objects.refused, 100);
    const auto variants = mutation::runMutations({everyVariantTag()}, 1500, 7, tokens, readVariants);
    EXPECT_GT(variants.accepted, 100);
    const auto skipped = mutation::runMutations({everyTagList(), records}, 1500, 8, tokens, skipValues);
    EXPECT_GT(skipped.accepted, 100);
}
