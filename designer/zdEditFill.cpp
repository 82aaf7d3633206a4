/*
 * Edits a fill as one of three kinds (brush, gradient or glass) on a tabbed dialog with a live
 * sample. The dialog keeps one working fill of each kind. Widget changes are copied into all three
 * through changed, and the blend field through its number binding; the active tab decides which
 * fill GetFill returns and the sample draws. showValues works the other way, filling the widgets
 * from the working fills with m_filling set so the change handlers ignore it. FillFields and
 * applyFillFields express the same choice as plain values and serve as the check made when OK is
 * pressed.
 */
#include "zdEditFill.h"

#include "Canvas.h"
#include "zdDesgnCtrls_boxes.h"
#include "zdDlgUtils.h"
#include "zdUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zd {

namespace {
// Each table's order is the order of its style enumeration. A list row index is cast straight to
// the enum, and the table length bounds that index.
constexpr const char* kBrushStyleKeys[] = {"bsSolid",     "bsClear",      "bsHorizontal", "bsVertical",
                                           "bsFDiagonal", "bsBDiagonal",  "bsCross",      "bsDiagCross"};
constexpr const char* kGradientKeys[] = {"gsHorizontal", "gsVertical",   "gsElliptic",
                                         "gsRectangle",  "gsVertCenter", "gsHorizCenter"};
constexpr const char* kGlassKeys[] = {"foVertical", "foHorizontal", "foVerticalMirror", "foHorizontalMirror"};

template <size_t N>
int clampIndex(int Value, const char* const (&)[N])
{
    return Value < 0 || Value >= int(N) ? 0 : Value;
}
} // namespace

FillFields fillFieldsOf(const TzdCustomFill* Fill)
{
    FillFields f;
    // A null fill, or a fill of another kind, matches none of the casts and gives default fields
    // with Kind ftBrush.
    if (auto* b = dynamic_cast<const TzdBrushFill*>(Fill)) {
        f.Kind = ftBrush;
        f.BrushStyle = b->Style;
        f.BackColor = b->BackColor;
        f.ForeColor = b->ForeColor;
    } else if (auto* g = dynamic_cast<const TzdGradientFill*>(Fill)) {
        f.Kind = ftGradient;
        f.GradientStyle = g->GradientStyle;
        f.StartColor = g->StartColor;
        f.EndColor = g->EndColor;
    } else if (auto* gl = dynamic_cast<const TzdGlassFill*>(Fill)) {
        f.Kind = ftGlass;
        f.GlassOrientation = gl->Orientation;
        f.GlassColor = gl->Color;
        // The blend is kept as display text, as the line edit shows it, and is parsed back only in
        // applyFillFields.
        f.Blend = zdFloatToDisplayStr(gl->Blend);
        f.Hatch = gl->Hatch;
    }
    return f;
}

std::unique_ptr<TzdCustomFill> applyFillFields(const FillFields& Fields)
{
    // Every field first: a bad blend leaves nothing half made.
    const long double blend = zdParseFloat(Fields.Blend);
    switch (Fields.Kind) {
    case ftGradient: {
        auto g = std::make_unique<TzdGradientFill>();
        g->GradientStyle = TzdGradientStyle(clampIndex(Fields.GradientStyle, kGradientKeys));
        g->StartColor = Fields.StartColor;
        g->EndColor = Fields.EndColor;
        return g;
    }
    case ftGlass: {
        auto g = std::make_unique<TzdGlassFill>();
        g->Orientation = TzdGlassFillOrientation(clampIndex(Fields.GlassOrientation, kGlassKeys));
        g->Color = Fields.GlassColor;
        g->Blend = blend;
        g->Hatch = Fields.Hatch;
        return g;
    }
    // Any Kind other than gradient or glass builds a brush fill.
    case ftBrush:
    default: {
        auto b = std::make_unique<TzdBrushFill>();
        b->Style = plat::TBrushStyle(clampIndex(Fields.BrushStyle, kBrushStyleKeys));
        b->BackColor = Fields.BackColor;
        b->ForeColor = Fields.ForeColor;
        return b;
    }
    }
}

} // namespace zd

using zd::dlg::key;
using zd::dlg::res;

TzdFillEditorForm::TzdFillEditorForm(QWidget* Parent)
    : QDialog(Parent), m_brush(std::make_unique<TzdBrushFill>()), m_gradient(std::make_unique<TzdGradientFill>()),
      m_glass(std::make_unique<TzdGlassFill>())
{
    setObjectName(QStringLiteral("TzdFillEditorForm"));
    setWindowTitle(res(6100, "Fill Editor"));
    resize(320, 312);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages);

    auto makeTab = [this](const char* name, const QString& caption) {
        auto* tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(name));
        m_pages->addTab(tab, caption);
        return new QFormLayout(tab);
    };
    // Rows follow the order of the key table, so a row index equals the enum value.
    auto makeList = [this](const char* name, auto& keys) {
        auto* cb = new QComboBox(this);
        cb->setObjectName(QString::fromLatin1(name));
        for (const char* k : keys)
            cb->addItem(key(k));
        return cb;
    };
    auto makeColor = [this](const char* name) {
        auto* b = new TzdColorComboBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->SetShowColorName(true);
        b->setFixedWidth(153);
        // Every colour change refreshes all three working fills and repaints the sample.
        b->OnColorChanged = [this](TzdColorComboBox*) { changed(); };
        return b;
    };

    // Tabs are added in the order brush, gradient, glass; SetFill, GetFill and Fields all rely on
    // indices 0, 1 and 2 meaning these kinds.
    QFormLayout* brush = makeTab("BrushTS", res(6101, "Brush"));
    m_brushStyle = makeList("BrushStyleCB", zd::kBrushStyleKeys);
    m_backColor = makeColor("BackColorCB");
    m_foreColor = makeColor("ForeColorCB");
    brush->addRow(res(6104, "Brush style:"), m_brushStyle);
    brush->addRow(res(6105, "Background color:"), m_backColor);
    brush->addRow(res(6106, "Foreground color:"), m_foreColor);

    QFormLayout* gradient = makeTab("GradientTS", res(6102, "Gradient"));
    m_gradientStyle = makeList("GradientStyleCB", zd::kGradientKeys);
    m_startColor = makeColor("StartColorCB");
    m_endColor = makeColor("EndColorCB");
    gradient->addRow(res(6107, "Gradient style:"), m_gradientStyle);
    gradient->addRow(res(6108, "Start color:"), m_startColor);
    gradient->addRow(res(6109, "End color:"), m_endColor);

    QFormLayout* glass = makeTab("GlassTS", res(6103, "Glass"));
    m_orientation = makeList("GlassOrientationCB", zd::kGlassKeys);
    m_glassColor = makeColor("GlassColorCB");
    m_blend = new QLineEdit(this);
    m_blend->setObjectName(QStringLiteral("GlassBlendE"));
    m_hatch = new QCheckBox(res(6113, "Show hatch"), this);
    m_hatch->setObjectName(QStringLiteral("GlassHatchCB"));
    glass->addRow(res(6110, "Orientation:"), m_orientation);
    glass->addRow(res(6111, "Color:"), m_glassColor);
    glass->addRow(res(6112, "Blend:"), m_blend);
    glass->addRow(m_hatch);

    auto* samplePanel = new QWidget(this);
    samplePanel->setObjectName(QStringLiteral("SampleP"));
    auto* sampleLayout = new QVBoxLayout(samplePanel);
    m_sample = new zd::dlg::SampleBox(samplePanel);
    m_sample->setObjectName(QStringLiteral("PaintBox1"));
    m_sample->setFixedSize(281, 81);
    // The sample paints a white background, then the working fill GetFill returns across the whole
    // box, then a border drawn with a clear brush so the fill shows through.
    m_sample->Paint = [this](plat::TCanvas& canvas, int w, int h) {
        canvas.Brush().SetColor(plat::clWhite);
        canvas.Brush().SetStyle(plat::bsSolid);
        canvas.FillRect(plat::TRect{0, 0, w, h});
        GetFill()->Draw(&canvas, 0, 0, w, h, 1, 1);
        canvas.Pen().SetColor(plat::clBtnShadow);
        canvas.Brush().SetStyle(plat::bsClear);
        canvas.Rectangle(0, 0, w, h);
    };
    sampleLayout->addWidget(m_sample);
    layout->addWidget(samplePanel);
    // OK builds a fill from every field only to check them, and the result is dropped. A blend
    // that does not parse raises; okCancelRow's guard shows the error and keeps the dialog open.
    layout->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OKB"), QStringLiteral("CancelB"), [this] {
        // The blend typed last counts even when the field was not left.
        zd::applyFillFields(Fields());
        m_glass->Blend = zdParseFloat(m_blend->text());
        return true;
    }));

    for (QComboBox* cb : {m_brushStyle, m_gradientStyle, m_orientation})
        connect(cb, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(m_hatch, &QCheckBox::toggled, this, [this] { changed(); });
    // A tab change only repaints: GetFill chooses the working fill by tab, so the sample follows
    // without copying anything.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { m_sample->update(); });
    zd::dlg::bindNumberEdit(m_blend, [this](long double v) {
        // Skipped while showValues fills the widgets.
        if (!m_filling) {
            m_glass->Blend = v;
            m_sample->update();
        }
    });
    // Shows the default working fills, so the widgets and the sample start out matching.
    showValues();
}

TzdFillEditorForm::~TzdFillEditorForm() = default;

void TzdFillEditorForm::SetFill(const TzdCustomFill* Fill)
{
    int tab = 0;
    // Assign copies into the dialog's own fill; Fill itself is only read. A null fill or one of
    // another kind copies nothing and opens the brush tab.
    if (auto* b = dynamic_cast<const TzdBrushFill*>(Fill))
        m_brush->Assign(const_cast<TzdBrushFill*>(b));
    else if (auto* g = dynamic_cast<const TzdGradientFill*>(Fill)) {
        m_gradient->Assign(const_cast<TzdGradientFill*>(g));
        tab = 1;
    } else if (auto* gl = dynamic_cast<const TzdGlassFill*>(Fill)) {
        m_glass->Assign(const_cast<TzdGlassFill*>(gl));
        tab = 2;
    }
    // Simple mode always opens the brush tab, even though a gradient or glass fill was still
    // copied into its working fill.
    if (m_simple)
        tab = 0;
    m_pages->setCurrentIndex(tab);
    showValues();
}

void TzdFillEditorForm::SetSimpleFill(bool Value)
{
    m_simple = Value;
    // Only the tabs are hidden; the gradient and glass working fills keep their values.
    m_pages->setTabVisible(1, !Value);
    m_pages->setTabVisible(2, !Value);
    if (Value)
        m_pages->setCurrentIndex(0);
}

TzdCustomFill* TzdFillEditorForm::GetFill() const
{
    // The returned fill is owned by the dialog: it stays valid as long as the dialog lives and is
    // changed by later edits.
    switch (m_simple ? 0 : m_pages->currentIndex()) {
    case 1:
        return m_gradient.get();
    case 2:
        return m_glass.get();
    default:
        return m_brush.get();
    }
}

zd::FillFields TzdFillEditorForm::Fields() const
{
    zd::FillFields f;
    // Every widget is read whatever the tab, so applyFillFields also checks the blend while
    // another kind is active.
    const int tab = m_simple ? 0 : m_pages->currentIndex();
    f.Kind = tab == 1 ? ftGradient : tab == 2 ? ftGlass : ftBrush;
    f.BrushStyle = m_brushStyle->currentIndex();
    f.BackColor = m_backColor->Color();
    f.ForeColor = m_foreColor->Color();
    f.GradientStyle = m_gradientStyle->currentIndex();
    f.StartColor = m_startColor->Color();
    f.EndColor = m_endColor->Color();
    f.GlassOrientation = m_orientation->currentIndex();
    f.GlassColor = m_glassColor->Color();
    f.Blend = m_blend->text();
    f.Hatch = m_hatch->isChecked();
    return f;
}

void TzdFillEditorForm::showValues()
{
    // Set while the widgets are filled, so their signals do not run changed or the blend's Apply
    // partway through and copy a mix of old and new values into the fills.
    m_filling = true;
    m_brushStyle->setCurrentIndex(m_brush->Style);
    m_backColor->SetColor(m_brush->BackColor);
    m_foreColor->SetColor(m_brush->ForeColor);
    m_gradientStyle->setCurrentIndex(m_gradient->GradientStyle);
    m_startColor->SetColor(m_gradient->StartColor);
    m_endColor->SetColor(m_gradient->EndColor);
    m_orientation->setCurrentIndex(m_glass->Orientation);
    m_glassColor->SetColor(m_glass->Color);
    m_blend->setText(zdFloatToDisplayStr(m_glass->Blend));
    // Resets the last good text under the property name bindField uses. Leaving the field after a
    // bad edit then restores this value instead of the text from construction.
    m_blend->setProperty("zdLastGoodText", m_blend->text());
    m_hatch->setChecked(m_glass->Hatch);
    m_filling = false;
    m_sample->update();
}

void TzdFillEditorForm::changed()
{
    if (m_filling)
        return;
    // max(0, …) turns -1 (a list with no current row) into the first style.
    m_brush->Style = plat::TBrushStyle(std::max(0, m_brushStyle->currentIndex()));
    m_brush->BackColor = m_backColor->Color();
    m_brush->ForeColor = m_foreColor->Color();
    m_gradient->GradientStyle = TzdGradientStyle(std::max(0, m_gradientStyle->currentIndex()));
    m_gradient->StartColor = m_startColor->Color();
    m_gradient->EndColor = m_endColor->Color();
    m_glass->Orientation = TzdGlassFillOrientation(std::max(0, m_orientation->currentIndex()));
    m_glass->Color = m_glassColor->Color();
    m_glass->Hatch = m_hatch->isChecked();
    m_sample->update();
}
