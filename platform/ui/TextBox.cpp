#include "TextBox.h"

#include <QMimeData>

namespace plat {

bool OffersAnyFormat(const QMimeData* Source)
{
    return Source && !Source->formats().isEmpty();
}

PlainTextBox::PlainTextBox(QWidget* Parent) : QPlainTextEdit(Parent) {}

bool PlainTextBox::canInsertFromMimeData(const QMimeData* Source) const
{
    return OffersAnyFormat(Source) && QPlainTextEdit::canInsertFromMimeData(Source);
}

void PlainTextBox::insertFromMimeData(const QMimeData* Source)
{
    if (OffersAnyFormat(Source))
        QPlainTextEdit::insertFromMimeData(Source);
}

} // namespace plat
