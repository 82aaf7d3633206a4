// A run started with F7 (a step from idle) in each of the four script
// languages, then continued (F9), stepped to its end (F8) or stopped
// (Ctrl+F2) with the keys of the code page. A run that goes on ends in its
// preview, which has the keyboard while the designer waits disabled behind
// it; Escape there closes it. A stopped run closes its preview itself.
// Either way the designer has the keyboard again and is usable.

#include "../designer_code/CodeTestUtil.h"
#include "WindowFixture.h"
#include "zdCodePage.h"
#include "zdPreviewForm.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"
#include "../EventWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTimer>

#include <deque>
#include <functional>

namespace {

using codetest::LanguageScript;
using codetest::languageScripts;

enum class Ending { Continue, StepToTheEnd, Stop };

const char* endingName(Ending E)
{
    switch (E) {
    case Ending::Continue: return "F9";
    case Ending::StepToTheEnd: return "F8 to the end";
    case Ending::Stop: return "Ctrl+F2";
    }
    return "";
}

// What the user saw while the run went on, and how it ended.
struct RunSeen {
    std::vector<int> stops;
    bool previewHadTheKeyboard = false;
    bool designerDisabledMeanwhile = false;
    bool closedWithEscape = false;
    bool gaveUp = false;
};

struct SteppedRun : codetest::UnitsStarted, windowtest::Window {
    static constexpr int kGiveUpMs = test::kStateTimeoutMs;

    TzdCodePage* page() { return child<TzdCodePage>("CodePage"); }
    zd::ScriptDebugger& debugger() { return page()->Debugger(); }
    QWidget* codeWindow() { return page()->CodeWindow(); }
    TzdPreviewForm* preview() { return TzdPreviewForm::FromWindowRef(report.PreviewWindow); }

    void openWith(const LanguageScript& S)
    {
        if (report.GetPageCount() == 0)
            codetest::makeSampleReport(report, templatePages());
        report.SetScriptLanguage(QString::fromLatin1(S.language));
        report.ScriptText()->Clear();
        for (const QString& line : S.lines)
            report.ScriptText()->Add(line);
        report.SetTerminated(false);
        open();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    }

    // The run is over and its preview waits: prepared to its end, or
    // stopped.
    bool runOverInPreview()
    {
        TzdPreviewForm* f = preview();
        // A pause is over once its loop is left, which forgets its line.
        if (!f || !f->isVisible() || debugger().Paused() || debugger().PausedLine() != 0 || !debugger().Running() ||
            report.EngineRunning())
            return false;
        TzdCustomPreviewPages* pages = report.ActivePreviewPages();
        return report.Terminated || (pages && pages->GetPageCount() > 0);
    }

    // F7 from idle, then Ending at every stop; once the run is over the
    // window with the keyboard gets Escape.
    RunSeen run(Ending E)
    {
        RunSeen seen;
        bool wasPaused = false;
        int lastLine = 0;
        bool escapeSent = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const bool paused = debugger().Paused();
            // A step may pause again before a poll sees the run going.
            if (paused && (!wasPaused || debugger().PausedLine() != lastLine)) {
                lastLine = debugger().PausedLine();
                seen.stops.push_back(debugger().PausedLine());
                // Keys act after the poll returns: a key may start a
                // nested loop of its own.
                QTimer::singleShot(0, [this, E] {
                    if (E == Ending::Stop)
                        QTest::keyClick(codeWindow(), Qt::Key_F2, Qt::ControlModifier);
                    else
                        QTest::keyClick(codeWindow(), E == Ending::Continue ? Qt::Key_F9 : Qt::Key_F8);
                });
            } else if (!escapeSent && runOverInPreview()) {
                escapeSent = true;
                QWidget* active = QApplication::activeWindow();
                seen.previewHadTheKeyboard = active && active == preview()->window();
                seen.designerDisabledMeanwhile = !form->window()->isEnabled();
                // Escape goes where the user's keyboard is.
                QTimer::singleShot(0, [&seen, active] {
                    if (active)
                        QTest::keyClick(active, Qt::Key_Escape);
                    seen.closedWithEscape = true;
                });
            } else if (debugger().Running() && clock.hasExpired(kGiveUpMs)) {
                seen.gaveUp = true;
                if (debugger().Paused())
                    debugger().Stop();
                else if (TzdPreviewForm* f = preview())
                    f->close();
            }
            wasPaused = paused;
        });
        poll.start();
        QTest::keyClick(codeWindow(), Qt::Key_F7);
        // Escape may have closed a preview that was not in front: whatever
        // the run left open goes now.
        while (debugger().Running() && !clock.hasExpired(2 * kGiveUpMs)) {
            seen.gaveUp = true;
            if (TzdPreviewForm* f = preview())
                f->close();
            QTest::qWait(20);
        }
        poll.stop();
        return seen;
    }

    // The designer has the keyboard and takes commands again: another tab
    // shows its page, and Ctrl+E brings the code page back.
    void expectUsable(const char* What)
    {
        EXPECT_FALSE(debugger().Running()) << What;
        EXPECT_TRUE(form->window()->isEnabled()) << What;
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form->window(); },
                                    test::kStateTimeoutMs))
            << What;
        QTabBar* tabs = form->PageTabs();
        tabs->setCurrentIndex(2);
        EXPECT_EQ(model().CurrentTab(), 2) << What;
        if (QWidget* active = QApplication::activeWindow())
            QTest::keyClick(active, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(model().CurrentTab(), 0) << What;
    }
};

} // namespace

TEST_F(SteppedRun, EveryLanguageContinuesFinishesAndStopsInThePreviewInFrontOfTheDesigner)
{
    for (const LanguageScript& s : languageScripts())
        for (Ending e : {Ending::Continue, Ending::StepToTheEnd, Ending::Stop}) {
            const std::string what = std::string(s.language) + " " + endingName(e);
            openWith(s);
            const RunSeen seen = run(e);
            ASSERT_FALSE(seen.stops.empty()) << what;
            EXPECT_EQ(seen.stops.front(), s.firstLine) << what;
            if (e == Ending::StepToTheEnd)
                EXPECT_GE(seen.stops.size(), 3u) << what;
            else
                EXPECT_EQ(seen.stops.size(), 1u) << what;
            EXPECT_EQ(report.Terminated, e == Ending::Stop) << what;
            // A stopped run closes its preview itself; one that went on
            // waits in it.
            EXPECT_EQ(seen.closedWithEscape, e != Ending::Stop) << what;
            if (e != Ending::Stop) {
                EXPECT_TRUE(seen.designerDisabledMeanwhile) << what;
                EXPECT_TRUE(seen.previewHadTheKeyboard) << what;
            }
            EXPECT_FALSE(seen.gaveUp) << what;
            expectUsable(what.c_str());
        }
}
