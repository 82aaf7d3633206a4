/*
 * Checks the services layer against a scripted double rather than real dialogs. A small window and
 * free calls reach message boxes, file, input, colour, font, print, folder and clipboard services
 * only through Services(), which the ServicesTest fixture points at a fresh ScriptedServices for
 * each test. Each test queues answers (AnswerMessage, AnswerFile, Cancel and the like) before the
 * call, then reads the recorded ServiceCall entries and Unexpected(). That list holds calls that
 * found no answer, or got an answer the box cannot give. The last three tests run without the
 * fixture: filter parsing, default extensions, and the error raised when no services are
 * installed.
 */
#include "Application.h"
#include "Exceptions.h"
#include "ScriptedServices.h"
#include "Services.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A small window whose buttons reach the dialogs only through the services.
class SaveWindow : public QWidget {
public:
    // Builds three buttons and a status label. Each button's handler reaches the outside only
    // through Services() or Application().Guard, so whichever UiServices is installed at click
    // time answers, and the label keeps the outcome for the test to read.
    SaveWindow()
    {
        setObjectName(QStringLiteral("SaveWindow"));
        auto* layout = new QVBoxLayout(this);
        ask = new QPushButton(QStringLiteral("Zavřít"), this);
        ask->setObjectName(QStringLiteral("btnClose"));
        open = new QPushButton(QStringLiteral("Otevřít"), this);
        open->setObjectName(QStringLiteral("btnOpen"));
        fail = new QPushButton(QStringLiteral("Chyba"), this);
        fail->setObjectName(QStringLiteral("btnFail"));
        status = new QLabel(this);
        status->setObjectName(QStringLiteral("lblStatus"));
        for (QWidget* w : {static_cast<QWidget*>(ask), static_cast<QWidget*>(open), static_cast<QWidget*>(fail),
                           static_cast<QWidget*>(status)})
            layout->addWidget(w);
        connect(ask, &QPushButton::clicked, this, [this] {
            // The box offers Yes, No and Cancel with No as default, so an unanswered call is
            // answered with No.
            const int r = Services().MessageBox(QStringLiteral("Uložit změny?"), QStringLiteral("Sorvamet"),
                                                MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
            // Only IDYES and IDNO get their own word; any other result, an unexpected one
            // included, shows as cancel.
            status->setText(r == IDYES ? "yes" : r == IDNO ? "no" : "cancel");
        });
        connect(open, &QPushButton::clicked, this, [this] {
            // Only title, filter, default extension and options are set. Kind, filter index and
            // initial directory keep the request's defaults, which the double records as an
            // OpenDialog.
            FileDialogRequest req;
            req.title = QStringLiteral("Otevřít soubor");
            req.filter = QStringLiteral("Data (*.xml)|*.xml|Vše|*.*");
            req.defaultExt = QStringLiteral("xml");
            req.options = {ofFileMustExist, ofHideReadOnly};
            const FileDialogResult r = Services().FileDialog(req);
            // The label shows FileName(), so the test can see whether the default extension was
            // added to the answer. /data/kody comes back as /data/kody.xml.
            status->setText(r.accepted ? r.FileName() : QStringLiteral("(none)"));
        });
        connect(fail, &QPushButton::clicked, this, [] {
            // Guard runs the lambda and turns the thrown EConvertError into a message box instead
            // of letting it reach the event loop. The exception test below expects the text with a
            // full stop added, the application title as caption, and MB_OK | MB_ICONSTOP.
            Application().Guard([] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); });
        });
    }
    // Public so the tests can click the buttons and read the label without a lookup by object
    // name.
    QPushButton* ask;
    QPushButton* open;
    QPushButton* fail;
    QLabel* status;
};

// Members are built in order: ui first, then use, which makes Services() return ui, then the
// window. Its handlers therefore find the scripted services, and destruction runs the other way
// round.
struct ServicesTest : ::testing::Test {
    ScriptedServices ui;
    ScopedServices use{ui};
    SaveWindow window;
    void SetUp() override
    {
        // Set before each test because the default error box takes the application title as its
        // caption.
        Application().SetTitle(QStringLiteral("Sorvamet Pro"));
        window.show();
    }
};

} // namespace

TEST_F(ServicesTest, WidgetAsksThroughTheServicesAndTheDoubleAnswers)
{
    // The answer is queued before the click. mouseClick runs the handler at once, so the status
    // label is already set when it returns.
    ui.AnswerMessage(IDNO);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_EQ(window.status->text(), QStringLiteral("no"));
    // Exactly one call: the handler asks once, and nothing else in the window used the services.
    ASSERT_EQ(ui.Calls().size(), 1u);
    const ServiceCall& c = ui.Calls()[0];
    EXPECT_EQ(c.kind, QStringLiteral("MessageBox"));
    EXPECT_EQ(c.text, QStringLiteral("Uložit změny?"));
    EXPECT_EQ(c.caption, QStringLiteral("Sorvamet"));
    EXPECT_EQ(c.flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    // buttons lists the box's buttons in order, with a star on the default; MB_DEFBUTTON2 marks
    // the second one, No.
    EXPECT_EQ(c.buttons, (QStringList{"Yes", "No*", "Cancel"}));
    EXPECT_TRUE(ui.Unexpected().isEmpty());
}

TEST_F(ServicesTest, FileDialogGetsTheFilterAndTheDefaultExtension)
{
    // The scripted answer has no extension. The label shows /data/kody.xml, so the default
    // extension is applied to the answer before it reaches the caller.
    ui.AnswerFile({QStringLiteral("/data/kody")});
    QTest::mouseClick(window.open, Qt::LeftButton);
    EXPECT_EQ(window.status->text(), QStringLiteral("/data/kody.xml"));
    // An open request is recorded under the kind OpenDialog. Its details hold the filter string at
    // index 0 and the default extension at index 4.
    ASSERT_EQ(ui.CallsOf(QStringLiteral("OpenDialog")).size(), 1u);
    const ServiceCall c = ui.CallsOf(QStringLiteral("OpenDialog"))[0];
    EXPECT_EQ(c.caption, QStringLiteral("Otevřít soubor"));
    EXPECT_EQ(c.details.value(0), QStringLiteral("Data (*.xml)|*.xml|Vše|*.*"));
    EXPECT_EQ(c.details.value(4), QStringLiteral("xml"));
    // Cancel makes the next OpenDialog end unaccepted, so the same handler now shows (none).
    ui.Cancel(QStringLiteral("OpenDialog"));
    QTest::mouseClick(window.open, Qt::LeftButton);
    EXPECT_EQ(window.status->text(), QStringLiteral("(none)"));
    EXPECT_TRUE(ui.Unexpected().isEmpty());
}

TEST_F(ServicesTest, ExceptionInAHandlerBecomesTheDefaultErrorBox)
{
    // Nothing is queued here: the error box is an unanswered call, which is why Unexpected() gets
    // one entry below.
    QTest::mouseClick(window.fail, Qt::LeftButton);
    ASSERT_EQ(ui.Calls().size(), 1u);
    const ServiceCall& c = ui.Calls()[0];
    EXPECT_EQ(c.kind, QStringLiteral("MessageBox"));
    EXPECT_EQ(c.text, QStringLiteral("'x' is not a valid integer value."));
    EXPECT_EQ(c.caption, QStringLiteral("Sorvamet Pro"));
    EXPECT_EQ(c.flags, MB_OK | MB_ICONSTOP);
    // Unanswered: recorded as unexpected, answered with the default button.
    EXPECT_EQ(c.result, IDOK);
    EXPECT_EQ(ui.Unexpected().size(), 1);
}

TEST_F(ServicesTest, UnansweredCallsDoNotBlockAndAreReported)
{
    // Unanswered calls return at once with a default. A box gives its default button
    // (MB_DEFBUTTON2 gives IDNO), an input gives false and leaves the value unchanged, and a file
    // dialog comes back unaccepted. Each such call adds one entry to Unexpected().
    EXPECT_EQ(Services().MessageBox(QStringLiteral("?"), {}, MB_YESNO | MB_DEFBUTTON2), IDNO);
    QString value = QStringLiteral("old");
    EXPECT_FALSE(Services().InputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(value, QStringLiteral("old"));
    EXPECT_FALSE(Services().FileDialog(FileDialogRequest{}).accepted);
    EXPECT_EQ(ui.Unexpected().size(), 3);
}

TEST_F(ServicesTest, AnswerThatIsNotAButtonOfTheBoxIsReported)
{
    // IDCANCEL is not among MB_YESNO's buttons. The call still returns, and Unexpected() carries a
    // message containing "no button".
    ui.AnswerMessage(IDCANCEL);
    Services().MessageBox(QStringLiteral("Smazat?"), {}, MB_YESNO);
    ASSERT_EQ(ui.Unexpected().size(), 1);
    EXPECT_TRUE(ui.Unexpected()[0].contains(QStringLiteral("no button")));
}

TEST_F(ServicesTest, MessageDlgDefaultsAndResults)
{
    struct Case {
        TMsgDlgButtons buttons;
        QStringList shown;
    };
    // The star shows the default chosen from the set, not simply the first button. With OK
    // present, OK gets it even after Yes and No; otherwise Yes, or Abort in the last case.
    const Case cases[] = {
        {TMsgDlgButtons{mbYes, mbNo}, {"Yes*", "No"}},
        {TMsgDlgButtons{mbOK, mbCancel}, {"OK*", "Cancel"}},
        {TMsgDlgButtons{mbYes, mbNo, mbOK}, {"Yes", "No", "OK*"}},
        {TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}, {"Abort*", "Retry", "Ignore"}},
    };
    for (const Case& c : cases) {
        // Reset between cases so that Calls()[0] is this case's box and nothing carries over.
        ui.Reset();
        // The same answer is queued for every case, even where Cancel is not offered. Only the
        // buttons shown are checked, and the Reset after the loop clears what this loop left in
        // Unexpected().
        ui.AnswerMessage(mrCancel);
        MessageDlg(QStringLiteral("x"), mtConfirmation, c.buttons);
        ASSERT_EQ(ui.Calls().size(), 1u);
        EXPECT_EQ(ui.Calls()[0].buttons, c.shown);
    }
    ui.Reset();
    ui.AnswerMessage(mrYesToAll);
    // With mrYesToAll among the buttons, MessageDlg hands that answer back as it was given.
    EXPECT_EQ(MessageDlg(QStringLiteral("x"), mtWarning, TMsgDlgButtons{mbYes, mbYesToAll}), mrYesToAll);
    EXPECT_TRUE(ui.Unexpected().isEmpty());
}

TEST_F(ServicesTest, InputBoxAndInputQuery)
{
    // InputBox goes through the InputQuery service. When answered it returns the typed text; when
    // cancelled it returns its default, here 1.
    ui.AnswerInput(QStringLiteral("42"));
    EXPECT_EQ(InputBox(QStringLiteral("Počet"), QStringLiteral("Zadejte počet:"), QStringLiteral("1")),
              QStringLiteral("42"));
    ui.Cancel(QStringLiteral("InputQuery"));
    EXPECT_EQ(InputBox(QStringLiteral("Počet"), QStringLiteral("Zadejte počet:"), QStringLiteral("1")),
              QStringLiteral("1"));
    QString v = QStringLiteral("a");
    ui.AnswerInput(QStringLiteral("b"));
    EXPECT_TRUE(InputQuery(QStringLiteral("c"), QStringLiteral("p"), v));
    EXPECT_EQ(v, QStringLiteral("b"));
    // CallsOf counts the InputBox calls too, so index 0 is the first InputBox, with its prompt in
    // text.
    EXPECT_EQ(ui.CallsOf(QStringLiteral("InputQuery"))[0].text, QStringLiteral("Zadejte počet:"));
}

TEST_F(ServicesTest, OtherDialogsAnswerFromTheScript)
{
    // Each kind of dialog has its own answer method. An answered colour comes back as the
    // optional's value, and a cancelled one as no value.
    ui.AnswerColor(clRed);
    EXPECT_EQ(Services().ColorDialog(clBlack, {}), std::optional<TColor>(clRed));
    ui.Cancel(QStringLiteral("ColorDialog"));
    EXPECT_FALSE(Services().ColorDialog(clBlack, {}).has_value());
    TFont f;
    // Font and print answers are functions that edit the caller's object in place, so f and pr
    // carry the changes after the call.
    ui.AnswerFont([](TFont& font) { font.SetName(QStringLiteral("Arial")); font.SetSize(14); });
    EXPECT_TRUE(Services().FontDialog(f, {}));
    EXPECT_EQ(f.Name(), QStringLiteral("Arial"));
    EXPECT_EQ(f.Size(), 14);
    PrintDialogRequest pr;
    ui.AnswerPrint([](PrintDialogRequest& r) { r.copies = 3; r.printRange = prPageNums; r.fromPage = 2; r.toPage = 4; });
    EXPECT_TRUE(Services().PrintDialog(pr));
    EXPECT_EQ(pr.copies, 3);
    EXPECT_EQ(pr.toPage, 4);
    ui.AnswerFolder(QStringLiteral("/tmp"));
    EXPECT_EQ(Services().FolderDialog(QStringLiteral("Složka"), {}), std::optional<QString>(QStringLiteral("/tmp")));
    ui.AnswerPrinterSetup(false);
    EXPECT_FALSE(Services().PrinterSetupDialog());
    // The single ShellOpen answer is used up by the first call. The second gets none, yet returns
    // true and adds nothing to Unexpected(), as the checks below require.
    ui.AnswerShellOpen(false);
    EXPECT_FALSE(Services().ShellOpen(QStringLiteral("http://example.org")));
    EXPECT_TRUE(Services().ShellOpen(QStringLiteral("/tmp/a.pdf")));
    Services().Beep();
    EXPECT_EQ(ui.CallsOf(QStringLiteral("Beep")).size(), 1u);
    EXPECT_TRUE(ui.Unexpected().isEmpty());
    // Zero pending answers shows that every queued answer was consumed by its call.
    EXPECT_EQ(ui.PendingAnswers(), 0);
}

TEST_F(ServicesTest, ClipboardKeepsTextAndPrivateFormats)
{
    // The double keeps a clipboard of its own: text set is text read, and a private format is
    // absent until set.
    Services().SetClipboardText(QStringLiteral("8591234567890"));
    EXPECT_EQ(Services().ClipboardText(), QStringLiteral("8591234567890"));
    EXPECT_FALSE(Services().ClipboardHasFormat(QStringLiteral("PlainEditBlock")));
    // Setting a private format stores its bytes together with a text. ClipboardText then reads
    // that text, not the bytes.
    Services().SetClipboardData(QStringLiteral("PlainEditBlock"), QByteArray("\x02rows", 5), QStringLiteral("rows"));
    EXPECT_TRUE(Services().ClipboardHasFormat(QStringLiteral("PlainEditBlock")));
    EXPECT_EQ(Services().ClipboardData(QStringLiteral("PlainEditBlock")), QByteArray("\x02rows", 5));
    EXPECT_EQ(Services().ClipboardText(), QStringLiteral("rows"));
}

// The clipboard's text ends at its first NUL, whatever another program put
// after it; a private format keeps its bytes.
TEST_F(ServicesTest, ClipboardTextEndsAtItsFirstNul)
{
    const QChar nul(0);
    struct Case {
        QString held, text;
    };
    // Cases: a NUL in the middle cuts the rest off; tabs and CR LF before a final NUL are kept; a
    // leading NUL leaves an empty string; text without a NUL is unchanged.
    const Case cases[] = {
        {QStringLiteral("12") + nul + QStringLiteral("3"), QStringLiteral("12")},
        {QStringLiteral("a\tb\r\nc") + nul, QStringLiteral("a\tb\r\nc")},
        {QString(nul) + QStringLiteral("abc"), QString()},
        {QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const Case& c : cases) {
        Services().SetClipboardText(c.held);
        EXPECT_EQ(Services().ClipboardText(), c.text) << c.text.toStdString();
    }
    // The private bytes keep their NUL at index 2 while the accompanying text is cut at its own
    // NUL, to r.
    Services().SetClipboardData(QStringLiteral("PlainEditBlock"), QByteArray("\x02r\0s", 4),
                                QStringLiteral("r") + nul + QStringLiteral("s"));
    EXPECT_EQ(Services().ClipboardData(QStringLiteral("PlainEditBlock")), QByteArray("\x02r\0s", 4));
    EXPECT_EQ(Services().ClipboardText(), QStringLiteral("r"));
}

TEST(Services, WithoutServicesInstalledCallsRaise)
{
    // SetServices returns the one it replaces, which is put back at the end so later tests still
    // have services.
    UiServices* previous = SetServices(nullptr);
    EXPECT_FALSE(HasServices());
    // With nothing installed, ShowMessage throws EInvalidOperation rather than showing nothing.
    EXPECT_THROW(ShowMessage(QStringLiteral("x")), EInvalidOperation);
    SetServices(previous);
}

TEST(Services, FileFilterSyntax)
{
    // The filter alternates description and patterns at each bar, and patterns split at
    // semicolons. The trailing description Vše, with no patterns, gets the single pattern *, so
    // three filters come out of five parts.
    const auto f = ParseFileFilter(QStringLiteral("Data (*.xml)|*.xml|Text|*.csv;*.txt|Vše"));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].description, QStringLiteral("Data (*.xml)"));
    EXPECT_EQ(f[0].patterns, QStringList{"*.xml"});
    EXPECT_EQ(f[1].patterns, (QStringList{"*.csv", "*.txt"}));
    EXPECT_EQ(f[2].patterns, QStringList{"*"});
    EXPECT_TRUE(ParseFileFilter(QString()).empty());
}

TEST(Services, DefaultExtensionOnlyWhenTheNameHasNone)
{
    struct Case {
        const char* name;
        const char* ext;
        const char* result;
    };
    // A dot in a directory name is not an extension. A leading dot on the extension is not
    // doubled. An empty extension leaves the name as it is, and an empty name stays empty.
    const Case cases[] = {{"/a/kody", "xml", "/a/kody.xml"},   {"/a/kody.csv", "xml", "/a/kody.csv"},
                          {"/a.b/kody", ".xml", "/a.b/kody.xml"}, {"kody", "", "kody"},
                          {"", "xml", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ApplyDefaultExt(QString::fromUtf8(c.name), QString::fromUtf8(c.ext)), QString::fromUtf8(c.result))
            << c.name;
}
