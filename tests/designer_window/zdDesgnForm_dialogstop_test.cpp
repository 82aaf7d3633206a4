// A run stopped while it is paused in the handler of a button on one of the
// report's dialog pages: the stop ends the run's windows as a stop in the
// main block does. The dialog closes, the run's preview goes by itself (it
// does not stay behind empty, "Strana 0 z 0"), and the designer is usable
// at once.

#include "../DialogPageTemplate.h"
#include "../designer_code/CodeTestUtil.h"
#include "WindowFixture.h"
#include "Controls.h"
#include "StdCtrls.h"
#include "zdCodePage.h"
#include "zdDCtrl.h"
#include "zdPreviewForm.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kHandlerLine = 4; // X := 1; in OkBOnClick

// The button either closes its dialog with OK after its handler, or
// leaves the dialog open.
struct DialogStop : codetest::UnitsStarted,
                    dialogtemplate::DialogControlsStarted,
                    windowtest::Window,
                    ::testing::WithParamInterface<int> {
    // A preview left on the screen this long after its dialog closed is
    // one the stop did not end: the test closes it and fails.
    static constexpr int kLeftOpenMs = 10000;

    bool dialogShown = false;
    bool dialogClosed = false;
    int pausedLine = 0;
    bool previewLeftOpen = false;
    int pagesLeft = -1;

    DialogStop()
    {
        TzdReportPage* page = templatePages();
        codetest::makeSampleReport(report, page);
        report.ScriptText()->SetText(QStringLiteral("var X: Integer;\n"
                                                    "procedure OkBOnClick(Sender: TzdComponent);\n"
                                                    "begin\n"
                                                    "  X := 1;\n"
                                                    "end;\n"
                                                    "\n"
                                                    "begin\n"
                                                    "  X := 0;\n"
                                                    "end."));
        auto* dialog = new TzdDialogPage(&report);
        dialog->SetParent(&report);
        dialog->SetName(QStringLiteral("DialogPage1"));
        dialog->SetBounds(0, 0, 300, 200);
        auto* ok = new TzdButtonControl(&report);
        ok->SetParent(dialog);
        ok->SetName(QStringLiteral("OkB"));
        ok->SetLeft(10);
        ok->SetTop(100);
        ok->Ctl()->SetModalResult(GetParam());
        ok->OnClick = QStringLiteral("OkBOnClick");
        open();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    }
    TzdCodePage* page() { return child<TzdCodePage>("CodePage"); }
    zd::ScriptDebugger& debugger() { return page()->Debugger(); }
    void click(const char* Button) { QTest::mouseClick(child<QToolButton>(Button), Qt::LeftButton); }

    // The dialog page: its button pressed, which stops at the breakpoint in
    // its handler; the dialog's result once it has closed.
    int workDialog(QDialog& D)
    {
        dialogShown = true;
        D.show();
        auto* ok = dynamic_cast<TzdDialogControl*>(report.FindObject(QStringLiteral("OkB")));
        EXPECT_NE(ok, nullptr);
        if (ok)
            QTest::mouseClick(ok->Control()->Widget(), Qt::LeftButton);
        dialogClosed = QTest::qWaitFor([&] { return !D.isVisible(); }, 20000);
        const int result = D.result();
        D.hide();
        return result;
    }
    // The run's preview beside the designer, until it closes; one still
    // there long after its dialog closed is closed here (and noted).
    int workPreview(QDialog& D)
    {
        D.setWindowModality(Qt::NonModal);
        D.show();
        QPointer<QDialog> preview = &D;
        QElapsedTimer sinceDialog;
        (void)QTest::qWaitFor(
            [&] {
                if (!preview || !preview->isVisible())
                    return true;
                if (dialogClosed && !sinceDialog.isValid())
                    sinceDialog.start();
                return sinceDialog.isValid() && sinceDialog.hasExpired(kLeftOpenMs);
            },
            60000);
        if (preview && preview->isVisible()) {
            previewLeftOpen = true;
            if (TzdCustomPreviewPages* pages = report.ActivePreviewPages())
                pagesLeft = pages->GetPageCount();
            preview->reject();
        }
        return preview ? preview->result() : int(QDialog::Rejected);
    }
};

} // namespace

TEST_P(DialogStop, StopInADialogButtonsHandlerEndsTheDialogAndThePreview)
{
    page()->CodeWindow()->Model().SetCaretPos(1, kHandlerLine);
    click("BreakPointB");
    plat::ScopedModalRunner windows([this](QDialog& d) {
        return d.objectName() == u"zdPreviewDialog" ? workPreview(d) : workDialog(d);
    });
    // The stop, pressed in the designer while the handler is paused.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [this] {
        if (debugger().Paused() && pausedLine == 0) {
            pausedLine = debugger().PausedLine();
            click("StopScriptB");
        }
    });
    poll.start();
    click("RunScriptB");
    poll.stop();

    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(pausedLine, kHandlerLine);
    EXPECT_TRUE(dialogClosed);
    EXPECT_FALSE(previewLeftOpen) << "an empty preview of " << pagesLeft << " pages stayed";
    EXPECT_EQ(report.PreviewWindow, nullptr);
    EXPECT_FALSE(debugger().Running());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(page()->CodeWindow()->Model().ActiveLine(), -1);
}

INSTANTIATE_TEST_SUITE_P(ButtonResults, DialogStop, ::testing::Values(1, 0));
