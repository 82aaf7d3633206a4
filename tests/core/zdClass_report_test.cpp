// The report document: its options, loading and saving templates (plain,
// compressed, encrypted, with a password, inheriting), and what a failed
// load or save leaves behind.

#include "Exceptions.h"
#include "IniFiles.h"
#include "KeyStore.h"
#include "ScriptedServices.h"
#include "Streams.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdClass_shape.h"
#include "zdClass_style.h"
#include "zdCrypt.h"
#include "zdDrawText.h"
#include "zdDataSets.h"
#include "zdModelFixture.h"
#include "zdToolRunner.h"
#include "zdVariables.h"
#include "Graphics.h"
#include "zdZLib.h"
#include "../TestPictures.h"
#include "../TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace zdtest {
// A crypter whose encryption fails after the file has been opened.
class FailingCrypter : public TzdCustomCrypter {
    // Registers the class with the platform's class system; together with PLAT_DEFINE_CLASS below,
    // it gives StaticClass(), which a test stores in zdCrypterClass to make the report save
    // through this crypter.
    PLAT_CLASS(FailingCrypter, TzdCustomCrypter)
public:
    // Passing StaticClass() to the base constructor makes the base record this subclass as the
    // instance's class rather than TzdCustomCrypter.
    explicit FailingCrypter(plat::TComponent* AOwner) : TzdCustomCrypter(AOwner, StaticClass()) {}
    // Always reports failure; the tests reach this crypter only on the save path, so decryption is
    // never exercised.
    bool Decrypt(plat::TStream&, const QString&) override { return false; }
    // Writes seven bytes into the destination and then throws, so the error comes after output has
    // started; FailedSaveKeepsTheOldFileAndThePlainPassword then checks that the old file's bytes
    // are unchanged.
    void Encrypt(plat::TStream& Dest, const QString&) override
    {
        Dest.WriteBuffer("partial", 7);
        throw plat::EWriteError(QStringLiteral("Stream write error"));
    }
};
} // namespace zdtest

// Supplies the class record that PLAT_CLASS declares; the body is empty.
PLAT_DEFINE_CLASS(zdtest::FailingCrypter, c) {}

namespace {

// Reads the whole file; a file that cannot be opened yields an empty array, so a missing file and
// an empty file compare equal here.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the duplicate-names question and the password form as the test
// says; a password not given is a cancelled form.
class AnsweringWindows : public TzdReportWindows {
public:
    // The progress hooks do nothing, and ProgressCancelled always answers false, so no load or
    // save is stopped through them.
    void OpenProgress(zd::ReportDocument*) override {}
    void SetProgressMessage(const QString&) override {}
    bool ProgressCancelled() override { return false; }
    void CloseProgress() override {}
    // Returns no window and leaves the out parameter as the caller passed it; the tests here never
    // open a preview.
    plat::TComponent* CreatePreviewWindow(zd::ReportDocument*, TzdCustomPreviewPages*, TzdCustomPreview*&) override
    {
        return nullptr;
    }
    void ShowPreviewWindow(plat::TComponent*, bool, bool, bool) override {}
    void ClosePreviewWindow(plat::TComponent*) override {}
    void SetPreviewMessage(plat::TComponent*, const QString&, bool) override {}
    void ShowDesigner(TzdCustomDesigner*, bool, bool) override {}
    // Counts each call and gives back the scripted Answer, so a test can check both how often the
    // duplicate-names question came up and which way it was answered (0, 1 or 2 in
    // InheritingAFileMergesTheReportOverItsParent).
    int AskInheritDuplicates() override
    {
        ++Asked;
        return Answer;
    }
    // Answers are taken from the front of the queue, one per prompt, in the order the test queued
    // them; an empty queue answers false, which the report treats as a cancelled form. Tests check
    // the queue is empty afterwards to prove that every queued answer was asked for.
    bool AskPassword(QString& Password) override
    {
        ++PasswordAsked;
        if (Passwords.isEmpty())
            return false;
        Password = Passwords.takeFirst();
        return true;
    }
    // The scripted reply to AskInheritDuplicates; Asked counts how often it was given.
    int Answer = 0;
    int Asked = 0;
    // Queued answers for the password form; PasswordAsked counts every prompt, including cancelled
    // ones.
    QStringList Passwords;
    int PasswordAsked = 0;
};

// Installs windows for a scope and puts the previous ones back.
struct ScopedWindows {
    // Declared before previous, so the windows object exists before its address is installed; the
    // destructor body restores the old windows before this member is destroyed.
    AnsweringWindows windows;
    TzdReportWindows* previous = zdSetReportWindows(&windows);
    ~ScopedWindows() { zdSetReportWindows(previous); }
};

// Which of the registered compressor and crypter classes a case runs with.
class ServiceClasses {
public:
    // Saves both global class pointers first so the destructor can put them back whatever this
    // constructor changes. With compressor true a gzip compressor object is kept alive for the
    // scope and zdCompressorClass is not touched here; with false the global is cleared so no
    // compressor class is available.
    ServiceClasses(bool compressor, bool crypter)
        : m_compressorClass(zdCompressorClass)
        , m_crypterClass(zdCrypterClass)
    {
        if (compressor)
            m_compressor = std::make_unique<TzdGZipCompressor>(nullptr);
        else
            zdCompressorClass = nullptr;
        if (crypter) {
            // A TzdCrypt instance is made and destroyed within this block before the crypter class
            // is set.
            TzdCrypt make(nullptr);
            zdCrypterClass = TzdCrypt::StaticClass();
        } else {
            zdCrypterClass = nullptr;
        }
    }
    // The compressor object is released before the globals are restored, so nothing made for this
    // case outlives it.
    ~ServiceClasses()
    {
        m_compressor.reset();
        zdCompressorClass = m_compressorClass;
        zdCrypterClass = m_crypterClass;
    }

private:
    // The values the globals held before this case; restored in the destructor.
    const plat::TClass* m_compressorClass;
    const plat::TClass* m_crypterClass;
    // Owns the compressor for the case's duration; empty when the case runs without one.
    std::unique_ptr<TzdGZipCompressor> m_compressor;
};

// A report with a page, bands of a few kinds, a shape, a variable and
// options set.
void fillReport(TzdReport& report)
{
    // Every object is owned by the report (constructor argument) and placed in the tree by
    // SetParent; the names given here are what later tests look up with FindObject.
    auto* page = new TzdReportPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = 10;
    // Landscape and two columns are checked after a load, so these must survive the save format.
    page->SetOrientation(plat::poLandscape);
    page->SetColumns(2);
    auto* title = new TzdReportTitle(&report);
    title->SetParent(page);
    title->SetName(QStringLiteral("ReportTitle1"));
    title->SetHeight(40);
    auto* data = new TzdMasterData(&report);
    data->SetParent(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetTop(60);
    data->SetHeight(30);
    data->SetRowCount(3);
    auto* child = new TzdChild(&report);
    child->SetParent(page);
    child->SetName(QStringLiteral("Child1"));
    child->SetTop(100);
    // Links the master band to its child band by reference; a load must resolve this link back to
    // the Child1 object.
    data->SetChild(child);
    auto* shape = new TzdShapeView(&report);
    shape->SetParent(data);
    shape->SetName(QStringLiteral("Shape1"));
    shape->SetBounds(10, 2, 100, 20);
    auto* group = new TzdGroupHeader(&report);
    group->SetParent(page);
    group->SetName(QStringLiteral("GroupHeader1"));
    // The condition holds <, >, & and double quotes, all of which XML cannot carry raw in an
    // attribute; the plain case of LoadSaveLoadSaveIsByteIdentical checks their escaped form.
    group->Condition = QStringLiteral("<kod> & \"x\"");
    // Non-ASCII characters in the name and author test the file encoding on a round trip.
    report.ReportOptions()->Name = QStringLiteral("Štítky – zkouška");
    report.ReportOptions()->Author = QStringLiteral("Ján");
    report.EngineOptions()->DoublePass = true;
    // One variable, named Sleva, whose value contains a percent sign; the inheritance tests expect
    // the parent's value of this variable to win.
    TzdVariable* variable = report.Variables()->Add();
    variable->SetName(QStringLiteral("Sleva"));
    variable->SetValue(plat::Variant(QStringLiteral("5 %")));
}

// The bytes of the second and third saves made by roundTrip.
struct RoundTrip {
    QByteArray second;
    QByteArray third;
};

// Loads the first file, saves it as second.zd3, loads that into a fresh report and saves
// third.zd3. Equal second and third bytes show that a save read back writes the same file again;
// the first file is not compared because it may have been written by hand or by other code.
RoundTrip roundTrip(const QString& first, const QString& folder)
{
    RoundTrip r;
    const QString second = folder + QStringLiteral("/second.zd3");
    const QString third = folder + QStringLiteral("/third.zd3");
    TzdReport a;
    // simReThrow makes any load error raise instead of being listed quietly, so a damaged file
    // fails the test loudly.
    a.EngineOptions()->NewSilentMode = simReThrow;
    EXPECT_TRUE(a.LoadFromFile(first));
    // Even with errors raised, the report's error list is also checked, and joined into the
    // failure message when it is not empty.
    EXPECT_TRUE(a.ErrorList().isEmpty()) << a.ErrorList().join(u'\n').toStdString();
    a.SaveToFile(second);
    TzdReport b;
    b.EngineOptions()->NewSilentMode = simReThrow;
    // A password-protected file prompts here a second time, which is why the callers queue two
    // passwords.
    EXPECT_TRUE(b.LoadFromFile(second));
    b.SaveToFile(third);
    r.second = bytesOf(second);
    r.third = bytesOf(third);
    return r;
}

// Every test gets a fresh temporary folder, scripted message-box services and answering report
// windows; members are built in declaration order and torn down in reverse, so the windows are
// restored before the services and the folder goes last.
class ReportFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        zdtest::startReportLibrary();
        // The prompt is cleared so that password questions reach AnsweringWindows::AskPassword;
        // AskPasswordSkipsAcceptedPasswords checks that no InputQuery call is made.
        zd::setPasswordPrompt(nullptr);
    }
    // Joins a name onto the temporary folder; the folder is removed with the fixture.
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    plat::ScriptedServices ui;
    plat::ScopedServices uiScope{ui};
    ScopedWindows windows;
    // A reference into the installed windows' queue, so a test queues password answers by
    // appending to it.
    QStringList& passwords = windows.windows.Passwords;
};

TEST_F(ReportFiles, LoadSaveLoadSaveIsByteIdentical)
{
    const struct {
        const char* name;
        bool compressed;
        bool crypter;
        const char* password;
    } cases[] = {
        {"plain", false, false, ""},
        {"compressed", true, false, ""},
        {"encrypted", false, true, "tajné"},
        {"scrambled", false, false, "heslo123"},
        {"compressed-encrypted", true, true, "x"},
    };
    // Each case writes its own subfolder, so the second.zd3 and third.zd3 of one case never
    // overwrite another's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A compressor is registered in every case; whether a file is compressed is decided by the
        // Compressed option set below. The "scrambled" case has a password but no crypter class.
        ServiceClasses classes(true, c.crypter);
        const QString folder = path(QString::fromLatin1(c.name));
        QDir().mkpath(folder);
        const QString first = folder + QStringLiteral("/first.zd3");
        {
            TzdReport report;
            fillReport(report);
            report.ReportOptions()->Compressed = c.compressed;
            // The password is read as UTF-8 because "tajné" has a non-ASCII character.
            report.ReportOptions()->Password = QString::fromUtf8(c.password);
            report.SaveToFile(first);
            // Saving must leave the in-memory password as typed, whatever form it takes in the
            // file.
            EXPECT_EQ(report.ReportOptions()->Password, QString::fromUtf8(c.password));
        }
        // A non-empty password means each of the two loads in roundTrip prompts once, so two
        // copies are queued; the empty check after the round trip proves both were used.
        const bool asks = *c.password != 0;
        for (int i = 0; i < 2 && asks; ++i)
            passwords << QString::fromUtf8(c.password);
        const RoundTrip r = roundTrip(first, folder);
        EXPECT_FALSE(r.second.isEmpty());
        EXPECT_EQ(r.second, r.third);
        EXPECT_TRUE(passwords.isEmpty());
        const QString second = folder + QStringLiteral("/second.zd3");
        // Only an uncompressed, unencrypted save is XML on disk, so xmllint is run for those and
        // only when the tool is installed.
        if (!c.compressed && !c.crypter && zdtest::toolAvailable(QStringLiteral("xmllint"))) {
            const zdtest::ToolResult lint = zdtest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), second});
            EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
        }
        if (c.compressed) {
            // gzip -t checks the stream's integrity; -lN lists the name recorded in the gzip
            // header, which must contain "1.zd3".
            EXPECT_EQ(zdtest::runTool(QStringLiteral("gzip"), {QStringLiteral("-t"), second}).exitCode, 0);
            const zdtest::ToolResult list = zdtest::runTool(QStringLiteral("gzip"), {QStringLiteral("-lN"), second});
            EXPECT_TRUE(list.out.contains("1.zd3")) << list.out.toStdString();
        }
        // Encrypted output without compression begins with the three bytes "rij"; with compression
        // that marker sits inside the gzip stream.
        if (c.crypter && !c.compressed)
            EXPECT_TRUE(r.second.startsWith("rij"));
        // Without a crypter the password is written into the XML in scrambled form: the plain text
        // must not appear and the scrambled attribute must match exactly.
        if (QByteArray(c.name) == "scrambled") {
            EXPECT_FALSE(r.second.contains("heslo123"));
            EXPECT_TRUE(r.second.contains("ReportOptions.Password=\"^[ibe'()\""));
        }
        // Each special character of the group condition is written as a decimal character
        // reference, for example < as &#60; and & as &#38;.
        if (!c.compressed && !c.crypter)
            EXPECT_TRUE(r.second.contains("Condition=\"&#60;kod&#62; &#38; &#34;x&#34;\""));
    }
}

TEST_F(ReportFiles, LoadedTemplateKeepsItsObjectsAndOptions)
{
    // Compression registered, no crypter; the template is saved uncompressed because Compressed
    // stays at its default.
    ServiceClasses classes(true, false);
    {
        TzdReport report;
        fillReport(report);
        report.SaveToFile(path(QStringLiteral("t.zd3")));
    }
    TzdReport report;
    // Modal is set by the host before the load and is expected to survive it, while OutlineVisible
    // is expected to be replaced by the value read from the file.
    report.PreviewOptions()->Modal = false;         // the host's value
    report.PreviewOptions()->OutlineVisible = true; // a template value: the file wins
    ASSERT_TRUE(report.LoadFromFile(path(QStringLiteral("t.zd3"))));
    EXPECT_FALSE(report.PreviewOptions()->Modal);
    EXPECT_FALSE(report.PreviewOptions()->OutlineVisible);
    EXPECT_TRUE(report.EngineOptions()->DoublePass);
    EXPECT_EQ(report.ReportOptions()->Name, QStringLiteral("Štítky – zkouška"));
    // fillReport made only Page1, yet after the save and load the page at index 0 is named "Data",
    // so the first page found is not Page1.
    EXPECT_EQ(report.GetPageByIndex(0)->Name(), QStringLiteral("Data"));
    auto* page = dynamic_cast<TzdReportPage*>(report.FindObject(QStringLiteral("Page1")));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Orientation(), plat::poLandscape);
    EXPECT_EQ(page->Columns(), 2);
    auto* data = dynamic_cast<TzdMasterData*>(report.FindObject(QStringLiteral("MasterData1")));
    ASSERT_TRUE(data);
    // The child link must point at the loaded Child1 object, not at a copy or nothing.
    EXPECT_EQ(data->Child(), report.FindObject(QStringLiteral("Child1")));
    EXPECT_EQ(data->RowCount(), 3);
    EXPECT_EQ(report.Variables()->Count(), 1);
    EXPECT_EQ(report.Version(), QStringLiteral("5.6.18"));
}

TEST_F(ReportFiles, MissingFileLeavesAnEmptyReport)
{
    TzdReport report;
    fillReport(report);
    // The report was filled before the failed load; afterwards it has no pages and no file name,
    // so a failed load does not keep the old content.
    EXPECT_FALSE(report.LoadFromFile(path(QStringLiteral("none.zd3"))));
    EXPECT_EQ(report.GetPageCount(), 0);
    EXPECT_TRUE(report.FileName.isEmpty());
    // With the second argument true the same failure raises a plat::Exception instead of returning
    // false.
    EXPECT_THROW(report.LoadFromFile(path(QStringLiteral("none.zd3")), true), plat::Exception);
}

// A damaged child chain that loops in the file ends the load, not the
// program.
TEST_F(ReportFiles, LoopingChildChainInAFileLoadsWithAnError)
{
    // Band B names C as its child and C names B, a loop that a load following child links would
    // walk forever.
    QFile f(path(QStringLiteral("loop.zd3")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>\n"
            "<TzdReportPage Name=\"Page1\">\n"
            "<TzdChild Name=\"B\" Child=\"C\"/>\n<TzdChild Name=\"C\" Child=\"B\"/>\n"
            "</TzdReportPage>\n</TzdReport>\n");
    f.close();
    TzdReport report;
    // simSilent collects the problem in the error list instead of raising, so the load still
    // returns true.
    report.EngineOptions()->NewSilentMode = simSilent;
    ASSERT_TRUE(report.LoadFromFile(f.fileName()));
    ASSERT_EQ(report.ErrorList().size(), 1);
    EXPECT_TRUE(report.ErrorList()[0].contains(QStringLiteral("Circular child reference")));
    auto* b = dynamic_cast<TzdBand*>(report.FindObject(QStringLiteral("B")));
    auto* c = dynamic_cast<TzdBand*>(report.FindObject(QStringLiteral("C")));
    ASSERT_TRUE(b && c);
    // At least one of the two links is dropped, so the loaded bands no longer point at each other.
    EXPECT_FALSE(b->Child() == c && c->Child() == b);
}

TEST_F(ReportFiles, PasswordIsScrambledWithoutACrypter)
{
    // "abc" scrambles to "WXY"; the second check applies scramble then unscramble to non-Latin-1
    // text and expects the original back.
    EXPECT_EQ(zd::scramblePassword(QStringLiteral("abc")), QStringLiteral("WXY"));
    EXPECT_EQ(zd::unscramblePassword(zd::scramblePassword(QStringLiteral("Žluť 1"))), QStringLiteral("Žluť 1"));
}

TEST_F(ReportFiles, WrongPasswordClearsTheReportBeforeItRaises)
{
    // No crypter, so the saved password is stored scrambled inside the XML and checked when the
    // file is read.
    ServiceClasses classes(true, false);
    {
        TzdReport report;
        fillReport(report);
        report.ReportOptions()->Password = QStringLiteral("right");
        report.SaveToFile(path(QStringLiteral("p.zd3")));
    }
    TzdReport report;
    report.EngineOptions()->NewSilentMode = simReThrow;
    // One wrong answer is queued; with simReThrow the refusal raises, and the checks below show
    // the report was emptied before that, losing the name and password read so far.
    passwords << QStringLiteral("wrong");
    EXPECT_THROW(report.LoadFromFile(path(QStringLiteral("p.zd3"))), plat::Exception);
    EXPECT_EQ(report.GetPageCount(), 0);
    EXPECT_TRUE(report.ReportOptions()->Name.isEmpty());
    EXPECT_TRUE(report.ReportOptions()->Password.isEmpty());

    // Under message boxes the refusal is shown and the report is empty.
    TzdReport shown;
    // The default error mode is used here; ui.AnswerMessage(1) scripts the reply to the message
    // box that shows the refusal, and the load returns true with no pages.
    passwords << QStringLiteral("wrong");
    ui.AnswerMessage(1);
    EXPECT_TRUE(shown.LoadFromFile(path(QStringLiteral("p.zd3"))));
    EXPECT_EQ(shown.GetPageCount(), 0);
    // The refusal in the program's language.
    EXPECT_TRUE(shown.ErrorList().contains(QString::fromUtf8("Neplatné heslo")));
}

// What a load made of a template decides whether the report stays bound to
// its file: read whole or in part it is (a part is the user's to save over,
// which LastLoad tells); refused, it is not, also when the error mode
// raises, so that no save replaces the file. A save to the file makes the
// report its whole content.
TEST_F(ReportFiles, OnlyATemplateThatLoadedStaysBoundToItsFile)
{
    ServiceClasses classes(true, true);
    // Both a compressor and a crypter are registered; the unpassworded template is still written
    // as plain XML, since xml is edited as text below.
    const QString whole = path(QStringLiteral("whole.zd3"));
    {
        TzdReport report;
        fillReport(report);
        report.SaveToFile(whole);
    }
    const QByteArray xml = bytesOf(whole);
    QByteArray unknownClass = xml;
    // An element of a class no code registers is inserted inside the page; the load skips it, so
    // the template loads only in part.
    unknownClass.replace("</TzdReportPage>", "<TzdNeznamy Name=\"X\"/></TzdReportPage>");
    // A dataset the host makes (the program's record table), not made here:
    // its name stays in the template, which is still whole.
    QByteArray hostDataset = xml;
    // A dataset reference the report cannot make itself is added before the page; the test expects
    // the load to count as whole regardless.
    hostDataset.replace("<TzdReportPage ",
                        "<Datasets><item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/></Datasets>"
                        "<TzdReportPage ");
    // A picture whose data is damaged is left out (and named).
    QByteArray damagedPicture = xml;
    // A 40 by 40 PNG cut short is stored as the picture's data, so decoding that one property
    // fails while the rest of the page can be read.
    damagedPicture.replace("</TzdReportPage>", "<TzdPictureView Name=\"Picture1\" Picture.PropData=\"" +
                                                   testpictures::picturePropData(testpictures::truncatedPng(
                                                       testpictures::squarePng(40, 40))) +
                                                   "\"/></TzdReportPage>");
    // writeAll comes from the shared test helpers; the lambda returns the full path so the case
    // table can hold it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString file = path(QString::fromLatin1(name));
        EXPECT_TRUE(writeAll(file, bytes));
        return file;
    };
    // Saves a fresh report under a password with the crypter registered, so the file is encrypted;
    // compressed selects whether gzip wraps the result.
    const auto encrypted = [&](const char* name, bool compressed) {
        TzdReport report;
        fillReport(report);
        report.ReportOptions()->Password = QStringLiteral("right");
        report.ReportOptions()->Compressed = compressed;
        report.SaveToFile(path(QString::fromLatin1(name)));
        return path(QString::fromLatin1(name));
    };
    // Puts the scrambled password on the root element of plain XML, which the load then asks for
    // as it would for a password stored without a crypter.
    QByteArray storedPassword = xml;
    storedPassword.replace("<TzdReport ", "<TzdReport ReportOptions.Password=\"" +
                                              zd::scramblePassword(QStringLiteral("right")).toLatin1() + "\" ");
    const struct {
        const char* what;
        QString file;
        QStringList passwords;
        TzdSilentMode mode;
        zd::TemplateLoad expected;
    } cases[] = {
        {"whole", whole, {}, simSilent, zd::TemplateLoad::Whole},
        {"an unknown class", write("unknown.zd3", unknownClass), {}, simSilent, zd::TemplateLoad::Partly},
        {"a dataset of the host's", write("host.zd3", hostDataset), {}, simSilent, zd::TemplateLoad::Whole},
        {"a damaged picture", write("picture.zd3", damagedPicture), {}, simSilent, zd::TemplateLoad::Partly},
        {"cut short", write("cut.zd3", xml.left(xml.size() / 2)), {}, simSilent, zd::TemplateLoad::Refused},
        {"a damaged gzip member", write("gz.zd3", QByteArray("\x1f\x8b\x08\x00garbage", 12)), {}, simSilent,
         zd::TemplateLoad::Refused},
        {"encrypted, the right password", encrypted("e1.zd3", true), {QStringLiteral("right")}, simSilent,
         zd::TemplateLoad::Whole},
        {"encrypted, a wrong password", encrypted("e2.zd3", true), {QStringLiteral("wrong")}, simSilent,
         zd::TemplateLoad::Refused},
        {"encrypted, cancelled", encrypted("e3.zd3", false), {}, simSilent, zd::TemplateLoad::Refused},
        {"encrypted, a wrong password raised", encrypted("e4.zd3", false), {QStringLiteral("wrong")}, simReThrow,
         zd::TemplateLoad::Refused},
        {"a stored password refused", write("stored.zd3", storedPassword), {QStringLiteral("wrong")}, simSilent,
         zd::TemplateLoad::Refused},
        {"a stored password refused, raised", write("stored2.zd3", storedPassword), {}, simReThrow,
         zd::TemplateLoad::Refused},
    };
    // The report and its queued answers are fresh for each case, so a prompt left unanswered in
    // one case cannot leak into the next.
    for (const auto& c : cases) {
        TzdReport report;
        report.EngineOptions()->NewSilentMode = c.mode;
        passwords = c.passwords;
        // A raised load is acceptable only under simReThrow; in every other mode LoadFromFile must
        // return true even when it refuses the template.
        try {
            EXPECT_TRUE(report.LoadFromFile(c.file)) << c.what;
        } catch (const plat::Exception&) {
            EXPECT_EQ(c.mode, simReThrow) << c.what;
        }
        EXPECT_EQ(report.LastLoad(), c.expected) << c.what;
        // A refused template leaves FileName empty so no later save overwrites the file; whole and
        // partial loads keep the file name.
        EXPECT_EQ(report.FileName, c.expected == zd::TemplateLoad::Refused ? QString() : c.file) << c.what;
        EXPECT_TRUE(passwords.isEmpty()) << c.what;
    }

    // The damaged picture is named with its cause, the rest of the page read.
    {
        // The same damaged-picture file is loaded again to inspect the message and the object that
        // the case table does not look at.
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simSilent;
        report.LoadFromFile(path(QStringLiteral("picture.zd3")));
        // The error names the object and property, then the decoder's reason; the message text
        // stays in the program's language.
        EXPECT_TRUE(report.ErrorList().join(u'\n').startsWith(
            QStringLiteral("Nelze načíst Picture1.Picture: PNG image is not valid: ")))
            << report.ErrorList().join(u'\n').toStdString();
        auto* picture = dynamic_cast<TzdPictureView*>(report.FindObject(QStringLiteral("Picture1")));
        ASSERT_NE(picture, nullptr);
        // The picture object is still created, with an empty picture instead of the damaged data.
        EXPECT_TRUE(picture->Picture()->Empty());
    }

    // A part saved elsewhere leaves the file a part; saved over it, the
    // report is all the file holds.
    TzdReport report;
    report.EngineOptions()->NewSilentMode = simSilent;
    // The report is loaded from a file it reads only in part.
    const QString partly = write("partly.zd3", unknownClass);
    report.LoadFromFile(partly);
    // Saving to another file does not change what is known about the loaded file, so LastLoad
    // stays Partly.
    report.SaveToFile(path(QStringLiteral("copy.zd3")));
    EXPECT_EQ(report.LastLoad(), zd::TemplateLoad::Partly);
    // Saving over the partly loaded file makes that file hold exactly the report, so LastLoad
    // becomes Whole.
    report.SaveToFile(partly);
    EXPECT_EQ(report.LastLoad(), zd::TemplateLoad::Whole);
}

// A template encrypted outside the program holds no password in its XML:
// the password the user opened it with is the one its saves encrypt with,
// compressed or not, and it opens again with that password. A wrong
// password is not kept, and a template that never had one stays plain.
TEST_F(ReportFiles, AnEncryptedTemplateIsSavedEncryptedWithThePasswordItOpenedWith)
{
    // encryptWith empty means the file stays plain; keeps false means the typed password must not
    // end up in the options.
    const struct {
        const char* name;
        bool compressed;
        const char* encryptWith; // empty: the file is plain
        const char* typed;       // the answer to the password form
        bool keeps;              // the save encrypts with the typed password
    } cases[] = {
        {"encrypted elsewhere", false, "heslo", "heslo", true},
        {"encrypted elsewhere, saved compressed", true, "tajné heslo", "tajné heslo", true},
        {"wrong password", false, "heslo", "jiné", false},
        {"never encrypted", false, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both service classes are registered for every case so a kept password can be saved
        // encrypted.
        ServiceClasses classes(true, true);
        const QString folder = path(QString::fromUtf8(c.name));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/t.zd3");
        {
            TzdReport plain;
            fillReport(plain);
            // A plain save with no password; the checks below confirm it is XML and names no
            // password, so any password later comes only from the form.
            plain.SaveToFile(file);
        }
        const QByteArray xml = bytesOf(file);
        ASSERT_TRUE(xml.startsWith("<?xml"));
        ASSERT_FALSE(xml.contains("Password"));
        // zdEncryptStream rewrites the file with the crypter's format from the plain XML, leaving
        // no password inside the XML itself.
        if (*c.encryptWith) {
            plat::TMemoryStream source;
            source.WriteBuffer(xml.constData(), xml.size());
            plat::TFileStream out(file, plat::fmCreate);
            zdEncryptStream(source, out, QString::fromUtf8(c.encryptWith));
        }
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simMessageBoxes;
        // The wrong-password case shows one refusal message; this scripts the answer to it. The
        // correct and plain cases show none.
        if (*c.encryptWith && !c.keeps)
            ui.AnswerMessage(1); // the refusal
        if (*c.typed)
            passwords << QString::fromUtf8(c.typed);
        EXPECT_TRUE(report.LoadFromFile(file));
        EXPECT_TRUE(passwords.isEmpty());
        // A wrong password and a plain file both leave the options' password empty; the plain one
        // is saved again and must still begin as XML, not encrypted.
        if (!c.keeps) {
            EXPECT_TRUE(report.ReportOptions()->Password.isEmpty());
            if (!*c.encryptWith) {
                report.SaveToFile(file);
                EXPECT_TRUE(bytesOf(file).startsWith("<?xml"));
            }
            continue;
        }
        ASSERT_TRUE(report.ErrorList().isEmpty()) << report.ErrorList().join(u'\n').toStdString();
        EXPECT_EQ(report.ReportOptions()->Password, QString::fromUtf8(c.typed));
        // Compression is chosen now, after the load, to show the typed password is used whether or
        // not the save compresses.
        report.ReportOptions()->Compressed = c.compressed;
        report.ReportOptions()->Name = QStringLiteral("změněno");
        report.SaveToFile(file);

        QByteArray saved = bytesOf(file);
        // With compression the gzip layer is outermost: after gzip -dc the data must begin with
        // the crypter's "rij" marker.
        if (c.compressed) {
            const zdtest::ToolResult gunzip = zdtest::runTool(QStringLiteral("gzip"), {QStringLiteral("-dc")}, saved);
            ASSERT_EQ(gunzip.exitCode, 0);
            saved = gunzip.out;
        }
        ASSERT_TRUE(saved.startsWith("rij")) << saved.left(40).toStdString();
        // Read back by a second AES implementation: the key is the
        // password's 8-bit bytes (code page 1250, where "é" is E9 as in
        // Latin-1), zero-filled to 16; the initialisation vector zero.
        const QByteArray key = QString::fromUtf8(c.typed).toLatin1().left(16).leftJustified(16, '\0').toHex();
        const zdtest::ToolResult openssl = zdtest::runTool(
            QStringLiteral("openssl"),
            {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-128-cbc"), QStringLiteral("-nopad"),
             QStringLiteral("-K"), QString::fromLatin1(key), QStringLiteral("-iv"),
             QStringLiteral("00000000000000000000000000000000")},
            saved.mid(3));
        ASSERT_EQ(openssl.exitCode, 0) << openssl.err.toStdString();
        EXPECT_TRUE(openssl.out.startsWith("<?xml"));
        EXPECT_TRUE(openssl.out.contains("Name=\"Shape1\""));

        TzdReport again;
        again.EngineOptions()->NewSilentMode = simReThrow;
        // One answer is queued for the reopened file; the empty-queue check is not repeated, but
        // the name and password checks show the right one was used.
        passwords << QString::fromUtf8(c.typed);
        EXPECT_TRUE(again.LoadFromFile(file));
        EXPECT_TRUE(again.ErrorList().isEmpty()) << again.ErrorList().join(u'\n').toStdString();
        EXPECT_EQ(again.ReportOptions()->Name, QStringLiteral("změněno"));
        EXPECT_NE(again.FindObject(QStringLiteral("Shape1")), nullptr);
        EXPECT_EQ(again.ReportOptions()->Password, QString::fromUtf8(c.typed));
    }
}

// The designer's undo writes the template and reads it back: with a
// password it goes through the crypter both ways and must not ask again.
TEST_F(ReportFiles, AReloadOfAnEncryptedTemplateKeepsItsPasswordWithoutAsking)
{
    // The snapshot is written under a password with the crypter registered, so it is encrypted, as
    // the "rij" check shows.
    ServiceClasses classes(true, true);
    TzdReport report;
    report.EngineOptions()->NewSilentMode = simReThrow;
    fillReport(report);
    report.ReportOptions()->Password = QStringLiteral("heslo");
    plat::TMemoryStream snapshot;
    report.SaveToStream(snapshot);
    // The stream is at its end after the save; it is rewound to read the marker and rewound again
    // before the load.
    snapshot.SetPosition(0);
    char head[3] = {};
    ASSERT_EQ(snapshot.Read(head, 3), 3);
    EXPECT_EQ(QByteArray(head, 3), QByteArray("rij"));
    report.ReportOptions()->Name = QStringLiteral("po změně");
    snapshot.SetPosition(0);
    // With ReloadingTemplate true the load is expected not to prompt; it is reset right after so
    // later loads prompt as usual.
    report.ReloadingTemplate = true;
    report.LoadFromStream(snapshot);
    report.ReloadingTemplate = false;
    EXPECT_EQ(windows.windows.PasswordAsked, 0);
    EXPECT_TRUE(report.ErrorList().isEmpty()) << report.ErrorList().join(u'\n').toStdString();
    // The name changed after the snapshot is replaced by the one saved in it, showing the load
    // replaced the content.
    EXPECT_EQ(report.ReportOptions()->Name, QString::fromUtf8("Štítky – zkouška"));
    EXPECT_EQ(report.ReportOptions()->Password, QStringLiteral("heslo"));
}

TEST_F(ReportFiles, FailedSaveKeepsTheOldFileAndThePlainPassword)
{
    // No crypter, so a saved password would be scrambled into the XML; each check below confirms
    // that the in-memory password is still the plain text after a failed save.
    ServiceClasses classes(true, false);
    const QString folder = path(QStringLiteral("ro"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/t.zd3");
    TzdReport report;
    fillReport(report);
    // The first save has no password; before holds those bytes for comparing after every failed
    // save.
    report.SaveToFile(file);
    const QByteArray before = bytesOf(file);
    report.ReportOptions()->Password = QStringLiteral("heslo");
    report.ReportOptions()->Name = QStringLiteral("changed");

    // A stream that fails part way.
    class FailingStream : public plat::TMemoryStream {
    public:
        // Writes succeed until the stream would grow past 100 bytes; the write that would cross it
        // throws, so the save fails after writing part of the XML.
        qint64 Write(const void* buffer, qint64 count) override
        {
            if (Size() + count > 100)
                throw plat::EWriteError(QStringLiteral("Stream write error"));
            return plat::TMemoryStream::Write(buffer, count);
        }
    } failing;
    EXPECT_THROW(report.SaveToStream(failing), plat::Exception);
    EXPECT_EQ(report.ReportOptions()->Password, QStringLiteral("heslo"));

    // A folder that cannot be written (not for the superuser, who can).
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
        EXPECT_THROW(report.SaveToFile(file), plat::Exception);
        // Permissions are restored right after the save and before the checks, so the temporary
        // folder can still be cleaned up.
        chmod(QFile::encodeName(folder).constData(), 0755);
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_EQ(report.ReportOptions()->Password, QStringLiteral("heslo"));
    }
    // A crypter that fails half way through the file.
    {
        // The failing crypter replaces whatever crypter class was set; the password set above
        // makes the save go through it.
        const plat::TClass* previous = zdCrypterClass;
        zdCrypterClass = zdtest::FailingCrypter::StaticClass();
        EXPECT_THROW(report.SaveToFile(file), plat::Exception);
        zdCrypterClass = previous;
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_EQ(report.ReportOptions()->Password, QStringLiteral("heslo"));
    }
    // A file name that cannot be created (a folder of that name).
    QDir().mkpath(folder + QStringLiteral("/blocked.zd3"));
    EXPECT_THROW(report.SaveToFile(folder + QStringLiteral("/blocked.zd3")), plat::Exception);
    EXPECT_EQ(report.ReportOptions()->Password, QStringLiteral("heslo"));
    EXPECT_EQ(bytesOf(file), before);
}

// A full disk (here: the process may write only a few bytes into a file)
// says which template could not be written and why, and keeps the old one.
TEST_F(ReportFiles, ASaveOntoAFullDiskNamesTheFileAndTheCause)
{
    const QString file = path(QStringLiteral("plny.zd3"));
    TzdReport report;
    fillReport(report);
    report.SaveToFile(file);
    const QByteArray before = bytesOf(file);
    report.ReportOptions()->Name = QStringLiteral("changed");
    QString message;
    {
        // FileSizeLimit comes from the shared test helpers; its limit covers only this block, so
        // the checks after it are not bound by it.
        const FileSizeLimit full(64);
        try {
            report.SaveToFile(file);
        } catch (const plat::EFCreateError& e) {
            message = e.message();
        }
    }
    // The message names the target file and the system's reason for the failed write.
    EXPECT_EQ(message, QStringLiteral("Cannot create file \"%1\". File too large").arg(file));
    EXPECT_EQ(bytesOf(file), before);
    // Only the original file is left in the test folder, so the failed save leaves no temporary or
    // partial file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plny.zd3")});
}

// A page's absurd column count from the file loads bounded, at once.
TEST_F(ReportFiles, AnAbsurdColumnCountInTheFileLoadsBounded)
{
    const QString file = path(QStringLiteral("sloupce.zd3"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Columns is set to the largest 32-bit signed integer with 10 units of left and right margin.
    f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>\n<TzdReportPage Name=\"Page1\" "
            "LeftMargin=\"10\" RightMargin=\"10\" Columns=\"2147483647\"/>\n</TzdReport>\n");
    f.close();
    TzdReport report;
    ASSERT_TRUE(report.LoadFromFile(file));
    auto* page = dynamic_cast<TzdReportPage*>(report.FindObject(QStringLiteral("Page1")));
    ASSERT_NE(page, nullptr);
    // The column count is held to 190, and the list of column positions has exactly that many
    // entries.
    EXPECT_EQ(page->Columns(), 190);
    EXPECT_EQ(page->ColumnPositions()->Count(), 190);
}

// A template with more elements than a report can prepare within bounded
// memory is refused with a message before its objects are made.
TEST_F(ReportFiles, ATemplateBeyondTheElementLimitIsRefusedWithAMessage)
{
    const QString file = path(QStringLiteral("over.zd3"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The report, its page and band, then memos up to one past the limit.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>\n<TzdReportPage Name=\"Page1\">"
                     "<TzdReportTitle Name=\"Title\" Height=\"20\">";
    // Worked count: the report, the page and the title are three elements, plus
    // kMaxTemplateElements − 2 memos, giving kMaxTemplateElements + 1, one past the limit, which
    // the message reports.
    for (int i = 1; i <= zd::kMaxTemplateElements - 2; ++i)
        xml += "<TzdMemoView Name=\"M" + QByteArray::number(i) + "\"/>";
    xml += "</TzdReportTitle></TzdReportPage>\n</TzdReport>\n";
    f.write(xml);
    f.close();
    TzdReport report;
    report.EngineOptions()->NewSilentMode = simSilent;
    report.LoadFromFile(file);
    // The whole error list must be this single message in the program's language, giving the count
    // found and the limit.
    EXPECT_EQ(report.ErrorList(), QStringList{QStringLiteral("Šablona má příliš mnoho prvků (%1); načíst lze nejvýše %2.")
                                                 .arg(zd::kMaxTemplateElements + 1)
                                                 .arg(zd::kMaxTemplateElements)});
    // The page and the first memo are absent, so the check happens before any object is made.
    EXPECT_EQ(report.FindObject(QStringLiteral("Page1")), nullptr);
    EXPECT_EQ(report.FindObject(QStringLiteral("M1")), nullptr);
}

// Text is what preparing and showing a memo costs by: a template holding
// more than the limit, in one memo or over several texts (memos, the
// script), is refused before any object is made; one within it loads whole.
TEST_F(ReportFiles, ATemplateBeyondTheTextLimitIsRefusedWithAMessage)
{
    const qint64 limit = zd::kMaxTemplateTextBytes;
    // Written with the CR and LF references a saved memo uses; on load they become two characters,
    // so the text in memory is shorter than its bytes in the file.
    const QByteArray line = "Příliš žluťoučký kůň úpěl ďábelské ódy.&#13;&#10;"; // as a file writes a memo
    // Repeats the line until at least the asked number of bytes is reached, then cuts to exactly
    // that many bytes.
    const auto textOf = [&](qint64 bytes) {
        QByteArray text;
        text.reserve(bytes + line.size());
        while (text.size() < bytes)
            text += line;
        text.truncate(bytes);
        return text;
    };
    const struct {
        const char* name;
        int memos;
        qint64 memoBytes;
        qint64 scriptBytes;
        bool refused;
    } cases[] = {
        {"one memo past the limit", 1, limit + 1, 0, true},
        {"texts that add up past it", 4, limit / 4, 1000, true},
        {"a large memo within it", 1, 2 * 1024 * 1024, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script text is spaces of the asked length in the root element's attribute, so it
        // counts toward the total like memo text.
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport ScriptText.Text=\"" +
                         QByteArray(int(c.scriptBytes), ' ') + "\">\n<TzdReportPage Name=\"Page1\">"
                         "<TzdReportTitle Name=\"Title\" Height=\"20\">";
        const QByteArray text = textOf(c.memoBytes);
        for (int i = 1; i <= c.memos; ++i)
            xml += "<TzdMemoView Name=\"M" + QByteArray::number(i) + "\" Text=\"" + text + "\"/>";
        xml += "</TzdReportTitle></TzdReportPage>\n</TzdReport>\n";
        const QString file = path(QStringLiteral("text.zd3"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(xml);
        }
        // The XML string is released before the load, so the test does not hold the large file
        // twice in memory.
        xml.clear();
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simSilent;
        report.LoadFromFile(file);
        if (c.refused) {
            const qint64 mb = 1024 * 1024;
            // The total is reported in whole megabytes rounded up: for example 3 MB plus one byte
            // gives (3 × 1048576 + 1 + 1048575) / 1048576 = 4.
            const qint64 total = c.memos * c.memoBytes + c.scriptBytes;
            EXPECT_EQ(report.ErrorList(),
                      QStringList{QStringLiteral("Šablona obsahuje příliš mnoho textu (%1 MB); načíst lze nejvýše %2 MB.")
                                      .arg((total + mb - 1) / mb)
                                      .arg(limit / mb)});
            EXPECT_EQ(report.FindObject(QStringLiteral("Page1")), nullptr);
            EXPECT_EQ(report.FindObject(QStringLiteral("M1")), nullptr);
        } else {
            EXPECT_TRUE(report.ErrorList().isEmpty()) << report.ErrorList().join(u'\n').toStdString();
            auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("M1")));
            ASSERT_NE(memo, nullptr);
            // The first line comes back with its CR LF references turned into real line breaks.
            EXPECT_TRUE(memo->Text().startsWith(QString::fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy.\r\n")));
            EXPECT_GT(memo->Text().size(), 1024 * 1024);
        }
    }
}

// --- inheritance

class Inheritance : public ReportFiles {
protected:
    // Writes the fillReport template, naming a parent of its own only when parentName is given.
    void writeParent(const QString& file, const QString& parentName = {})
    {
        TzdReport report;
        fillReport(report);
        if (!parentName.isEmpty())
            report.SetParentReport(parentName);
        report.SaveToFile(file);
    }
    // Writes a template by hand whose only content is a data page and whose ParentReport is
    // exactly the given text, unchanged, so names that are odd or point back in a loop can be
    // tested.
    void writeTemplate(const QString& file, const QString& parentName)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport ParentReport=\"" +
                parentName.toUtf8() + "\">\n<TzdDataPage Name=\"Data\"/>\n</TzdReport>\n");
    }
};

TEST_F(Inheritance, ChildTemplateRoundTripsAndWritesOnlyItsDifferences)
{
    ServiceClasses classes(true, false);
    // The parent lies in the test folder beside the child file written below.
    writeParent(path(QStringLiteral("base.zd3")));
    {
        TzdReport child;
        // FileName is set before SetParentReport, with the child in the same folder as base.zd3
        // named relatively.
        child.FileName = path(QStringLiteral("child.zd3"));
        child.SetParentReport(QStringLiteral("base.zd3"));
        ASSERT_TRUE(child.ParentTemplate());
        auto* shape = dynamic_cast<TzdShapeView*>(child.FindObject(QStringLiteral("Shape1")));
        ASSERT_TRUE(shape);
        // Objects taken from the parent are marked as ancestors; changing one makes the child save
        // that difference.
        EXPECT_TRUE(shape->IsAncestor());
        shape->SetWidth(150);
        auto* extra = new TzdShapeView(&child);
        extra->SetParent(child.FindObject(QStringLiteral("ReportTitle1")));
        extra->SetName(QStringLiteral("Own1"));
        // The own shape sits on the inherited title band.
        child.SaveToFile(path(QStringLiteral("child.zd3")));
    }
    const QByteArray saved = bytesOf(path(QStringLiteral("child.zd3")));
    EXPECT_TRUE(saved.contains("ParentReport=\"base.zd3\""));
    // The changed inherited shape is written as an inherited element naming it, while the child's
    // own shape is written as an ordinary object element.
    EXPECT_TRUE(saved.contains("<inherited Name=\"Shape1\""));
    EXPECT_TRUE(saved.contains("<TzdShapeView Name=\"Own1\""));
    // The second and third saves go into the test folder itself, next to base.zd3, so the parent
    // named relatively is still found.
    const RoundTrip r = roundTrip(path(QStringLiteral("child.zd3")), dir.path());
    EXPECT_EQ(r.second, r.third);
    TzdReport loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path(QStringLiteral("child.zd3"))));
    EXPECT_EQ(double(loaded.FindObject(QStringLiteral("Shape1"))->Width()), 150.0);
    EXPECT_TRUE(loaded.FindObject(QStringLiteral("Own1")));
    EXPECT_EQ(loaded.ParentReport(), QStringLiteral("base.zd3"));
}

// What the host of a report sets for its runs (the report list's preview
// buttons, its zoom) stays out of a template it loaded and saves again, and
// so does the printer text that stands for the default printer; a value the
// user changes goes in.
TEST_F(ReportFiles, ASavedTemplateHoldsNoValueOnlyTheHostSet)
{
    {
        // The shipped template has one page and no options set.
        TzdReport shipped;
        auto* page = new TzdReportPage(&shipped);
        page->SetParent(&shipped);
        page->SetName(QStringLiteral("Page1"));
        shipped.SaveToFile(path(QStringLiteral("shipped.zd3")));
    }
    TzdReport host;
    // All of these are set by the host before the load; the saved file must hold none of them, and
    // the default-printer text is left out too.
    host.PreviewOptions()->Buttons = {pbPrint, pbLoad, pbSave, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools,
                                      pbNavigator, pbExportQuick};
    host.PreviewOptions()->Zoom = 1;
    host.PreviewOptions()->Modal = false;
    host.EngineOptions()->UseFileCache = true;
    host.PrintOptions()->Printer = QStringLiteral("Předvolená");
    ASSERT_TRUE(host.LoadFromFile(path(QStringLiteral("shipped.zd3"))));
    host.SaveToFile(path(QStringLiteral("saved.zd3")));
    const QByteArray saved = bytesOf(path(QStringLiteral("saved.zd3")));
    for (const char* never : {"PreviewOptions.", "EngineOptions.", "PrintOptions.Printer"})
        EXPECT_FALSE(saved.contains(never)) << never << "\n" << saved.constData();
    // The host's values stay the report's own for its runs.
    EXPECT_FALSE(host.PreviewOptions()->Modal);
    EXPECT_TRUE(host.EngineOptions()->UseFileCache);

    // Values changed after the load count as the user's own and are written: ShowCaptions, the
    // button set without Print, and a named printer.
    host.PreviewOptions()->ShowCaptions = true;
    host.PreviewOptions()->Buttons.exclude(pbPrint);
    host.PrintOptions()->Printer = QStringLiteral("HP");
    host.SaveToFile(path(QStringLiteral("changed.zd3")));
    const QByteArray changed = bytesOf(path(QStringLiteral("changed.zd3")));
    // The button set is written as one number; Modal, Zoom and engine options are still left out.
    EXPECT_TRUE(changed.contains("PreviewOptions.Buttons=\"3574\"")) << changed.constData();
    EXPECT_TRUE(changed.contains("PreviewOptions.ShowCaptions=\"True\"")) << changed.constData();
    EXPECT_TRUE(changed.contains("PrintOptions.Printer=\"HP\"")) << changed.constData();
    for (const char* never : {"PreviewOptions.Modal", "PreviewOptions.Zoom", "EngineOptions."})
        EXPECT_FALSE(changed.contains(never)) << never << "\n" << changed.constData();
}

// Inheritance marks the parent's objects with its own flag; a page's Clear
// keeps them, while the report's Clear ends the inheritance with them.
// A child of a template that names a printer and wants the default one
// says so: the text of the default printer is left out only where nothing
// else would be read in its place.
TEST_F(Inheritance, AChildKeepsTheDefaultPrinterOverItsParentsPrinter)
{
    {
        TzdReport parent;
        fillReport(parent);
        // The parent template names a printer rather than the default.
        parent.PrintOptions()->Printer = QStringLiteral("HP");
        parent.SaveToFile(path(QStringLiteral("base.zd3")));
    }
    {
        TzdReport child;
        child.FileName = path(QStringLiteral("child.zd3"));
        child.SetParentReport(QStringLiteral("base.zd3"));
        // The child reads the parent's printer first; setting the default-printer text then must
        // be saved so a later load does not take the parent's printer again.
        ASSERT_EQ(child.PrintOptions()->Printer, QStringLiteral("HP"));
        child.PrintOptions()->Printer = QStringLiteral("Předvolená");
        child.SaveToFile(path(QStringLiteral("child.zd3")));
    }
    TzdReport loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path(QStringLiteral("child.zd3"))));
    // After loading, the child keeps the default-printer text instead of the printer from its
    // parent.
    EXPECT_EQ(loaded.PrintOptions()->Printer, QStringLiteral("Předvolená"));
}

TEST_F(Inheritance, ClearOnAnInheritedPageKeepsTheParentsObjects)
{
    // Only a compressor is registered; the parent and child are written as plain XML.
    ServiceClasses classes(true, false);
    writeParent(path(QStringLiteral("base.zd3")));
    {
        TzdReport child;
        child.FileName = path(QStringLiteral("child.zd3"));
        child.SetParentReport(QStringLiteral("base.zd3"));
        auto* own = new TzdShapeView(&child);
        // The child adds an own shape onto an inherited band before saving.
        own->SetParent(child.FindObject(QStringLiteral("MasterData1")));
        own->SetName(QStringLiteral("Own1"));
        child.SaveToFile(path(QStringLiteral("child.zd3")));
    }
    TzdReport report;
    ASSERT_TRUE(report.LoadFromFile(path(QStringLiteral("child.zd3"))));
    TzdComponent* page = report.FindObject(QStringLiteral("Page1"));
    ASSERT_TRUE(page);
    // An own band is added after the load, so the page holds inherited objects, an own band and an
    // own shape on an inherited band.
    auto* band = new TzdReportSummary(&report);
    band->SetParent(page);
    band->SetName(QStringLiteral("OwnBand"));
    ASSERT_TRUE(report.FindObject(QStringLiteral("Own1")));

    // Clearing the page removes only the objects the child added: every inherited object stays and
    // the report keeps its parent template.
    page->Clear();
    for (const char* name : {"Page1", "ReportTitle1", "MasterData1", "Child1", "Shape1", "GroupHeader1"})
        EXPECT_TRUE(report.FindObject(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(report.FindObject(QStringLiteral("Own1")));
    EXPECT_FALSE(report.FindObject(QStringLiteral("OwnBand")));
    EXPECT_TRUE(report.ParentTemplate());

    // Clearing the whole report removes all pages and drops the parent template.
    report.Clear();
    EXPECT_EQ(report.GetPageCount(), 0);
    EXPECT_FALSE(report.ParentTemplate());
}

TEST_F(Inheritance, SelfParentAndCyclesGiveOneErrorAndNoCrash)
{
    // self.zd3 names itself as parent; a.zd3 and b.zd3 name each other.
    writeTemplate(path(QStringLiteral("self.zd3")), QStringLiteral("self.zd3"));
    writeTemplate(path(QStringLiteral("a.zd3")), QStringLiteral("b.zd3"));
    writeTemplate(path(QStringLiteral("b.zd3")), QStringLiteral("a.zd3"));
    // Loading a.zd3 reaches b.zd3, which names a.zd3 again; each case must return true with
    // exactly one error mentioning the loop.
    for (const char* name : {"self.zd3", "a.zd3"}) {
        SCOPED_TRACE(name);
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simSilent;
        ASSERT_TRUE(report.LoadFromFile(path(QString::fromLatin1(name))));
        ASSERT_EQ(report.ErrorList().size(), 1) << report.ErrorList().join(u'\n').toStdString();
        EXPECT_TRUE(report.ErrorList()[0].contains(QStringLiteral("Circular")));
    }
    TzdReport self;
    self.EngineOptions()->NewSilentMode = simSilent;
    self.LoadFromFile(path(QStringLiteral("self.zd3")));
    // After the self-reference error the report has no parent template.
    EXPECT_EQ(self.ParentTemplate(), nullptr);
}

TEST_F(Inheritance, WindowsNamesOfParentsResolveAndStayAsWritten)
{
    QDir().mkpath(path(QStringLiteral("sub")));
    writeParent(path(QStringLiteral("base.zd3")));
    // The child in sub names its parent with a Windows-style relative path using backslashes.
    writeTemplate(path(QStringLiteral("sub/child.zd3")), QStringLiteral("..\\base.zd3"));
    // This drive path does not exist on the test machine, yet the load finds Shape1, taken from
    // the base.zd3 lying beside drive.zd3.
    writeTemplate(path(QStringLiteral("drive.zd3")), QStringLiteral("C:\\Sablony\\base.zd3"));
    for (const char* name : {"sub/child.zd3", "drive.zd3"}) {
        SCOPED_TRACE(name);
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simSilent;
        ASSERT_TRUE(report.LoadFromFile(path(QString::fromLatin1(name))));
        EXPECT_TRUE(report.ErrorList().isEmpty()) << report.ErrorList().join(u'\n').toStdString();
        EXPECT_TRUE(report.FindObject(QStringLiteral("Shape1")));
        // The save writes ParentReport exactly as the report holds it, so the Windows form read
        // from the file is kept rather than rewritten.
        report.SaveToFile(path(QStringLiteral("out.zd3")));
        EXPECT_TRUE(bytesOf(path(QStringLiteral("out.zd3"))).contains(
            "ParentReport=\"" + report.ParentReport().toUtf8() + '"'));
    }
    // Both paths on drive C give a path relative to the child's folder; on different drives no
    // relative path exists and the parent's full path comes back.
    EXPECT_EQ(zd::windowsRelativePath(QStringLiteral("C:\\x\\base.zd3"), QStringLiteral("C:\\x\\sub\\child.zd3")),
              QStringLiteral("..\\base.zd3"));
    EXPECT_EQ(zd::windowsRelativePath(QStringLiteral("D:\\x\\base.zd3"), QStringLiteral("C:\\x\\child.zd3")),
              QStringLiteral("D:\\x\\base.zd3"));
}

// --- options

TEST(ReportOptions, SilentModeIsAViewOfTheNewMode)
{
    // SilentMode() is false for simReThrow; the setter maps false to simMessageBoxes and true to
    // simSilent, so it never selects simReThrow.
    TzdEngineOptions o;
    o.NewSilentMode = simReThrow;
    EXPECT_FALSE(o.SilentMode());
    o.SetSilentMode(false);
    EXPECT_EQ(o.NewSilentMode, simMessageBoxes);
    o.SetSilentMode(true);
    EXPECT_EQ(o.NewSilentMode, simSilent);
}

TEST(ReportOptions, ClearGivesTheTemplateValuesBack)
{
    // The library is started here because this test does not use the ReportFiles fixture.
    zdtest::startReportLibrary();
    TzdReport report;
    report.PrintOptions()->Printer = QStringLiteral("HP");
    report.PrintOptions()->Copies = 3;
    report.ReportOptions()->Password = QStringLiteral("x");
    report.ReportOptions()->AcceptedPassword = QStringLiteral("x");
    report.PreviewOptions()->Modal = false;
    // Clear returns the options to their template values: the default-printer text, one copy and
    // no passwords.
    report.Clear();
    EXPECT_EQ(report.PrintOptions()->Printer, QStringLiteral("Předvolená"));
    EXPECT_EQ(report.PrintOptions()->Copies, 1);
    EXPECT_TRUE(report.ReportOptions()->Password.isEmpty());
    EXPECT_TRUE(report.ReportOptions()->AcceptedPassword.isEmpty());
    EXPECT_FALSE(report.PreviewOptions()->Modal);
    // A cleared report holds a script text of begin, a blank line and end., each line ending in CR
    // LF.
    EXPECT_EQ(report.ScriptText()->Text(), QStringLiteral("begin\r\n\r\nend.\r\n"));
    // Clear leaves nine system variable names in place.
    EXPECT_EQ(report.SystemVariableNames().size(), 9);
}

TEST(ReportOptions, AssignIgnoresOtherClasses)
{
    TzdPrintOptions a, b;
    b.Copies = 4;
    b.Duplex = dmVertical;
    // Assign copies Copies, but Duplex stays dmNone, so only some fields are copied.
    a.Assign(&b);
    EXPECT_EQ(a.Copies, 4);
    EXPECT_EQ(a.Duplex, dmNone);
    TzdEngineOptions e;
    // An object of another options class is ignored, leaving a unchanged.
    a.Assign(&e); // nothing happens
    EXPECT_EQ(a.Copies, 4);
}

TEST(ReportOptions, AskPasswordSkipsAcceptedPasswords)
{
    zdtest::startReportLibrary();
    zd::setPasswordPrompt(nullptr);
    plat::ScriptedServices ui;
    plat::ScopedServices scope(ui);
    ScopedWindows windows;
    TzdReport report;
    // A report with no password answers true without showing the form.
    EXPECT_TRUE(report.ReportOptions()->AskPassword());
    report.ReportOptions()->Password = QStringLiteral("a");
    // A password equal to AcceptedPassword has already been accepted, so AskPassword answers true
    // without asking.
    report.ReportOptions()->AcceptedPassword = QStringLiteral("a");
    EXPECT_TRUE(report.ReportOptions()->AskPassword());
    EXPECT_EQ(windows.windows.PasswordAsked, 0);
    report.ReportOptions()->AcceptedPassword.clear();
    // With the accepted password cleared the form is shown; no answer is queued, so it counts as
    // cancelled, and under simSilent the refusal goes into the error list.
    report.EngineOptions()->NewSilentMode = simSilent;
    EXPECT_FALSE(report.ReportOptions()->AskPassword()); // the form cancelled
    EXPECT_EQ(report.ErrorList().last(), QString::fromUtf8("Neplatné heslo"));
    windows.windows.Passwords << QStringLiteral("a");
    // The queued answer matches, so AskPassword succeeds and records it as AcceptedPassword; two
    // prompts in all, both through the windows and none through InputQuery.
    EXPECT_TRUE(report.ReportOptions()->AskPassword());
    EXPECT_EQ(windows.windows.PasswordAsked, 2);
    EXPECT_TRUE(ui.CallsOf(QStringLiteral("InputQuery")).empty());
    EXPECT_EQ(report.ReportOptions()->AcceptedPassword, QStringLiteral("a"));
}

TEST(ReportDataSets, FindByNameIgnoresCaseAndSkipsEmptyItems)
{
    zdtest::startReportLibrary();
    TzdReport report;
    TzdUserDataSet orders(nullptr);
    orders.SetUserName(QStringLiteral("Orders"));
    // An item with no dataset goes first, so the lookups below must skip it; the dataset then
    // added is item 1.
    report.DataSets()->Add();
    report.DataSets()->AddDataSet(&orders);
    // The lookup is case-insensitive: "orders" finds the dataset named Orders.
    EXPECT_EQ(report.DataSets()->FindByName(QStringLiteral("orders")), report.DataSets()->GetItem(1));
    TzdDataSetItem* item = report.DataSets()->GetItem(1);
    // A name no dataset has does not change the item's dataset.
    item->SetDataSetName(QStringLiteral("NoSuchDataSet"));
    EXPECT_EQ(item->DataSet(), &orders);
    // An empty name unlinks the dataset.
    item->SetDataSetName(QString());
    EXPECT_EQ(item->DataSet(), nullptr);
    report.DataSets()->InitializeAll(); // skips items without a dataset
}

} // namespace

namespace {

TEST_F(ReportFiles, TemplateWithoutADataPageGetsOneWithTheDialogComponents)
{
    QFile f(path(QStringLiteral("nodata.zd3")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An older-version template whose two datasets sit on a report page, with a report page
    // already named Data.
    f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport Version=\"4.0\">\n"
            "<TzdReportPage Name=\"Page1\">\n"
            "<TzdUserDataSet Name=\"A\" UserName=\"A\"/>\n<TzdUserDataSet Name=\"B\" UserName=\"B\"/>\n"
            "</TzdReportPage>\n<TzdReportPage Name=\"Data\"/>\n</TzdReport>\n");
    f.close();
    // Registers the dataset class so the load can make it from its class name.
    plat::RegisterClass(TzdUserDataSet::StaticClass());
    TzdReport report;
    report.EngineOptions()->NewSilentMode = simSilent;
    ASSERT_TRUE(report.LoadFromFile(f.fileName()));
    // The version stored in the file is replaced by the program's own after loading.
    EXPECT_EQ(report.Version(), QStringLiteral("5.6.18"));
    TzdComponent* first = report.GetPageByIndex(0);
    QString pages;
    // The list of pages is built only for the failure message.
    for (TzdComponent* c : report.Children())
        pages += c->ClassName() + u' ' + c->Name() + u';';
    ASSERT_TRUE(first->InheritsFrom(TzdDataPage::StaticClass()))
        << pages.toStdString() << report.ErrorList().join(u'\n').toStdString();
    // A data page is put first; the name Data is already used by a report page, so it gets
    // DataPage1.
    EXPECT_EQ(first->Name(), QStringLiteral("DataPage1")); // "Data" is taken
    TzdComponent* a = report.FindObject(QStringLiteral("A"));
    TzdComponent* b = report.FindObject(QStringLiteral("B"));
    QString all;
    for (TzdComponent* c : report.AllObjects())
        all += c->ClassName() + u' ' + c->Name() + u';';
    ASSERT_TRUE(a && b) << all.toStdString() << report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(a->Parent(), first);
    // Both datasets are moved onto the new data page and laid out: the first at left 60, the
    // second 64 further right at 124, at top 20.
    EXPECT_EQ(double(a->Left()), 60.0);
    EXPECT_EQ(double(b->Left()), 124.0);
    EXPECT_EQ(double(b->Top()), 20.0);
}

TEST_F(ReportFiles, SettingsFileFollowsIniFile)
{
    // The key store writes its hives into the test folder, so settings from this test do not reach
    // the user's store.
    plat::KeyStore::setHiveFolders(path(QStringLiteral("user")), path(QStringLiteral("machine")));
    TzdReport report;
    // With no IniFile set, settings go through the key store, and the value written is read back.
    report.OpenSettingsFile()->WriteString(QStringLiteral("Preview"), QStringLiteral("Zoom"), QStringLiteral("2"));
    EXPECT_EQ(report.OpenSettingsFile()->ReadString(QStringLiteral("Preview"), QStringLiteral("Zoom"), {}),
              QStringLiteral("2"));
    plat::KeyStore::resetHiveFolders();
    // Once IniFile is set, settings go to that file, which the write creates.
    report.IniFile = path(QStringLiteral("zd.ini"));
    report.OpenSettingsFile()->WriteString(QStringLiteral("Preview"), QStringLiteral("Zoom"), QStringLiteral("3"));
    EXPECT_TRUE(QFile::exists(report.IniFile));
    // The application folder is returned with a trailing slash, ready to have a file name added.
    EXPECT_TRUE(TzdReport::ApplicationFolder().endsWith(u'/'));
}

} // namespace

// --- styles

namespace {
// Two styles, and a memo on the first page's title that takes one of them.
void addStyles(TzdReport& report)
{
    // A style with a non-ASCII name, a 24-unit font height and a green colour.
    TzdStyleItem* head = report.Styles()->Add();
    head->SetName(QStringLiteral("Nadpis – velký"));
    head->Font()->SetHeight(-24);
    head->SetColor(0x00FF00);
    TzdStyleItem* note = report.Styles()->Add();
    note->SetName(QStringLiteral("Poznámka"));
    // The second style is told not to apply its fill, which must survive the save.
    note->ApplyFill = false;
    auto* memo = new TzdMemoView(&report);
    memo->SetParent(report.FindObject(QStringLiteral("ReportTitle1")));
    memo->SetName(QStringLiteral("Memo1"));
    // The memo names the first style in a different case; StylesRoundTripWithTheTemplate expects
    // the memo to take that style's font height all the same.
    memo->SetStyle(QStringLiteral("nadpis – VELKÝ"));
}
} // namespace

TEST_F(ReportFiles, StylesRoundTripWithTheTemplate)
{
    ServiceClasses classes(true, false);
    const QString first = path(QStringLiteral("styles.zd3"));
    {
        TzdReport report;
        fillReport(report);
        addStyles(report);
        auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->Font()->Height(), -24);
        report.SaveToFile(first);
    }
    const QByteArray saved = bytesOf(first);
    // A report with styles writes them in a Styles element, names included as UTF-8.
    EXPECT_TRUE(saved.contains("<Styles>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Poznámka")) << saved.toStdString();
    const RoundTrip r = roundTrip(first, dir.path());
    EXPECT_EQ(r.second, r.third);
    if (zdtest::toolAvailable(QStringLiteral("xmllint"))) {
        const zdtest::ToolResult lint =
            zdtest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), first});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    }

    TzdReport loaded;
    ASSERT_TRUE(loaded.LoadFromFile(first));
    ASSERT_EQ(loaded.Styles()->Count(), 2);
    EXPECT_EQ(loaded.Styles()->Items(0)->Name(), QStringLiteral("Nadpis – velký"));
    EXPECT_EQ(loaded.Styles()->Items(0)->Font()->Height(), -24);
    EXPECT_EQ(loaded.Styles()->Items(0)->Color(), 0x00FF00);
    EXPECT_FALSE(loaded.Styles()->Items(1)->ApplyFill);
    auto* memo = dynamic_cast<TzdMemoView*>(loaded.FindObject(QStringLiteral("Memo1")));
    ASSERT_TRUE(memo);
    // The memo keeps the style name as written, in its own case, while its font is taken from the
    // matched style.
    EXPECT_EQ(memo->Style(), QStringLiteral("nadpis – VELKÝ"));
    EXPECT_EQ(memo->Font()->Height(), -24);

    // Clearing empties the set; a copy goes in through SetStyles.
    TzdStyles copy;
    // Copies the loaded styles before Clear empties the report's set.
    copy.Assign(loaded.Styles());
    loaded.Clear();
    EXPECT_EQ(loaded.Styles()->Count(), 0);
    // SetStyles copies the given set into the report; the copied set reports the report as its
    // owner.
    loaded.SetStyles(&copy);
    EXPECT_EQ(loaded.Styles()->Count(), 2);
    EXPECT_EQ(loaded.Styles()->Report(), &loaded);
    // Passing null empties the report's set.
    loaded.SetStyles(nullptr);
    EXPECT_EQ(loaded.Styles()->Count(), 0);
}

TEST_F(ReportFiles, SetStylesRestylesTheTextObjects)
{
    TzdReport report;
    auto* page = new TzdReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* head = new TzdMemoView(page);
    head->SetName(QStringLiteral("Head1"));
    head->SetStyle(QStringLiteral("Nadpis"));
    auto* gone = new TzdMemoView(page);
    gone->SetName(QStringLiteral("Gone1"));
    gone->SetStyle(QStringLiteral("Zrušený"));
    auto* plain = new TzdMemoView(page);
    plain->SetName(QStringLiteral("Plain1"));

    TzdStyles set;
    TzdStyleItem* style = set.Add();
    style->SetName(QStringLiteral("nadpis"));
    style->Font()->SetHeight(-24);
    style->SetColor(0x00FF00);
    // SetStyles matches memo style names case-insensitively: Head1 takes the font and colour of
    // "nadpis" but keeps its own spelling.
    report.SetStyles(&set);

    EXPECT_EQ(report.Styles()->Count(), 1);
    EXPECT_EQ(head->Style(), QStringLiteral("Nadpis"));
    EXPECT_EQ(head->Font()->Height(), -24);
    EXPECT_EQ(head->Color(), 0x00FF00);
    // A memo naming a style that is not in the new set loses its style name.
    EXPECT_TRUE(gone->Style().isEmpty()); // names no style of the new set
    // A memo with no style keeps a 13-unit font height.
    EXPECT_EQ(plain->Font()->Height(), -13);
}

TEST_F(ReportFiles, ReportWithoutStylesWritesNoStylesItem)
{
    ServiceClasses classes(true, false);
    TzdReport report;
    fillReport(report);
    report.SaveToFile(path(QStringLiteral("plain.zd3")));
    // A report with no styles writes no Styles element at all.
    EXPECT_FALSE(bytesOf(path(QStringLiteral("plain.zd3"))).contains("<Styles"));
}

TEST_F(ReportFiles, TextObjectsOfAReportUseItsOwnLayout)
{
    TzdReport report;
    TzdReport other;
    ASSERT_TRUE(report.TextLayout());
    // Each report has its own text layout, not the shared one, and two reports do not share one.
    EXPECT_NE(report.TextLayout(), &zdSharedDrawText());
    EXPECT_NE(report.TextLayout(), other.TextLayout());
}

TEST_F(Inheritance, InheritedStylesWriteOnlyTheirDifferences)
{
    ServiceClasses classes(true, false);
    {
        TzdReport base;
        fillReport(base);
        addStyles(base);
        base.SaveToFile(path(QStringLiteral("base.zd3")));
    }
    {
        TzdReport child;
        child.FileName = path(QStringLiteral("child.zd3"));
        child.SetParentReport(QStringLiteral("base.zd3"));
        ASSERT_EQ(child.Styles()->Count(), 2);
        // Styles taken from the parent are marked inherited; the child changes only the second one
        // and adds one of its own.
        EXPECT_TRUE(child.Styles()->Items(0)->IsInherited);
        child.Styles()->Items(1)->Font()->SetHeight(-30);
        child.Styles()->Add()->SetName(QStringLiteral("Vlastní"));
        child.SaveToFile(path(QStringLiteral("child.zd3")));
    }
    const QByteArray saved = bytesOf(path(QStringLiteral("child.zd3")));
    // Only the changed inherited style is written, named by InheritedName; the unchanged first
    // style's 24-unit height is not written.
    EXPECT_TRUE(saved.contains(QStringLiteral("InheritedName=\"Poznámka\"").toUtf8())) << saved.toStdString();
    EXPECT_FALSE(saved.contains("Font.Height=\"-24\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Vlastní"));
    TzdReport loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path(QStringLiteral("child.zd3"))));
    ASSERT_EQ(loaded.Styles()->Count(), 3);
    // After a load the child's change overrides the parent's value, while the unchanged style
    // still has the parent's height.
    EXPECT_EQ(loaded.Styles()->Find(QStringLiteral("Poznámka"))->Font()->Height(), -30);
    EXPECT_EQ(loaded.Styles()->Find(QStringLiteral("Nadpis – velký"))->Font()->Height(), -24);
    const RoundTrip r = roundTrip(path(QStringLiteral("child.zd3")), dir.path());
    EXPECT_EQ(r.second, r.third);
}

// --- characters XML has no plain form for

TEST_F(ReportFiles, WideReferencesAndControlCharactersSurviveAResave)
{
    // The file is written by hand, with characters the program's own save would write in another
    // form.
    const QString first = path(QStringLiteral("chars.zd3"));
    {
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // As older files have them: a reference above 255 and a raw control byte.
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>\n<TzdDataPage Name=\"Data\"/>\n"
                "<TzdReportPage Name=\"Page1\">\n<TzdMemoView Name=\"Memo1\" Text=\"a &#8211; b\x01" "c\x1b\"/>\n"
                "</TzdReportPage>\n</TzdReport>\n");
    }
    // The memo gives its lines back each with a line break.
    const QString expected = QStringLiteral("a \u2013 b\u0001c\u001b\r\n");
    TzdReport report;
    report.EngineOptions()->NewSilentMode = simReThrow;
    // Loading must accept both the wide character reference and the raw control bytes.
    ASSERT_TRUE(report.LoadFromFile(first));
    auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->GetWideText(), expected);
    const QString second = path(QStringLiteral("second.zd3"));
    // The resave must be valid XML, which xmllint checks when installed.
    report.SaveToFile(second);
    if (zdtest::toolAvailable(QStringLiteral("xmllint"))) {
        const zdtest::ToolResult lint =
            zdtest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), second});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    }
    const RoundTrip r = roundTrip(second, dir.path());
    EXPECT_EQ(r.second, r.third);
    // The second save equals the file already written, so the first resave is stable and further
    // saves change nothing.
    EXPECT_EQ(r.second, bytesOf(second));
    TzdReport back;
    ASSERT_TRUE(back.LoadFromFile(second));
    memo = dynamic_cast<TzdMemoView*>(back.FindObject(QStringLiteral("Memo1")));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->GetWideText(), expected);
}

TEST_F(ReportFiles, TemplateWithAUserDataSetLoads)
{
    // The user dataset class must be registered already, without the test registering it.
    EXPECT_TRUE(plat::GetClass(QStringLiteral("TzdUserDataSet")));
    const QString file = path(QStringLiteral("userds.zd3"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>\n<TzdDataPage Name=\"Data\">\n"
                "<TzdUserDataSet Name=\"Zbozi\" UserName=\"Zboží\" RangeEnd=\"reCount\" RangeEndCount=\"4\"/>\n"
                "</TzdDataPage>\n</TzdReport>\n");
    }
    TzdReport report;
    report.EngineOptions()->NewSilentMode = simReThrow;
    // RangeEnd is written as the enumeration's name and must be read back as that value, together
    // with the count.
    ASSERT_NO_THROW(report.LoadFromFile(file));
    EXPECT_TRUE(report.ErrorList().isEmpty()) << report.ErrorList().join(u'\n').toStdString();
    auto* ds = dynamic_cast<TzdUserDataSet*>(report.FindObject(QStringLiteral("Zbozi")));
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->UserName(), QStringLiteral("Zboží"));
    EXPECT_EQ(ds->RangeEnd(), reCount);
    EXPECT_EQ(ds->RangeEndCount(), 4);
}

namespace {

// A report of its own: a title of the parent's name (a duplicate), a
// summary band of its own with a shape, a variable of the parent's name and
// one of its own.
void fillOwnReport(TzdReport& report)
{
    // A page named like the parent's, so after inheriting, its objects land on the parent's page.
    auto* page = new TzdReportPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* title = new TzdReportTitle(&report);
    title->SetParent(page);
    title->SetName(QStringLiteral("ReportTitle1"));
    // Height 99 tells this title from the parent's title of height 40.
    title->SetHeight(99);
    auto* summary = new TzdReportSummary(&report);
    summary->SetParent(page);
    summary->SetName(QStringLiteral("MyBand"));
    summary->SetTop(200);
    summary->SetHeight(25);
    auto* shape = new TzdShapeView(&report);
    shape->SetParent(summary);
    shape->SetName(QStringLiteral("Own1"));
    shape->SetBounds(5, 5, 50, 10);
    // Sleva has the same name as the parent's variable; Vlastni is the report's own.
    for (const char* name : {"Sleva", "Vlastni"}) {
        TzdVariable* v = report.Variables()->Add();
        v->SetName(QString::fromLatin1(name));
        v->SetValue(plat::Variant(QStringLiteral("own")));
    }
    // Lines are separated by LF here; the script text gives them back with CR LF.
    report.ScriptText()->SetText(QStringLiteral("begin\n  // own\nend."));
}

} // namespace

TEST_F(Inheritance, InheritingAFileMergesTheReportOverItsParent)
{
    writeParent(path(QStringLiteral("base.zd3")));
    // These windows replace the fixture's for this test, and the previous ones are put back at the
    // end.
    AnsweringWindows windows;
    TzdReportWindows* previous = zdSetReportWindows(&windows);
    struct Case {
        int mode;
        int answer;
        bool inherits;
        bool renamed;
    };
    // Mode 1 inherits without asking and keeps one title; mode 2 inherits and renames duplicates;
    // mode 0 asks, where answer 2 renames, 1 does not, and 0 cancels.
    for (const Case c : {Case{1, 0, true, false}, Case{2, 0, true, true}, Case{0, 2, true, true},
                         Case{0, 1, true, false}, Case{0, 0, false, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " answer " << c.answer);
        windows.Answer = c.answer;
        windows.Asked = 0;
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simSilent;
        report.FileName = path(QStringLiteral("own.zd3"));
        fillOwnReport(report);
        // The result tells whether the report inherited; the question is asked only when mode is
        // 0.
        EXPECT_EQ(report.InheritTemplateFile(path(QStringLiteral("base.zd3")), c.mode), c.inherits);
        EXPECT_EQ(windows.Asked, c.mode == 0 ? 1 : 0);
        auto* title = report.FindObject(QStringLiteral("ReportTitle1"));
        ASSERT_NE(title, nullptr);
        // A cancelled inheritance leaves the report as it was: no parent, the own title height and
        // the own script.
        if (!c.inherits) {
            // Cancelled: the report is as it was.
            EXPECT_EQ(report.ParentTemplate(), nullptr);
            EXPECT_EQ(double(title->Height()), 99.0);
            EXPECT_EQ(report.ScriptText()->Text(), QStringLiteral("begin\r\n  // own\r\nend.\r\n"));
            continue;
        }
        ASSERT_NE(report.ParentTemplate(), nullptr);
        EXPECT_EQ(report.ParentReport(), QStringLiteral("base.zd3"));
        EXPECT_TRUE(title->IsAncestor());
        // The parent's title replaces the report's same-named one, with the parent's height of 40
        // and the ancestor mark.
        EXPECT_EQ(double(title->Height()), 40.0);
        // The report's own band and shape are kept, on the parent's page.
        auto* own = report.FindObject(QStringLiteral("Own1"));
        ASSERT_NE(own, nullptr);
        // The own band and its shape are kept, moved onto the parent's page, with the shape's
        // width unchanged.
        EXPECT_EQ(own->Parent()->Name(), QStringLiteral("MyBand"));
        EXPECT_EQ(own->Parent()->Parent(), report.FindObject(QStringLiteral("Page1")));
        EXPECT_EQ(double(own->Width()), 50.0);
        int titles = 0;
        for (TzdComponent* o : report.AllObjects())
            if (dynamic_cast<TzdReportTitle*>(o)) {
                ++titles;
                if (o != title)
                    EXPECT_EQ(double(o->Height()), 99.0);
            }
        // With renaming, the report's own title is kept as a second title, still 99 high; without
        // it only the parent's title remains.
        EXPECT_EQ(titles, c.renamed ? 2 : 1);
        // Renaming makes the report's own Sleva into Sleva_renamed; the Sleva variable kept holds
        // the parent's value.
        EXPECT_EQ(report.Variables()->IndexOf(QStringLiteral("Sleva_renamed")) >= 0, c.renamed);
        EXPECT_GE(report.Variables()->IndexOf(QStringLiteral("Vlastni")), 0);
        const QString sleva = plat::VarToStr(
            report.Variables()->GetItem(report.Variables()->IndexOf(QStringLiteral("Sleva")))->Value());
        EXPECT_EQ(sleva, QStringLiteral("5 %"));
        // The report's script, then the parent's inside a comment.
        const QStringList script = report.ScriptText()->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
        EXPECT_EQ(script.value(0), QStringLiteral("begin"));
        const qsizetype mark = script.indexOf(QStringLiteral("**********Script from parent report**********"));
        ASSERT_GT(mark, 0);
        EXPECT_EQ(script.value(mark - 1), QStringLiteral("{"));
        EXPECT_TRUE(script.mid(mark).contains(QStringLiteral("}")));
    }
    zdSetReportWindows(previous);
}

TEST_F(Inheritance, InheritingTheReportsOwnFileChangesNothing)
{
    TzdReport report;
    fillOwnReport(report);
    report.FileName = path(QStringLiteral("own.zd3"));
    // The file to inherit is the report's own file, so the call answers false and changes nothing:
    // no parent, and the title keeps its own height.
    EXPECT_FALSE(report.InheritTemplateFile(path(QStringLiteral("own.zd3")), 1));
    EXPECT_EQ(report.ParentTemplate(), nullptr);
    EXPECT_EQ(double(report.FindObject(QStringLiteral("ReportTitle1"))->Height()), 99.0);
}
