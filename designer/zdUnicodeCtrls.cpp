/*
 * A plain-text box for editing texts that keeps LF breaks inside, hands out CR LF ones, and
 * switches wrapping together with the horizontal scroll bar.
 */
#include "zdUnicodeCtrls.h"

TUnicodeMemo::TUnicodeMemo(QWidget* Parent) : plat::PlainTextBox(Parent)
{
    setObjectName(QStringLiteral("TextMemo"));
    SetWordWrap(false);
}

QString TUnicodeMemo::WideText() const
{
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void TUnicodeMemo::SetWideText(const QString& Value)
{
    if (Value == WideText())
        return;
    QString text = Value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lone CRs become LF too, so a text set with CR breaks reads back from WideText with CR LF.
    text.replace(u'\r', u'\n');
    setPlainText(text);
}

void TUnicodeMemo::SetWordWrap(bool Value)
{
    // Both scroll bars without wrapping, only the vertical one with it.
    setLineWrapMode(Value ? WidgetWidth : NoWrap);
    setHorizontalScrollBarPolicy(Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}
