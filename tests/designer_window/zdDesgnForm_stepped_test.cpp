// A run started with F7 (a step from idle) in each of the four script
// languages, then continued (F9), stepped to its end (F8) or stopped
// (Ctrl+F2) with the keys of the code page. A run that goes on ends in its
// preview, which has the keyboard while the designer waits disabled behind
// it; Escape there closes it. A stopped run closes its preview itself.
// Either way the designer has the keyboard again and is usable.

#include "../designer_code/CodeTestUtil.h"
#include "DebugRunWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTabBar>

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

struct SteppedRun : codetest::UnitsStarted, windowtest::DebugRunWindow {
    // More stops than any of the scripts has.
    static constexpr size_t kMostStops = 100;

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

    // F7 from idle, then Ending at every stop; once the run is over the
    // window with the keyboard gets Escape.
    RunSeen run(Ending E)
    {
        RunSeen seen;
        QPointer<QWidget> active;
        const auto atStop = [&]() -> QKeyCombination {
            seen.stops.push_back(debugger().PausedLine());
            if (E == Ending::Stop)
                return Qt::ControlModifier | Qt::Key_F2;
            return E == Ending::Continue ? Qt::Key_F9 : Qt::Key_F8;
        };
        const auto over = [&] {
            active = QApplication::activeWindow();
            seen.previewHadTheKeyboard = active && active == preview()->window();
            seen.designerDisabledMeanwhile = !form->window()->isEnabled();
        };
        // Escape goes where the user's keyboard is.
        const auto escape = [&] {
            if (active)
                QTest::keyClick(active, Qt::Key_Escape);
            seen.closedWithEscape = true;
        };
        seen.gaveUp = keyedRun([this] { QTest::keyClick(codeWindow(), Qt::Key_F7); }, atStop, over, kMostStops,
                               escape);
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
