/*
 * Exercises the zdXML reader, writer and tree through memory streams, temporary files and external
 * parsers. The areas covered are escaping, attribute editing on an item's Text, tree moves,
 * refusal of broken input, indented and compact output, paging of Unloadable items, streamed
 * children and variant-to-text conversion. The helpers save a document to bytes and read it back
 * either whole (loadAll) or partly (loadPart). In a partial load the document keeps the stream, so
 * that LoadItem can read the children of Unloadable items later. Many checks compare a text dump
 * of the tree before and after a save-and-load round trip. The last tests feed damaged documents
 * and accept only a successful load or the reader's own exception types.
 */
#include "zdXML.h"

#include "DateUtils.h"
#include "Files.h"
#include "FormatSettings.h"
#include "Streams.h"
#include "Variant.h"
#include "zdToolRunner.h"
#include "../MutationTestUtil.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Serialises the whole tree into an in-memory stream. Tests compare these bytes exactly, so any
// change in the writer's spacing or escaping shows up as a failure.
QByteArray save(TzdXMLDocument& doc)
{
    plat::TMemoryStream stream;
    doc.SaveToStream(stream);
    return stream.bytes();
}

// The stream lives only for this call, so nothing can be paged in later: Unloadable items come
// back already Loaded, as the paging test checks at its end.
void loadAll(TzdXMLDocument& doc, const QByteArray& bytes)
{
    plat::TMemoryStream stream(bytes);
    doc.LoadFromStream(stream);
}

// Passing true and a unique_ptr hands the stream to the document. Unloadable items then stay empty
// with Loaded false until LoadItem reads their children from that stream.
void loadPart(TzdXMLDocument& doc, const QByteArray& bytes)
{
    doc.LoadFromStream(std::make_unique<plat::TMemoryStream>(bytes), true);
}

// The tree as text, for comparing documents.
QByteArray dump(const TzdXMLItem* item, int level = 0)
{
    // One line per item: the name and the raw, still escaped Text, indented one blank per level.
    // Value is left out, so trees that differ only in Value dump the same.
    QByteArray out = QByteArray(level, ' ') + item->Name + " [" + item->Text + "]\n";
    for (int i = 0; i < item->Count(); ++i)
        out += dump(item->GetItem(i), level + 1);
    return out;
}

// The header the writer emits before the root element; the reader refuses a document that lacks a
// header (see BrokenDocumentsAreInvalidFileFormat).
const QByteArray kHeader = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

} // namespace

// --- escaping ---------------------------------------------------------------

TEST(zdXMLEscape, ReplacesTheSevenCharactersByDecimalReferences)
{
    // The NUL cases give an explicit length, because a plain literal would end at the NUL. Tab and
    // UTF-8 bytes pass through unchanged, while CR and LF become &#13; and &#10;. Other control
    // bytes come out as 983040 plus their value: 0x01 gives &#983041; and 0x1f gives &#983071;.
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"a&b", "a&#38;b"},
        {"\"<>", "&#34;&#60;&#62;"},
        {"line\r\nnext", "line&#13;&#10;next"},
        {QByteArray("a\0b", 3), "a&#0;b"},
        // The same NUL in a long text has the same single form.
        {QByteArray("0123456789012345678901234567890123456789\0", 41),
         "0123456789012345678901234567890123456789&#0;"},
        // Every ampersand is escaped, so a literal "&quot;" survives.
        {"say &quot;hi&quot;", "say &#38;quot;hi&#38;quot;"},
        {"tab\tand \xc3\xa9", "tab\tand \xc3\xa9"},
        // Other control bytes have no XML form of their own.
        {"a\x01" "b\x1f\x0b", "a&#983041;b&#983071;&#983051;"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zdXMLEscape(c.in), c.out) << c.in.toStdString();
}

TEST(zdXMLUnescape, DecodesReferencesAndNamedEntities)
{
    // References above 255 decode to UTF-8 bytes, and x or X marks hexadecimal. 0xF0001 equals
    // 983041, so it decodes like the escaped control byte. 983049 is tab plus 983040, and because
    // tab is never escaped that way it stays a real character. Values that are no character
    // (55296, or 1114112 and above) give the replacement bytes.
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"&#65;&lt;x&gt;", "A<x>"},
        {"&#321;", "\xc5\x81"},   // above 255: the character, in UTF-8
        {"&#8211;", "\xe2\x80\x93"},
        {"&#128512;", "\xf0\x9f\x98\x80"},
        {"&#200;", "\xc3\x88"},    // every reference is a character
        {"&#160;x", "\xc2\xa0x"},
        {"&#x27;&#X41;&#x20AC;&#x1F600;", "'A\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"&#xd;&#xA;&#x9;", "\r\n\t"},
        {"&#xF0001;", "\x01"},     // hexadecimal as decimal
        {"&#x110000;", "\xef\xbf\xbd"},
        {"&#983041;", "\x01"},     // an escaped control byte
        {"&#983049;", "\xf3\xb0\x80\x89"}, // tab is no escaped control byte
        {"&#55296;&#1114112;", "\xef\xbf\xbd\xef\xbf\xbd"}, // no character
        {"&#-191;", "A"},
        {"&quot;&amp;&apos;", "\"&'"},
        {"&foo; & x", "&foo; & x"}, // other ampersands stay
        {"&#38;#65;", "&#65;"},    // a replacement is not scanned again
        {"tail &#12", "tail &#12"}, // no semicolon: stays as it is
        {"&#0;", QByteArray(1, '\0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zdXMLUnescape(c.in), c.out) << c.in.toStdString();
}

TEST(zdXMLUnescape, ReferenceThatIsNoNumberIsAConversionError)
{
    // Each of these has a semicolon but no valid number in its base. That makes it an error,
    // unlike the reference without a semicolon above, which is kept as text.
    for (const char* text : {"&#99999999999;", "&#x;", "&#xG1;", "&#x-41;", "&#4a;", "&#x80000001;"})
        EXPECT_THROW(zdXMLUnescape(text), plat::EConvertError) << text;
}

// All 256 byte values, a prefix of control bytes only and text that already looks escaped must
// come back byte for byte through one attribute. This includes NUL, which other parsers reject
// (see the note above OutputPassesXmllintAndReadsBackEqual).
TEST(zdXMLEscape, EveryByteRoundTripsThroughAnAttribute)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // all.left(20) holds bytes 0 to 19, all of them control bytes.
    for (const QByteArray& value : {all, all.left(20), QByteArray("&quot;&amp;&#65;")}) {
        TzdXMLDocument doc;
        doc.Root()->Name = "root";
        doc.Root()->SetAttr("v", value);
        TzdXMLDocument back;
        loadAll(back, save(doc));
        EXPECT_EQ(back.Root()->GetAttr("v"), value);
    }
}

// Bytes 1 to 31, after text with multibyte characters, must still save to a file that xmllint
// accepts. The same bytes must then load back unchanged through the reader.
TEST(zdXMLEscape, ControlBytesAndWideCharactersGiveWellFormedXml)
{
    if (!zdtest::toolAvailable(QStringLiteral("xmllint")))
        GTEST_SKIP() << "xmllint is not installed";
    // Multibyte UTF-8 text first, so that escaped control bytes sit after wide characters in the
    // same value.
    QByteArray value = QStringLiteral("Pomlčka – ").toUtf8();
    for (int b = 1; b < 32; ++b)
        value += static_cast<char>(b);
    TzdXMLDocument doc;
    doc.Root()->Name = "root";
    doc.Root()->SetAttr("v", value);
    const QByteArray bytes = save(doc);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("c.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // With --noout, xmllint only parses, so a nonzero exit code means the output is not
    // well-formed; the reason is in err.
    const zdtest::ToolResult lint = zdtest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    TzdXMLDocument back;
    loadAll(back, bytes);
    EXPECT_EQ(back.Root()->GetAttr("v"), value);
}

// --- attributes -------------------------------------------------------------

TEST(zdXMLItem, SetAttrReplacesInPlaceOrAppends)
{
    // SetAttr looks the name up without regard to case and replaces the pair where it stands, name
    // included, so b="2" becomes B="3" in second place. GetAttr of a missing name gives "", the
    // same as an empty value, so AttrExists is the way to tell the two apart.
    TzdXMLItem item;
    item.Text = "a=\"1\" b=\"2\"";
    item.SetAttr("B", "3");
    EXPECT_EQ(item.Text, "a=\"1\" B=\"3\"");
    EXPECT_EQ(item.GetAttr("a"), "1");
    EXPECT_EQ(item.GetAttr("A"), "1");
    EXPECT_TRUE(item.AttrExists("b"));
    EXPECT_FALSE(item.AttrExists("c"));
    EXPECT_EQ(item.GetAttr("c"), "");

    TzdXMLItem empty;
    // On empty Text the first attribute has no leading blank; later ones follow after a single
    // blank.
    empty.SetAttr("B", "3");
    EXPECT_EQ(empty.Text, "B=\"3\"");
    // Values are escaped on the way in: <, & and > become decimal references.
    empty.SetAttr("c", "<&>");
    EXPECT_EQ(empty.Text, "B=\"3\" c=\"&#60;&#38;&#62;\"");
}

TEST(zdXMLItem, ValueHoldingAnotherAttributesNameIsNotTakenForIt)
{
    TzdXMLItem item;
    // The title's value contains " b=". A plain text search for b= would land inside those quotes,
    // so this checks that the lookup skips quoted values both when reading and when replacing b.
    item.SetAttr("title", "a b=");
    item.SetAttr("b", "2");
    EXPECT_EQ(item.GetAttr("b"), "2");
    item.SetAttr("b", "3");
    EXPECT_EQ(item.GetAttr("title"), "a b=");
    EXPECT_EQ(item.GetAttr("b"), "3");
    EXPECT_EQ(item.Text, "title=\"a b=\" b=\"3\"");
}

TEST(zdXMLItem, StreamPosKeepsFortyBits)
{
    TzdXMLItem item;
    // The cases are 0, a value beyond 32 bits, and 2^40 - 1 = 1099511627775, the largest value
    // that fits in forty bits.
    for (qint64 pos : {qint64(0), qint64(3000000000LL), (qint64(1) << 40) - 1}) {
        item.SetStreamPos(pos);
        EXPECT_EQ(item.GetStreamPos(), pos);
    }
}

TEST(zdXMLItem, AddItemMovesAndFindIgnoresCase)
{
    TzdXMLItem root;
    // Add creates a child owned by root. AddItem on a child already in root's list moves it to the
    // end, so [a, Beta] becomes [Beta, a].
    TzdXMLItem* a = root.Add();
    a->Name = "a";
    TzdXMLItem* b = root.Add();
    b->Name = "Beta";
    root.AddItem(a); // adding to its own parent moves it to the end
    EXPECT_EQ(root.IndexOf(a), 1);
    // Find returns the index of a case-insensitive match. FindOrAdd appends the name when it is
    // missing, which gives three children.
    EXPECT_EQ(root.Find("BETA"), 0);
    EXPECT_EQ(root.FindOrAdd("gamma")->Name, "gamma");
    EXPECT_EQ(root.Count(), 3);

    TzdXMLItem other;
    // Inserting b into another parent first removes it from root, which drops to two children.
    other.InsertItem(0, b);
    EXPECT_EQ(b->Parent(), &other);
    EXPECT_EQ(root.Count(), 2);
    // Deleting a unlinks it from root, so only gamma is left. An index out of range throws
    // EListError rather than giving null.
    delete a; // a freed item leaves its parent's list
    EXPECT_EQ(root.Count(), 1);
    EXPECT_THROW(root.GetItem(5), plat::EListError);
}

// --- reading ----------------------------------------------------------------

TEST(zdXMLReader, ChildlessFormsAndCaseInsensitiveEndTags)
{
    // All three self-closing forms, with or without attributes and with or without a blank before
    // '/', give an element with no children.
    for (const char* body : {"<a x=\"1\"/>", "<a/>", "<a />"}) {
        TzdXMLDocument doc;
        loadAll(doc, kHeader + body);
        EXPECT_EQ(doc.Root()->Name, "a") << body;
        EXPECT_EQ(doc.Root()->Count(), 0) << body;
    }
    TzdXMLDocument doc;
    // The end tag is matched to the open element without regard to case, so </A> closes <a>.
    loadAll(doc, kHeader + "<a><b/></A>");
    ASSERT_EQ(doc.Root()->Count(), 1);
    EXPECT_EQ(doc.Root()->GetItem(0)->Name, "b");
}

TEST(zdXMLReader, BrokenDocumentsAreInvalidFileFormat)
{
    // Each input must end in TzdInvalidXMLException with this fixed message. Wrongly accepting an
    // input is reported through ADD_FAILURE, and any other exception type fails the test.
    const QByteArray cases[] = {
        kHeader + "<a><b/></c>",        // end tag of another element
        kHeader + "<a><b/>",            // data ends inside open elements
        kHeader + "<a><b x=\"1\"",      // data ends inside a tag
        kHeader + "<a <b/></a>",        // '<' inside a tag
        "<root/>",                      // no header
    };
    for (const QByteArray& xml : cases) {
        TzdXMLDocument doc;
        try {
            loadAll(doc, xml);
            ADD_FAILURE() << "accepted: " << xml.toStdString();
        } catch (const TzdInvalidXMLException& e) {
            EXPECT_EQ(e.message(), "Invalid file format");
            EXPECT_STREQ(e.className(), "TzdInvalidXMLException");
        }
    }
}

TEST(zdXMLReader, TextBetweenTagsCommentsAndByteOrderMarkAreSkipped)
{
    TzdXMLDocument doc;
    // The input starts with the UTF-8 byte order mark. The text hello between tags is dropped
    // rather than stored in Value.
    loadAll(doc, "\xEF\xBB\xBF" + kHeader + "<!-- a > b --><a>hello<!-- -- ---><!-- x -----><b/></a>");
    EXPECT_EQ(doc.Root()->Name, "a");
    EXPECT_EQ(doc.Root()->Value, "");
    // "--->" does not end a comment, "----->" does: <b/> follows it.
    ASSERT_EQ(doc.Root()->Count(), 1);
    EXPECT_EQ(doc.Root()->GetItem(0)->Name, "b");
}

TEST(zdXMLReader, HeaderSetsOldVersion)
{
    TzdXMLDocument doc;
    // OldVersion is recomputed on each load into the same document. It is true for the exact
    // header the writer emits, and false for a 1.0 header without an encoding and for version 1.1.
    loadAll(doc, "<?xml version=\"1.0\" standalone=\"yes\"?><a/>");
    EXPECT_FALSE(doc.OldVersion);
    loadAll(doc, kHeader + "<a/>");
    EXPECT_TRUE(doc.OldVersion);
    loadAll(doc, "<?xml version=\"1.1\" encoding=\"utf-8\"?><a/>");
    EXPECT_FALSE(doc.OldVersion);
}

TEST(zdXMLReader, FreeingTheReaderLeavesTheStreamBehindTheLastTag)
{
    plat::TMemoryStream stream(QByteArray("<a x=\"1\"/>tail"));
    {
        TzdXMLReader reader(stream);
        QByteArray name;
        QByteArray attrs;
        // ReadTag returns the attribute text with the closing slash of a childless tag still
        // attached.
        reader.ReadTag(name, attrs);
        EXPECT_EQ(name, "a");
        EXPECT_EQ(attrs, "x=\"1\"/");
    }
    // After the reader is destroyed, the stream stands just past the last tag read. <a x="1"/> is
    // 10 bytes, so tail is what comes next.
    EXPECT_EQ(stream.Position(), 10);
}

TEST(zdXMLReader, HostileNestingIsRefusedNotACrash)
{
    // Twenty thousand unclosed <a> tags. The data ending inside open elements is already an error,
    // and the deep nesting must not crash the reader before it reports that.
    QByteArray xml = kHeader;
    for (int i = 0; i < 20000; ++i)
        xml += "<a>";
    TzdXMLDocument doc;
    EXPECT_THROW(loadAll(doc, xml), TzdInvalidXMLException);
}

// --- writing ----------------------------------------------------------------

TEST(zdXMLWriter, AutoIndentPutsEachTagOnItsOwnLine)
{
    TzdXMLDocument doc;
    doc.Root()->Name = "root";
    doc.Root()->Add()->Name = "child";
    doc.AutoIndent = true;
    // With AutoIndent, CRLF follows the header and each tag, and children are indented two blanks
    // per level. Without it, nothing is written between tags.
    EXPECT_EQ(save(doc), kHeader + "\r\n<root>\r\n  <child/>\r\n</root>\r\n");
    doc.AutoIndent = false;
    EXPECT_EQ(save(doc), kHeader + "<root><child/></root>");
}

TEST(zdXMLWriter, ValueIsWrittenBetweenTheTags)
{
    TzdXMLDocument doc;
    doc.Root()->Name = "r";
    doc.Root()->Text = " a=\"1\"";
    doc.Root()->Value = "v";
    // The expected output has a single blank between the name and the attributes, and Value as
    // content between the start and end tags.
    EXPECT_EQ(save(doc), kHeader + "<r a=\"1\">v</r>");
}

// Control characters other than tab, LF and CR (NUL included, written as
// "&#0;") are outside XML 1.0: our reader takes them back, other parsers do
// not, so this check uses printable values.
TEST(zdXMLWriter, OutputPassesXmllintAndReadsBackEqual)
{
    if (!zdtest::toolAvailable("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    TzdXMLDocument doc;
    doc.Root()->Name = "TzdReport";
    doc.Root()->SetAttr("Name", "Tisk \xc5\xa1t\xc3\xadtk\xc5\xaf <\"&quot;\">");
    // Fifty pages, each with a memo that holds CR, LF, tab, UTF-8 and a literal &amp;. Both
    // layouts must pass xmllint, which reads stdin when given -, and must reload to the same dump.
    for (int i = 0; i < 50; ++i) {
        TzdXMLItem* page = doc.Root()->Add();
        page->Name = "TzdReportPage";
        page->SetAttr("Name", "Page" + QByteArray::number(i));
        TzdXMLItem* memo = page->Add();
        memo->Name = "TzdMemoView";
        memo->SetAttr("Text", QByteArray("line\r\nline2\t\xc3\xa9&amp;"));
    }
    for (bool indent : {false, true}) {
        doc.AutoIndent = indent;
        const QByteArray bytes = save(doc);
        const auto lint = zdtest::runTool("xmllint", {"--noout", "-"}, bytes);
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
        TzdXMLDocument back;
        loadAll(back, bytes);
        EXPECT_EQ(dump(back.Root()), dump(doc.Root()));
        // GetAttr must undo exactly one level of escaping, so the literal &amp; comes back as
        // written and not as &.
        EXPECT_EQ(back.Root()->GetItem(7)->GetItem(0)->GetAttr("Text"),
                  QByteArray("line\r\nline2\t\xc3\xa9&amp;"));
    }
}

TEST(zdXMLWriter, SecondParserSeesTheSameValues)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is not installed";
    TzdXMLDocument doc;
    doc.Root()->Name = "r";
    const QByteArray value = "a<b>&c\"d&quot;\r\n\xc4\x8d";
    doc.Root()->SetAttr("v", value);
    // Python's ElementTree reads the attribute and writes it out as UTF-8, and the result must
    // equal the original. A conforming parser normalises a raw CR or LF in an attribute to a
    // blank, so only the references &#13; and &#10; keep them.
    const auto py = zdtest::runTool(
        "/usr/bin/python3",
        {"-c", "import sys,xml.etree.ElementTree as E; sys.stdout.buffer.write(E.fromstring(sys.stdin.buffer.read()).get('v').encode('utf-8'))"},
        save(doc));
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    EXPECT_EQ(py.out, value);
}

// --- paging -----------------------------------------------------------------

TEST(zdXMLDocument, UnloadableItemCarriesItsMarkerAndLoadsBack)
{
    TzdXMLDocument doc;
    doc.Root()->Name = "pages";
    TzdXMLItem* page = doc.Root()->Add();
    page->Name = "page";
    page->Text = " a=\"1\"";
    page->Unloadable = true;
    page->Add()->Name = "obj";
    const QByteArray bytes = save(doc);
    // An Unloadable item is saved with ld="0" added to its attributes as the paging marker.
    EXPECT_EQ(bytes, kHeader + "<pages><page a=\"1\" ld=\"0\"><obj/></page></pages>");

    TzdXMLDocument back;
    // A partial load turns the marker back into Unloadable and strips it from Text. The children
    // stay unread until LoadItem.
    loadPart(back, bytes);
    TzdXMLItem* loaded = back.Root()->GetItem(0);
    EXPECT_TRUE(loaded->Unloadable);
    EXPECT_FALSE(loaded->Loaded);
    EXPECT_EQ(loaded->Text, "a=\"1\"");
    EXPECT_EQ(loaded->Count(), 0);
    back.LoadItem(loaded);
    EXPECT_TRUE(loaded->Loaded);
    ASSERT_EQ(loaded->Count(), 1);
    EXPECT_EQ(loaded->GetItem(0)->Name, "obj");
    EXPECT_EQ(loaded->Text, "a=\"1\"");
    // Saving writes the unloaded children too.
    loaded->Clear();
    // After Clear the item counts as unloaded again. The writer then takes its children from the
    // kept stream instead of the empty list, and the output equals the original bytes.
    EXPECT_FALSE(loaded->Loaded);
    EXPECT_EQ(save(back), bytes);

    TzdXMLDocument full;
    loadAll(full, bytes);
    // A whole load cannot read anything later, so the item is Loaded at once and already has its
    // child.
    EXPECT_TRUE(full.Root()->GetItem(0)->Loaded);
    EXPECT_EQ(full.Root()->GetItem(0)->Count(), 1);
}

TEST(zdXMLDocument, PagingOutAndBackKeepsTheDocument)
{
    QTemporaryDir dir;
    TzdXMLDocument doc;
    doc.TempDir = dir.path();
    doc.Root()->Name = "preparedreport";
    std::vector<TzdXMLItem*> pages;
    // Forty pages of thirty objects each. UnloadItem writes every page's children to a temporary
    // file under TempDir and empties the page.
    for (int p = 0; p < 40; ++p) {
        TzdXMLItem* page = doc.Root()->Add();
        page->Name = "page";
        page->SetAttr("n", QByteArray::number(p));
        page->Unloadable = true;
        for (int o = 0; o < 30; ++o) {
            TzdXMLItem* obj = page->Add();
            obj->Name = "m";
            obj->SetAttr("t", "text " + QByteArray::number(p * 100 + o) + " <&>");
        }
        pages.push_back(page);
    }
    const QByteArray before = save(doc);
    for (TzdXMLItem* page : pages)
        doc.UnloadItem(page);
    EXPECT_EQ(pages[3]->Count(), 0);
    ASSERT_FALSE(doc.TempFileName().isEmpty());
    EXPECT_TRUE(doc.TempFileName().startsWith(dir.path()));
    // Saving copies the unloaded pages from the temporary file without putting them back into the
    // tree, so page 3 still has no children afterwards.
    EXPECT_EQ(save(doc), before); // written from the temporary file
    EXPECT_EQ(pages[3]->Count(), 0);
    doc.LoadItem(pages[3]);
    ASSERT_EQ(pages[3]->Count(), 30);
    // Object 29 of page 3 was given 3 * 100 + 29 = 329, and its escaped <&> comes back as written.
    EXPECT_EQ(pages[3]->GetItem(29)->GetAttr("t"), "text 329 <&>");

    const QString temp = doc.TempFileName();
    // Clear deletes the document's temporary file.
    doc.Clear();
    EXPECT_FALSE(QFile::exists(temp));
}

TEST(zdXMLDocument, PagingOutAfterAPartialLoadKeepsBothStores)
{
    TzdXMLDocument source;
    source.Root()->Name = "r";
    // Three pages with one child each are saved with paging markers and then loaded partly. Their
    // children stay in the stream the document kept.
    for (int p = 0; p < 3; ++p) {
        TzdXMLItem* page = source.Root()->Add();
        page->Name = "page";
        page->SetAttr("n", QByteArray::number(p));
        page->Unloadable = true;
        page->Add()->Name = "c" + QByteArray::number(p);
    }
    const QByteArray bytes = save(source);

    TzdXMLDocument doc;
    loadPart(doc, bytes);
    TzdXMLItem* first = doc.Root()->GetItem(0);
    TzdXMLItem* second = doc.Root()->GetItem(1);
    // Page 1 is loaded, changed and paged out to a new temporary file. Page 0 has not moved and
    // must still be read from the original stream, so after this the document reads from two
    // stores.
    doc.LoadItem(second);
    second->Add()->Name = "added";
    doc.UnloadItem(second); // creates the document's own temporary file
    doc.LoadItem(first);    // still found at its old position
    ASSERT_EQ(first->Count(), 1);
    EXPECT_EQ(first->GetItem(0)->Name, "c0");
    // Page 1 now comes from the temporary file, holding both c1 and the added child.
    doc.LoadItem(second);
    ASSERT_EQ(second->Count(), 2);
    EXPECT_EQ(second->GetItem(1)->Name, "added");
}

TEST(zdXMLDocument, LoadFromFileKeepsTheFileForPagingAndSaveToFileIsAtomic)
{
    QTemporaryDir dir;
    // SaveToFile must replace the file only after a complete save. That lets a document read from
    // the file save over it, and lets a failing save leave the previous contents in place.
    const QString name = dir.filePath("doc.xml");
    TzdXMLDocument doc;
    doc.Root()->Name = "r";
    TzdXMLItem* page = doc.Root()->Add();
    page->Name = "page";
    page->Unloadable = true;
    page->Add()->Name = "x";
    doc.SaveToFile(name);

    TzdXMLDocument back;
    // Like loadPart, LoadFromFile keeps the file for paging, so the page comes back unloaded.
    back.LoadFromFile(name);
    TzdXMLItem* loaded = back.Root()->GetItem(0);
    EXPECT_FALSE(loaded->Loaded);
    // Saving over the file it reads from works: the new file replaces it.
    back.SaveToFile(name);
    // The page's child is still found after the file has been replaced by the save above.
    back.LoadItem(loaded);
    EXPECT_EQ(loaded->Count(), 1);
    const QByteArray good = plat::readFileBytes(name);

    // A save that fails half-way leaves the last good file.
    TzdXMLDocument broken;
    broken.Root()->Name = "r";
    broken.LoadFromFile(name);
    TzdXMLItem* bad = broken.Root()->GetItem(0);
    // The file's last four bytes are the root's end tag </r>. Pointing the page there makes the
    // save fail while it copies the page's children.
    bad->SetStreamPos(good.size() - 4); // at the root's end tag: no element there
    EXPECT_THROW(broken.SaveToFile(name), plat::Exception);
    EXPECT_EQ(plat::readFileBytes(name), good);
    // doc.xml is the only file left, so the failed save left no partial file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// --- streamed children ------------------------------------------------------

namespace {

// A document with a part that may be streamed ("pictures", a child of the
// root) between two others, and an element of the same name deeper down,
// which is never streamed.
void streamedDocument(TzdXMLDocument& doc)
{
    // The root's children are pages, Pictures and after. A pictures element also sits one level
    // lower, under pages, with the child kept.
    doc.Root()->Name = "report";
    TzdXMLItem* before = doc.Root()->Add();
    before->Name = "pages";
    before->Add()->Name = "pictures"; // not the root's child
    before->GetItem(0)->Add()->Name = "kept";
    doc.Root()->Add()->Name = "Pictures";
    doc.Root()->Add()->Name = "after";
}

// The part's children, written as the tree would hold them.
std::vector<std::pair<QByteArray, QByteArray>> streamedChildren(int Count)
{
    std::vector<std::pair<QByteArray, QByteArray>> children;
    for (int i = 0; i < Count; ++i)
        children.emplace_back("item", "stream=\"" + QByteArray(1000 * i + 3, char('A' + i)) + "\"");
    return children;
}

} // namespace

// A part written as it comes gives the file of the same part held in the
// tree, and read back it goes to its taker as it comes, leaving the tree
// without it; an element of the same name elsewhere stays in the tree.
TEST(zdXMLDocument, StreamedChildrenAreTheFileOfThoseInTheTree)
{
    for (const int count : {0, 1, 3}) {
        for (const bool indent : {false, true}) {
            // held puts the children into the tree, while streamed supplies them through the
            // writer callback. That callback fills the Child it is given and returns false once
            // there are no more.
            SCOPED_TRACE(::testing::Message() << count << " children" << (indent ? ", indented" : ""));
            const auto children = streamedChildren(count);
            TzdXMLDocument held;
            streamedDocument(held);
            held.AutoIndent = indent;
            for (const auto& [name, text] : children) {
                TzdXMLItem* c = held.Root()->GetItem(1)->Add();
                c->Name = name;
                c->Text = text;
            }
            TzdXMLDocument streamed;
            streamedDocument(streamed);
            streamed.AutoIndent = indent;
            size_t next = 0;
            // The part is named in lower case and the element is Pictures, so names match without
            // regard to case. The reading callback is left empty.
            const TzdXMLChildStream out{"pictures", {}, [&](TzdXMLItem& Child) {
                                            if (next == children.size())
                                                return false;
                                            Child.Name = children[next].first;
                                            Child.Text = children[next++].second;
                                            return true;
                                        }};
            plat::TMemoryStream file;
            streamed.SaveToStream(file, &out);
            // Streaming must produce the same bytes as saving the held tree, and the children must
            // not be added to the streamed tree.
            EXPECT_EQ(file.bytes(), save(held));
            EXPECT_EQ(streamed.Root()->GetItem(1)->Count(), 0);

            for (const bool partly : {false, true}) {
                std::vector<std::pair<QByteArray, QByteArray>> taken;
                // The reading callback receives each child of Pictures as it is read, and that
                // child is left out of the tree. The pictures under pages is never streamed and
                // keeps its child.
                const TzdXMLChildStream in{"PICTURES",
                                           [&](TzdXMLItem& Child) { taken.emplace_back(Child.Name, Child.Text); },
                                           {}};
                TzdXMLDocument back;
                plat::TMemoryStream whole(file.bytes());
                // The part is read both partly, where the document owns a copy of the stream, and
                // whole, from a stream on the test's stack.
                if (partly)
                    back.LoadFromStream(std::make_unique<plat::TMemoryStream>(file.bytes()), true, &in);
                else
                    back.LoadFromStream(whole, &in);
                EXPECT_EQ(taken, children);
                ASSERT_EQ(back.Root()->Count(), 3);
                EXPECT_EQ(back.Root()->GetItem(1)->Count(), 0);
                EXPECT_EQ(back.Root()->GetItem(0)->GetItem(0)->Count(), 1);
                EXPECT_EQ(back.Root()->GetItem(2)->Name, "after");
            }
        }
    }
}

// --- values -----------------------------------------------------------------

TEST(zdValueToXML, VariantKindsAsAttributeText)
{
    // A comma decimal separator and a day.month.year date format are set, then restored at the
    // end. Numbers still use a point, dates follow the short format, and the half day (0.5) is
    // dropped.
    plat::TFormatSettings keep = plat::FormatSettings();
    plat::FormatSettings().DecimalSeparator = u',';
    plat::FormatSettings().ShortDateFormat = QStringLiteral("d.M.yyyy");
    plat::FormatSettings().DateSeparator = u'.';
    EXPECT_EQ(zdValueToXML(plat::Variant(42)), "42");
    EXPECT_EQ(zdValueToXML(plat::Variant(1.5)), "1.5"); // files use a point whatever the locale
    // The scaled value 12345 is written as 12345 / 10000 = 1.2345.
    EXPECT_EQ(zdValueToXML(plat::Variant::fromCurrencyScaled(12345)), "1.2345");
    EXPECT_EQ(zdValueToXML(plat::Variant(true)), "1");
    EXPECT_EQ(zdValueToXML(plat::Variant(false)), "0");
    // Strings are escaped like attribute values and written in UTF-8, so the last character
    // becomes the two bytes shown.
    EXPECT_EQ(zdValueToXML(plat::Variant(QStringLiteral("a\"<\xe9"))), "a&#34;&#60;\xc3\xa9");
    EXPECT_EQ(zdValueToXML(plat::Variant::fromDate(plat::EncodeDate(2024, 3, 9) + 0.5)), "9.3.2024");
    EXPECT_EQ(zdValueToXML(plat::Variant(qint64(1) << 40)), "1099511627776");
    // An empty variant and a null variant both give an empty string.
    EXPECT_EQ(zdValueToXML(plat::Variant()), "");
    EXPECT_EQ(zdValueToXML(plat::Null()), "");
    plat::FormatSettings() = keep;
}

TEST(zdXMLReader, RandomDamageLoadsOrIsRefusedNeverCrashes)
{
    TzdXMLDocument doc;
    doc.Root()->Name = "r";
    for (int i = 0; i < 20; ++i) {
        TzdXMLItem* page = doc.Root()->Add();
        page->Name = "page";
        page->Unloadable = i % 2 == 0;
        page->SetAttr("v", "x&#" + QByteArray::number(i) + "<>\"");
        page->Add()->Name = "m";
    }
    const QByteArray good = save(doc);
    QRandomGenerator rng(1234);
    // The fixed seed makes each run repeat the same damage. Every round overwrites one to four
    // bytes with parser-relevant characters and, one time in four, also cuts the data short.
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = good;
        for (int k = 0, n = 1 + rng.bounded(4); k < n; ++k) {
            static const char kNasty[] = "<>/&#;\"= !-x0";
            // sizeof kNasty - 1 leaves out the terminating NUL, so the pick is among the 13 listed
            // characters.
            bad[rng.bounded(bad.size())] = kNasty[rng.bounded(int(sizeof kNasty - 1))];
        }
        if (rng.bounded(4) == 0)
            bad.truncate(rng.bounded(bad.size()));
        TzdXMLDocument back;
        try {
            // The data is loaded partly, then every page is loaded and the result saved. Only the
            // two caught exception types may escape these steps.
            loadPart(back, bad);
            for (int i = 0; i < back.Root()->Count(); ++i)
                back.LoadItem(back.Root()->GetItem(i));
            save(back);
        } catch (const TzdInvalidXMLException&) {
        } catch (const plat::EConvertError&) {
        }
    }
}

// --- damaged documents --------------------------------------------------------

namespace {

// Unescaping each Text and Value raises EConvertError here, inside the mutation callback, for a
// bad reference that loading kept in the tree.
void unescapeAll(const TzdXMLItem* item)
{
    (void)zdXMLUnescape(item->Text);
    (void)zdXMLUnescape(item->Value);
    for (int i = 0; i < item->Count(); ++i)
        unescapeAll(item->GetItem(i));
}

// The tree with blanks around attribute texts left out: the reader keeps
// them as they come, the writer puts one blank before the text.
QByteArray shape(const TzdXMLItem* item, int level = 0)
{
    // Like dump, but with Text trimmed. The writer's single leading blank then does not count as a
    // change.
    QByteArray out = QByteArray(level, ' ') + item->Name + " [" + item->Text.trimmed() + "]\n";
    for (int i = 0; i < item->Count(); ++i)
        out += shape(item->GetItem(i), level + 1);
    return out;
}

// Whole and paged loading; what loads must save and load again to the same tree.
void loadEveryWay(const QByteArray& bytes)
{
    // A whole load, a save and a reload must give the same shape. The input is random, so a
    // difference reports the first differing line of each shape with the input in hex.
    TzdXMLDocument whole;
    loadAll(whole, bytes);
    const QByteArray tree = shape(whole.Root());
    TzdXMLDocument again;
    loadAll(again, save(whole));
    const QByteArray back = shape(again.Root());
    if (back != tree) {
        const QList<QByteArray> a = tree.split('\n'), b = back.split('\n');
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        ADD_FAILURE() << "saved document reads back different: " << a.value(i).constData() << " | "
                      << b.value(i).constData() << ", from " << bytes.toHex().constData();
    }
    TzdXMLDocument paged;
    // The same bytes loaded partly, with every top-level item loaded afterwards, must also save
    // without error.
    loadPart(paged, bytes);
    for (int i = 0; i < paged.Root()->Count(); ++i)
        paged.LoadItem(paged.Root()->GetItem(i));
    (void)save(paged);
    unescapeAll(whole.Root());
}

} // namespace

TEST(zdXMLReader, MutatedDocumentsLoadOrRaiseTheirOwnErrors)
{
    // The fixtures are a report template from the test data, a paged document and a small document
    // with a comment, named entities and single quotes.
    QFile templateFile(QStringLiteral(SORVAMET_TEST_DATA "/model/template.zd3"));
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    TzdXMLDocument pagedDoc;
    pagedDoc.Root()->Name = "pages";
    for (int i = 0; i < 3; ++i) {
        TzdXMLItem* page = pagedDoc.Root()->Add();
        page->Name = "page";
        page->Unloadable = true;
        // Each value starts with &# followed by a number, so small mutations easily turn it into a
        // broken reference.
        page->SetAttr("n", "&#" + QByteArray::number(i) + "<\"x\">");
        page->Add()->Name = "obj";
    }
    const std::vector<QByteArray> fixtures = {
        templateFile.readAll(), save(pagedDoc),
        "<?xml version=\"1.0\"?>\n<!-- c --><a x=\"&lt;&amp;&#65;\" y='1'><b>t&#10;</b><c/></a>"};
    const auto outcome = mutation::runMutations(fixtures, 1500, 77, mutation::textTokens(), loadEveryWay);
    // Both counts must exceed 500, so the mutations neither break every document nor leave them
    // all readable.
    EXPECT_GT(outcome.accepted, 500);
    EXPECT_GT(outcome.refused, 500);
}

// Damaged documents that once did harm, each the smallest that showed it.
TEST(zdXMLReader, DamagedDocumentsThatOnceDidHarm)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        // Read whole, only the first of two paging markers went; the second
        // was saved and paged the item out on the next reading.
        {"repeated paging marker", "<a><b ld=\"0\" ld=\"0\"><c/></b></a>"},
    };
    for (const Case& c : cases) {
        TzdXMLDocument whole;
        loadAll(whole, kHeader + c.bytes);
        // Saving the whole load and loading it again must give the same tree and the same bytes.
        // This fails if any paging marker survives the first load.
        TzdXMLDocument again;
        loadAll(again, save(whole));
        EXPECT_EQ(dump(again.Root()), dump(whole.Root())) << c.name;
        EXPECT_EQ(save(again), save(whole)) << c.name;
    }
}
