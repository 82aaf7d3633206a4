/*
 * Checks the four built-in script grammars and how the parser handles grammars registered at run
 * time. Each row of kGrammars ties a language name to its resource file and to the number of
 * keywords, error messages and types its XML must hold. The tests compare the compiled-in text
 * from zsGetLanguage with the committed file, and run xmllint and the generator script's --check
 * on the resources. Two tests register small grammars under names starting with @. One refers to
 * an undefined rule, which checkGrammar reports but the parser raises on only when parsing reaches
 * it; the other has no program rule and still builds a program root holding only its types.
 */
#include "Exceptions.h"
#include "zs_grammars.h"
#include "zs_iilparser.h"
#include "zs_iinterpreter.h"
#include "zs_xml.h"

#include <QFile>
#include <QProcess>
#include "zs_test_util.h"

#include <gtest/gtest.h>

namespace {

// The counts are compared with Count() of the parser's keywords and errors items and of the root's
// types item, so changing a grammar resource means updating its row.
struct GrammarCase {
    const char* language;
    const char* file;
    int keywords;
    int messages;
    int types;
};

const GrammarCase kGrammars[] = {
    {"PascalScript", "PascalScript", 40, 20, 0},
    {"C++Script", "CppScript", 19, 18, 5},
    {"BasicScript", "BasicScript", 40, 28, 1},
    {"JScript", "JScript", 22, 17, 0},
};

QString grammarFolder() { return QStringLiteral(SORVAMET_SOURCE_DIR "/resources/grammars/"); }

// Standard output and error are merged into output. Returns -1 if the process does not finish or
// does not exit normally, otherwise its exit code.
int run(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(-1))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(ZsGrammars, EveryReferenceAndMessageResolves)
{
    for (const GrammarCase& g : kGrammars) {
        const QString text = zsGetLanguage(QString::fromLatin1(g.language));
        // checkGrammar returns the list of problems it finds, so an empty list is the passing
        // result.
        EXPECT_EQ(zs::checkGrammar(text), QStringList()) << g.language;

        TzsXMLDocument doc;
        doc.LoadFromText(text);
        TzsXMLItem* root = doc.Root();
        EXPECT_EQ(root->Name, QStringLiteral("language"));
        EXPECT_EQ(root->Prop(QStringLiteral("text")), QString::fromLatin1(g.language));
        TzsXMLItem* parser = root->FindItem(QStringLiteral("parser"));
        EXPECT_EQ(parser->FindItem(QStringLiteral("keywords"))->Count(), g.keywords) << g.language;
        EXPECT_EQ(parser->FindItem(QStringLiteral("errors"))->Count(), g.messages) << g.language;
        EXPECT_EQ(root->FindItem(QStringLiteral("types"))->Count(), g.types) << g.language;
        // Find returns -1 when the name is absent, so these checks require both a program rule and
        // an empty rule in every built-in grammar.
        EXPECT_GE(root->Find(QStringLiteral("program")), 0);
        EXPECT_GE(root->Find(QStringLiteral("empty")), 0);
    }
}

TEST(ZsGrammars, CompiledInTextEqualsTheCommittedResource)
{
    for (const GrammarCase& g : kGrammars) {
        QFile file(grammarFolder() + QString::fromLatin1(g.file) + QStringLiteral(".xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << g.file;
        EXPECT_EQ(QString::fromUtf8(file.readAll()), zsGetLanguage(QString::fromLatin1(g.language))) << g.file;
    }
}

TEST(ZsGrammars, ResourcesAreWellFormedXml)
{
    // The test is skipped rather than failed where xmllint is absent. --noout makes xmllint print
    // only errors, which are shown when the exit code is not 0.
    if (!QFile::exists(QStringLiteral("/usr/bin/xmllint")))
        GTEST_SKIP() << "xmllint is not installed";
    for (const GrammarCase& g : kGrammars) {
        QString out;
        EXPECT_EQ(run(QStringLiteral("/usr/bin/xmllint"),
                      {QStringLiteral("--noout"), grammarFolder() + QString::fromLatin1(g.file) + QStringLiteral(".xml")},
                      &out),
                  0)
            << out.toStdString();
    }
}

TEST(ZsGrammars, RegeneratingFromTheNotationGivesTheSameXml)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "python3 is not installed";
    QString out;
    // A nonzero exit from the generator's --check run fails the test, and its merged output is
    // printed.
    EXPECT_EQ(run(QStringLiteral("/usr/bin/python3"), {grammarFolder() + QStringLiteral("gen_grammars.py"), QStringLiteral("--check")}, &out), 0)
        << out.toStdString();
}

TEST(ZsGrammars, UndefinedRuleRaisesWhenReached)
{
    // The program rule expects the keyword go and then refers to missing, which no element
    // defines.
    zsRegisterLanguage(QStringLiteral("@Broken"),
                       QStringLiteral("<?xml version=\"1.0\"?><language><parser/><types/><empty/>"
                                      "<program><keyword text=\"go\"/><missing/></program></language>"));
    EXPECT_EQ(zs::checkGrammar(zsGetLanguage(QStringLiteral("@Broken"))),
              QStringList{QStringLiteral("Rule 'missing' is not defined")});
    zs::CompileHost host;
    TzsILParser parser(&host);
    parser.LoadLanguage(QStringLiteral("@Broken"));
    // Not reached: the keyword fails first.
    EXPECT_FALSE(parser.BuildIntermediate(QStringLiteral("stop")));
    try {
        // The input go matches the keyword, so parsing reaches missing and raises Invalid language
        // definition instead of returning false.
        parser.BuildIntermediate(QStringLiteral("go"));
        FAIL() << "nothing raised";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid language definition"));
    }
}

TEST(ZsGrammars, GrammarWithoutProgramMatchesNothingAndSucceeds)
{
    // With no program element, nothing in the input is matched. BuildIntermediate still returns
    // true, and the intermediate root is program with types as its single child.
    zsRegisterLanguage(QStringLiteral("@NoProgram"),
                       QStringLiteral("<?xml version=\"1.0\"?><language><parser/><types><t type=\"x\"/></types></language>"));
    zs::CompileHost host;
    TzsILParser parser(&host);
    parser.LoadLanguage(QStringLiteral("@NoProgram"));
    ASSERT_TRUE(parser.BuildIntermediate(QStringLiteral("anything at all")));
    const TzsXMLItem* root = parser.IntermediateDocument->Root();
    EXPECT_EQ(root->Name, QStringLiteral("program"));
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Items(0)->Name, QStringLiteral("types"));
}
