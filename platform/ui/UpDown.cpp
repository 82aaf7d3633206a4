/*
 * Joins two auto-repeating arrow buttons to a line edit so that they step a whole number kept
 * within m_min..m_max. Button clicks and the up and down keys caught in the edit all go through
 * Click, which reads the edit's text, steps it and writes the result back through SetPosition.
 * Text the user types reaches editChanged, which takes it as the position only when it parses and
 * lies in range. The m_writing flag keeps SetPosition's own writes from being read back as typing.
 */
#include "UpDown.h"

#include "SysUtils.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace plat {

namespace {
constexpr int kUpDownWidth = 17;
} // namespace

TUpDown::TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent), m_edit(associate), m_min(min), m_max(max), m_position(position)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("Up"));
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("Down"));
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setFixedWidth(kUpDownWidth);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Click(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { Click(false); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { editChanged(text); });
    m_edit->installEventFilter(this);
    SetPosition(position);
}

TUpDown::~TUpDown() = default;

void TUpDown::SetPosition(int position)
{
    // The text compared and written is always the clamped value: with range 0..10, SetPosition(15)
    // shows "10".
    m_position = std::clamp(position, m_min, m_max);
    const QString text = QString::number(m_position);
    if (m_edit->text() == text)
        return;
    // setText fires textChanged at once, so editChanged must see the flag up to skip that write.
    m_writing = true;
    m_edit->setText(text);
    m_writing = false;
}

void TUpDown::Click(bool up)
{
    // A text the user typed counts from what it shows.
    int value = m_position;
    // Text such as "25" in range 0..10 counts as 10, so Up then leaves 10.
    if (plat::TryStrToInt(m_edit->text(), value))
        value = std::clamp(value, m_min, m_max);
    else
        value = m_position;
    // At an end of the range a step stays there, and OnClick still fires.
    SetPosition(up ? std::min(value + 1, m_max) : std::max(value - 1, m_min));
    if (OnClick)
        OnClick();
}

void TUpDown::editChanged(const QString& text)
{
    if (m_writing)
        return;
    int value = 0;
    // Text that is not a number or lies outside the range, such as "12" with max 10, leaves
    // m_position unchanged until KontrolaVstupu settles it.
    if (plat::TryStrToInt(text, value) && value >= m_min && value <= m_max)
        m_position = value;
}

void TUpDown::KontrolaVstupu()
{
    const QString text = m_edit->text();
    if (text.isEmpty()) {
        SetPosition(m_min);
        return;
    }
    SetPosition(plat::StrToInt(text)); // raises the platform's conversion error
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad's arrows (Num Lock off) step as well: they come
            // with the keypad's flag only.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                Click(key->key() == Qt::Key_Up);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && OnExit) {
            OnExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace plat
