// Templates keep their text: hand-made files with every kind of character
// reference, trailing line breaks and control characters load as their
// characters, and saving twice gives back exactly what the first load read.
// The saved files are read again by a second XML parser.

#include "Streams.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_report.h"
#include "zdModelFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "../TestUtil.h"
#include <gtest/gtest.h>

#include <map>

namespace {

struct TextCase {
    const char* name;
    const char* stored; // the attribute as a hand-edited file holds it
    QString loaded;     // the memo's text after loading
};

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const std::vector<TextCase>& textCases()
{
    static const std::vector<TextCase> cases = {
        {"Hex", "&#x27;a&#x27; &#X41; &#x20AC; &#x1F600;", u("'a' A € 😀\r\n")},
        {"Decimal", "&#160;|&#200;|&#8364;|&#65;", u("\u00A0|È|€|A\r\n")},
        {"Named", "&apos;&quot;&amp;&lt;&gt;", u("'\"&<>\r\n")},
        {"TwoEmptyLines", "AB&#13;&#10;&#13;&#10;", u("AB\r\n\r\n\r\n")},
        {"OneEmptyLine", "AB&#xD;&#xA;", u("AB\r\n\r\n")},
        {"LeadingEmptyLines", "&#13;&#10;&#13;&#10;X", u("\r\n\r\nX\r\n")},
        {"OnlyALineBreak", "&#13;&#10;", u("\r\n\r\n")},
        {"LineFeeds", "a&#10;b&#10;", u("a\r\nb\r\n\r\n")},
        {"Controls", "a&#983041;b&#9;c\td&#x7F;&#983071;", u("a\x01" "b\tc\td\x7F\x1F\r\n")},
        {"Empty", "", QString()},
    };
    return cases;
}

// Everything a template keeps as text, by where it is kept.
std::map<QString, QString> textsOf(TzdReport& report)
{
    std::map<QString, QString> texts;
    for (TzdComponent* obj : report.AllObjects())
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj)) {
            texts[memo->Name()] = memo->Text();
            texts[memo->Name() + QStringLiteral(".TagStr")] = memo->TagStr();
        }
    texts[QStringLiteral("ReportOptions.Name")] = report.ReportOptions()->Name;
    texts[QStringLiteral("ReportOptions.Description")] = report.ReportOptions()->Description()->Text();
    texts[QStringLiteral("ScriptText")] = report.ScriptText()->Text();
    return texts;
}

QByteArray handMadeTemplate()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<TzdReport ReportOptions.Name=\"&#x160;t&#xED;tky &#x27;A&#x27;&#160;2\""
                     " ReportOptions.Description.Text=\"prvn&#237;&#13;&#10;&#13;&#10;\""
                     " ScriptText.Text=\"begin&#13;&#10;end.&#13;&#10;&#13;&#10;\">\n"
                     "  <TzdReportPage Name=\"Page1\">\n"
                     "    <TzdMasterData Name=\"MasterData1\" Top=\"20\" Width=\"700\" Height=\"400\">\n";
    int top = 0;
    for (const TextCase& c : textCases()) {
        xml += "      <TzdMemoView Name=\"" + QByteArray(c.name) + "\" Top=\"" + QByteArray::number(top) +
               "\" Width=\"200\" Height=\"20\" TagStr=\"&#x5B;x&#x5D;&#xA0;\" Text=\"" + c.stored + "\"/>\n";
        top += 20;
    }
    xml += "    </TzdMasterData>\n  </TzdReportPage>\n</TzdReport>\n";
    return xml;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The memos' Text attributes as Qt's XML parser reads the saved file; the
// escaped control characters are references to code points of plane 15.
std::map<QString, QString> textAttributesOf(const QByteArray& xml)
{
    std::map<QString, QString> texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"TzdMemoView")
            continue;
        QString text;
        for (uint c : reader.attributes().value(QStringLiteral("Text")).toString().toUcs4()) {
            if (c > 0xF0000 && c < 0xF0020)
                c -= 0xF0000;
            const char32_t ch = c;
            text += QString::fromUcs4(&ch, 1);
        }
        texts[reader.attributes().value(QStringLiteral("Name")).toString()] = text;
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

} // namespace

TEST(TemplateText, EveryReferenceAndLineBreakSurvivesTwoSaves)
{
    zdtest::startReportLibrary();
    QTemporaryDir dir;
    const QString handMade = dir.filePath(QStringLiteral("hand.zd3"));
    writeFile(handMade, handMadeTemplate());

    TzdReport first;
    first.EngineOptions()->NewSilentMode = simSilent;
    ASSERT_TRUE(first.LoadFromFile(handMade));
    EXPECT_TRUE(first.ErrorList().isEmpty()) << first.ErrorList().join(u'\n').toStdString();
    const std::map<QString, QString> loaded = textsOf(first);
    for (const TextCase& c : textCases())
        EXPECT_EQ(loaded.at(QString::fromLatin1(c.name)), c.loaded) << c.name;
    EXPECT_EQ(loaded.at(QStringLiteral("Hex.TagStr")), u("[x]\u00A0"));
    EXPECT_EQ(loaded.at(QStringLiteral("ReportOptions.Name")), u("Štítky 'A'\u00A02"));
    EXPECT_EQ(loaded.at(QStringLiteral("ReportOptions.Description")), u("první\r\n\r\n\r\n"));
    EXPECT_EQ(loaded.at(QStringLiteral("ScriptText")), u("begin\r\nend.\r\n\r\n\r\n"));

    const QString once = dir.filePath(QStringLiteral("once.zd3"));
    const QString twice = dir.filePath(QStringLiteral("twice.zd3"));
    first.SaveToFile(once);
    TzdReport second;
    second.EngineOptions()->NewSilentMode = simSilent;
    ASSERT_TRUE(second.LoadFromFile(once));
    EXPECT_EQ(textsOf(second), loaded);
    second.SaveToFile(twice);
    TzdReport third;
    third.EngineOptions()->NewSilentMode = simSilent;
    ASSERT_TRUE(third.LoadFromFile(twice));
    EXPECT_EQ(textsOf(third), loaded);
    EXPECT_EQ(fileBytes(once), fileBytes(twice));

    // A second parser reads the same texts, each without its last line break;
    // as XML asks, it reads a tab written as it stands as a blank.
    const std::map<QString, QString> parsed = textAttributesOf(fileBytes(once));
    for (const TextCase& c : textCases()) {
        QString expected = c.loaded;
        expected.chop(expected.endsWith(u"\r\n") ? 2 : 0);
        expected.replace(u'\t', u' ');
        EXPECT_EQ(parsed.at(QString::fromLatin1(c.name)), expected) << c.name;
    }
}

TEST(TemplateText, TrailingEmptyLinesOfAMemoOutlastManySaves)
{
    zdtest::startReportLibrary();
    const QString text = QStringLiteral("AB\r\n\r\n\r\n");
    QByteArray bytes;
    {
        TzdReport report;
        auto* page = new TzdReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* memo = new TzdMemoView(page);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetText(text);
        report.ReportOptions()->Description()->SetText(QStringLiteral("a\r\n\r\n"));
        plat::TMemoryStream stream;
        report.SaveToStream(stream);
        bytes = stream.bytes();
    }
    for (int save = 1; save <= 4; ++save) {
        TzdReport report;
        plat::TMemoryStream in(bytes);
        report.LoadFromStream(in);
        auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        ASSERT_TRUE(memo) << save;
        EXPECT_EQ(memo->Text(), text) << "after save " << save;
        EXPECT_EQ(report.ReportOptions()->Description()->Count(), 2) << "after save " << save;
        plat::TMemoryStream out;
        report.SaveToStream(out);
        bytes = out.bytes();
    }
}

// A character beyond the Basic Multilingual Plane is kept whole by every
// kind of text of a template (a memo's text, a string property, the script);
// half of one without its partner is no character and is saved as U+FFFD,
// never as a '?' that reads back as one typed.
TEST(TemplateText, SymbolsBeyondTheBasicPlaneAreSavedWholeAndHalvesAsTheReplacementCharacter)
{
    zdtest::startReportLibrary();
    const QString clef = u("\xF0\x9D\x84\x9E");
    const QString half(QChar(0xD834));
    const QString replacement(QChar::ReplacementCharacter);
    const std::vector<std::pair<QString, QString>> cases = {
        {u("a") + clef + u("b"), u("a") + clef + u("b")},
        {u("a") + half + u("b"), u("a") + replacement + u("b")},
    };
    for (const auto& [text, kept] : cases) {
        QByteArray bytes;
        {
            TzdReport report;
            auto* page = new TzdReportPage(&report);
            page->SetName(QStringLiteral("Page1"));
            auto* memo = new TzdMemoView(page);
            memo->SetName(QStringLiteral("Memo1"));
            memo->SetText(text);
            memo->SetTagStr(text);
            report.ScriptText()->SetText(text);
            plat::TMemoryStream stream;
            report.SaveToStream(stream);
            bytes = stream.bytes();
        }
        EXPECT_FALSE(bytes.contains("a?b")) << bytes.toStdString();
        TzdReport report;
        plat::TMemoryStream in(bytes);
        report.LoadFromStream(in);
        auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->Text(), kept + u("\r\n"));
        EXPECT_EQ(memo->TagStr(), kept);
        EXPECT_EQ(report.ScriptText()->Text(), kept + u("\r\n"));
    }
}
