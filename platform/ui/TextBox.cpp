#include "TextBox.h"

#include "CodePage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <limits>

namespace plat {

namespace {
// A key that puts a character into the text (not an editing or a command key).
bool insertsText(const QKeyEvent* Event)
{
    const QString text = Event->text();
    if (text.isEmpty() || (Event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        return true;
    return text.front().isPrint() || text.front() == u'\t';
}
} // namespace

namespace {

constexpr int kNoUnitLimit = 32767; // the one-line box's own default

// The text without halves of pairs that have lost their partner.
QString withoutLoneHalves(const QString& Text)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
            out += Text[i];
            out += Text[++i];
        } else if (!Text[i].isSurrogate()) {
            out += Text[i];
        }
    }
    return out;
}

} // namespace

LineEntryRules::LineEntryRules(QLineEdit* Edit, int MaxLength)
    : QValidator(Edit), m_edit(Edit), m_maxLength(MaxLength), m_shown(Edit->text())
{
    Edit->setMaxLength(kNoUnitLimit);
    // The validator sees every change; a change made while it is off (the
    // text shown outside the rules) is seen here.
    connect(Edit, &QLineEdit::textChanged, this, [this](const QString& Text) { m_shown = Text; });
    Edit->setValidator(this);
    Edit->installEventFilter(this);
}

QString LineEntryRules::Allowed(const QString& Entered) const { return Entered; }

void LineEntryRules::ShowText(const QString& Text)
{
    m_edit->setValidator(nullptr);
    m_edit->setText(Text);
    m_edit->setValidator(this);
}

QString LineEntryRules::taken(const QString& Entered, qsizetype Kept) const
{
    // The platform's boxes hold text up to a NUL: what comes after one
    // (pasted, dropped, pasted with the middle button) does not go in.
    QString taken = Allowed(withoutLoneHalves(TextBeforeNul(Entered)));
    if (m_maxLength > 0)
        taken = LeftCharacters(taken, std::max<qsizetype>(0, m_maxLength - Kept));
    return taken;
}

void LineEntryRules::restore(void (QLineEdit::*Step)())
{
    m_restoring = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_restoring};
    (m_edit->*Step)();
}

void LineEntryRules::paste()
{
    const QString held = QGuiApplication::clipboard()->text();
    const qsizetype kept = CharacterCount(m_edit->text()) - CharacterCount(m_edit->selectedText());
    const QString part = taken(TextBeforeNul(held), kept);
    if (part == held)
        m_edit->paste();
    else
        m_edit->insert(part);
}

bool LineEntryRules::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != m_edit || m_edit->isReadOnly())
        return QValidator::eventFilter(Watched, Event);
    if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            restore(key->matches(QKeySequence::Undo) ? &QLineEdit::undo : &QLineEdit::redo);
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            paste();
            return true;
        }
        // Typing, as the box takes it: Ctrl with or without Shift types nothing.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool shortcut = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
        const QString text = key->text();
        if (!shortcut && !text.isEmpty() && text.at(0) >= u' ' && text.at(0) != QChar(0x7f)) {
            const qsizetype kept = CharacterCount(m_edit->text()) - CharacterCount(m_edit->selectedText());
            if (taken(text, kept) != text)
                return true;
        }
    } else if (Event->type() == QEvent::ContextMenu) {
        // The box's own menu, its "Undo", "Redo" and "Paste" going the same way.
        QMenu* menu = m_edit->createStandardContextMenu();
        struct Step {
            void (QLineEdit::*step)();
            const char* slot;
            std::function<void()> instead;
        };
        const Step steps[] = {{&QLineEdit::undo, SLOT(undo()), [this] { restore(&QLineEdit::undo); }},
                              {&QLineEdit::redo, SLOT(redo()), [this] { restore(&QLineEdit::redo); }},
                              {&QLineEdit::paste, SLOT(paste()), [this] { paste(); }}};
        for (QAction* action : menu->actions())
            for (const Step& s : steps)
                if (disconnect(action, SIGNAL(triggered()), m_edit, s.slot) ||
                    disconnect(action, &QAction::triggered, m_edit, s.step))
                    connect(action, &QAction::triggered, this, s.instead);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(Event)->globalPos());
        return true;
    }
    return QValidator::eventFilter(Watched, Event);
}

QValidator::State LineEntryRules::validate(QString& Input, int& Pos) const
{
    if (m_restoring) {
        m_shown = Input;
        return Acceptable;
    }
    // What the change put in is what lies between the part it kept at the
    // start and the part it kept at the end of the text shown before.
    const qsizetype kept = std::min(Input.size(), m_shown.size());
    qsizetype head = 0;
    while (head < kept && Input[head] == m_shown[head])
        ++head;
    qsizetype tail = 0;
    while (tail < kept - head && Input[Input.size() - 1 - tail] == m_shown[m_shown.size() - 1 - tail])
        ++tail;
    // Both parts end between characters: a pair the change touched is
    // what was put in, whole.
    if (head > 0 && Input[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && Input[Input.size() - tail].isLowSurrogate())
        --tail;
    const QString entered = Input.mid(head, Input.size() - head - tail);
    const QString part = taken(entered, CharacterCount(QStringView(Input).left(head)) +
                                            CharacterCount(QStringView(Input).right(tail)));
    if (part != entered) {
        Input = Input.left(head) + part + Input.right(tail);
        Pos = int(head + part.size());
    }
    m_shown = Input;
    return Acceptable;
}

void SetLineMaxLength(QLineEdit& Edit, int MaxLength)
{
    if (auto* rules = dynamic_cast<LineEntryRules*>(const_cast<QValidator*>(Edit.validator())))
        rules->SetMaxLength(MaxLength);
    else
        new LineEntryRules(&Edit, MaxLength);
}

namespace {

// Watches every one-line box of the application as it is first shown.
class LineTextEndsAtNul : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Polish)
            if (auto* edit = qobject_cast<QLineEdit*>(Watched); edit && !edit->property(kWatched).toBool()) {
                edit->setProperty(kWatched, true);
                QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& Text) {
                    // What the user put in ends where the cursor stands; a NUL
                    // in it ends it, and the rest of the box stays.
                    const qsizetype nul = Text.indexOf(QChar(0));
                    const int end = edit->cursorPosition();
                    if (nul < 0 || nul >= end)
                        return;
                    edit->setText(Text.left(nul) + Text.mid(end));
                    edit->setCursorPosition(int(nul));
                });
            }
        return false;
    }

private:
    static constexpr const char* kWatched = "plat_lineTextEndsAtNul";
};

QPointer<LineTextEndsAtNul> lineTextEndsAtNul;

} // namespace

void EndLineTextsAtNul()
{
    if (lineTextEndsAtNul || !qApp)
        return;
    lineTextEndsAtNul = new LineTextEndsAtNul(qApp);
    qApp->installEventFilter(lineTextEndsAtNul);
}

bool OffersAnyFormat(const QMimeData* Source)
{
    return Source && !Source->formats().isEmpty();
}

namespace {

// Data a paste takes: the clipboard's, or the selection's that the middle
// button pastes (a drop brings data of its own).
bool fromClipboard(const QMimeData* Source)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return Source == clipboard->mimeData(QClipboard::Clipboard) ||
           (clipboard->supportsSelection() && Source == clipboard->mimeData(QClipboard::Selection));
}

} // namespace

PlainTextBox::PlainTextBox(QWidget* Parent) : QPlainTextEdit(Parent) {}

void PlainTextBox::SetMaxLength(int Value) { m_maxLength = std::max(0, Value); }

qsizetype PlainTextBox::Room() const
{
    if (m_maxLength <= 0)
        return std::numeric_limits<qsizetype>::max();
    // A line break is one character, as the text has it.
    const qsizetype length = CharacterCount(toPlainText());
    const qsizetype selected = CharacterCount(textCursor().selectedText());
    return std::max<qsizetype>(0, m_maxLength - (length - selected));
}

bool PlainTextBox::canInsertFromMimeData(const QMimeData* Source) const
{
    return OffersAnyFormat(Source) && QPlainTextEdit::canInsertFromMimeData(Source);
}

void PlainTextBox::insertFromMimeData(const QMimeData* Source)
{
    if (!OffersAnyFormat(Source))
        return;
    if (Source->hasText()) {
        const QString held = Source->text();
        QString text = fromClipboard(Source) ? TextBeforeNul(held) : held;
        if (m_maxLength > 0 && CharacterCount(text) > Room())
            text = LeftCharacters(text, Room());
        if (text.size() != held.size()) { // both cuts keep the start
            QMimeData fitting;
            fitting.setText(text);
            QPlainTextEdit::insertFromMimeData(&fitting);
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(Source);
}

void PlainTextBox::keyPressEvent(QKeyEvent* Event)
{
    if (m_maxLength > 0 && !isReadOnly() && insertsText(Event) && Room() < CharacterCount(Event->text())) {
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

} // namespace plat
