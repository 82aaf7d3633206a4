#pragma once
// The designer window on its code page, with a script run driven by the
// code page's keys as the user drives it: the run started by keys, each
// stop seen from inside its pause and answered with a key, the preview
// closed once the run is over in it. Shared by the debugger's window tests.

#include "WindowFixture.h"
#include "zdCodePage.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"
#include "../EventWait.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace windowtest {

struct DebugRunWindow : Window {
    static constexpr int kGiveUpMs = test::kStateTimeoutMs;

    TzdCodePage* page() { return child<TzdCodePage>("CodePage"); }
    zd::ScriptDebugger& debugger() { return page()->Debugger(); }
    zd::SyntaxMemoModel& editor() { return page()->CodeWindow()->Model(); }
    QWidget* codeWindow() { return page()->CodeWindow(); }
    TzdPreviewForm* preview() { return TzdPreviewForm::FromWindowRef(report.PreviewWindow); }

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

    // The memos' texts on the first prepared page.
    QStringList shownTexts()
    {
        QStringList texts;
        auto* store = dynamic_cast<TzdPreviewPages*>(report.ActivePreviewPages());
        if (store && store->GetPageCount() > 0)
            for (TzdComponent* c : store->GetPage(0)->AllObjects())
                if (auto* memo = dynamic_cast<TzdMemoView*>(c))
                    texts << memo->Text().trimmed();
        return texts;
    }

    // Start presses the keys that start a run. At each stop (a new pause,
    // or the pause at another line) AtStop sees what the window shows and
    // gives the keys pressed in the code window then; the stop that would
    // be the MostStops-th is stopped with Ctrl+F2 instead. Once the run is
    // over in its preview, Over sees it, and Close (by default the preview
    // closed) ends the preview after the poll. Whether the run had to be
    // given up.
    bool keyedRun(const std::function<void()>& Start, const std::function<QKeyCombination()>& AtStop,
                  const std::function<void()>& Over, size_t MostStops, std::function<void()> Close = {})
    {
        if (!Close)
            Close = [this] {
                if (TzdPreviewForm* f = preview())
                    f->close();
            };
        bool gaveUp = false;
        bool wasPaused = false;
        int lastLine = 0;
        size_t stops = 0;
        bool closing = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const bool paused = debugger().Paused();
            // A step may pause again before a poll sees the run going.
            if (paused && (!wasPaused || debugger().PausedLine() != lastLine)) {
                lastLine = debugger().PausedLine();
                const bool tooMany = ++stops >= MostStops;
                // Keys act after the poll returns: a key may start a
                // nested loop of its own.
                QTimer::singleShot(0, [this, tooMany, &AtStop] {
                    const QKeyCombination keys = tooMany ? Qt::ControlModifier | Qt::Key_F2 : AtStop();
                    QTest::keyClick(codeWindow(), keys.key(), keys.keyboardModifiers());
                });
            } else if (!closing && runOverInPreview()) {
                closing = true;
                Over();
                QTimer::singleShot(0, Close);
            } else if (debugger().Running() && clock.hasExpired(kGiveUpMs)) {
                gaveUp = true;
                if (debugger().Paused())
                    debugger().Stop();
                else if (TzdPreviewForm* f = preview())
                    f->close();
            }
            wasPaused = paused;
        });
        poll.start();
        Start();
        while (debugger().Running() && !clock.hasExpired(2 * kGiveUpMs)) {
            if (TzdPreviewForm* f = preview(); f && clock.hasExpired(kGiveUpMs)) {
                gaveUp = true;
                f->close();
            }
            QTest::qWait(20);
        }
        poll.stop();
        return gaveUp;
    }
};

} // namespace windowtest
