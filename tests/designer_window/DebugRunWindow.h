#pragma once
// The designer window on its code page, with a script run driven by the
// code page's keys as the user drives it: the run started by keys, each
// stop seen from inside its pause and answered with a key, the preview
// closed once the run is over in it. Shared by the debugger's window tests.

#include "WindowFixture.h"
#include "zdCodePage.h"
#include "zdEvaluate.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"
#include "zdWatches.h"
#include "../EventWait.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace windowtest {

struct DebugRunWindow : Window {
    static constexpr int kGiveUpMs = test::kStateTimeoutMs;

    TzdCodePage* page() { return child<TzdCodePage>("CodePage"); }
    zd::ScriptDebugger& debugger() { return page()->Debugger(); }
    zd::SyntaxMemoModel& editor() { return page()->CodeWindow()->Model(); }
    QWidget* codeWindow() { return page()->CodeWindow(); }
    TzdPreviewForm* preview() { return TzdPreviewForm::FromWindowRef(report.PreviewWindow); }

    // The watch window's dialog (Add Watch, Edit Watch) answered: Text
    // typed over what it holds, then OK clicked, or Enter pressed.
    static plat::ModalRunner watchDialogAnswer(const QString& Text, bool ByEnter = false)
    {
        return [Text, ByEnter](QDialog& d) {
            auto* f = dynamic_cast<TzdEvaluateForm*>(&d);
            if (!f || !f->IsWatchMode)
                return int(QDialog::Rejected);
            f->show();
            f->ExpressionE()->selectAll();
            QTest::keyClicks(f->ExpressionE(), Text);
            if (ByEnter) {
                QTest::keyClick(f->ExpressionE(), Qt::Key_Return);
                return f->result();
            }
            QPushButton* ok = f->findChild<QPushButton*>(QStringLiteral("OkB"));
            if (!ok || !ok->isVisible())
                return int(QDialog::Rejected);
            QTest::mouseClick(ok, Qt::LeftButton);
            return f->result();
        };
    }

    // The watch window's Button (AddB, EditB) clicked, its dialog answered
    // with Text and OK.
    void typeWatch(const char* Button, const QString& Text)
    {
        plat::ScopedModalRunner typeOne(watchDialogAnswer(Text));
        QTest::mouseClick(child<QToolButton>(Button), Qt::LeftButton);
    }

    QStringList watchTexts()
    {
        QStringList texts;
        QListWidget* list = page()->WatchForm()->WatchLB();
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // The expressions typed into the evaluate window (Ctrl+F7), each
    // evaluated with Enter; the window closed with Escape.
    QStringList evaluate(const QStringList& Expressions)
    {
        QStringList results;
        plat::ScopedModalRunner evaluateEach([&results, &Expressions](QDialog& d) {
            auto* f = dynamic_cast<TzdEvaluateForm*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            f->show();
            for (const QString& expression : Expressions) {
                f->ExpressionE()->clear();
                QTest::keyClicks(f->ExpressionE(), expression);
                QTest::keyClick(f->ExpressionE(), Qt::Key_Return);
                results << f->ResultM()->toPlainText();
            }
            QTest::keyClick(f->ExpressionE(), Qt::Key_Escape);
            return f->result();
        });
        QTest::keyClick(codeWindow(), Qt::Key_F7, Qt::ControlModifier);
        return results;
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

    // Start presses the keys that start a run. At each stop (each pause,
    // also one at the line the last one was at) AtStop sees what the window shows and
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
        // Every stop refreshes the watches: counted there, a stop at the
        // line the last one was at (a recursive call, a loop) is a stop
        // of its own even when no poll saw the run going in between. Counted
        // once the watches are shown: a slow watch lets events run while it
        // is worked out, and the stop is not answered before it is shown.
        size_t pauses = 0;
        size_t pausesSeen = 0;
        const std::function<void()> refresh = debugger().OnRefreshWatches;
        debugger().OnRefreshWatches = [&pauses, refresh] {
            if (refresh)
                refresh();
            ++pauses;
        };
        size_t stops = 0;
        bool closing = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (debugger().Paused() && pauses != pausesSeen) {
                pausesSeen = pauses;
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
        debugger().OnRefreshWatches = refresh;
        return gaveUp;
    }
};

} // namespace windowtest
