#pragma once
// The multi-line text box of the program's windows and dialogs, and the
// length limit of their one-line boxes.

#include <QPlainTextEdit>
#include <QValidator>

class QLineEdit;
class QMimeData;

namespace plat {

// Whether clipboard or dropped data offers anything at all. On X11 a
// clipboard that no program owns (nothing copied yet, the program that
// copied has quit, a cut with nothing selected left nothing behind) reads
// as data without a single format.
bool OffersAnyFormat(const QMimeData* Source);

// The rules of what the user puts into a one-line box: at most MaxLength
// characters (0 or less: no limit), counted as CharacterCount counts them,
// so that a character beyond the Basic Multilingual Plane is one, and only
// the characters Allowed keeps. They hold for whatever is entered, typed,
// pasted, dropped or composed: what does not fit is cut between characters,
// never inside a pair, and a lone half of a pair never goes in. Typing and
// pasting are sorted before they reach the box, so that its undo keeps every
// step (the box forgets its undo steps when a change is corrected after the
// fact). A paste takes the clipboard's text up to its first NUL, as the
// platform's clipboard gives it. Text the program shows (ShowText) is shown
// as it is, and undo and redo, by keys or the context menu, give back what
// the box held.
class LineEntryRules : public QValidator {
public:
    // Installs itself on the edit, whose own limit (in UTF-16 units) it lifts.
    LineEntryRules(QLineEdit* Edit, int MaxLength);

    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int Value) { m_maxLength = Value; }
    // Shows a text unchanged, outside the rules for what is entered.
    void ShowText(const QString& Text);

    State validate(QString& Input, int& Pos) const override;

protected:
    // The characters of an entry that the box takes: all of them here. A
    // rule that refuses some says so itself (the beep).
    virtual QString Allowed(const QString& Entered) const;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // What an entry puts in of the text entered: its allowed characters, cut
    // to the room that the characters kept leave.
    QString taken(const QString& Entered, qsizetype Kept) const;
    // A paste, sorted before it reaches the box.
    void paste();
    // Undo or redo on the box, outside the rules.
    void restore(void (QLineEdit::*Step)());
    QLineEdit* m_edit;
    int m_maxLength;
    bool m_restoring = false;
    // The box's text before the change being validated.
    mutable QString m_shown;
};

// Limits a one-line box to MaxLength characters (0 for no limit), with the
// rules above; a box that has them already takes the new limit.
void SetLineMaxLength(QLineEdit& Edit, int MaxLength);

// Every one-line box of the application, once shown, takes what the user
// pastes, drops or pastes with the middle button only up to its first NUL,
// as the platform's boxes hold text up to a NUL; what the box held stays.
// Installed once, by the program's main window.
void EndLineTextsAtNul();

// A QPlainTextEdit that passes over data offering nothing: Qt 6.4 pastes by
// reading the first format of the data without looking whether there is
// one, and so crashes on an empty clipboard (Ctrl+V, Shift+Insert, the
// middle button). Every editable multi-line box is one of these.
//
// A box may be given the most characters its purpose needs (MaxLength, 0
// for no limit): a paste or drop then takes only the part of the text that
// fits, and a key typed into a full box is refused, so that megabytes on
// the clipboard never reach the box's layout. Characters are counted as
// CharacterCount counts them. A paste takes the clipboard's text up to its
// first NUL, as the platform's clipboard gives it.
class PlainTextBox : public QPlainTextEdit {
public:
    explicit PlainTextBox(QWidget* Parent = nullptr);

    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int Value);
    // How many characters the box takes now: as many as the limit leaves
    // beside the text that stays (a selection is replaced); no bound
    // without a limit.
    qsizetype Room() const;

protected:
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    int m_maxLength = 0;
};

} // namespace plat
