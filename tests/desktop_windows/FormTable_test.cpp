// The bounds of a script's forms as a table: every border style, Position
// and way of sizing, each form shown twice; the window's outer and inside
// size and its place on the screen, frame included, and what the form reads
// of its bounds in OnShow, OnResize and after it closed.

#include "PageTemplates.h"
#include "ScriptRun.h"

using namespace dialogtest;
using namespace desktoptest;
using namespace pagetest;

namespace {

constexpr plat::TFormBorderStyle kStyles[] = {plat::fbsNone,   plat::fbsSingle,     plat::fbsSizeable,
                                              plat::fbsDialog, plat::fbsToolWindow, plat::fbsSizeToolWin};
// formRows picks position (s + 2 * z) % 6, so each style meets three of these positions and each
// position serves three forms; for style index 1 that is indexes 1, 3 and 5: poDefault,
// poDefaultSizeOnly and poDesktopCenter.
constexpr plat::TPosition kPositions[] = {plat::poDesigned,        plat::poDefault,      plat::poDefaultPosOnly,
                                          plat::poDefaultSizeOnly, plat::poScreenCenter, plat::poDesktopCenter};
// Every SetBounds call in the script passes Left 120 and Top 90, so a form that is not centred
// must show its frame's top-left here.
constexpr QPoint kCorner(120, 90);

// Only these two positions are checked against the centre of the work area; every other position
// is checked against kCorner.
bool centring(plat::TPosition P) { return P == plat::poScreenCenter || P == plat::poDesktopCenter; }

// The six readings of a handler against the window as it stood.
QString boundsText(const QRect& Outer, const QSize& Inside)
{
    // The field order is the same as the script's Sizes function (Left, Top, Width, Height,
    // ClientWidth, ClientHeight), so a printed line and the measured window compare as plain text.
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(Outer.x())
        .arg(Outer.y())
        .arg(Outer.width())
        .arg(Outer.height())
        .arg(Inside.width())
        .arg(Inside.height());
}

// A script's forms, each shown modally twice in one run: every border
// style with every way of sizing (SetBounds, ClientWidth and ClientHeight
// in the main block, and in OnShow), the positions taking turns. Each
// prints what it reads of its bounds in OnShow, in OnResize and after it
// closed.
enum class FormSizing { Bounds, Client, OnShow };

struct FormRow {
    plat::TFormBorderStyle style;
    plat::TPosition position;
    FormSizing sizing;
};

// There are six styles times three sizings, which gives 18 rows. For example, s = 2 and z = 2 give
// (2 + 4) % 6 = 0, which is fbsSizeable with poDesigned, sized in OnShow.
std::vector<FormRow> formRows()
{
    constexpr FormSizing sizings[] = {FormSizing::Bounds, FormSizing::Client, FormSizing::OnShow};
    std::vector<FormRow> out;
    for (int s = 0; s < 6; ++s)
        for (int z = 0; z < 3; ++z)
            out.push_back({kStyles[s], kPositions[(s + 2 * z) % 6], sizings[z]});
    return out;
}

// For Bounds this is the outer size given to SetBounds. For Client and OnShow it is the client
// size, so the test compares it with the frame or the inside to match.
QSize formSize(FormSizing S)
{
    switch (S) {
    case FormSizing::Bounds:
        return {410, 230};
    case FormSizing::Client:
        return {390, 170};
    case FormSizing::OnShow:
        return {420, 190};
    }
    return {};
}

QString formScript(const std::vector<FormRow>& Rows)
{
    // A style is named by indexing this array with int(r.style), so the array follows the enum's
    // order, as kStyles does.
    static const char* const styles[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    QString declared, handlers, main;
    for (size_t i = 0; i < Rows.size(); ++i) {
        const FormRow& r = Rows[i];
        const QString f = QStringLiteral("f%1").arg(i + 1);
        const QString n = QString::number(i + 1);
        const QSize size = formSize(r.sizing);
        // Builds the comma-separated list of form variables for the script's single var line.
        declared += (i ? QStringLiteral(", ") : QString()) + f;
        // The same two assignments go either into the main block (Client) or into the OnShow
        // handler (OnShow), so both ways set one client size.
        const QString sized = QStringLiteral("  %1.ClientWidth := %2;\n  %1.ClientHeight := %3;\n")
                                  .arg(f)
                                  .arg(size.width())
                                  .arg(size.height());
        // The arguments fill %1 with the number, %2 with the sizing lines (only for OnShow forms)
        // and %3 with the form variable. The OnShow handler sizes the form first and then prints
        // what it reads.
        handlers += QStringLiteral("procedure Show%1(Sender: TObject);\nbegin\n%2  Print('show %1 ' + Sizes(%3));\nend;\n\n"
                                   "procedure Resize%1(Sender: TObject);\nbegin\n  Print('resize %1 ' + Sizes(%3));\nend;\n\n")
                        .arg(n, r.sizing == FormSizing::OnShow ? sized : QString(), f);
        main += QStringLiteral("  %1 := TForm.Create(nil);\n  %1.Caption := 'Form %2';\n  %1.BorderStyle := %3;\n"
                               "  %1.Position := %4;\n")
                    .arg(f, n, QLatin1String(styles[int(r.style)]), QLatin1String(positionName(r.position)));
        // Only Bounds forms get their target size from SetBounds. The others start at 300 by 150,
        // and the later client assignments must override that.
        if (r.sizing == FormSizing::Bounds)
            main += QStringLiteral("  %1.SetBounds(120, 90, %2, %3);\n").arg(f).arg(size.width()).arg(size.height());
        else
            main += QStringLiteral("  %1.SetBounds(120, 90, 300, 150);\n").arg(f);
        if (r.sizing == FormSizing::Client)
            main += sized;
        // The OK button sits at 10,10 with size 75 by 25. The test clicks its middle, 47,22 inside
        // the client area, and mrOk ends ShowModal.
        main += QStringLiteral("  b := TButton.Create(%1);\n  b.Parent := %1;\n  b.SetBounds(10, 10, 75, 25);\n"
                               "  b.Caption := 'OK';\n  b.ModalResult := mrOk;\n"
                               "  %1.OnShow := 'Show%2';\n  %1.OnResize := 'Resize%2';\n")
                    .arg(f, n);
    }
    // Two passes show all forms in turn. After each ShowModal returns, the script prints "closed
    // n" with the bounds the form then reads.
    QString run;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < Rows.size(); ++i)
            run += QStringLiteral("  f%1.ShowModal;\n  Print('closed %1 ' + Sizes(f%1));\n").arg(i + 1);
    // Sizes is declared ahead of the handlers, which call it.
    return QStringLiteral("var %1: TForm; b: TButton;\n\n"
                          "function Sizes(F: TForm): String;\nbegin\n"
                          "  Result := IntToStr(F.Left) + ',' + IntToStr(F.Top) + ',' + IntToStr(F.Width) + ',' +\n"
                          "    IntToStr(F.Height) + ',' + IntToStr(F.ClientWidth) + ',' + IntToStr(F.ClientHeight);\n"
                          "end;\n\n")
               .arg(declared) +
           handlers + QStringLiteral("begin\n") + main + run + QStringLiteral("end.\n");
}

// The last line the script printed that begins so, less that beginning.
QString lastPrinted(const QString& Out, const QString& Start)
{
    // A later matching line overwrites an earlier one, so the newest reading wins; the result is
    // empty if nothing matched.
    QString found;
    for (const QString& line : Out.split(u'\n'))
        if (line.startsWith(Start))
            found = line.mid(Start.size());
    return found;
}

} // namespace

TEST(ScriptFormTable, EveryFormShowsAtItsBoundsEachTimeItIsShown)
{
    const std::vector<FormRow> table = formRows();
    const QByteArray script = formScript(table).toUtf8();
    // With 18 rows, the forms are shown 36 times in all.
    ScriptRun run(script.constData(), int(table.size()) * 2);
    ASSERT_TRUE(run.zsrun.waitForStarted());
    const QRect area = workArea();
    for (int pass = 1; pass <= 2; ++pass)
        for (size_t i = 0; i < table.size(); ++i) {
            const FormRow& r = table[i];
            const QString n = QString::number(i + 1);
            SCOPED_TRACE(testing::Message() << "Form " << i + 1 << ", shown " << pass << ": " << styleName(r.style) << ", "
                                            << positionName(r.position) << ", sized " << int(r.sizing));
            // Its OnShow has run this time.
            const QRegularExpression shown(QStringLiteral("(^|\n)show %1 [^\n]*\n").arg(n));
            // The wait also ends if zsrun exits early. The ASSERT_GE below then tells a missing
            // show line from a stopped script and prints its stderr.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    run.read();
                    return run.out.count(shown) >= pass || run.zsrun.state() == QProcess::NotRunning;
                },
                test::kStateTimeoutMs))
                << run.out.toStdString();
            ASSERT_GE(run.out.count(shown), pass) << run.out.toStdString() << run.zsrun.readAllStandardError().toStdString();
            QString id;
            // The window is looked up by its caption until an id appears.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !(id = ScriptRun::windowId(QStringLiteral("Form ") + n)).isEmpty(); },
                                        test::kStateTimeoutMs));
            const XWindow window{QStringLiteral("-id"), id};
            // A borderless form has no frame to settle on. Its client rect is polled instead,
            // until five reads in a row match, and that rect serves as the outer bounds.
            const bool framed = r.style != plat::fbsNone;
            std::optional<QRect> outer;
            if (framed) {
                outer = settledOuter(window);
            } else {
                std::optional<QRect> last;
                int steady = 0;
                (void)QTest::qWaitFor(
                    [&] {
                        const std::optional<QRect> now = clientOnDesktop(window);
                        // A failed read or a changed rect resets the count.
                        steady = now && now == last ? steady + 1 : 0;
                        last = now;
                        return steady >= 5;
                    },
                    test::kStateTimeoutMs);
                outer = last;
            }
            const std::optional<QRect> inside = clientOnDesktop(window);
            ASSERT_TRUE(outer && inside) << screenHeld(window, QStringLiteral("form-") + n);
            const QSize size = formSize(r.sizing);
            // Bounds forms are checked by outer size, the others by client size, following
            // formSize.
            if (r.sizing == FormSizing::Bounds)
                EXPECT_EQ(outer->size(), size) << screenHeld(window, QStringLiteral("form-") + n);
            else
                EXPECT_EQ(inside->size(), size) << screenHeld(window, QStringLiteral("form-") + n);
            // A centred form must match the whole centred rect; any other form only has to match
            // its top-left corner.
            if (centring(r.position))
                EXPECT_EQ(rectText(outer), rectText(centred(area, outer->size())));
            else
                EXPECT_EQ(outer->topLeft(), kCorner) << rectText(outer).toStdString();
            const QString shownAs = boundsText(*outer, inside->size());
            const QString readInShow = lastPrinted(run.out, QStringLiteral("show %1 ").arg(n));
            // On the first showing of a centred form sized in OnShow, section(u',', 2) drops Left
            // and Top, so only the sizes are compared.
            if (pass == 1 && r.sizing == FormSizing::OnShow && centring(r.position))
                EXPECT_EQ(readInShow.section(u',', 2).toStdString(), shownAs.section(u',', 2).toStdString());
            else
                EXPECT_EQ(readInShow.toStdString(), shownAs.toStdString()) << "OnShow";
            // Closed with its OK button.
            const QPoint ok = inside->topLeft() + QPoint(10 + 37, 10 + 12);
            // The form is activated and synced before the click, so the click reaches its OK
            // button.
            desktoptest::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
            clickAt(ok);
            const QRegularExpression closed(QStringLiteral("(^|\n)closed %1 [^\n]*\n").arg(n));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    run.read();
                    return run.out.count(closed) >= pass || run.zsrun.state() == QProcess::NotRunning;
                },
                test::kStateTimeoutMs))
                << "OK did not close it" << screenHeld(window, QStringLiteral("form-ok-") + n);
            // OnResize may not have run for this form, so its reading is compared only when one
            // was printed.
            const QString resized = lastPrinted(run.out, QStringLiteral("resize %1 ").arg(n));
            if (!resized.isEmpty())
                EXPECT_EQ(resized.toStdString(), shownAs.toStdString()) << "OnResize";
            // The bounds read after closing must equal those the window had on screen.
            EXPECT_EQ(lastPrinted(run.out, QStringLiteral("closed %1 ").arg(n)).toStdString(), shownAs.toStdString())
                << "after closing";
        }
    // After all 36 showings the script should end by itself with exit code 0.
    ASSERT_TRUE(run.zsrun.state() == QProcess::NotRunning || run.zsrun.waitForFinished(test::kStateTimeoutMs));
    run.read();
    EXPECT_EQ(run.zsrun.exitCode(), 0) << run.zsrun.readAllStandardError().toStdString();
}
