#include "TextBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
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

QValidator::State WholeCharacters::validate(QString& Input, int& Pos) const
{
    for (qsizetype i = 0; i < Input.size();) {
        if (Input.at(i).isHighSurrogate() && i + 1 < Input.size() && Input.at(i + 1).isLowSurrogate()) {
            i += 2;
        } else if (Input.at(i).isSurrogate()) {
            Input.remove(i, 1);
            if (Pos > i)
                --Pos;
        } else {
            ++i;
        }
    }
    return Acceptable;
}

void SetLineMaxLength(QLineEdit& Edit, int MaxLength)
{
    Edit.setMaxLength(MaxLength);
    Edit.setValidator(new WholeCharacters(&Edit));
}

QString LeftWhole(const QString& Text, qsizetype MaxLength)
{
    if (Text.size() <= MaxLength)
        return Text;
    qsizetype n = std::max<qsizetype>(MaxLength, 0);
    if (n > 0 && Text.at(n - 1).isHighSurrogate() && Text.at(n).isLowSurrogate())
        --n;
    return Text.left(n);
}

bool OffersAnyFormat(const QMimeData* Source)
{
    return Source && !Source->formats().isEmpty();
}

PlainTextBox::PlainTextBox(QWidget* Parent) : QPlainTextEdit(Parent) {}

void PlainTextBox::SetMaxLength(int Value) { m_maxLength = std::max(0, Value); }

qsizetype PlainTextBox::Room() const
{
    if (m_maxLength <= 0)
        return std::numeric_limits<qsizetype>::max();
    // Positions count a line break as one character, as the text has it.
    const qsizetype length = document()->characterCount() - 1;
    const QTextCursor cursor = textCursor();
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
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
    if (m_maxLength > 0 && Source->hasText()) {
        QString text = Source->text();
        const qsizetype room = Room();
        if (text.size() > room) {
            text = LeftWhole(text, room);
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
    if (m_maxLength > 0 && !isReadOnly() && insertsText(Event) && Room() < Event->text().size()) {
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

} // namespace plat
