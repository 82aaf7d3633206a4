#pragma once
// Small controls the application's dialogs share: the digits-only key
// filter of number edits and the radio group of field names (the up-down
// control joined to its edit is the platform's, UpDown.h).

#include "UpDown.h"

#include <QGroupBox>
#include <QString>
#include <QValidator>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QRadioButton;
class QToolButton;

namespace zd {

// The edit takes only backspace, the full stop and the digits 0 to 9 of the
// characters typed, composed ones (a dead key's, a Compose sequence's) too;
// any other character sounds the beep and is dropped.
// Keys that type nothing (arrows, Delete, shortcuts) pass.
void JenCisliceATecka(QLineEdit* edit);

// The rules of a code the user puts into an edit: at most maxLength
// characters and, with digitsOnly, only the digits 0 to 9 and the full stop.
// They hold for whatever the user enters, typed, pasted or dropped: refused
// characters are dropped with the beep, and what does not fit is cut off.
// Text that the program shows (a stored record) is shown as it is, and undo
// and redo (keys or the context menu) give back what the edit held.
class TPravidlaKodu : public QValidator {
public:
    // Installs itself on the edit, which it leaves without a length limit of
    // its own.
    TPravidlaKodu(QLineEdit* edit, int maxLength, bool digitsOnly);

    // Shows a stored text unchanged, outside the rules for what is entered.
    void NastavitText(const QString& text);

    State validate(QString& input, int& pos) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString allowed(const QString& text) const;
    // What an entry puts in of the text entered: its allowed characters
    // (the beep when some are refused), cut to the room left.
    QString prijato(const QString& entered) const;
    // A paste, sorted before it reaches the edit.
    void vlozit();
    // Undo or redo on the edit, outside the rules.
    void obnovit(void (QLineEdit::*krok)());
    QLineEdit* m_edit;
    bool m_obnova = false; // undo or redo under way
    int m_maxLength;
    bool m_digitsOnly;
    QString m_shown; // the edit's text before the change being validated
};

// The radio group "Výběr pole": one item per field; ItemIndex -1 when none.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, QWidget* parent);
    void SetItems(const QStringList& items);
    QStringList Items() const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    // A click on an item (also when the selection is set in code).
    std::function<void()> OnClick;

protected:
    // The arrows choose the next or previous item, round the group.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QRadioButton*> m_buttons;
};

// The field names of the table with the captions of "kod" and "pole1" to
// "pole4" in their place; "id" stays.
QStringList PolozkyPoli();

// Centres a window on the primary screen.
void Vycentrovat(QWidget& window);

// The client area of a fixed dialog border.
void PevnaVelikost(QWidget& window, int width, int height);

} // namespace zd
