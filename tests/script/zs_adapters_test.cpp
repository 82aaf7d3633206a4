// The platform adapter modules: one program of edge cases in each of the
// four languages through zsrun (ini file checked on disk, scripted message
// answers), and the ownership rules of the objects scripts create.

#include "Collections.h"
#include "Handles.h"
#include "ScriptedServices.h"
#include "zs_iclassesrtti.h"
#include "zs_sysfuncs_runner.h"
#include "zs_test_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The folder of the program and expected-output files is built from the SORVAMET_TEST_DATA path
// that the build defines.
QString adaptersFolder()
{
    return QStringLiteral(SORVAMET_TEST_DATA "/adapters");
}

// When the file cannot be opened, the marker <missing> is returned. A missing file then fails the
// comparison with a readable value instead of comparing equal to an empty file.
QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// name is the language name exactly as zsrun takes it on its command line; extension is that of
// its program files.
struct Language {
    const char* name;
    const char* extension;
};

// Every test that loops over this table runs once per language. Adding a row needs a program with
// the new extension and a matching output for each program in data/adapters.
constexpr Language kLanguages[] = {
    {"PascalScript", "pas"},
    {"C++Script", "cpp"},
    {"BasicScript", "bas"},
    {"JScript", "js"},
};

// Runs data/adapters/NAME.EXT of the language in Dir through zsrun with the
// answers, expecting exit 0 and the output of NAME.expected.
void expectProgramOutput(const Language& L, const QString& Name, const QString& Dir, const QStringList& Answers)
{
    QProcess p;
    // The working directory is the test's temporary folder, so files a program writes with
    // relative names land there and are removed with it.
    p.setWorkingDirectory(Dir);
    p.start(QStringLiteral(SORVAMET_BIN_DIR "/zsrun"),
            QStringList{QLatin1String(L.name), adaptersFolder() + u'/' + Name + u'.' + QLatin1String(L.extension)} +
                Answers);
    // The wait has no time limit. A failed ASSERT returns from this helper only, so the caller's
    // loop goes on to the next language.
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0);
    // Only standard output is compared, against NAME.expected. Standard error and timing are not
    // checked.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              QString::fromUtf8(readBytes(adaptersFolder() + u'/' + Name + QStringLiteral(".expected"))));
}

TEST(PlatformAdapters, EdgeCasesPrintTheSameInEveryLanguageAndLeaveTheIniFile)
{
    // Each language gets its own temporary folder, so an ini file left by one run cannot affect
    // the next. The three answers reach zsrun in this order, after the program path.
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        expectProgramOutput(l, QStringLiteral("edges"), dir.path(),
                            {QStringLiteral("msg:6"), QStringLiteral("msg:7"), QStringLiteral("input:given")});
        // The ini file is compared byte for byte, so line endings and the order of sections
        // matter.
        EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("edges.ini"))),
                  readBytes(adaptersFolder() + QStringLiteral("/edges.ini.expected")));
        // Only the ini file and nothing half-written beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("edges.ini")});
    }
}

// The pixels of a bitmap file as an independent decoder (Pillow) reads them.
QString decodedPixels(const QString& file)
{
    QProcess p;
    // The Python line prints the image size, then the RGB values at (2, 2), (0, 0), (10, 5) and
    // (15, 5), in that order, on one line.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
                                                  "print(im.size, *(im.getpixel(xy) for xy in [(2, 2), (0, 0), (10, 5), (15, 5)]))"),
             file});
    // The exit code is not checked. Standard error is appended to the output, so an import or file
    // error appears in the failed comparison instead of being lost.
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

TEST(PlatformAdapters, ControlsAModalFormAndABitmapCanvasWorkTheSameInEveryLanguage)
{
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The program writes drawn.bmp into the working folder. The expected text is the size (20,
        // 10) followed by the four points in the order the Python line samples them.
        expectProgramOutput(l, QStringLiteral("controls"), dir.path(), {QStringLiteral("modal:1")});
        // Red inside the blue frame, the lime line, white elsewhere.
        EXPECT_EQ(decodedPixels(dir.filePath(QStringLiteral("drawn.bmp"))),
                  QStringLiteral("(20, 10) (255, 0, 0) (0, 0, 255) (0, 255, 0) (255, 255, 255)\n"));
    }
}

// One program per language over the modules' lists: constants of every
// table, the last value of every enumeration and set, every class scripts
// create, members named like keywords (Delete, Free), a canvas's CopyMode
// and a form's Visible through Show and Close.
TEST(PlatformAdapters, TheListsAreReachableInEveryLanguage)
{
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Only one scripted answer is given, and it serves the single MessageDlg in the lists
        // program.
        expectProgramOutput(l, QStringLiteral("lists"), dir.path(), {QStringLiteral("msg:7")});
    }
}

// A value a script makes past 256 MB (a text doubled, joined or given a
// length, an array, a string list, a memory stream written far past its
// end) stops the statement with a Czech message naming its line, before it
// takes the memory; the script catches it and goes on.
TEST(PlatformAdapters, AValuePastTheLimitStopsItsStatementInEveryLanguage)
{
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // No answers are given, so the program must run to the end without asking anything.
        expectProgramOutput(l, QStringLiteral("valuelimit"), dir.path(), {});
    }
}

TEST(PlatformAdapters, AModalFormNobodyAnswersIsCancelledAndListed)
{
    QTemporaryDir dir;
    // The program is written into the temporary folder and run without answers, so ShowModal gets
    // none. The expected output shows that OnShow still runs, that 2 is printed as ShowModal's
    // result, and that zsrun lists the unanswered call after the program's own lines.
    QFile program(dir.filePath(QStringLiteral("modal.pas")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("var F: TForm;\n"
                  "procedure Shown(Sender: TObject); begin Print('shown') end;\n"
                  "begin F := TForm.Create(nil); F.OnShow := 'Shown'; Print(F.ShowModal); F.Free end.\n");
    // Closing the file flushes the written text before zsrun reads it.
    program.close();
    QProcess p;
    p.start(QStringLiteral(SORVAMET_BIN_DIR "/zsrun"), {QStringLiteral("PascalScript"), program.fileName()});
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("shown\n2\nunexpected: ShowModal\n"));
}

// Each test gets the platform modules started and a PascalScript script owned by owner that prints
// into output. TearDown destroys the script before the modules are ended.
class Adapters : public ::testing::Test {
protected:
    void SetUp() override
    {
        zsStartPlatformModules();
        script = zstest::newSystemScript(QStringLiteral("PascalScript"), &owner, &output);
    }
    void TearDown() override
    {
        // The script is reset first, so it is destroyed while the modules it uses are still
        // running.
        script.reset();
        zsEndPlatformModules();
    }
    // Returns a compile-error text built from the position and message, or everything the program
    // printed. A plat::Exception escaping Execute is appended as class name and message, so a test
    // can expect a script failure as plain text.
    QString run(const QString& program)
    {
        // output is cleared so each call returns only the prints of its own run.
        output.clear();
        script->Lines.SetText(program);
        if (!script->Compile())
            return QStringLiteral("compile error %1: %2").arg(script->ErrorPosition, script->ErrorMessage);
        try {
            script->Execute();
        } catch (const plat::Exception& e) {
            output += QStringLiteral("%1: %2\n").arg(QString::fromLatin1(e.className()), e.message());
        }
        return output;
    }

    plat::ScriptedServices ui;
    // useUi is built from ui, so it must be declared after ui. Members are destroyed in reverse
    // order, so script goes before owner, useUi and ui.
    plat::ScopedServices useUi{ui};
    plat::TComponent owner{nullptr};
    QString output;
    std::unique_ptr<TzsScript> script;
};

TEST_F(Adapters, ObjectsTheScriptLeavesBehindGoWithItsModules)
{
    // The program leaves kept unfreed. Its handle, read afterwards through Evaluate, must be live
    // while the script exists and dead once the script is reset.
    EXPECT_EQ(run(QStringLiteral("var kept: TStringList;\n"
                                 "begin kept := TStringList.Create; kept.Add('x') end.")),
              QString());
    const plat::Variant handle = script->Evaluate(QStringLiteral("kept"));
    // The variant holds the handle as an integer, which is narrowed to 32 bits for the handle
    // check.
    const quint32 h = quint32(handle.toInt64());
    ASSERT_TRUE(plat::IsLiveObjectHandle(h));
    script.reset();
    EXPECT_FALSE(plat::IsLiveObjectHandle(h));
}

TEST_F(Adapters, FreeingWhatAnOwnerHoldsRaisesAndLeavesItAlive)
{
    // The collection is created here and deleted only after the script has been reset.
    auto* collection = new plat::TCollection(plat::TCollectionItem::StaticClass());
    collection->Add();
    script->AddObject(QStringLiteral("Coll"), collection);
    // Freeing an item that the collection owns raises EInvalidOperation, which the script catches.
    // The printed Count of 1 and the item's class show the item stayed in place, and the C++ check
    // afterwards confirms it.
    EXPECT_EQ(run(QStringLiteral("begin\n"
                                 "  try Coll.Items[0].Free except Print(ExceptionClassName + ': ' + ExceptionMessage) end;\n"
                                 "  Print(Coll.Count); Print(Coll[0].ClassName) end.")),
              QStringLiteral("EInvalidOperation: Cannot free TCollectionItem: the object belongs to its owner\n"
                             "1\nTCollectionItem\n"));
    EXPECT_EQ(collection->Count(), 1);
    script.reset();
    delete collection;
}

TEST_F(Adapters, CollectionItemsAreReadOnlyListItemsWritable)
{
    auto* collection = new plat::TCollection(plat::TCollectionItem::StaticClass());
    collection->Add();
    plat::TCollectionItem* first = collection->Items(0);
    script->AddObject(QStringLiteral("Coll"), collection);
    // Assigning to a collection's Items is rejected at compile time at 1:7, so nothing runs. A
    // TList's Items, by contrast, accepts the collection object and compares equal to it, and the
    // collection's first item stays the same object throughout.
    EXPECT_EQ(run(QStringLiteral("begin Coll.Items[0] := nil end.")),
              QStringLiteral("compile error 1:7: Left side cannot be assigned to"));
    EXPECT_EQ(run(QStringLiteral("var l: TList;\n"
                                 "begin l := TList.Create; l.Add(nil); l.Items[0] := Coll; Print(l.Items[0] = Coll);\n"
                                 "  l.Free end.")),
              QStringLiteral("True\n"));
    EXPECT_EQ(collection->Items(0), first);
    script.reset();
    delete collection;
}

TEST_F(Adapters, IndexesOutOfRangeRaiseIntoTheScript)
{
    // Reading index 3 of an empty list and writing Objects at -1 both raise EStringListError,
    // which the script catches and prints by class name.
    EXPECT_EQ(run(QStringLiteral("var sl: TStringList;\n"
                                 "begin sl := TStringList.Create;\n"
                                 "  try Print(sl[3]) except Print(ExceptionClassName) end;\n"
                                 "  try sl.Objects[-1] := nil except Print(ExceptionClassName) end;\n"
                                 "  sl.Free end.")),
              QStringLiteral("EStringListError\nEStringListError\n"));
}

TEST_F(Adapters, NilObjectParametersRaise)
{
    // Passing nil where an object is expected raises with the message Invalid object reference,
    // which the script catches.
    EXPECT_EQ(run(QStringLiteral("var sl: TStringList;\n"
                                 "begin sl := TStringList.Create;\n"
                                 "  try sl.SaveToStream(nil) except Print(ExceptionMessage) end;\n"
                                 "  sl.Free end.")),
              QStringLiteral("Invalid object reference\n"));
}

TEST_F(Adapters, LoadIniFileFromStreamReplacesTheFileOnDisk)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("a.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with section Old. After the stream from the memory ini is loaded into
        // the file-backed ini, only New remains: ReadString gives 2 for New and the default - for
        // Old, and the disk holds only the New section.
        f.write("[Old]\r\nk=1\r\n");
    }
    script->AddVariable(QStringLiteral("IniName"), QStringLiteral("String"), plat::Variant(ini));
    EXPECT_EQ(run(QStringLiteral("var f: TIniFile; m: TMemIniFile; s: TMemoryStream;\n"
                                 "begin f := TIniFile.Create(IniName); m := TMemIniFile.Create('');\n"
                                 "  s := TMemoryStream.Create; m.WriteString('New', 'k', '2');\n"
                                 "  m.SaveIniFileToStream(s); s.Position := 0; f.LoadIniFileFromStream(s);\n"
                                 "  Print(f.ReadString('New', 'k', '?') + f.ReadString('Old', 'k', '-'));\n"
                                 "  s.Free; m.Free; f.Free end.")),
              QStringLiteral("2-\n"));
    EXPECT_EQ(readBytes(ini), QByteArray("[New]\r\nk=2\r\n"));
}

TEST_F(Adapters, StringListsLoadUtf8FilesWithoutTheirMark)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("u.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with the three-byte UTF-8 mark and holds two CRLF-ended lines. Length of
        // the first line must be 6 characters, so the mark is dropped and the bytes are decoded as
        // UTF-8 rather than counted one by one.
        f.write("\xEF\xBB\xBFP\xC5\x99\xC3\xADli\xC5\xA1\r\n\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\n");
    }
    script->AddVariable(QStringLiteral("FileName"), QStringLiteral("String"), plat::Variant(file));
    EXPECT_EQ(run(QStringLiteral("var s: TStringList;\n"
                                 "begin s := TStringList.Create; s.LoadFromFile(FileName);\n"
                                 "  Print(IntToStr(s.Count) + ' ' + IntToStr(Length(s[0])) + ' ' + s[0] + ' ' + s[1]);\n"
                                 "  s.Free end.")),
              QStringLiteral("2 6 Příliš žluťoučký\n"));
}

TEST_F(Adapters, ColourConstantsAreTheTablesIntegers)
{
    // Comparing clWindowText with a negative literal checks that the constant reaches scripts as a
    // signed integer and not as a large unsigned value.
    EXPECT_EQ(run(QStringLiteral("begin Print(clRed); Print(clNone); Print(clWindowText = -16777208) end.")),
              QStringLiteral("255\n536870911\nTrue\n"));
}

TEST_F(Adapters, DialogComponentsExecuteThroughTheServices)
{
    // The services are primed before the run: the open dialog gets one chosen file and the colour
    // dialog is cancelled. Execute therefore gives True and then False, and the colour keeps
    // clRed, printed as 255.
    ui.AnswerFile({QStringLiteral("/tmp/chosen.txt")});
    ui.Cancel(QStringLiteral("ColorDialog"));
    EXPECT_EQ(run(QStringLiteral("var o: TOpenDialog; c: TColorDialog;\n"
                                 "begin o := TOpenDialog.Create(nil); o.Filter := 'Text|*.txt';\n"
                                 "  Print(o.Execute); Print(o.FileName);\n"
                                 "  c := TColorDialog.Create(nil); c.Color := clRed; Print(c.Execute); Print(c.Color);\n"
                                 "  o.Free; c.Free end.")),
              QStringLiteral("True\n/tmp/chosen.txt\nFalse\n255\n"));
    // Exactly one open-dialog call is recorded, and the list of unexpected service calls stays
    // empty.
    ASSERT_EQ(ui.CallsOf(QStringLiteral("OpenDialog")).size(), 1u);
    EXPECT_TRUE(ui.Unexpected().isEmpty());
}

} // namespace
