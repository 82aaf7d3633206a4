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

// A QPlainTextEdit that passes over data offering nothing: Qt 6.4 pastes by
// reading the first format of the data without looking whether there is
// one, and so crashes on an empty clipboard (Ctrl+V, Shift+Insert, the
// middle button). Every editable multi-line box is one of these.
//
// A box may be given the most characters its purpose needs (MaxLength, 0
// for no limit): a paste or drop then takes only the part of the text that
// fits, and a key typed into a full box is refused, so that megabytes on
// the clipboard never reach the box's layout.
// Qt's one-line edit cuts what goes past its length limit after any UTF-16
// unit: a character beyond the Basic Multilingual Plane typed or pasted into
// the last free place left half of itself behind, which is no character and
// reaches no file as one. This validator takes such a half out again, so a
// character goes in whole or not at all.
class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& Input, int& Pos) const override;
};

// Limits a one-line box to MaxLength UTF-16 units, never half a character.
void SetLineMaxLength(QLineEdit& Edit, int MaxLength);
// Text cut to at most MaxLength UTF-16 units, never inside a surrogate pair.
QString LeftWhole(const QString& Text, qsizetype MaxLength);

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
