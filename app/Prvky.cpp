#include "Prvky.h"

#include "ClientDataSet.h"
#include "Controls.h"
#include "Exceptions.h"
#include "Hlavni_f.h"
#include "Services.h"
#include "SysUtils.h"
#include "TextBox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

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

namespace {
constexpr int kNoLimit = 32767;
} // namespace

TPravidlaKodu::TPravidlaKodu(QLineEdit* edit, int maxLength, bool digitsOnly)
    : QValidator(edit), m_edit(edit), m_maxLength(maxLength), m_digitsOnly(digitsOnly), m_shown(edit->text())
{
    edit->setMaxLength(kNoLimit);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_shown = text; });
    edit->setValidator(this);
    edit->installEventFilter(this);
}

void TPravidlaKodu::obnovit(void (QLineEdit::*krok)())
{
    m_obnova = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_obnova};
    (m_edit->*krok)();
}

QString TPravidlaKodu::prijato(const QString& entered) const
{
    QString taken = allowed(entered);
    if (taken.size() != entered.size())
        plat::Services().Beep();
    if (m_maxLength > 0) {
        const qsizetype kept = m_edit->text().size() - m_edit->selectedText().size();
        taken = plat::LeftWhole(taken, m_maxLength - kept);
    }
    return taken;
}

void TPravidlaKodu::vlozit()
{
    const QString clip = QGuiApplication::clipboard()->text();
    const QString taken = prijato(clip);
    if (taken == clip)
        m_edit->paste();
    else
        m_edit->insert(taken);
}

bool TPravidlaKodu::eventFilter(QObject* watched, QEvent* event)
{
    // What is typed and pasted is sorted before it reaches the edit, so that
    // a refused character changes nothing else and the edit's undo keeps
    // every step before it (the edit forgets its undo steps when a change
    // is corrected after the fact).
    if (watched != m_edit || m_edit->isReadOnly())
        return QValidator::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            obnovit(key->matches(QKeySequence::Undo) ? &QLineEdit::undo : &QLineEdit::redo);
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            vlozit();
            return true;
        }
        // Typing, as the edit takes it: Ctrl with or without Shift types nothing.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool shortcut = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
        const QString text = key->text();
        if (!shortcut && !text.isEmpty() && text.at(0) >= u' ' && text.at(0) != QChar(0x7f) && prijato(text) != text)
            return true;
    } else if (event->type() == QEvent::ContextMenu) {
        // The edit's own menu, its "Undo", "Redo" and "Paste" going the same way.
        QMenu* menu = m_edit->createStandardContextMenu();
        struct Krok {
            void (QLineEdit::*krok)();
            const char* slot;
            std::function<void()> nahrada;
        };
        const Krok kroky[] = {{&QLineEdit::undo, SLOT(undo()), [this] { obnovit(&QLineEdit::undo); }},
                              {&QLineEdit::redo, SLOT(redo()), [this] { obnovit(&QLineEdit::redo); }},
                              {&QLineEdit::paste, SLOT(paste()), [this] { vlozit(); }}};
        for (QAction* action : menu->actions())
            for (const Krok& k : kroky)
                if (disconnect(action, SIGNAL(triggered()), m_edit, k.slot) ||
                    disconnect(action, &QAction::triggered, m_edit, k.krok))
                    connect(action, &QAction::triggered, this, k.nahrada);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QValidator::eventFilter(watched, event);
}

void TPravidlaKodu::NastavitText(const QString& text)
{
    m_edit->setValidator(nullptr);
    m_edit->setText(text);
    m_edit->setValidator(this);
}

QString TPravidlaKodu::allowed(const QString& text) const
{
    if (!m_digitsOnly)
        return text;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept += c;
    return kept;
}

QValidator::State TPravidlaKodu::validate(QString& input, int& pos) const
{
    if (m_obnova)
        return Acceptable;
    // What the change put in is what lies between the part it kept at the
    // start and the part it kept at the end of the text shown before.
    const qsizetype kept = std::min(input.size(), m_shown.size());
    qsizetype head = 0;
    while (head < kept && input[head] == m_shown[head])
        ++head;
    qsizetype tail = 0;
    while (tail < kept - head && input[input.size() - 1 - tail] == m_shown[m_shown.size() - 1 - tail])
        ++tail;
    // Both parts end between characters: a pair the change touched is
    // what was put in, whole.
    if (head > 0 && input[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && input[input.size() - tail].isLowSurrogate())
        --tail;
    const QString entered = input.mid(head, input.size() - head - tail);
    QString taken = allowed(entered);
    if (taken.size() != entered.size())
        plat::Services().Beep();
    if (m_maxLength > 0)
        taken = plat::LeftWhole(taken, m_maxLength - head - tail);
    if (taken.size() != entered.size()) {
        input = input.left(head) + taken + input.right(tail);
        pos = int(head + taken.size());
    }
    return Acceptable;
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
