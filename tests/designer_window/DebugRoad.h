#pragma once
// The designer on its code page with a report whose Memo1 shows a text
// given by the test, and a run through breakpoints: at each stop the
// watches, the evaluate window and the report's errors as the user sees
// them, and at the end the preview. Shared by the debugger's tests of its
// roads.

#include "../DialogPageTemplate.h"
#include "../designer_code/CodeTestUtil.h"
#include "DebugRunWindow.h"
#include "zdEvaluate.h"
#include "zdWatches.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What one stop showed.
struct Stop {
    int line = 0;
    QStringList watches;
    QStringList evaluated;
    QStringList errors;
};

// What a run showed.
struct Seen {
    std::vector<Stop> stops;
    QStringList shown;
    QStringList errorsAtEnd;
    QStringList boxes;
    bool previewShown = false;
    bool gaveUp = false;
    bool terminated = false;
};

// The report of a case in the designer on its code page: Memo1 shows
// MemoText; the script in Language. With a dialog page its button's
// OnClick runs Button1OnClick and closes the dialog.
struct Road : codetest::UnitsStarted, dialogtemplate::DialogControlsStarted, windowtest::DebugRunWindow {
    bool withDialog = false;
    // With rows, Memo1 stands on MasterData1, a data band of that many rows
    // of its own below the title.
    int dataRows = 0;
    // With a name, MasterData1's OnBeforePrint handler.
    QString bandOnBeforePrint;

    void openWith(const char* Language, const QStringList& Script, const QString& MemoText)
    {
        codetest::makeSampleReport(report, templatePages());
        report.EngineOptions()->NewSilentMode = simMessageBoxes;
        auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(memo, nullptr);
        memo->OnBeforePrint.clear();
        memo->SetText(MemoText);
        if (dataRows > 0) {
            auto* band = new TzdMasterData(&report);
            band->SetName(QStringLiteral("MasterData1"));
            band->SetParent(memo->Parent()->Parent());
            band->SetBounds(0, 40, 300, 20);
            band->SetRowCount(dataRows);
            band->OnBeforePrint = bandOnBeforePrint;
            memo->SetParent(band);
        }
        if (withDialog) {
            dialogtemplate::addDialogPage(report);
            auto* button = dynamic_cast<TzdButtonControl*>(report.FindObject(QStringLiteral("Button1")));
            ASSERT_NE(button, nullptr);
            button->OnClick = QStringLiteral("Button1OnClick");
            button->Ctl()->SetModalResult(1);
        }
        report.SetScriptLanguage(QString::fromLatin1(Language));
        report.ScriptText()->Clear();
        for (const QString& line : Script)
            report.ScriptText()->Add(line);
        open();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    }

    void addWatches(const QStringList& Watches)
    {
        for (const QString& w : Watches)
            typeWatch("AddB", w);
    }

    // The dialog page's button pressed; the dialog's result once it closed.
    int workDialog(QDialog& D)
    {
        D.show();
        auto* button = dynamic_cast<TzdDialogControl*>(report.FindObject(QStringLiteral("Button1")));
        EXPECT_NE(button, nullptr);
        if (button)
            QTest::mouseClick(button->Control()->Widget(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !D.isVisible(); }, kGiveUpMs));
        const int result = D.result();
        D.hide();
        return result;
    }

    // F5 on each breakpoint's line, F9; at each stop the watches, then Act,
    // which gives the key that goes on.
    Seen run(const std::vector<int>& Breakpoints, const std::function<QKeyCombination(Stop&)>& Act,
             size_t MostStops = 12)
    {
        Seen seen;
        plat::ScopedModalRunner windows([this, &seen](QDialog& d) {
            if (d.objectName() == u"zdPreviewDialog") {
                seen.previewShown = true;
                return windowtest::showPreviewBeside(d);
            }
            if (withDialog)
                return workDialog(d);
            unansweredDialogs << d.objectName();
            return int(QDialog::Rejected);
        });
        const auto start = [this, &Breakpoints] {
            for (int line : Breakpoints) {
                editor().SetCaretPos(1, line);
                QTest::keyClick(codeWindow(), Qt::Key_F5);
            }
            QTest::keyClick(codeWindow(), Qt::Key_F9);
        };
        const auto atStop = [&] {
            Stop s;
            s.line = debugger().PausedLine();
            s.watches = watchTexts();
            s.errors = report.ErrorList();
            seen.stops.push_back(s);
            return Act(seen.stops.back());
        };
        seen.gaveUp = keyedRun(start, atStop,
                               [&] {
                                   seen.shown = shownTexts();
                                   seen.terminated = report.Terminated;
                               },
                               MostStops);
        seen.errorsAtEnd = report.ErrorList();
        for (const plat::ServiceCall& box : messageBoxes())
            seen.boxes << box.text;
        return seen;
    }
};


// The run went to its end: the preview shows Shown, with no error box and
// no error in the report's list.
void expectCleanEnd(const Seen& S, const QString& Shown)
{
    EXPECT_TRUE(S.previewShown);
    EXPECT_FALSE(S.gaveUp);
    EXPECT_FALSE(S.terminated);
    EXPECT_EQ(S.shown, QStringList{Shown});
    EXPECT_EQ(S.boxes, QStringList());
    EXPECT_EQ(S.errorsAtEnd, QStringList());
}

// The first stop at Line, or nullptr.
[[maybe_unused]] const Stop* firstStopAt(const Seen& S, int Line)
{
    for (const Stop& s : S.stops)
        if (s.line == Line)
            return &s;
    return nullptr;
}

// One script in one language, with the lines its breakpoints go on.
struct LanguageScript {
    const char* language;
    QStringList lines;
    std::vector<int> breakpoints;
};

[[maybe_unused]] void PrintTo(const LanguageScript& L, std::ostream* Os) { *Os << L.language; }

[[maybe_unused]] std::string languageName(const ::testing::TestParamInfo<LanguageScript>& Info)
{
    return QString::fromLatin1(Info.param.language).remove(u'+').toStdString();
}

} // namespace
