#pragma once
// Small controls the application's dialogs share: the digits-only key
// filter of number edits and the radio group of field names (the up-down
// control joined to its edit is the platform's, UpDown.h).

#include "TextBox.h"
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
// characters (none for 0 or less) and, with digitsOnly, only the digits 0 to
// 9 and the full stop. They hold for whatever the user enters, typed, pasted
// or dropped: refused characters are dropped with the beep, and what does
// not fit is cut off between characters. Text that the program shows (a
// stored record) is shown as it is, and undo and redo (keys or the context
// menu) give back what the edit held.
class TPravidlaKodu : public plat::LineEntryRules {
public:
    // Installs itself on the edit.
    TPravidlaKodu(QLineEdit* edit, int maxLength, bool digitsOnly);

    // Shows a stored text unchanged, outside the rules for what is entered.
    void NastavitText(const QString& text) { ShowText(text); }

protected:
    QString Allowed(const QString& entered) const override;

private:
    bool m_digitsOnly;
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
