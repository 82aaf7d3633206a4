/*
 * Shows a borderless tool window with a message, an optional progress bar and a Cancel button
 * while long work runs. It disables the window that was active when it was built until it hides or
 * is destroyed. Execute clears the cancel flag, lays out the bar and message, and keeps the window
 * on the disabled window's monitor. SetPosition pumps events, so Cancel and Escape are handled
 * during the work; both set the terminated flag and hide the window.
 */
#include "zdProgress.h"

#include "Modal.h"

#include "Application.h"
#include "zdRes.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int kWidth = 271, kHeight = 101;
// With the bar shown, the message moves up to 15, clear of the bar at 37; alone it sits at 35,
// about where the bar would be.
constexpr int kMessageTopWithBar = 15, kMessageTopAlone = 35;
constexpr int kCancelText = 2; // "Zrušit"
} // namespace

TzdProgress::TzdProgress(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("zdProgress"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    setPalette(QApplication::palette());
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, kWidth, kHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    LMessage = new QLabel(Panel1);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    LMessage->setGeometry(16, kMessageTopAlone, 237, 20);
    LMessage->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    LMessage->setFont(font);
    Bar = new QProgressBar(Panel1);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setGeometry(16, 37, 237, 17);
    Bar->setTextVisible(false);
    Bar->setRange(0, 100);
    Bar->setValue(0);
    Bar->hide();
    CancelB = new QPushButton(zdGetResText(kCancelText), Panel1);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(100, 64, 75, 25);
    // Cancel only marks the window terminated and hides it; the running work sees this through
    // Terminated.
    connect(CancelB, &QPushButton::clicked, this, [this] { SetTerminated(true); });
    if (QApplication::isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    // The window that is active now stays disabled while the progress exists; hideEvent and the
    // destructor enable it again.
    m_activeForm = QApplication::activeWindow();
    if (m_activeForm && m_activeForm != this)
        m_activeForm->setEnabled(false);
}

TzdProgress::~TzdProgress()
{
    enableRemembered();
}

void TzdProgress::enableRemembered()
{
    if (!m_activeForm)
        return;
    m_activeForm->setEnabled(true);
    // Focus is handed back only when this window or none is active, so a window the user moved to
    // meanwhile keeps it.
    if (QApplication::activeWindow() == this || !QApplication::activeWindow())
        plat::ReturnFocusTo(m_activeForm);
}

void TzdProgress::Execute(int MaxValue, const QString& Msg, bool ShowCancel, bool ShowBar)
{
    SetTerminated(false);
    CancelB->setVisible(ShowCancel);
    SetShowBar(ShowBar);
    Bar->setMinimum(0);
    Reset();
    // A negative maximum becomes 0, and a range of 0 to 0 makes the bar a busy indicator.
    Bar->setMaximum(std::max(0, MaxValue));
    SetMessage(Msg);
    plat::PlaceAboveOpener(*this);
    show();
    if (m_activeForm) {
        // Wholly on the monitor of the window it stands for.
        if (QScreen* screen = m_activeForm->screen()) {
            const QRect area = screen->availableGeometry();
            QRect r = frameGeometry();
            if (!area.contains(r)) {
                // The upper bound is never below the lower, as std::clamp requires. For an area
                // from 0 to 1919 and a width of 271, a left of 1800 becomes 1648; a window wider
                // than the area goes to the left edge.
                r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
                r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
                move(r.topLeft());
            }
        }
    }
    // Lets the window paint before the caller's work keeps the event loop busy.
    plat::Application().ProcessMessages();
}

void TzdProgress::SetMessage(const QString& Value)
{
    m_message = Value;
    LMessage->setText(Value);
    // Paints at once, because the caller may not return to the event loop soon.
    LMessage->repaint();
}

void TzdProgress::SetPosition(int Value)
{
    m_position = Value;
    Bar->setValue(Value);
    raise();
    // Handles pending events, so a click on Cancel is seen between steps of the caller's work.
    plat::Application().ProcessMessages();
}

void TzdProgress::SetShowBar(bool Value)
{
    m_showBar = Value;
    Bar->setVisible(Value);
    LMessage->move(LMessage->x(), Value ? kMessageTopWithBar : kMessageTopAlone);
}

void TzdProgress::SetTerminated(bool Value)
{
    m_terminated = Value;
    if (Value)
        hide();
}

void TzdProgress::hideEvent(QHideEvent* event)
{
    enableRemembered();
    QWidget::hideEvent(event);
}

void TzdProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && CancelB->isVisible()) {
        CancelB->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A press on the window's own surface drags the borderless window.
void TzdProgress::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TzdProgress::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}
