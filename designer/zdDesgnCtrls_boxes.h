#pragma once
// The editor dialogs' own small controls: a frame sample whose sides are
// picked by a click, a list of the six frame line styles, and a colour box
// that shows a swatch (and the colour's name) and drops the colour picker
// down. They draw on the platform canvas and keep no report data.

#include "Graphics.h"
#include "zdClass_fill.h"

#include <QWidget>

#include <functional>

class QComboBox;

namespace plat {
class TCanvas;
} // namespace plat

class TzdFrameSampleControl : public QWidget {
public:
    explicit TzdFrameSampleControl(QWidget* Parent = nullptr);
    // The frame shown; not owned.
    TzdFrame* Frame = nullptr;
    // A side was clicked: State is the opposite of whether it is set now.
    std::function<void(TzdFrameType Line, bool State)> OnFrameLineClicked;
    void PaintTo(plat::TCanvas& Canvas);
    // The side whose zone holds the point; false outside all four.
    bool SideAt(int X, int Y, TzdFrameType& Side) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TzdLineStyleControl : public QWidget {
public:
    explicit TzdLineStyleControl(QWidget* Parent = nullptr);
    int Style() const { return m_style; }
    void SetStyle(int Value);
    std::function<void(TzdLineStyleControl*)> OnStyleChanged;
    void PaintTo(plat::TCanvas& Canvas);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_style = 0;
};

class TzdColorComboBox : public QWidget {
public:
    explicit TzdColorComboBox(QWidget* Parent = nullptr);
    plat::TColor Color() const { return m_color; }
    void SetColor(plat::TColor Value);
    bool ShowColorName() const { return m_showColorName; }
    void SetShowColorName(bool Value);
    std::function<void(TzdColorComboBox*)> OnColorChanged;
    // The name written beside the swatch: "Red" for clRed, "$80FF00" for
    // $0080FF00.
    static QString ColorName(plat::TColor Color);
    void PaintTo(plat::TCanvas& Canvas);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QComboBox* m_combo;
    plat::TColor m_color = plat::clBlack;
    bool m_showColorName = false;
    bool m_popupJustClosed = false;
};
