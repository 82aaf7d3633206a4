// The zdreport tool: it draws every object of a fixture template (each
// shape kind, lines with arrows, pictures of every format and way of
// drawing, check boxes, gradients), which PIL checks at chosen pixels; and
// it saves templates again, the same bytes every time, valid XML.

#include "zdToolRunner.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdCrypt.h"
#include "zdModelFixture.h"
#include "zdZLib.h"

#include <QFile>
#include <QTemporaryDir>

#include "../TestUtil.h"
#include <gtest/gtest.h>

namespace {

// Path of the zdreport binary in the build's bin folder; every test here skips when it is not
// there, so a build without the tool still passes.
const QString kTool = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
// Fixture template shared by the draw, resave and input tests: it holds every object the draw test
// names, plus the band, shape, check box, picture and variable data the resave test looks for.
const QString kFixture = QStringLiteral(SORVAMET_TEST_DATA "/objects/objects.zd3");
// Fixed interpreter path; the two draw tests run it once with -c to see whether PIL imports, and
// skip when that run's exit code is not zero.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs zdreport with the given arguments; the result's exitCode, out and err are what the tests
// below check.
zdtest::ToolResult tool(const QStringList& args)
{
    return zdtest::runTool(kTool, args);
}

} // namespace

TEST(zdreportTool, DrawsEveryObjectKindOfTheFixture)
{
    if (!QFile::exists(kTool) || zdtest::runTool(kPython, {QStringLiteral("-c"), QStringLiteral("import PIL")}).exitCode)
        GTEST_SKIP() << "zdreport or python3 with PIL missing";
    QTemporaryDir dir;
    // Each name must exist in the fixture: an unknown object makes the whole run fail with exit 1,
    // as the input test below shows.
    const QStringList objects = {"Rect1", "Round1",    "Ellipse1", "Triangle1", "Diamond1", "Diag1",    "Diag2",
                                 "Arrows1", "Vertical1", "Slant1", "Png1",      "Jpeg1",    "Bmp1",     "Wmf1",
                                 "Emf1",    "Natural1",  "Check1", "Cross1",    "Minus1",   "Gradient1", "Gradient2"};
    // One run draws them all: starting the tool costs more than drawing.
    QStringList args{QStringLiteral("draw")};
    // draw takes any number of triples of template, object name and PNG path; a command line that
    // ends in an incomplete triple exits with 2.
    for (const QString& name : objects)
        args << kFixture << name << dir.filePath(name + ".png");
    const zdtest::ToolResult drawn = tool(args);
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    // Every PNG must be there before the pixel checks, so a missing picture is reported here by
    // its object's name rather than inside the Python script.
    for (const QString& name : objects)
        ASSERT_TRUE(QFile::exists(dir.filePath(name + ".png"))) << name.toStdString();
    // The option comes after both triples; the @2 names keep these pictures beside the unscaled
    // ones of the same objects in the one folder.
    const zdtest::ToolResult scaled =
        tool({QStringLiteral("draw"), kFixture, QStringLiteral("Rect1"), dir.filePath("Rect1@2.png"), kFixture,
              QStringLiteral("Gradient1"), dir.filePath("Gradient1@2.png"), QStringLiteral("--scale"),
              QStringLiteral("2")});
    ASSERT_EQ(scaled.exitCode, 0) << scaled.err.toStdString();
    const zdtest::ToolResult printed =
        tool({QStringLiteral("draw"), kFixture, QStringLiteral("Png1"), dir.filePath("Png1@300dpi.png"),
              QStringLiteral("--printer-dpi"), QStringLiteral("300")});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    // check_draws.py receives only the folder path; its stdout and stderr are both printed when it
    // fails.
    const zdtest::ToolResult check =
        zdtest::runTool(kPython, {QStringLiteral(SORVAMET_TEST_DATA "/objects/check_draws.py"), dir.path()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

// Same scheme for memo.zd3: three memos drawn in one run, Rotated1 once more at 300 dpi, all
// checked by check_memo.py; then the memo template goes through two resaves.
TEST(zdreportTool, DrawsRotatedJustifiedTaggedTextInsideItsRectangle)
{
    if (!QFile::exists(kTool) || zdtest::runTool(kPython, {QStringLiteral("-c"), QStringLiteral("import PIL")}).exitCode)
        GTEST_SKIP() << "zdreport or python3 with PIL missing";
    const QString memos = QStringLiteral(SORVAMET_TEST_DATA "/objects/memo.zd3");
    QTemporaryDir dir;
    QStringList args{QStringLiteral("draw")};
    for (const QString& name : {QStringLiteral("Rotated1"), QStringLiteral("Unclipped1"), QStringLiteral("Framed1")})
        args << memos << name << dir.filePath(name + ".png");
    const zdtest::ToolResult drawn = tool(args);
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    const zdtest::ToolResult printed =
        tool({QStringLiteral("draw"), memos, QStringLiteral("Rotated1"), dir.filePath("Rotated1@300dpi.png"),
              QStringLiteral("--printer-dpi"), QStringLiteral("300")});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    const zdtest::ToolResult check =
        zdtest::runTool(kPython, {QStringLiteral(SORVAMET_TEST_DATA "/objects/check_memo.py"), dir.path()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

    // Saved again, the memos keep their text and switches, the same bytes each time.
    const QString once = dir.filePath(QStringLiteral("once.zd3"));
    const QString twice = dir.filePath(QStringLiteral("twice.zd3"));
    // The second resave reads the first one's output, so equal bytes show that saving a template
    // the tool itself wrote changes nothing.
    ASSERT_EQ(tool({QStringLiteral("resave"), memos, once}).exitCode, 0);
    ASSERT_EQ(tool({QStringLiteral("resave"), once, twice}).exitCode, 0);
    const QByteArray saved = fileBytes(once);
    EXPECT_EQ(saved, fileBytes(twice));
    // Each fragment must appear exactly as written: the rotation, the block alignment, the two
    // switches, and the memo text, whose < and > are stored as the numeric references &#60; and
    // &#62; while its non-ASCII letters stay as UTF-8 bytes.
    for (const char* part : {"<TzdMemoView Name=\"Rotated1\"", "Rotation=\"90\"", "HAlign=\"haBlock\"",
                             "AllowHTMLTags=\"True\"", "Clipped=\"False\"", "Text=\"Příliš &#60;b&#62;"})
        EXPECT_TRUE(saved.contains(part)) << part << "\n" << saved.constData();
}

// Two inputs, the draw fixture and the model template, each go through two resaves; both outputs
// must be non-empty, match byte for byte and, where xmllint exists, parse as XML.
TEST(zdreportToolResave, ResavingTwiceGivesTheSameValidFile)
{
    if (!QFile::exists(kTool))
        GTEST_SKIP() << "zdreport missing";
    QTemporaryDir dir;
    const QString once = dir.filePath(QStringLiteral("once.zd3"));
    const QString twice = dir.filePath(QStringLiteral("twice.zd3"));
    // once and twice are reused, so each pass overwrites the files of the pass before.
    for (const QString& in : {kFixture, QStringLiteral(SORVAMET_TEST_DATA "/model/template.zd3")}) {
        ASSERT_EQ(tool({QStringLiteral("resave"), in, once}).exitCode, 0);
        ASSERT_EQ(tool({QStringLiteral("resave"), once, twice}).exitCode, 0);
        const QByteArray first = fileBytes(once);
        EXPECT_FALSE(first.isEmpty());
        EXPECT_EQ(first, fileBytes(twice)) << in.toStdString();
        // The XML check runs only where xmllint is installed; with --noout it prints nothing on
        // success and its exit code is the result, 0 meaning well-formed.
        if (zdtest::toolAvailable(QStringLiteral("xmllint"))) {
            const zdtest::ToolResult lint = zdtest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), once});
            EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
        }
    }
    // What the library knows survives; what it does not is kept as it was.
    const QByteArray saved = fileBytes(once);
    // once now holds the resave of template.zd3, the loop's last input, so the TzdTestMemo element
    // checked here comes from that template; only the first 400 bytes are printed on failure.
    EXPECT_TRUE(saved.contains("<TzdTestMemo Name=\"Memo1\"")) << saved.left(400).constData();
}

// One resave of the fixture; each fragment is something the output must still carry: the report's
// version and script language, a variable whose value 12,50 stays text with its comma, the master
// data band, a shape's kind, a check box's unchecked style, and the start of a picture's property
// data written as hex digits.
TEST(zdreportToolResave, KeepsTheObjectsAndTheRestOfTheTemplate)
{
    if (!QFile::exists(kTool))
        GTEST_SKIP() << "zdreport missing";
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.zd3"));
    ASSERT_EQ(tool({QStringLiteral("resave"), kFixture, out}).exitCode, 0);
    const QByteArray saved = fileBytes(out);
    for (const char* part : {"<TzdReport Version=\"5.6.18\"", " ScriptLanguage=\"PascalScript\"", "<item Name=\"Cena\" Value=\"12,50\"/>",
                             "<TzdMasterData Name=\"MasterData1\"", "<TzdShapeView Name=\"Diamond1\"",
                             "Shape=\"skDiamond\"", "<TzdCheckBoxView Name=\"Minus1\"", "UncheckStyle=\"usMinus\"",
                             "Picture.PropData=\"04446174610A"})
        EXPECT_TRUE(saved.contains(part)) << part;
}

TEST(zdreportToolResave, ResavingKeepsCompressionAndEncryption)
{
    if (!QFile::exists(kTool))
        GTEST_SKIP() << "zdreport missing";
    // The report classes are used in this process to write the input file, so the library is
    // started first.
    zdtest::startReportLibrary();
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.zd3"));
    {
        // The compressor and the crypter exist only for the length of this block, in which the
        // report is saved; the block closes before the tool reads the file.
        TzdGZipCompressor compressor(nullptr);
        TzdCrypt crypter(nullptr);
        TzdReport report;
        auto* page = new TzdReportPage(&report);
        // The page is constructed with the report and then parented to it, and named Page1, so the
        // saved report has one page.
        page->SetParent(&report);
        page->SetName(QStringLiteral("Page1"));
        report.ReportOptions()->Name = QStringLiteral("Šifrovaná");
        // Compressed and a password are both set, so the file under test is compressed and also
        // needs the password to be read.
        report.ReportOptions()->Compressed = true;
        report.ReportOptions()->Password = QStringLiteral("tajné");
        report.SaveToFile(in);
    }
    const QString once = dir.filePath(QStringLiteral("once.zd3"));
    const QString twice = dir.filePath(QStringLiteral("twice.zd3"));
    const QStringList password{QStringLiteral("--password"), QStringLiteral("tajné")};
    // The password option follows input and output; both resaves get it.
    ASSERT_EQ(tool(QStringList{QStringLiteral("resave"), in, once} + password).exitCode, 0);
    const zdtest::ToolResult second = tool(QStringList{QStringLiteral("resave"), once, twice} + password);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    // Equal bytes from two resaves mean neither the compression nor the encryption adds anything
    // that changes between runs.
    EXPECT_EQ(fileBytes(once), fileBytes(twice));
    // gzip -t checks the stream without writing anything; exit 0 means the outer layer of the
    // saved file is a gzip stream.
    EXPECT_EQ(zdtest::runTool(QStringLiteral("gzip"), {QStringLiteral("-t"), once}).exitCode, 0);
    // gzip -dc writes the unpacked bytes to stdout; they must start with the three bytes checked,
    // and the first 20 are printed on failure.
    const QByteArray plain = zdtest::runTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), once}).out;
    EXPECT_TRUE(plain.startsWith("rij")) << plain.left(20).constData();
    // Without the password nothing can be read.
    EXPECT_EQ(tool({QStringLiteral("resave"), once, dir.filePath(QStringLiteral("x.zd3"))}).exitCode, 1);
}

// An inheriting template is saved with only what differs from its parent,
// and reads back with the parent's objects and its own.
TEST(zdreportToolResave, AnInheritingTemplateKeepsOnlyItsDifferences)
{
    if (!QFile::exists(kTool))
        GTEST_SKIP() << "zdreport missing";
    QTemporaryDir dir;
    // Writes an XML declaration and the given body into the temporary folder. ASSERT_TRUE inside
    // the lambda returns only from the lambda, so a failed open is reported but the test goes on.
    const auto write = [&](const char* name, const QByteArray& xml) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + xml);
    };
    // The parent: one page whose paper is given both as size 9 and as width and height, a title
    // band, and Memo1, whose text uses a hexadecimal character reference.
    write("base.zd3", "<TzdReport ReportOptions.Name=\"Base\">\n"
                      "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n"
                      "<TzdReportTitle Name=\"ReportTitle1\" Top=\"20\" Width=\"700\" Height=\"40\">\n"
                      "<TzdMemoView Name=\"Memo1\" Left=\"10\" Width=\"200\" Height=\"20\" Text=\"Z rodi&#x10D;e\"/>\n"
                      "</TzdReportTitle>\n</TzdReportPage>\n</TzdReport>\n");
    // The child names its parent by a bare file name, found beside it, and repeats the path to
    // Memo1 as nested inherited elements: only Memo1's text changes, and Own1 is new.
    write("child.zd3", "<TzdReport ParentReport=\"base.zd3\" ReportOptions.Name=\"Child\">\n"
                       "<inherited Name=\"Page1\">\n<inherited Name=\"ReportTitle1\">\n"
                       "<inherited Name=\"Memo1\" Text=\"Zm&#x11B;n&#x11B;no\"/>\n"
                       "<TzdMemoView Name=\"Own1\" Left=\"300\" Width=\"100\" Height=\"20\" Text=\"Vlastn&#xED;\"/>\n"
                       "</inherited>\n</inherited>\n</TzdReport>\n");
    const QString once = dir.filePath(QStringLiteral("once.zd3"));
    const QString twice = dir.filePath(QStringLiteral("twice.zd3"));
    // once.zd3 is written into the same folder, so the second resave, which reads once, also finds
    // base.zd3 beside it.
    const zdtest::ToolResult first = tool({QStringLiteral("resave"), dir.filePath(QStringLiteral("child.zd3")), once});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_EQ(tool({QStringLiteral("resave"), once, twice}).exitCode, 0);
    const QByteArray saved = fileBytes(once);
    EXPECT_EQ(saved, fileBytes(twice));
    // The output must carry no ElementHolder, no PaperWidth and no SilentMode; the page keeps only
    // its paper size.
    EXPECT_FALSE(saved.contains("ElementHolder")) << saved.constData();
    // The parent's pages count as custom-sized, so the page keeps its size.
    EXPECT_TRUE(saved.contains("<inherited Name=\"Page1\" PaperSize=\"9\">")) << saved.constData();
    EXPECT_FALSE(saved.contains("PaperWidth")) << saved.constData();
    EXPECT_FALSE(saved.contains("SilentMode")) << saved.constData();
    // The child's character references come out as the letters themselves, and Memo1 keeps only
    // its changed Text.
    EXPECT_TRUE(saved.contains("<inherited Name=\"Memo1\" Text=\"Změněno\"/>")) << saved.constData();
    EXPECT_TRUE(saved.contains("<TzdMemoView Name=\"Own1\"")) << saved.constData();

    // The saved child is loaded back in this process, which resolves base.zd3 from the same
    // folder.
    zdtest::startReportLibrary();
    TzdReport report;
    ASSERT_TRUE(report.LoadFromFile(once));
    auto* memo = dynamic_cast<TzdCustomMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    auto* own = dynamic_cast<TzdCustomMemoView*>(report.FindObject(QStringLiteral("Own1")));
    ASSERT_TRUE(memo && own);
    // Memo1 is marked as coming from the ancestor, carries the child's text with a CRLF appended
    // on loading, and keeps the width 200 that only the parent file gives.
    EXPECT_TRUE(memo->IsAncestor());
    EXPECT_EQ(memo->Text(), QStringLiteral("Změněno\r\n"));
    EXPECT_EQ(double(memo->Width()), 200.0);
    EXPECT_EQ(own->Text(), QStringLiteral("Vlastní\r\n"));
}

// A value the library refuses while reading would be lost: nothing is saved.
TEST(zdreportToolResave, RefusesToSaveWhatItCouldNotRead)
{
    if (!QFile::exists(kTool))
        GTEST_SKIP() << "zdreport missing";
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("bad.zd3")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // The memo's Text holds a character reference whose digits are not hexadecimal, so reading the
    // template fails.
    in.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>\n<TzdReportPage Name=\"Page1\">\n"
             "<TzdMemoView Name=\"Memo1\" Text=\"&#xZZ;\"/>\n</TzdReportPage>\n</TzdReport>\n");
    in.close();
    const QString out = dir.filePath(QStringLiteral("out.zd3"));
    const zdtest::ToolResult r = tool({QStringLiteral("resave"), in.fileName(), out});
    // Exit 1, the reason on stderr and no output file at all, not even a partial one.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("is not a valid integer value")) << r.err.constData();
    EXPECT_FALSE(QFile::exists(out));
}

// The suites of the tool run side by side.
TEST(zdreportToolInput, RefusesBadInputWithAMessage)
{
    if (!QFile::exists(kTool))
        GTEST_SKIP() << "zdreport missing";
    QTemporaryDir dir;
    // Each case is an argument list and its expected exit code: 2 for a malformed command line (no
    // command, an unknown command or option, --scale 0, an incomplete triple), 1 for an unknown
    // object or a band, a missing template or broken XML.
    struct Case {
        QStringList args;
        int exitCode;
    };
    // bad.zd3 holds XML cut off inside a tag, for the resave case.
    QFile bad(dir.filePath(QStringLiteral("bad.zd3")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<TzdReport><unclosed");
    bad.close();
    const Case cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"draw", kFixture, "Rect1"}, 2},
        {{"draw", kFixture, "Rect1", dir.filePath("x.png"), "--scale", "0"}, 2},
        {{"draw", kFixture, "Rect1", dir.filePath("x.png"), "--zoom", "2"}, 2},
        {{"draw", kFixture, "NoSuchObject", dir.filePath("x.png")}, 1},
        {{"draw", kFixture, "MasterData1", dir.filePath("x.png")}, 1},
        {{"draw", dir.filePath("missing.zd3"), "Rect1", dir.filePath("x.png")}, 1},
        {{"draw", kFixture, "Rect1", dir.filePath("first.png"), kFixture}, 2},
        {{"draw", kFixture, "Rect1", dir.filePath("first.png"), kFixture, "NoSuchObject", dir.filePath("x.png")}, 1},
        {{"resave", bad.fileName(), dir.filePath("y.zd3")}, 1},
    };
    // Every case, whatever its exit code, must also write something to stderr.
    for (const Case& c : cases) {
        const zdtest::ToolResult r = tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Several failing cases name x.png as output and the resave case names y.zd3; none of them may
    // leave that file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("y.zd3")));
}
