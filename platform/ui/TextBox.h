#pragma once
// The multi-line text box of the program's windows and dialogs.

#include <QPlainTextEdit>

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
