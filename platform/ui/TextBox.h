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
class PlainTextBox : public QPlainTextEdit {
public:
    explicit PlainTextBox(QWidget* Parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;
};

} // namespace plat
