#include "Prvky.h"

#include "ClientDataSet.h"
#include "Controls.h"
#include "Exceptions.h"
#include "Hlavni_f.h"
#include "Services.h"
#include "SysUtils.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zd {

namespace {

bool isDigitKey(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u'\b'; }

// The platform's key filter: it sees the characters a key types, those
// composed from a dead key or a Compose sequence too.
class DigitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty() && text.at(0) >= u' ' && text.at(0) != QChar(0x7f) && !isDigitKey(text.at(0))) {
                plat::Services().Beep();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};


} // namespace

void JenCisliceATecka(QLineEdit* edit)
{
    // A composed character comes from the input method, past the key
    // events: it is to come as the text of a key's press, as the platform
    // types it, so that the filter hears it as any other typed character.
    plat::HearKeysTheInputMethodKeeps();
    plat::TypeComposedCharactersAsKeys(edit);
    edit->installEventFilter(new DigitFilter(edit));
}

// ------------------------------------------------------------ TPravidlaKodu

TPravidlaKodu::TPravidlaKodu(QLineEdit* edit, int maxLength, bool digitsOnly)
    : plat::LineEntryRules(edit, maxLength), m_digitsOnly(digitsOnly)
{
}

QString TPravidlaKodu::Allowed(const QString& entered) const
{
    if (!m_digitsOnly)
        return entered;
    QString kept;
    kept.reserve(entered.size());
    for (QChar c : entered)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept += c;
    if (kept.size() != entered.size())
        plat::Services().Beep();
    return kept;
}

// ------------------------------------------------------------ TRadioGroup

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(0);
}

void TRadioGroup::SetItems(const QStringList& items)
{
    for (QRadioButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        b->setFixedHeight(24);
        // Tab reaches the group at its chosen item only; the arrows choose.
        b->setFocusPolicy(Qt::ClickFocus);
        b->installEventFilter(this);
        layout()->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [b](bool on) { b->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
        connect(b, &QRadioButton::clicked, this, [this] {
            if (OnClick)
                OnClick();
        });
        m_buttons.push_back(b);
    }
    setFixedHeight(24 * int(items.size()) + 9);
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
        step = 1;
    else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
        step = -1;
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), watched);
    if (step == 0 || it == m_buttons.end() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QGroupBox::eventFilter(watched, event);
    // The next item round the group is chosen and focused, as a click on
    // it would (whose handler may send the focus on).
    const int count = int(m_buttons.size());
    QRadioButton* next = m_buttons[size_t((int(it - m_buttons.begin()) + step + count) % count)];
    next->setChecked(true);
    next->setFocus(Qt::TabFocusReason);
    if (OnClick)
        OnClick();
    return true;
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton* b : m_buttons)
        items << b->text();
    return items;
}

int TRadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return int(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= int(m_buttons.size()))
        return;
    m_buttons[size_t(index)]->setChecked(true);
    if (OnClick)
        OnClick();
}

// ------------------------------------------------------------ helpers

QStringList PolozkyPoli()
{
    QStringList items;
    if (!Hlavni)
        return items;
    const QString captions[] = {Hlavni->Popiska_kod, Hlavni->Popiska_pole1, Hlavni->Popiska_pole2,
                                Hlavni->Popiska_pole3, Hlavni->Popiska_pole4};
    const int count = Hlavni->ClientDataSet1->Active() ? Hlavni->ClientDataSet1->FieldCount() : 0;
    for (int i = 0; i < count; ++i)
        items << (i >= 1 && i <= 5 ? captions[i - 1] : Hlavni->NazevPole(i));
    return items;
}

void Vycentrovat(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - QPoint(window.width() / 2, window.height() / 2));
}

void PevnaVelikost(QWidget& window, int width, int height) { window.setFixedSize(width, height); }

} // namespace zd
