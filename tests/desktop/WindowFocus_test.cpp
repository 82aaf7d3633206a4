// A window takes the keyboard back from a dialog it opened when the program
// asks for it (the designer does so at each stop of a script run, while the
// run's preview has the keyboard): with a window manager and without one.

#include "Desktop.h"
#include "Modal.h"
#include "../EventWait.h"

#include <QDialog>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace desktop;

namespace {

constexpr int kWaitMs = test::kStateTimeoutMs;

void takesTheKeyboardFromItsDialog()
{
    QWidget opener;
    opener.setObjectName(QStringLiteral("opener"));
    opener.setWindowTitle(QStringLiteral("opener"));
    opener.resize(500, 400);
    opener.show();
    plat::ActivateWindow(&opener);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasFocusBack(&opener); }, kWaitMs)) << DescribeStacking().toStdString();

    // Opened as the program opens its windows, above the opener, which it
    // belongs to; then the keyboard goes to it from outside the program, as
    // the window manager gives it to a window it maps: at the server's
    // current time, later than any event the program has seen.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("dialog"));
    dialog.setWindowTitle(QStringLiteral("dialog"));
    dialog.resize(300, 200);
    plat::PlaceAboveOpener(dialog);
    dialog.show();
    dialog.raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(XId(&dialog))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsOnTopAndActive(&dialog, &opener); }, kWaitMs))
        << DescribeStacking().toStdString();

    plat::ActivateWindow(&opener);
    EXPECT_TRUE(QTest::qWaitFor([&] { return HasFocusBack(&opener); }, kWaitMs)) << DescribeStacking().toStdString();
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace

TEST(WindowFocus, AWindowTakesTheKeyboardFromADialogItOpened) { takesTheKeyboardFromItsDialog(); }

TEST(WindowFocus, WithoutAWindowManagerAWindowTakesTheKeyboardFromADialogItOpened)
{
    takesTheKeyboardFromItsDialog();
}
