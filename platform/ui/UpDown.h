#pragma once
// The platform's up-down control: two arrow buttons joined to an edit that
// shows the number they step.

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace plat {

// An up-down control joined to an edit. Its position follows the edit's
// number while that number is valid and in range; the arrows (and the
// arrow keys in the edit) step the position and write it to the edit.
// When the edit is left, KontrolaVstupu makes the edit and the position
// agree, so the value used is always the value shown.
class TUpDown : public QWidget {
public:
    TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent);
    ~TUpDown() override;

    QLineEdit* Associate() const { return m_edit; }
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    // Clamps to the range and writes the edit.
    void SetPosition(int position);
    // One step as a click on an arrow: within the range; fires OnClick.
    void Click(bool up);

    // The exit check: an empty text becomes the minimum, a number outside the
    // range its nearest end; the position takes the number. A text that is
    // not a whole number raises EConvertError "'%s' is not a valid integer
    // value" and leaves the position as it was.
    void KontrolaVstupu();

    // A change through the arrows.
    std::function<void()> OnClick;
    // The edit lost the focus (the dialog runs its exit check from here).
    std::function<void()> OnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editChanged(const QString& text);
    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min;
    int m_max;
    int m_position;
    bool m_writing = false;
};

} // namespace plat
