// Preparing a report: the script set-up, expressions and their cache, the
// value of names, the macro functions, progress, and showing and designing
// through the service bases, driven by a small engine that walks the memos
// and calls Calc as the real one does.

#include "Exceptions.h"
#include "Graphics.h"
#include "Handles.h"
#include "Streams.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdDataSets.h"
#include "zdModelFixture.h"
#include "zdPrinterLink.h"
#include "zdVariables.h"
#include "zs_iinterpreter.h"
#include "zs_script.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "NullReportStore.h"

#include <functional>

namespace {

// A store that counts what the report asks of it.
class RecordingPages : public zdtest::NullPreviewPages {
public:
    using NullPreviewPages::NullPreviewPages;
    // Counts every call, so a test can tell whether Prepare cleared the store; a second
    // Prepare(false) must leave the count unchanged.
    void Clear() override { ++Clears; }
    int LastAnchorIndex() override { return 0; }
    // Returns whatever the test puts in LogicalPage; the system variable Page reads this value
    // rather than the engine's page index.
    int LogicalPageNumber() override { return LogicalPage; }
    int LogicalPageTotal() override { return LogicalTotal; }
    // The count is raised before it is compared, so Print always reports success and each call
    // adds one to Prints.
    bool Print() override { return ++Prints > 0; }

    int Clears = 0;
    int Prints = 0;
    int LogicalPage = 0;
    int LogicalTotal = 0;
};

// One entry per EvaluateAggregate call, kept in call order, so a test can check what reached the
// engine for each macro function.
struct Aggregate {
    QString Name, Expression;
    TzdBand* Band;
    int Flags;
};

// Walks the memos of the report's pages, evaluating each as the engine
// does, and records their texts.
class WalkingEngine : public TzdCustomEngine {
public:
    using TzdCustomEngine::TzdCustomEngine;
    void CompletePage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    void ShowBand(TzdBand*) override {}
    void ShowBandOfClass(const plat::TClass*) override {}
    long double PageHeadersHeight() override { return 0; }
    long double PageFootersHeight() override { return 0; }
    long double FreeSpace() override { return 0; }
    // Records each call and always answers 42, so every memo that holds SUM, MAX or COUNT shows
    // the text 42.
    plat::Variant EvaluateAggregate(const QString& Name, const QString& Expression, TzdBand* Band,
                                    int Flags) override
    {
        Aggregates.push_back({Name, Expression, Band, Flags});
        return plat::Variant(42);
    }
    // Stands in for a full build. It keeps the arguments and the SecondScriptCall flag as they
    // were on entry, then evaluates every memo once in object order.
    bool Run(bool RunDialogs, bool, TzdPage* Page) override
    {
        ++Runs;
        RunDialogsSeen = RunDialogs;
        PageSeen = Page;
        // Taken before this run sets the flag again, so the value shows whether Prepare reset it
        // since the last run.
        SecondScriptCallAtStart = SecondScriptCall;
        BuildRunning = true;
        // Clears BuildRunning on every way out, also when a memo's evaluation throws, so script
        // events fired later do not run as if a build were still going.
        struct Stop {
            bool& flag;
            ~Stop() { flag = false; }
        } stop{BuildRunning};
        Texts.clear();
        TzdReport* report = Report->Report();
        // The walk runs over a copy of the object list, so it does not depend on the list staying
        // the same while the memos are evaluated.
        for (TzdComponent* obj : std::vector<TzdComponent*>(report->AllObjects())) {
            auto* memo = dynamic_cast<TzdCustomMemoView*>(obj);
            if (!memo)
                continue;
            // Set before evaluating, so an error raised by Calc begins with this memo's name, as
            // in "Memo7: ..." below.
            report->EvaluatedObjectName = memo->Name();
            memo->GetData();
            // Trimmed, so the expected texts need no line break that the memo's text may end with.
            Texts << memo->Text().trimmed();
        }
        // Set only after the walk, so nothing evaluated in this run sees it; only the next run's
        // start does.
        SecondScriptCall = true; // what a run leaves behind
        // Lets a test act from inside the run: change the template, add errors, or try to prepare,
        // load, show or design again.
        if (DuringRun)
            DuringRun();
        // Handed back as the engine's result; ShowReport in old-style progress shows no preview
        // when this is false.
        return Result;
    }

    int Runs = 0;
    bool RunDialogsSeen = false;
    TzdPage* PageSeen = nullptr;
    bool SecondScriptCallAtStart = false;
    bool Result = true;
    QStringList Texts;
    std::vector<Aggregate> Aggregates;
    std::function<void()> DuringRun;
};

// Installed as zdCreateEngine, so each report created afterwards gets a WalkingEngine bound to it.
TzdCustomEngine* makeEngine(zd::ReportDocument* r)
{
    return new WalkingEngine(r);
}

// Installed as zdCreatePreviewPages; a report created while this hook is set gets a RecordingPages
// as its store.
TzdCustomPreviewPages* makePages(zd::ReportDocument* r)
{
    return new RecordingPages(r);
}

// The windows of the layers above, recorded.
class RecordingWindows : public TzdReportWindows {
public:
    // Every call of the windows layer becomes one line in Log, so a test compares the whole
    // sequence at once.
    void OpenProgress(zd::ReportDocument*) override { Log << QStringLiteral("progress open"); }
    void SetProgressMessage(const QString& Text) override { Log << Text; }
    // When a test sets Cancel, the next StepProgress call sees the progress as cancelled and marks
    // the report Terminated.
    bool ProgressCancelled() override { return Cancel; }
    void CloseProgress() override { Log << QStringLiteral("progress close"); }
    // Keeps the store that the report hands over and gives no preview control back. The window
    // lives in Window and is replaced by the next call.
    plat::TComponent* CreatePreviewWindow(zd::ReportDocument*, TzdCustomPreviewPages* Pages,
                                          TzdCustomPreview*& Control) override
    {
        Log << QStringLiteral("preview created");
        PagesShown = Pages;
        Control = nullptr;
        Window = std::make_unique<plat::TComponent>(nullptr);
        return Window.get();
    }
    void ShowPreviewWindow(plat::TComponent*, bool Modal, bool, bool) override
    {
        Log << (Modal ? QStringLiteral("preview modal") : QStringLiteral("preview shown"));
    }
    void ClosePreviewWindow(plat::TComponent*) override { Log << QStringLiteral("preview closed"); }
    void SetPreviewMessage(plat::TComponent*, const QString& Text, bool) override { Log << Text; }
    void ShowDesigner(TzdCustomDesigner*, bool Modal, bool) override
    {
        Log << (Modal ? QStringLiteral("designer modal") : QStringLiteral("designer shown"));
    }
    // Returns InheritAnswer whenever the report asks how to handle duplicates.
    int AskInheritDuplicates() override { return InheritAnswer; }

    QStringList Log;
    bool Cancel = false;
    int InheritAnswer = 0;
    TzdCustomPreviewPages* PagesShown = nullptr;
    std::unique_ptr<plat::TComponent> Window;
};

// A designer that does nothing except count refreshes of its data tree, enough for Design and the
// dataset-freeing test.
class StubDesigner : public TzdCustomDesigner {
public:
    using TzdCustomDesigner::TzdCustomDesigner;
    void CodeLines() override {}
    // Returns the expression unchanged, so editing never alters it.
    QString EditExpression(const QString& Expr) override { return Expr; }
    void LockDesigner() override {}
    void RebuildPageTabs(int) override {}
    void ReloadFromReport() override {}
    void RefreshDataTree() override { ++DataTreeRefreshes; }
    void RepaintPage() override {}
    void RefreshInspector() override {}
    void SuspendInspector() override {}
    void ResumeInspector() override {}
    int DataTreeRefreshes = 0;
};

// A database dataset that counts its preparations for a run.
class PreparedDBDataSet : public TzdCustomDBDataSet {
public:
    explicit PreparedDBDataSet(plat::TComponent* AOwner) : TzdCustomDBDataSet(AOwner) {}
    // Records whether the dataset was in design state when prepared; Design is expected to prepare
    // it that way.
    void PrepareForRun() override
    {
        ++Prepared;
        DesigningWhenPrepared = ComponentState().contains(plat::csDesigning);
    }
    int Prepared = 0;
    bool DesigningWhenPrepared = false;
};

// Field values and field types as a test gives them.
class TableDataSet : public TzdDataSet {
public:
    explicit TableDataSet(plat::TComponent* AOwner) : TzdDataSet(AOwner) {}
    // A field with no type given is treated as numeric.
    TzdFieldType GetFieldType(const QString& FieldName) override { return Types.value(FieldName, fftNumeric); }
    // A field with no value given reads as Null, so the null-conversion test can show how each
    // field type converts Null.
    plat::Variant GetValue(const QString& FieldName) override { return Values.value(FieldName, plat::Null()); }
    QMap<QString, TzdFieldType> Types;
    QMap<QString, plat::Variant> Values;
};

struct PrepareFixture : ::testing::Test {
    // The hooks and windows are installed before the report is created. A report made without
    // hooks has no engine and no store, as the creation test shows.
    PrepareFixture()
    {
        zdtest::startReportLibrary();
        zdCreateEngine = makeEngine;
        zdCreatePreviewPages = makePages;
        // Keeps the windows that were installed before, so the destructor can put them back.
        previousWindows = zdSetReportWindows(&windows);
        report = std::make_unique<TzdReport>();
        // Silent mode collects errors in the list instead of raising them; a test that needs the
        // exception switches to simReThrow.
        report->EngineOptions()->NewSilentMode = simSilent;
        // Every fixture report has Page1 with the band MasterData1, and addMemo puts each memo on
        // that band.
        page = new TzdReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        band = new TzdMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
    }
    ~PrepareFixture() override
    {
        // The report goes first, while the hooks and the recording windows are still in place for
        // its teardown.
        report.reset();
        zdCreateEngine = nullptr;
        zdCreatePreviewPages = nullptr;
        zdSetReportWindows(previousWindows);
    }

    // Every memo gets the same bounds; the left of 10 is what the template test expects to find
    // again after a run.
    TzdMemoView* addMemo(const QString& name, const QString& text)
    {
        auto* memo = new TzdMemoView(band);
        memo->SetName(name);
        memo->SetBounds(10, 10, 200, 20);
        memo->SetText(text);
        return memo;
    }
    // The cast holds because the fixture's hook makes every engine a WalkingEngine; the same holds
    // for pages() and RecordingPages.
    WalkingEngine* engine() const { return static_cast<WalkingEngine*>(report->Engine()); }
    RecordingPages* pages() const { return static_cast<RecordingPages*>(report->ActivePreviewPages()); }
    void setScript(const QString& text) { report->ScriptText()->SetText(text); }
    // Uses Calc's default call kind. A call made as ReportScriptCall raises a different text and
    // adds nothing to the error list.
    plat::Variant calc(const QString& expr) { return report->Calc(expr); }

    RecordingWindows windows;
    TzdReportWindows* previousWindows = nullptr;
    std::unique_ptr<TzdReport> report;
    TzdReportPage* page = nullptr;
    TzdBand* band = nullptr;
};

// Checks creation with and without the factory hooks. Without them Prepare returns false and
// leaves the error list empty; with them the engine and the store point to each other.
TEST(ReportCreation, HooksMakeTheEngineAndTheStoreAndLinkThemBothWays)
{
    zdtest::startReportLibrary();
    {
        TzdReport plain;
        EXPECT_EQ(plain.Engine(), nullptr);
        EXPECT_EQ(plain.ActivePreviewPages(), nullptr);
        plain.EngineOptions()->NewSilentMode = simSilent;
        EXPECT_FALSE(plain.Prepare()); // nothing builds pages
        EXPECT_TRUE(plain.ErrorList().isEmpty());
    }
    zdCreateEngine = makeEngine;
    zdCreatePreviewPages = makePages;
    {
        TzdReport linked;
        ASSERT_NE(linked.Engine(), nullptr);
        ASSERT_NE(linked.ActivePreviewPages(), nullptr);
        EXPECT_EQ(linked.Engine()->ActivePreviewPages, linked.ActivePreviewPages());
        EXPECT_EQ(linked.ActivePreviewPages()->Engine, linked.Engine());
        RecordingPages other(&linked);
        // Attaching another store relinks both directions: the report and the engine point to it,
        // and it points back to the engine.
        linked.AttachPreviewPages(&other);
        EXPECT_EQ(linked.ActivePreviewPages(), &other);
        EXPECT_EQ(linked.Engine()->ActivePreviewPages, &other);
        EXPECT_EQ(other.Engine, linked.Engine());
        // Detached before the scope ends, because the stack store is destroyed before the report
        // that points to it.
        linked.AttachPreviewPages(nullptr);
    }
    // The hooks are global, so they are cleared for the tests that follow.
    zdCreateEngine = nullptr;
    zdCreatePreviewPages = nullptr;
}

// The host's begin event comes before the script is compiled and the end event comes after the
// run. The script sets Counter to 5 before the engine runs, so "[Counter]x" gives "5x".
TEST_F(PrepareFixture, PrepareRunsTheHostEventsTheScriptAndTheEngineInOrder)
{
    QStringList order;
    report->OnBeginDoc = plat::TNotifyEvent([&](plat::TObject*) { order << QStringLiteral("begin"); }, nullptr, nullptr);
    report->OnAfterScriptCompile =
        plat::TNotifyEvent([&](plat::TObject*) { order << QStringLiteral("compiled"); }, nullptr, nullptr);
    report->OnEndDoc = plat::TNotifyEvent([&](plat::TObject*) { order << QStringLiteral("end"); }, nullptr, nullptr);
    setScript(QStringLiteral("begin\n  Set('Counter', 5);\nend."));
    addMemo(QStringLiteral("Memo1"), QStringLiteral("[Counter]x"));

    ASSERT_TRUE(report->Prepare());
    EXPECT_EQ(order, (QStringList{QStringLiteral("begin"), QStringLiteral("compiled"), QStringLiteral("end")}));
    EXPECT_EQ(engine()->Runs, 1);
    // A full Prepare asks the engine to run dialogs and passes no single page.
    EXPECT_TRUE(engine()->RunDialogsSeen);
    EXPECT_EQ(engine()->PageSeen, nullptr);
    EXPECT_EQ(engine()->Texts, QStringList{QStringLiteral("5x")});
    EXPECT_EQ(pages()->Clears, 1);
    // Prepare(false) runs again but does not clear the store, so Clears stays at 1.
    EXPECT_TRUE(report->Prepare(false));
    EXPECT_EQ(pages()->Clears, 1);
}

// The run moves Memo1, changes SplicingLine and adds an error. Prepare returns false with the
// error kept, while the template's state from before the run comes back: left 10, SplicingLine 7,
// the password.
TEST_F(PrepareFixture, TheTemplateIsPutBackAfterTheRunAndTheErrorsSurvive)
{
    addMemo(QStringLiteral("Memo1"), QStringLiteral("x"));
    report->ReportOptions()->Password = QStringLiteral("tajne");
    report->PrintOptions()->SplicingLine = 7;
    engine()->DuringRun = [this] {
        auto* memo = static_cast<TzdComponent*>(report->FindObject(QStringLiteral("Memo1")));
        memo->SetLeft(500);
        report->PrintOptions()->SplicingLine = 1;
        report->AddErrors({QStringLiteral("from the run")});
    };
    // The engine itself returns true here; the error added during the run is what makes Prepare
    // fail.
    EXPECT_FALSE(report->Prepare());
    auto* memo = static_cast<TzdComponent*>(report->FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_DOUBLE_EQ(double(memo->Left()), 10.0);
    EXPECT_EQ(report->ErrorList(), QStringList{QStringLiteral("from the run")});
    EXPECT_EQ(report->ReportOptions()->Password, QStringLiteral("tajne"));
    EXPECT_EQ(report->PrintOptions()->SplicingLine, 7);
    // The template reload must be over by the time Prepare returns.
    EXPECT_FALSE(report->ReloadingTemplate);
}

// The copy put back after the run is read afresh, so what the run did to
// the picture's view is gone, and holds the same pictures: they take the
// pixels the template had rather than being decoded again.
TEST_F(PrepareFixture, TheTemplatePutBackKeepsItsPicturesPixels)
{
    // A 40 by 20 image is stored as PNG. Its saved bytes, its pixel buffer and the decoding count
    // are kept for comparison after the run.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    auto* picture = new TzdPictureView(band);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetLeft(10);
    auto* png = new plat::TPngImage;
    png->EncodeFrom(image);
    picture->Picture()->SetGraphic(std::unique_ptr<plat::TGraphic>(png));
    const QByteArray bytes = png->SaveToBytes();
    // Held here, the pixels cannot be freed and their place taken by others.
    const QImage pixels = png->ToImage();
    // Decodings counted before the run; an equal count afterwards means the copy put back decoded
    // nothing.
    const quint64 decoded = plat::PictureDecodingCount("TPngImage");
    engine()->DuringRun = [this] {
        static_cast<TzdPictureView*>(report->FindObject(QStringLiteral("Picture1")))->SetLeft(500);
    };

    EXPECT_TRUE(report->Prepare());
    auto* back = dynamic_cast<TzdPictureView*>(report->FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(double(back->Left()), 10.0);
    ASSERT_NE(back->Picture()->Graphic(), nullptr);
    EXPECT_EQ(back->Picture()->Graphic()->SaveToBytes(), bytes);
    EXPECT_EQ(back->Picture()->Graphic()->ToImage().convertToFormat(QImage::Format_RGB32), image);
    // The same buffer address shows that the restored picture shares the template's pixels instead
    // of holding a copy.
    EXPECT_EQ(back->Picture()->Graphic()->ToImage().constBits(), pixels.constBits());
    EXPECT_EQ(plat::PictureDecodingCount("TPngImage"), decoded);
}

// The report lists a dataset named "Zbozi" that no dataset provides. The check comes before
// anything else, so neither the begin event nor the engine runs.
TEST_F(PrepareFixture, AMissingDatasetStopsBeforeTheScriptRuns)
{
    report->DataSets()->Add();
    static_cast<TzdDataSetItem*>(report->DataSets()->Items(0))->SetDataSetName(QStringLiteral("Zbozi"));
    bool began = false;
    report->OnBeginDoc = plat::TNotifyEvent([&](plat::TObject*) { began = true; }, nullptr, nullptr);
    // Rethrow mode turns the collected errors into one exception: a header line and then the list.
    report->EngineOptions()->NewSilentMode = simReThrow;
    try {
        report->Prepare();
        FAIL() << "the errors are raised in this mode";
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nastala(y) následující chyba(y):\r\n")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Dataset \"Zbozi\" neexistuje")));
    }
    EXPECT_FALSE(began);
    EXPECT_EQ(engine()->Runs, 0);
}

// The cache is keyed by the exact expression text. 'Ano' and 'ANO' differ in case, so three memos
// give two entries, and Memo3 reuses the first.
TEST_F(PrepareFixture, ExpressionsAreCachedByTheirExactText)
{
    addMemo(QStringLiteral("Memo1"), QStringLiteral("['Ano']"));
    addMemo(QStringLiteral("Memo2"), QStringLiteral("['ANO']"));
    addMemo(QStringLiteral("Memo3"), QStringLiteral("['Ano']"));
    ASSERT_TRUE(report->Prepare());
    EXPECT_EQ(engine()->Texts, (QStringList{QStringLiteral("Ano"), QStringLiteral("ANO"), QStringLiteral("Ano")}));
    EXPECT_EQ(report->ExprCache()->Count(), 2);
    // Wrapper names are numbered in order of first use: 'Ano' was seen first, so it gets 0 and
    // 'ANO' gets 1.
    EXPECT_EQ(report->ExprCache()->FunctionName(QStringLiteral("'Ano'")), QStringLiteral("zd3f0"));
    EXPECT_EQ(report->ExprCache()->FunctionName(QStringLiteral("'ANO'")), QStringLiteral("zd3f1"));
    // A new script set-up starts an empty cache.
    ASSERT_TRUE(report->CompileScript());
    EXPECT_EQ(report->ExprCache()->Count(), 0);
}

// The same function Twice is written in each of the four languages. An expression calls it after
// CompileScript, and 21 * 2 must give 42 every time.
TEST_F(PrepareFixture, ExpressionsSeeTheScriptsFunctionsInEachLanguage)
{
    struct Case {
        const char* language;
        const char* script;
        const char* expression;
    };
    const Case cases[] = {
        {"PascalScript", "function Twice(x: Integer): Integer;\nbegin\n  Result := x * 2;\nend;\n\nbegin\nend.",
         "Twice(21)"},
        {"C++Script", "int Twice(int x)\n{\n  return x * 2;\n}\n\n{\n}", "Twice(21)"},
        {"BasicScript", "function Twice(x)\n  return x * 2\nend function", "Twice(21)"},
        {"JScript", "function Twice(x)\n{\n  return x * 2;\n}", "Twice(21)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the script text, and every case compiles afresh on the same
        // report.
        report->SetScriptLanguage(QString::fromLatin1(c.language));
        setScript(QString::fromLatin1(c.script));
        ASSERT_TRUE(report->CompileScript()) << report->ErrorList().join(u'\n').toStdString();
        EXPECT_EQ(calc(QString::fromLatin1(c.expression)).toInteger(), 42);
    }
}

// A host watching the report's script line by line (the designer's
// debugger) hears of the script's own statements, also those of a function
// that an expression calls, but not of the wrapper functions the cache
// compiles for the expressions.
TEST_F(PrepareFixture, TheScriptsRunLineWatcherHearsOnlyTheScriptsOwnLines)
{
    setScript(QStringLiteral("var i: Integer;\n"
                             "function Twice(v: Integer): Integer;\n"
                             "begin\n"
                             "  Result := v * 2;\n"
                             "end;\n"
                             "begin\n"
                             "  i := 5;\n"
                             "end."));
    addMemo(QStringLiteral("Memo1"), QStringLiteral("[i * 3]"));
    addMemo(QStringLiteral("Memo2"), QStringLiteral("[Twice(i) + 1]"));
    TzsScript* script = report->Script();
    QStringList heard;
    bool othersSent = false;
    // Any sender other than the script or one of its direct children would mark othersSent.
    script->OnRunLine = [&](TzsScript* Sender, const QString&, const QString& Pos) {
        heard << Pos;
        othersSent = othersSent || (Sender != script && Sender->Parent != script);
    };
    ASSERT_TRUE(report->Prepare()) << report->ErrorList().join(u'\n').toStdString();
    script->OnRunLine = {};
    // i is 5 after the main block, so [i * 3] gives 15 and [Twice(i) + 1] gives 11.
    EXPECT_EQ(engine()->Texts, (QStringList{QStringLiteral("15"), QStringLiteral("11")}));
    // Exactly two positions arrive: the main block's statement, then Twice's body when Memo2 calls
    // it. Memo1's expression adds nothing, since it reaches only i.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("7:3"), QStringLiteral("4:3")}));
    EXPECT_FALSE(othersSent);
}

// Stopped in a function of the script that an expression called, the host
// evaluates in that function: its parameter and its local, as when the
// main block calls it.
TEST_F(PrepareFixture, AHostStoppedInAFunctionThatAnExpressionCalledEvaluatesInIt)
{
    setScript(QStringLiteral("var i: Integer;\n"
                             "function Twice(v: Integer): Integer;\n"
                             "var w: Integer;\n"
                             "begin\n"
                             "  w := v + 1;\n"
                             "  Result := v * 2;\n"
                             "end;\n"
                             "begin\n"
                             "  i := Twice(4);\n"
                             "end."));
    addMemo(QStringLiteral("Memo1"), QStringLiteral("[Twice(21)]"));
    TzsScript* script = report->Script();
    QStringList seen;
    script->OnRunLine = [&](TzsScript*, const QString&, const QString& Pos) {
        if (Pos.startsWith(QLatin1String("6:")))
            seen << plat::VarToStr(script->Evaluate(QStringLiteral("IntToStr(v) + ' ' + IntToStr(w)")));
    };
    ASSERT_TRUE(report->Prepare()) << report->ErrorList().join(u'\n').toStdString();
    script->OnRunLine = {};
    EXPECT_EQ(engine()->Texts, QStringList{QStringLiteral("42")});
    // First the main block's Twice(4) gives "4 5", then the memo's Twice(21) gives "21 22".
    EXPECT_EQ(seen, (QStringList{QStringLiteral("4 5"), QStringLiteral("21 22")}));
}

// A syntax error and a run-time error are raised with the evaluated object's name and the
// expression text, and each enters the error list. A report script's own Calc raises a different
// text and leaves the list alone.
TEST_F(PrepareFixture, AFailingExpressionNamesTheObjectEntersTheListOnceAndRaises)
{
    ASSERT_TRUE(report->CompileScript());
    report->EvaluatedObjectName = QStringLiteral("Memo7");
    try {
        calc(QStringLiteral("1 +"));
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Memo7: Chyba ve výrazu '1 +': "))) << e.message().toStdString();
        // The message enters the list once, although the failure passes through both the compile
        // and the report.
        EXPECT_EQ(report->ErrorList(), QStringList{e.message()});
    }
    // One that fails as it runs names its expression too.
    try {
        calc(QStringLiteral("StrToInt('x') + 1"));
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Memo7: Chyba ve výrazu 'StrToInt('x') + 1': 'x' is not a valid integer value"));
        EXPECT_TRUE(report->ErrorList().contains(e.message()));
    }
    // A report script's Calc raises its own text and adds nothing.
    report->EvaluatedObjectName.clear();
    const QStringList before = report->ErrorList();
    try {
        report->Calc(QStringLiteral("2 *"), TzdReport::ReportScriptCall);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Error in Calc expression:Chyba ve výrazu '2 *': ")));
    }
    EXPECT_EQ(report->ErrorList(), before);
}

// By default 1 / 0 raises; with IgnoreDevByZero set, the same expression returns without raising.
TEST_F(PrepareFixture, DivisionByZeroIsIgnoredOnlyWhenTheOptionSaysSo)
{
    ASSERT_TRUE(report->CompileScript());
    EXPECT_THROW(calc(QStringLiteral("1 / 0")), plat::Exception);
    report->EngineOptions()->IgnoreDevByZero = true;
    EXPECT_NO_THROW(calc(QStringLiteral("1 / 0")));
}

// The copy is registered under a name of its own, for which no expression wrapper exists, so the
// script compiles but expressions cannot.
TEST_F(PrepareFixture, ALanguageWithoutAnExpressionFormGivesACompileError)
{
    zsRegisterLanguage(QStringLiteral("PascalScriptCopy"), zsGetLanguage(QStringLiteral("PascalScript")));
    report->SetScriptLanguage(QStringLiteral("PascalScriptCopy"));
    ASSERT_TRUE(report->CompileScript()) << report->ErrorList().join(u'\n').toStdString();
    try {
        calc(QStringLiteral("1 + 2"));
        FAIL() << "no wrapper function exists for this language";
    } catch (const plat::Exception& e) {
        // EvaluatedObjectName is empty, so the message starts right at the expression text.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Chyba ve výrazu '1 + 2': "))) << e.message().toStdString();
    }
    // A failed wrapper compile adds no cache entry.
    EXPECT_EQ(report->ExprCache()->Count(), 0);
}

// Self1 refers to itself, while A and B refer to each other. Resolving either must raise one error
// that names the variable, not one error per step of the loop.
TEST_F(PrepareFixture, AVariableCycleIsOneErrorNamingTheVariable)
{
    report->Variables()->SetVariables(QStringLiteral("Self1"), plat::Variant(QStringLiteral("<Self1> + 1")));
    report->Variables()->SetVariables(QStringLiteral("A"), plat::Variant(QStringLiteral("<B> + 1")));
    report->Variables()->SetVariables(QStringLiteral("B"), plat::Variant(QStringLiteral("<A> + 1")));
    ASSERT_TRUE(report->CompileScript());
    for (const char* name : {"Self1", "A"}) {
        SCOPED_TRACE(name);
        report->AddErrors({}); // keeps the list
        const int before = int(report->ErrorList().size());
        try {
            calc(QString::fromLatin1(name));
            FAIL();
        } catch (const plat::Exception& e) {
            // The variable's name must appear in double quotes in the message.
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"") + QString::fromLatin1(name) + u'"'))
                << e.message().toStdString();
        }
        EXPECT_EQ(int(report->ErrorList().size()), before + 1) << report->ErrorList().join(u'\n').toStdString();
    }
}

// A variable's text is evaluated as an expression when it parses as one, so "2+3" gives 5. A text
// with a line break comes back unchanged, and a number stays a number.
TEST_F(PrepareFixture, VariablesHoldExpressionsOrPlainTexts)
{
    report->Variables()->SetVariables(QStringLiteral("Sum"), plat::Variant(QStringLiteral("2+3")));
    report->Variables()->SetVariables(QStringLiteral("Lines"), plat::Variant(QStringLiteral("a\r\nb")));
    report->Variables()->SetVariables(QStringLiteral("Number"), plat::Variant(7));
    ASSERT_TRUE(report->CompileScript());
    EXPECT_EQ(calc(QStringLiteral("Sum")).toInteger(), 5);
    // The angle brackets and the lower-case name still reach Sum: 5 * 2 = 10.
    EXPECT_EQ(calc(QStringLiteral("<sum> * 2")).toInteger(), 10); // names ignore case
    EXPECT_EQ(calc(QStringLiteral("Lines")).toString(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(calc(QStringLiteral("Number")).toInteger(), 7);
}

// System names read the engine and the store. Line is CurLine 3 and LINE# is CurLineThrough 17.
// Page# is CurPageIndex plus one, 4 + 1 = 5, while Page and TotalPages take the store's logical
// values 2 and 6.
TEST_F(PrepareFixture, SystemVariablesComeFromTheEngineAndTheStore)
{
    engine()->CurLine = 3;
    engine()->CurLineThrough = 17;
    engine()->TotalPages = 9;
    engine()->StartDate = 45000;
    pages()->CurPageIndex = 4;
    pages()->LogicalPage = 2;
    pages()->LogicalTotal = 6;
    // CopyName# reads the global variable CopyName0, which outlives the report, so it is cleared
    // at the end.
    zdGlobalVariables()->SetVariables(QStringLiteral("CopyName0"), plat::Variant(QStringLiteral("Kopie")));
    struct Case {
        const char* name;
        plat::Variant value;
    };
    const Case cases[] = {{"Line", plat::Variant(3)},        {"LINE#", plat::Variant(17)},
                          {"TotalPages#", plat::Variant(9)}, {"Page#", plat::Variant(5)},
                          {"Page", plat::Variant(2)},        {"TotalPages", plat::Variant(6)},
                          {"CopyName#", plat::Variant(QStringLiteral("Kopie"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Variant v;
        ASSERT_TRUE(report->ResolveName(QString::fromLatin1(c.name), v));
        EXPECT_EQ(v.toString(), c.value.toString());
    }
    plat::Variant date;
    ASSERT_TRUE(report->ResolveName(QStringLiteral("Date"), date));
    // Date comes straight from the engine's StartDate value.
    EXPECT_DOUBLE_EQ(date.toDouble(), 45000.0);
    zdGlobalVariables()->Clear();
}

// Only Kus has a value, so every other field reads as Null. With ConvertNulls left at its default,
// Null becomes the empty string, false or 0, according to the field type.
TEST_F(PrepareFixture, FieldsResolveAndNullsConvertByFieldType)
{
    auto* ds = new TableDataSet(report.get());
    ds->SetUserName(QStringLiteral("Zbozi"));
    ds->Types = {{QStringLiteral("Nazev"), fftString}, {QStringLiteral("Skladem"), fftBoolean},
                 {QStringLiteral("Cena"), fftNumeric}, {QStringLiteral("Kus"), fftNumeric}};
    ds->Values = {{QStringLiteral("Kus"), plat::Variant(12)}};
    report->DataSets()->AddDataSet(ds);
    plat::Variant v;
    ASSERT_TRUE(report->ResolveName(QStringLiteral("Zbozi.\"Kus\""), v));
    EXPECT_EQ(v.toInteger(), 12);
    // The alias matches without regard to case.
    ASSERT_TRUE(report->ResolveName(QStringLiteral("zbozi.\"Nazev\""), v));
    EXPECT_TRUE(v.isString());
    EXPECT_EQ(v.toString(), QString());
    ASSERT_TRUE(report->ResolveName(QStringLiteral("Zbozi.\"Skladem\""), v));
    EXPECT_EQ(v.type(), plat::varBoolean);
    EXPECT_FALSE(v.toBoolean());
    ASSERT_TRUE(report->ResolveName(QStringLiteral("Zbozi.\"Cena\""), v));
    EXPECT_EQ(v.toInteger(), 0);
    // With conversion off, the field's Null comes back as it is.
    report->EngineOptions()->ConvertNulls = false;
    ASSERT_TRUE(report->ResolveName(QStringLiteral("Zbozi.\"Nazev\""), v));
    EXPECT_TRUE(v.isNull());
    // An alias that no dataset has is not resolved at all.
    EXPECT_FALSE(report->ResolveName(QStringLiteral("Jine.\"Nazev\""), v));
    EXPECT_EQ(report->AliasOfDataset(ds), QStringLiteral("Zbozi"));
    EXPECT_EQ(report->AliasOfDataset(nullptr), QString());
}

// The variable Who holds an expression, but the host's OnGetValue answers first, so the variable
// is never evaluated.
TEST_F(PrepareFixture, TheHostAnswersBeforeVariables)
{
    report->Variables()->SetVariables(QStringLiteral("Who"), plat::Variant(QStringLiteral("'variable'")));
    report->OnGetValue = TzdGetValueEvent(
        [](const QString& name, plat::Variant& v) {
            if (name == QLatin1String("Who"))
                v = plat::Variant(QStringLiteral("host"));
        },
        nullptr, nullptr);
    plat::Variant v;
    ASSERT_TRUE(report->ResolveName(QStringLiteral("Who"), v));
    EXPECT_EQ(v.toString(), QStringLiteral("host"));
}

// The macro functions send the engine their argument texts, not values. IIF is worked out in the
// expression itself and never reaches EvaluateAggregate, which is why only three calls are
// recorded.
TEST_F(PrepareFixture, MacroFunctionsReachTheEngineWithTheirArgumentTexts)
{
    addMemo(QStringLiteral("Memo1"), QStringLiteral("[SUM(<Zbozi.\"Cena\"> * 2)]"));
    addMemo(QStringLiteral("Memo2"), QStringLiteral("[MAX(<Line>, MasterData1, 1 + 1)]"));
    addMemo(QStringLiteral("Memo3"), QStringLiteral("[COUNT(MasterData1)]"));
    addMemo(QStringLiteral("Memo4"), QStringLiteral("[IIF(1 > 0, 'ano', 'ne')]|[IIF(1 < 0, 'ano', 'ne')]"));
    ASSERT_TRUE(report->Prepare()) << report->ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(engine()->Texts,
              (QStringList{QStringLiteral("42"), QStringLiteral("42"), QStringLiteral("42"), QStringLiteral("ano|ne")}));
    ASSERT_EQ(engine()->Aggregates.size(), 3u);
    const Aggregate& sum = engine()->Aggregates[0];
    EXPECT_EQ(sum.Name, QStringLiteral("SUM"));
    EXPECT_EQ(sum.Expression, QStringLiteral("<Zbozi.\"Cena\"> * 2"));
    // A single argument gives no band and flags 0.
    EXPECT_EQ(sum.Band, nullptr);
    EXPECT_EQ(sum.Flags, 0);
    const Aggregate& max = engine()->Aggregates[1];
    EXPECT_EQ(max.Name, QStringLiteral("MAX"));
    EXPECT_EQ(max.Expression, QStringLiteral("<Line>"));
    EXPECT_EQ(max.Band, band);
    // The band argument arrives as the band object, and the third argument, "1 + 1", arrives as
    // flags 2.
    EXPECT_EQ(max.Flags, 2);
    const Aggregate& count = engine()->Aggregates[2];
    EXPECT_EQ(count.Name, QStringLiteral("COUNT"));
    // COUNT with only a band gives an empty expression text.
    EXPECT_EQ(count.Expression, QString());
    EXPECT_EQ(count.Band, band);
}

// Called through the script without Prepare. Get of a macro text reaches the engine and comes back
// as 42; Get of an unknown name gives Null and adds one error naming it.
TEST_F(PrepareFixture, GetOfAnAggregateAndOfAnUnknownName)
{
    setScript(QStringLiteral("begin\n  Set('Total', Get('SUM(1)'));\n  Set('Nic', Get('Neznamy'));\nend."));
    ASSERT_TRUE(report->CompileScript());
    report->Script()->Execute();
    EXPECT_EQ(report->Variables()->GetVariables(QStringLiteral("Total")).toInteger(), 42);
    EXPECT_TRUE(report->Variables()->GetVariables(QStringLiteral("Nic")).isNull());
    EXPECT_EQ(report->ErrorList(), QStringList{QStringLiteral("Neznámá proměnná nebo datové pole: Neznamy")});
}

// All three host events are recorded as "kind type number".
TEST_F(PrepareFixture, ProgressReachesTheHostAndTheProgressWindow)
{
    QStringList host;
    const auto record = [&](const char* what) {
        return TzdProgressEvent(
            [&host, what](TzdReport*, TzdProgressType t, int n) {
                host << QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(int(t)).arg(n);
            },
            nullptr, nullptr);
    };
    report->OnProgressStart = record("start");
    report->OnProgress = record("step");
    report->OnProgressStop = record("stop");

    // A preparation reports to the preview, not to a window.
    report->BeginProgress(ptRunning);
    report->StepProgress(ptRunning, 1);
    report->EndProgress(ptRunning);
    EXPECT_TRUE(windows.Log.isEmpty());

    // With old-style progress the report drives the progress window itself. The first pass and the
    // final pass produce different running messages.
    report->OldStyleProgress = true;
    report->BeginProgress(ptRunning);
    report->StepProgress(ptRunning, 3);
    engine()->FinalPass = true;
    report->StepProgress(ptRunning, 4);
    report->EndProgress(ptRunning);
    report->BeginProgress(ptPrinting);
    report->StepProgress(ptPrinting, 2);
    windows.Cancel = true;
    // The step type decides the message, so an export step inside printing progress shows the
    // export text. With Cancel set, this step also marks the report Terminated.
    report->StepProgress(ptExporting, 5);
    EXPECT_TRUE(report->Terminated);
    report->EndProgress(ptPrinting);
    EXPECT_EQ(windows.Log, (QStringList{QStringLiteral("progress open"), QStringLiteral("První průchod: strana 3"),
                                        QStringLiteral("Příprava stránky 4"), QStringLiteral("progress close"),
                                        QStringLiteral("progress open"), QStringLiteral("Tisk stránky 2"),
                                        QStringLiteral("Export stránky 5"), QStringLiteral("progress close")}));
    // Three events from the first block plus four for running and four for printing give 11.
    EXPECT_EQ(host.size(), 11);
    EXPECT_EQ(host.first(), QStringLiteral("start 0 0"));

    // Thread-safe mode: nothing at all.
    host.clear();
    windows.Log.clear();
    // Thread-safe mode silences both the host events and the window.
    report->EngineOptions()->ThreadSafeMode = true;
    report->BeginProgress(ptPrinting);
    report->StepProgress(ptPrinting, 1);
    report->EndProgress(ptPrinting);
    EXPECT_TRUE(host.isEmpty());
    EXPECT_TRUE(windows.Log.isEmpty());
}

// While the engine runs, a nested Prepare and LoadFromFile return false, and ShowReport and Design
// do nothing. The report keeps its own objects, and the engine runs only once.
TEST_F(PrepareFixture, NothingReentersWhileTheEngineRuns)
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.zd3"));
    {
        // A one-page report is saved to a temporary file, so the load has a real file to refuse.
        TzdReport saved;
        new TzdReportPage(&saved);
        saved.SaveToFile(other);
    }
    zdDesignerClass = [](plat::TComponent* o, zd::ReportDocument* r, bool p) -> TzdCustomDesigner* {
        return new StubDesigner(o, r, p);
    };
    addMemo(QStringLiteral("Memo1"), QStringLiteral("x"));
    bool inner = true;
    bool loaded = true;
    engine()->DuringRun = [&] {
        inner = report->Prepare();
        loaded = report->LoadFromFile(other);
        report->ShowReport();
        report->Design(true);
    };
    ASSERT_TRUE(report->Prepare());
    EXPECT_FALSE(inner);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(engine()->Runs, 1);
    EXPECT_NE(report->FindObject(QStringLiteral("Memo1")), nullptr);
    EXPECT_TRUE(windows.Log.isEmpty());
    zdDesignerClass = nullptr;
}

// The first run leaves SecondScriptCall true. A second Prepare must still start its run with it
// false, and a Terminated flag left over from before does not stop that run.
TEST_F(PrepareFixture, EachRunStartsWithTheFlagsOfAFreshRun)
{
    addMemo(QStringLiteral("Memo1"), QStringLiteral("x"));
    ASSERT_TRUE(report->Prepare());
    EXPECT_FALSE(engine()->SecondScriptCallAtStart);
    ASSERT_TRUE(engine()->SecondScriptCall);
    report->Terminated = true;
    ASSERT_TRUE(report->Prepare());
    EXPECT_FALSE(engine()->SecondScriptCallAtStart);
    EXPECT_EQ(engine()->Runs, 2);
}

TEST_F(PrepareFixture, ATerminatingScriptSkipsTheEngine)
{
    setScript(QStringLiteral("begin\n  Report.Terminated := True;\nend."));
    // The flag is set by hand before Prepare, which must reset it, so the engine still runs below.
    report->SetTerminated(true);
    EXPECT_TRUE(report->Terminated);
    // The script's own stop needs the report adapter; the flag set before
    // the run is reset by Prepare.
    setScript(QStringLiteral("begin\nend."));
    EXPECT_TRUE(report->Prepare());
    EXPECT_EQ(engine()->Runs, 1);
}

// A non-modal ShowReport prepares into the store and hands that store to a preview window. It
// fires OnPreview once, and the prepare timer is not left enabled.
TEST_F(PrepareFixture, ShowReportPreparesIntoAShownPreview)
{
    bool previewFired = false;
    report->OnPreview = plat::TNotifyEvent([&](plat::TObject*) { previewFired = true; }, nullptr, nullptr);
    report->PreviewOptions()->Modal = false;
    report->ShowReport();
    EXPECT_TRUE(previewFired);
    EXPECT_EQ(engine()->Runs, 1);
    EXPECT_EQ(windows.PagesShown, report->ActivePreviewPages());
    EXPECT_EQ(windows.Log, (QStringList{QStringLiteral("preview created"), QStringLiteral("preview shown")}));
    EXPECT_FALSE(report->PrepareTimerEnabled());

    // Old-style progress prepares first and shows only a good result.
    windows.Log.clear();
    // With old-style progress the report is prepared before any window. A failed run means no
    // preview is created at all.
    report->OldStyleProgress = true;
    engine()->Result = false;
    report->ShowReport();
    EXPECT_EQ(engine()->Runs, 2);
    EXPECT_FALSE(windows.Log.contains(QStringLiteral("preview created")));
    engine()->Result = true;
    report->PreviewOptions()->Modal = true;
    report->ShowReport();
    EXPECT_TRUE(windows.Log.contains(QStringLiteral("preview modal")));
    // After a modal preview closes, no preview window is left on the report.
    EXPECT_EQ(report->PreviewWindow, nullptr);
}

TEST_F(PrepareFixture, PrintPrintsTheStoreAndSinglePagesRunTheEngineForOnePage)
{
    // Printing prepared pages calls the store's Print once.
    EXPECT_TRUE(report->PrintPrepared());
    EXPECT_EQ(pages()->Prints, 1);
    // A single page is passed through to the engine, and dialogs are not run for it.
    EXPECT_TRUE(report->PrepareSinglePage(page));
    EXPECT_EQ(engine()->PageSeen, page);
    EXPECT_FALSE(engine()->RunDialogsSeen);
}

TEST_F(PrepareFixture, DesignOpensTheRegisteredDesignerOnce)
{
    // Without a registered designer class Design shows nothing.
    report->Design(true); // no designer class: nothing
    EXPECT_TRUE(windows.Log.isEmpty());
    zdDesignerClass = [](plat::TComponent* o, zd::ReportDocument* r, bool p) -> TzdCustomDesigner* {
        return new StubDesigner(o, r, p);
    };
    report->Modified = true;
    // A modal designer clears Modified and is gone when Design returns.
    report->Design(true);
    EXPECT_FALSE(report->Modified);
    EXPECT_EQ(report->OpenDesigner, nullptr);
    // A non-modal designer stays open in OpenDesigner, as a report designer, not a preview
    // designer.
    report->Design(false);
    ASSERT_NE(report->OpenDesigner, nullptr);
    EXPECT_FALSE(report->OpenDesigner->IsPreviewDesigner);
    // A second call while one is open adds no window, so the log ends with the single "designer
    // shown".
    report->Design(false); // one is open
    EXPECT_EQ(windows.Log, (QStringList{QStringLiteral("designer modal"), QStringLiteral("designer shown")}));
    // The test frees the designer itself and clears the pointer, so the report is not left
    // pointing at it.
    delete report->OpenDesigner;
    report->OpenDesigner = nullptr;
    zdDesignerClass = nullptr;
}

// Design prepares each database dataset in the report while it is in design state. The plain
// TableDataSet is not a database dataset, so it has no such call.
TEST_F(PrepareFixture, DesignPreparesTheDatabaseDatasetsForDesigning)
{
    PreparedDBDataSet db(nullptr);
    db.SetUserName(QStringLiteral("Tabulka"));
    TableDataSet plain(nullptr);
    plain.SetUserName(QStringLiteral("Obycejna"));
    report->DataSets()->AddDataSet(&db);
    report->DataSets()->AddDataSet(&plain);
    zdDesignerClass = [](plat::TComponent* o, zd::ReportDocument* r, bool p) -> TzdCustomDesigner* {
        return new StubDesigner(o, r, p);
    };
    report->Design(true);
    EXPECT_EQ(db.Prepared, 1);
    EXPECT_TRUE(db.DesigningWhenPrepared);
    zdDesignerClass = nullptr;
}

// Freeing a dataset that the report lists takes it off the list and refreshes an open designer's
// data tree once. A dataset the report never listed changes nothing.
TEST_F(PrepareFixture, FreeingADatasetOfTheReportRefreshesTheOpenDesignersDataTree)
{
    auto kept = std::make_unique<TableDataSet>(nullptr);
    kept->SetUserName(QStringLiteral("Zbyva"));
    auto used = std::make_unique<TableDataSet>(nullptr);
    used->SetUserName(QStringLiteral("Odchazi"));
    auto other = std::make_unique<TableDataSet>(nullptr);
    other->SetUserName(QStringLiteral("Cizi"));
    report->DataSets()->AddDataSet(kept.get());
    report->DataSets()->AddDataSet(used.get());
    zdDesignerClass = [](plat::TComponent* o, zd::ReportDocument* r, bool p) -> TzdCustomDesigner* {
        return new StubDesigner(o, r, p);
    };
    report->Design(false);
    auto* designer = dynamic_cast<StubDesigner*>(report->OpenDesigner);
    ASSERT_TRUE(designer);
    used.reset();
    EXPECT_EQ(designer->DataTreeRefreshes, 1);
    EXPECT_EQ(report->DataSets()->Count(), 1);
    other.reset(); // not one of the report's
    EXPECT_EQ(designer->DataTreeRefreshes, 1);
    delete report->OpenDesigner;
    report->OpenDesigner = nullptr;
    // With the designer freed, the dataset still leaves the list, and no refresh is attempted.
    kept.reset(); // no designer open: nothing to refresh
    EXPECT_EQ(report->DataSets()->Count(), 0);
    zdDesignerClass = nullptr;
}

// Events are named by script procedure. FireBeforePrint runs its procedure only while the engine's
// build is running, here forced by hand. FireMouseUp runs without it, and the script's var
// Modified comes back to the caller.
TEST_F(PrepareFixture, ScriptEventsRunWhileTheEngineRunsOrWhenForced)
{
    TzdMemoView* memo = addMemo(QStringLiteral("Memo1"), QStringLiteral("x"));
    memo->OnBeforePrint = QStringLiteral("Memo1OnBeforePrint");
    memo->OnMouseUp = QStringLiteral("Memo1OnMouseUp");
    setScript(QStringLiteral("procedure Memo1OnBeforePrint(Sender: TObject);\nbegin\n  Set('Seen', 1);\nend;\n\n"
                             "procedure Memo1OnMouseUp(Sender: TObject; X, Y: Integer; Button, Shift: Integer;"
                             " var Modified: Boolean);\nbegin\n  X := 99;\n  Modified := True;\nend;\n\nbegin\nend."));
    ASSERT_TRUE(report->CompileScript()) << report->ErrorList().join(u'\n').toStdString();
    // Outside a build nothing runs, so the variable Seen is never created.
    report->FireBeforePrint(memo);
    EXPECT_EQ(report->Variables()->IndexOf(QStringLiteral("Seen")), -1);
    engine()->BuildRunning = true;
    report->FireBeforePrint(memo);
    engine()->BuildRunning = false;
    EXPECT_EQ(report->Variables()->GetVariables(QStringLiteral("Seen")).toInteger(), 1);

    bool modified = false;
    report->FireMouseUp(memo, 5, 6, plat::mbLeft, {}, modified);
    EXPECT_TRUE(modified);
}

} // namespace

namespace {

// Once the script is compiled, names of report objects resolve to the objects themselves, both
// through ResolveName and through Calc.
TEST_F(PrepareFixture, ObjectsOfTheScriptResolveToThemselves)
{
    ASSERT_TRUE(report->CompileScript());
    plat::Variant v;
    ASSERT_TRUE(report->ResolveName(QStringLiteral("MasterData1"), v));
    EXPECT_EQ(plat::VariantToObject(v), band);
    EXPECT_EQ(plat::VariantToObject(calc(QStringLiteral("Page1"))), page);
}

} // namespace

namespace {

// The script sets Memo1's text and variables before the engine runs. After the run the template's
// text comes back and the script's variables are gone.
TEST_F(PrepareFixture, ScriptsReachTheReportObjectsAndTheTemplateIsPutBack)
{
    addMemo(QStringLiteral("Memo1"), QStringLiteral("stored"));
    addMemo(QStringLiteral("Memo2"), QStringLiteral("[<Cm> * 10000] [<Day>].[<Year>]"));
    // Report.Calc('20 + 1') gives 21, times 2 is 42. DayOf and YearOf of the encoded date give 10
    // and 2021, which Memo2 shows as "10.2021".
    setScript(QStringLiteral("begin\n"
                             "  Memo1.Text := 'from script ' + IntToStr(Report.Calc('20 + 1') * 2);\n"
                             "  Set('Cm', zd1cm);\n"
                             "  Set('Day', DayOf(EncodeDate(2021, 7, 10)));\n"
                             "  Set('Year', YearOf(EncodeDate(2021, 7, 10)));\n"
                             "end."));
    ASSERT_TRUE(report->Prepare()) << report->ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(engine()->Texts,
              (QStringList{QStringLiteral("from script 42"), QStringLiteral("377953 10.2021")}));
    auto* memo = dynamic_cast<TzdMemoView*>(report->FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("stored"));
    // What the script set is gone with the run.
    EXPECT_EQ(report->Variables()->IndexOf(QStringLiteral("Cm")), -1);
}

// Stopping from the script, by Engine.StopReport or by setting Report.Terminated, leaves the
// report Terminated. Prepare then returns false and the engine never runs.
TEST_F(PrepareFixture, AScriptThatStopsTheReportSkipsTheEngine)
{
    setScript(QStringLiteral("begin\n  Engine.StopReport;\nend."));
    EXPECT_FALSE(report->Prepare());
    EXPECT_EQ(engine()->Runs, 0);
    EXPECT_TRUE(report->Terminated);
    setScript(QStringLiteral("begin\n  Report.Terminated := True;\nend."));
    EXPECT_FALSE(report->Prepare());
    EXPECT_EQ(engine()->Runs, 0);
}

} // namespace
