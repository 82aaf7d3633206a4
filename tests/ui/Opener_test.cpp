// The window a new window of the program opens from (its opener): the
// window the program made active last, also before the window system has
// answered, and a window that belongs to the modal one beside it.

#include "Modal.h"
#include "../EventWait.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Shown, and the active window once Qt has learnt it.
void showActive(QWidget& window)
{
    window.show();
    plat::ActivateWindow(&window);
    ASSERT_TRUE(test::eventsUntil([&] { return QApplication::activeWindow() == &window; }));
}

// The opener by name, for readable failures.
QString opener()
{
    QWidget* w = plat::ActiveOpener();
    return w ? w->objectName() : QStringLiteral("(none)");
}

} // namespace

// The script's message as its run goes on in the preview opens from the
// preview, which the program has just made active, not from the designer
// that had the keyboard a moment before.
TEST(Opener, IsTheWindowTheProgramMadeActiveBeforeTheWindowSystemAnswers)
{
    QWidget before, after;
    before.setObjectName(QStringLiteral("before"));
    after.setObjectName(QStringLiteral("after"));
    showActive(before);
    after.show();
    plat::ActivateWindow(&after);
    EXPECT_EQ(opener(), QStringLiteral("after"));
    ASSERT_TRUE(test::eventsUntil([&] { return QApplication::activeWindow() == &after; }));
    EXPECT_EQ(opener(), QStringLiteral("after"));
    // The user goes back to the first window: the request is over.
    before.activateWindow();
    ASSERT_TRUE(test::eventsUntil([&] { return QApplication::activeWindow() == &before; }));
    EXPECT_EQ(opener(), QStringLiteral("before"));
}

// A window shown as belonging to a modal one (a script run's preview beside
// the modal designer) is no window the modal one blocks: what the user
// opens there opens from it.
TEST(Opener, IsAWindowThatBelongsToTheModalOneBesideIt)
{
    QDialog modal;
    modal.setObjectName(QStringLiteral("modal"));
    modal.setWindowModality(Qt::ApplicationModal);
    showActive(modal);
    QWidget beside;
    beside.setObjectName(QStringLiteral("beside"));
    beside.winId();
    beside.windowHandle()->setTransientParent(modal.windowHandle());
    showActive(beside);
    EXPECT_EQ(opener(), QStringLiteral("beside"));

    // One that does not belong to it is blocked: the modal one opens.
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    other.show();
    plat::ActivateWindow(&other);
    EXPECT_EQ(opener(), QStringLiteral("modal"));
}
