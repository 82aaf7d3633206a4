// The report's windows: ShowReport and ShowPrepared open the preview window
// (modelessly, or modally through the modal runner), the progress window
// shows the steps and its Cancel stops the report, and the preview
// prepares the report again.

#include "Modal.h"
#include "ScriptedServices.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdCrypt.h"
#include "zdEngine.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdProgress.h"
#include "zdReportComponent.h"
#include "zdReportWindows.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../TestUtil.h"
#include "../EventWait.h"
#include <gtest/gtest.h>

namespace {

zd::PreviewReportWindows* started()
{
    static zd::PreviewReportWindows* windows = [] {
        zd::startReportUnit();
        zd::startEngineUnit();
        return zd::startPreviewUnit();
    }();
    return windows;
}

// One page with a title of the page number.
struct OnePageReport {
    zd::PreviewReportWindows* windows = started();
    TzdReport report;
    OnePageReport()
    {
        auto* page = new TzdReportPage(&report);
        page->SetParent(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperFormat(256, 100, 100);
        auto* title = new TzdReportTitle(page);
        title->SetParent(page);
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetBounds(0, 0, 300, 20);
        auto* memo = new TzdMemoView(title);
        memo->SetParent(title);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(0, 0, 200, 20);
        memo->SetText(QStringLiteral("Strana [Page#]"));
        report.EngineOptions()->NewSilentMode = simSilent;
        dynamic_cast<TzdEngine*>(report.Engine())->Clock = [] { return plat::TDateTime(45000); };
    }
};

TzdPreviewForm* openPreviewForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TzdPreviewForm*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

} // namespace

TEST(ReportWindows, ShowReportOpensAWindowThatFreesItselfAndTheReportForgetsIt)
{
    OnePageReport r;
    r.report.PreviewOptions()->Modal = false;
    r.report.ShowReport();
    TzdPreviewForm* form = openPreviewForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(r.report.PreviewWindow, form->WindowRef());
    EXPECT_EQ(r.report.Preview(), form->Preview()->Service());
    // The timer prepares inside the window's event loop.
    ASSERT_TRUE(test::eventsUntil([&] { return form->Preview()->PageCount() == 1; }));
    EXPECT_FALSE(r.report.PrepareTimerEnabled());
    QPointer<TzdPreviewForm> watched(form);
    form->close();
    ASSERT_TRUE(test::eventsUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(r.report.Preview(), nullptr);
    EXPECT_EQ(r.report.PreviewWindow, nullptr);
    // The report shows itself again in a new window.
    r.report.ShowReport();
    ASSERT_NE(openPreviewForm(), nullptr);
    delete openPreviewForm();
    EXPECT_EQ(r.report.Preview(), nullptr);
}

TEST(ReportWindows, AModalPreviewRunsThroughTheModalRunnerAndIsFreedAfterwards)
{
    OnePageReport r;
    r.report.OldStyleProgress = true;
    r.report.ShowProgress = false;
    int pagesShown = -1;
    QString shownText;
    {
        plat::ScopedModalRunner runner([&](QDialog& dialog) {
            auto* form = dialog.findChild<TzdPreviewForm*>();
            if (form) {
                pagesShown = form->Preview()->PageCount();
                form->SetMessage(QStringLiteral("zpráva"), false);
                shownText = form->PanelText(1);
            }
            return int(QDialog::Rejected);
        });
        r.report.ShowReport();
    }
    EXPECT_EQ(pagesShown, 1);
    EXPECT_EQ(shownText, QStringLiteral("zpráva"));
    EXPECT_EQ(r.report.PreviewWindow, nullptr);
    EXPECT_EQ(r.report.Preview(), nullptr);
    EXPECT_EQ(openPreviewForm(), nullptr);
}

TEST(ReportWindows, ProgressWindowShowsTheStepAndCancelStopsTheReport)
{
    OnePageReport r;
    r.report.OldStyleProgress = true;
    QString message;
    bool shownDuringRun = false;
    r.report.OnProgressStop = TzdProgressEvent(
        [&](TzdReport*, TzdProgressType, int) {
            if (TzdProgress* p = r.windows->Progress()) {
                shownDuringRun = p->isVisible();
                message = p->Message();
            }
        },
        nullptr, nullptr);
    ASSERT_TRUE(r.report.Prepare());
    EXPECT_TRUE(shownDuringRun);
    EXPECT_EQ(message, QStringLiteral("Příprava stránky 1"));
    EXPECT_EQ(r.windows->Progress(), nullptr);

    r.report.OnProgressStop = {};
    r.report.OnProgress = TzdProgressEvent(
        [&](TzdReport*, TzdProgressType, int) {
            if (TzdProgress* p = r.windows->Progress())
                p->CancelB->click();
        },
        nullptr, nullptr);
    r.report.Prepare();
    EXPECT_TRUE(r.report.Terminated);
    EXPECT_EQ(r.windows->Progress(), nullptr);
}

namespace {

// Shows the report in a preview that is not modal and presses Escape there
// once the preparation runs (the preview knows it: Escape then cancels
// instead of closing); the preview, once the preparation has ended.
QPointer<TzdPreviewForm> escapeWhilePreparing(OnePageReport& r)
{
    r.report.PreviewOptions()->Modal = false;
    r.report.ShowReport();
    QPointer<TzdPreviewForm> form(openPreviewForm());
    if (form.isNull())
        return form;
    // The timer's preparation runs the script inside this loop, and the
    // script lets events run now and then: the key goes from a poll there.
    bool pressed = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || form.isNull() || !form->Preview()->Running())
            return;
        pressed = true;
        QTest::keyClick(form, Qt::Key_Escape);
    });
    poll.start();
    EXPECT_TRUE(test::eventsUntil([&] { return pressed && !r.report.Preparing(); }));
    return form;
}

const QString kEndlessScript = QStringLiteral("begin while True do begin end; end.");

} // namespace

// A script runs on the window's thread. One that never ends lets the
// preview answer now and then, and Escape stops it as it stops the engine:
// in the main block the preparation ends and its window closes; in a band's
// handler the engine stops and the preview keeps what was built.
TEST(ReportWindows, EscapeInThePreviewStopsAScriptThatNeverEnds)
{
    OnePageReport r;
    r.report.ScriptText()->SetText(kEndlessScript);
    QPointer<TzdPreviewForm> form = escapeWhilePreparing(r);
    EXPECT_TRUE(r.report.Terminated);
    EXPECT_TRUE(test::eventsUntil([&] { return form.isNull(); }));
    EXPECT_EQ(r.report.Preview(), nullptr);
}

TEST(ReportWindows, EscapeInThePreviewStopsABandHandlerThatNeverEnds)
{
    OnePageReport r;
    r.report.ScriptText()->SetText(
        QStringLiteral("procedure Loop(Sender: TObject); begin while True do begin end; end;\nbegin end."));
    dynamic_cast<TzdReportComponent*>(r.report.FindObject(QStringLiteral("ReportTitle1")))->OnBeforePrint =
        QStringLiteral("Loop");
    QPointer<TzdPreviewForm> form = escapeWhilePreparing(r);
    EXPECT_TRUE(r.report.Terminated);
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->Preview()->Running());
    // Escape now closes the window.
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(test::eventsUntil([&] { return form.isNull(); }));
}

// Escape while the engine builds the page, before the band's handler has
// begun (the engine lets events run as it reports its progress): the stop
// holds, and the handler that would never end does not run.
TEST(ReportWindows, EscapeBeforeABandHandlerBeganStopsThePreparation)
{
    OnePageReport r;
    r.report.ScriptText()->SetText(
        QStringLiteral("procedure Loop(Sender: TObject); begin while True do begin end; end;\nbegin end."));
    dynamic_cast<TzdReportComponent*>(r.report.FindObject(QStringLiteral("ReportTitle1")))->OnBeforePrint =
        QStringLiteral("Loop");
    r.report.PreviewOptions()->Modal = false;
    bool pressed = false;
    r.report.OnProgress = TzdProgressEvent(
        [&](TzdReport*, TzdProgressType, int) {
            TzdPreviewForm* form = openPreviewForm();
            if (pressed || !form || !form->Preview()->Running())
                return;
            pressed = true;
            QTest::keyClick(form, Qt::Key_Escape);
        },
        nullptr, nullptr);
    r.report.ShowReport();
    QPointer<TzdPreviewForm> form(openPreviewForm());
    ASSERT_FALSE(form.isNull());
    ASSERT_TRUE(test::eventsUntil([&] { return pressed && !r.report.Preparing(); }));
    EXPECT_TRUE(r.report.Terminated);
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->Preview()->Running());
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(test::eventsUntil([&] { return form.isNull(); }));
}

// Escape or closing before the preview's timer has begun the preparation
// closes the window and takes the preparation with it: a script that never
// ends would run with nothing on the screen to stop it. (The script here
// ends, so that a preparation begun after all fails the test instead of
// hanging it; that none begins is what counts.)
TEST(ReportWindows, APreviewClosedBeforeItsPreparationBeganPreparesNothing)
{
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        OnePageReport r;
        r.report.PreviewOptions()->Modal = modal;
        r.report.ScriptText()->SetText(QStringLiteral("begin end."));
        int runs = 0;
        r.report.OnBeginDoc = plat::TNotifyEvent([&](plat::TObject*) { ++runs; }, nullptr, nullptr);
        if (modal) {
            plat::ScopedModalRunner runner([&](QDialog& dialog) {
                auto* form = dialog.findChild<TzdPreviewForm*>();
                EXPECT_NE(form, nullptr);
                if (form)
                    QTest::keyClick(form, Qt::Key_Escape);
                return int(QDialog::Rejected);
            });
            r.report.ShowReport();
        } else {
            r.report.ShowReport();
            QPointer<TzdPreviewForm> form(openPreviewForm());
            ASSERT_FALSE(form.isNull());
            // Before any event ran: the timer has not ticked yet.
            ASSERT_TRUE(r.report.PrepareTimerEnabled());
            QTest::keyClick(form, Qt::Key_Escape);
            EXPECT_TRUE(test::eventsUntil([&] { return form.isNull(); }));
        }
        EXPECT_FALSE(r.report.PrepareTimerEnabled());
        // Nothing is left to tick: let whatever is queued run.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(r.report.Preparing());
        EXPECT_EQ(r.windows->Progress(), nullptr);
        EXPECT_EQ(openPreviewForm(), nullptr);
        // The report shows itself again, and this time prepares.
        r.report.PreviewOptions()->Modal = false;
        r.report.ShowReport();
        TzdPreviewForm* again = openPreviewForm();
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(test::eventsUntil([&] { return again->Preview()->PageCount() == 1; }))
            << r.report.ErrorList().join(u'|').toStdString();
        EXPECT_EQ(runs, 1);
        delete again;
    }
}

TEST(ReportWindows, TheReportsScriptReachesThePreviewShowingIt)
{
    OnePageReport r;
    r.report.PreviewOptions()->Modal = false;
    r.report.ScriptText()->SetText(QStringLiteral("var P: TzdPreview;\n"
                                                  "begin\n"
                                                  "  P := TzdPreview(Report.Preview);\n"
                                                  "  if P <> nil then begin\n"
                                                  "    P.BackColor := clRed;\n"
                                                  "    P.OutlineWidth := P.OutlineWidth + 7;\n"
                                                  "  end;\n"
                                                  "end."));
    r.report.ShowReport();
    TzdPreviewForm* form = openPreviewForm();
    ASSERT_NE(form, nullptr);
    const int width = form->Preview()->OutlineWidth();
    ASSERT_TRUE(test::eventsUntil([&] { return form->Preview()->PageCount() == 1; }));
    EXPECT_TRUE(r.report.ErrorList().isEmpty()) << r.report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(form->Preview()->BackColor(), plat::clRed);
    EXPECT_EQ(form->Preview()->OutlineWidth(), width + 7);
    delete form;
}

TEST(ReportWindows, ThePreviewPreparesItsReportAgain)
{
    OnePageReport r;
    r.report.PreviewOptions()->Modal = false;
    r.report.OldStyleProgress = true;
    r.report.ShowProgress = false;
    int runs = 0;
    r.report.OnBeginDoc = plat::TNotifyEvent([&](plat::TObject*) { ++runs; }, nullptr, nullptr);
    r.report.ShowReport();
    TzdPreviewForm* form = openPreviewForm();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(runs, 1);
    form->Preview()->Reprepare();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(form->Preview()->PageCount(), 1);
    delete form;
    EXPECT_EQ(r.report.Preview(), nullptr);
}

// "Otevřít" (the button or Ctrl+O) names the window after the opened
// prepared report, or "Náhled" when it has no name: the modal window the
// program shows as well as a window of its own.
TEST(ReportWindows, OpeningAPreparedReportNamesTheWindowAfterIt)
{
    QTemporaryDir dir;
    OnePageReport r;
    r.report.OldStyleProgress = true;
    r.report.ShowProgress = false;
    r.report.PreviewOptions()->Buttons.include(pbLoad);
    const QString named = dir.filePath(QStringLiteral("jina.zp3"));
    const QString unnamed = dir.filePath(QStringLiteral("bezejmenna.zp3"));
    for (const auto& [file, name] : {std::pair{named, QStringLiteral("Jiná sestava")}, std::pair{unnamed, QString()}}) {
        r.report.ReportOptions()->Name = name;
        ASSERT_TRUE(r.report.Prepare());
        r.report.ActivePreviewPages()->SaveToFile(file);
    }
    r.report.ReportOptions()->Name = QStringLiteral("Štítky Code 128");

    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    struct Step {
        const char* how;
        QString file;
        QString caption;
    };
    const Step steps[] = {
        {"button", named, QStringLiteral("Jiná sestava")},
        {"button", unnamed, QStringLiteral("Náhled")},
        {"Ctrl+O", named, QStringLiteral("Jiná sestava")},
        {"Ctrl+O", unnamed, QStringLiteral("Náhled")},
    };
    // The caption the user sees: the dialog's around a modal window.
    auto open = [&](TzdPreviewForm& form, QWidget& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Štítky Code 128"));
        for (const Step& step : steps) {
            SCOPED_TRACE(::testing::Message() << step.how << ' ' << step.file.toStdString());
            ui.AnswerFile({step.file});
            if (QByteArray(step.how) == "button")
                QTest::mouseClick(form.Button(QStringLiteral("OpenB")), Qt::LeftButton);
            else
                QTest::keyClick(form.Preview()->Workspace(), Qt::Key_O, Qt::ControlModifier);
            EXPECT_EQ(ui.PendingAnswers(), 0);
            EXPECT_EQ(form.Preview()->PageCount(), 1);
            EXPECT_EQ(shown.windowTitle(), step.caption);
        }
    };
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "a window of its own");
        r.report.PreviewOptions()->Modal = modal;
        bool shown = false;
        if (modal) {
            plat::ScopedModalRunner runner([&](QDialog& dialog) {
                auto* form = dialog.findChild<TzdPreviewForm*>();
                if (!form)
                    return int(QDialog::Rejected);
                shown = true;
                dialog.show();
                open(*form, dialog);
                return int(QDialog::Rejected);
            });
            r.report.ShowReport();
        } else {
            r.report.ShowReport();
            TzdPreviewForm* form = openPreviewForm();
            ASSERT_NE(form, nullptr);
            shown = true;
            ASSERT_TRUE(test::eventsUntil([&] { return form->Preview()->PageCount() == 1; }));
            open(*form, *form);
            delete form;
        }
        EXPECT_TRUE(shown);
        r.report.ReportOptions()->Name = QStringLiteral("Štítky Code 128");
    }
}

TEST(ReportWindows, TheDuplicateNamesQuestionAnswersByTheFormsChoice)
{
    zd::PreviewReportWindows* windows = started();
    struct Case {
        bool accept;
        bool rename;
        int expected;
    };
    for (const Case c : {Case{true, false, 1}, Case{true, true, 2}, Case{false, true, 0}}) {
        plat::ScopedModalRunner runner([&](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("zdInheritErrorForm"));
            if (c.rename)
                dialog.findChild<QRadioButton*>(QStringLiteral("RenameRB"))->setChecked(true);
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        });
        EXPECT_EQ(windows->AskInheritDuplicates(), c.expected) << c.accept << c.rename;
    }
}

// The password of a protected template is typed into the password form,
// hidden, whether the file is encrypted or keeps its password scrambled.
TEST(ReportWindows, APasswordIsAskedForInThePasswordForm)
{
    started();
    zd::setPasswordPrompt(nullptr);
    QTemporaryDir dir;
    const QString encrypted = dir.filePath(QStringLiteral("sifrovana.zd3"));
    const QString scrambled = dir.filePath(QStringLiteral("heslo.zd3"));
    auto save = [](const QString& file) {
        TzdReport report;
        auto* page = new TzdReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        report.ReportOptions()->Name = QStringLiteral("Tajná");
        report.ReportOptions()->Password = QStringLiteral("tajne7");
        report.SaveToFile(file);
    };
    const plat::TClass* const previous = zdCrypterClass;
    zdCrypterClass = TzdCrypt::StaticClass();
    save(encrypted);
    zdCrypterClass = nullptr;
    save(scrambled);
    ASSERT_TRUE(fileBytes(encrypted).startsWith("rij"));

    struct Case {
        const char* typed;
        bool ok;
        bool loads;
    };
    for (const bool withCrypter : {true, false}) {
        zdCrypterClass = withCrypter ? TzdCrypt::StaticClass() : nullptr;
        for (const Case c : {Case{"tajne7", true, true}, Case{"Tajne7", true, false}, Case{"tajne7", false, false}}) {
            SCOPED_TRACE(std::string(c.typed) + (c.ok ? " OK" : " Cancel") + (withCrypter ? " encrypted" : " scrambled"));
            int asked = 0;
            plat::ScopedModalRunner runner([&](QDialog& dialog) {
                ++asked;
                EXPECT_EQ(dialog.objectName(), QStringLiteral("zdPasswordForm"));
                auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("PasswordE"));
                EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
                QTest::keyClicks(edit, QString::fromUtf8(c.typed));
                dialog.findChild<QPushButton*>(c.ok ? QStringLiteral("OkB") : QStringLiteral("CancelB"))->click();
                return dialog.result();
            });
            TzdReport report;
            report.EngineOptions()->NewSilentMode = simSilent;
            ASSERT_TRUE(report.LoadFromFile(withCrypter ? encrypted : scrambled));
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(report.ReportOptions()->Name, c.loads ? QStringLiteral("Tajná") : QString());
            EXPECT_EQ(report.ErrorList().contains(QString::fromUtf8("Neplatné heslo")), !c.loads);
        }
    }
    zdCrypterClass = previous;
}
