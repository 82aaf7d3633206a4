/*
 * Edits a working copy of a frame. FrameEditModel holds that copy together with the current line
 * style, width and colour, and each line setter writes the new value into both. The form builds
 * the controls and sends every change through the model. It then calls refresh(), which copies the
 * model's state back into the side buttons, the shadow controls and the sample. m_filling is set
 * while the form itself writes into controls, so change handlers that check it ignore those
 * writes. SetFrame loads a frame and GetFrame exposes the working copy. When OK is pressed, the
 * typed texts of both width combos are parsed into the model.
 */
#include "zdEditFrame.h"

#include "Canvas.h"
#include "zdDesgnCtrls_boxes.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"
#include "zdUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zd {

FrameEditModel::FrameEditModel() = default;

void FrameEditModel::SetFrame(TzdFrame* Value)
{
    // Assign copies the frame, so later edits touch only m_frame and never the caller's object
    // until it is copied back.
    m_frame.Assign(Value);
    LineStyle = m_frame.Style();
    LineWidth = m_frame.Width();
    LineColor = m_frame.Color();
}

void FrameEditModel::SetLineStyle(TzdFrameStyle Value)
{
    LineStyle = Value;
    m_frame.SetStyle(Value);
}

void FrameEditModel::SetLineWidth(long double Value)
{
    LineWidth = Value;
    m_frame.SetWidth(Value);
}

void FrameEditModel::SetLineColor(plat::TColor Value)
{
    LineColor = Value;
    m_frame.SetColor(Value);
}

void FrameEditModel::ToggleSide(TzdFrameType Side, bool On)
{
    TzdFrameLine* line = m_frame.Line(Side);
    // All three line properties must match exactly. A side whose width differs only slightly from
    // LineWidth therefore still counts as a different look.
    const bool sameLook = line->Style == LineStyle && line->Width == LineWidth && line->Color == LineColor;
    // Example: the top side is dashed and the line settings are solid. Clicking it off keeps the
    // side and redraws it solid, and refresh then shows its button checked again. A second click
    // removes it.
    if (!On && sameLook) {
        m_frame.Typ.exclude(Side);
        return;
    }
    m_frame.Typ.include(Side);
    line->Style = LineStyle;
    line->Width = LineWidth;
    line->Color = LineColor;
}

void FrameEditModel::All()
{
    // Switches on all four sides and then restyles the whole frame. Sides that were already on
    // also lose any look of their own.
    m_frame.Typ = {ftLeft, ftRight, ftTop, ftBottom};
    m_frame.SetStyle(LineStyle);
    m_frame.SetWidth(LineWidth);
    m_frame.SetColor(LineColor);
}

// Only clears the side set. Each line keeps its style, so switching a side back on restyles it
// from the current settings.
void FrameEditModel::None() { m_frame.Typ = {}; }

} // namespace zd

using zd::dlg::res;

namespace {
// The preset widths offered by both width combos, written with a comma as the decimal mark. The
// combos are editable, so other values can be typed.
constexpr const char* kWidthItems[] = {"0,1", "0,5", "1", "1,5", "2", "3", "4", "5"};
// Side buttons in the order of TzdFrameType: left, right, top, bottom.
constexpr const char* kSideNames[] = {"FrameLeftB", "FrameRightB", "FrameTopB", "FrameBottomB"};
// One caption per side, in the same order as kSideNames.
constexpr const char* kSideCaptions[] = {"Vlevo", "Vpravo", "Nahoře", "Dole"};
constexpr zd::DesignerImage kSideImages[] = {zd::imgFrameLeft, zd::imgFrameRight, zd::imgFrameTop, zd::imgFrameBottom};

// Builds an editable width combo preloaded with kWidthItems. Each call gives its own widget, so
// the line and shadow combos are filled independently.
QComboBox* widthCombo(QWidget* parent, const char* name)
{
    auto* cb = new QComboBox(parent);
    cb->setObjectName(QString::fromLatin1(name));
    cb->setEditable(true);
    for (const char* item : kWidthItems)
        cb->addItem(QString::fromLatin1(item));
    return cb;
}
} // namespace

TzdFrameEditorForm::TzdFrameEditorForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TzdFrameEditorForm"));
    setWindowTitle(res(5200, "Editor rámečku"));
    resize(333, 336);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    layout->addLayout(groups);

    auto* frameGB = new QGroupBox(res(5201, "Rámeček"), this);
    frameGB->setObjectName(QStringLiteral("FrameGB"));
    auto* fl = new QGridLayout(frameGB);
    auto* allB = new QToolButton(frameGB);
    allB->setObjectName(QStringLiteral("FrameAllB"));
    allB->setText(QStringLiteral("▣"));
    allB->setIcon(zd::designerIcon(zd::imgFrameAll));
    auto* noB = new QToolButton(frameGB);
    noB->setObjectName(QStringLiteral("FrameNoB"));
    noB->setText(QStringLiteral("□"));
    noB->setIcon(zd::designerIcon(zd::imgFrameNo));
    fl->addWidget(allB, 0, 0);
    fl->addWidget(noB, 0, 1);
    for (int side = 0; side < 4; ++side) {
        auto* b = new QToolButton(frameGB);
        b->setObjectName(QString::fromLatin1(kSideNames[side]));
        b->setText(QString::fromUtf8(kSideCaptions[side]));
        b->setIcon(zd::designerIcon(kSideImages[side]));
        b->setCheckable(true);
        // Lays out the sides two per row under the All/None buttons. Side 0 goes to (1,0), side 1
        // to (1,1), side 2 to (2,0) and side 3 to (2,1).
        fl->addWidget(b, 1 + side / 2, side % 2);
        m_sides[side] = b;
        connect(b, &QToolButton::clicked, this, [this, side](bool on) {
            if (m_filling)
                return;
            // The button's index is cast straight to TzdFrameType, which relies on kSideNames
            // following that enum's order.
            m_model.ToggleSide(TzdFrameType(side), on);
            refresh();
        });
    }
    m_sample = new TzdFrameSampleControl(frameGB);
    m_sample->setFixedSize(160, 94);
    // The sample draws the model's frame through this pointer. It stays valid because m_model is a
    // member that lives as long as the form.
    m_sample->Frame = &m_model.Frame();
    // A click on a side of the sample toggles it as its button does.
    m_sample->OnFrameLineClicked = [this](TzdFrameType Side, bool State) {
        m_model.ToggleSide(Side, State);
        refresh();
    };
    fl->addWidget(m_sample, 3, 0, 1, 2);
    m_shadow = new QCheckBox(res(5203, "Stín"), frameGB);
    m_shadow->setObjectName(QStringLiteral("ShadowCB"));
    fl->addWidget(m_shadow, 4, 0, 1, 2);
    m_shadowWidthL = new QLabel(res(5215, "Šířka:"), frameGB);
    m_shadowWidth = widthCombo(frameGB, "ShadowWidthCB");
    fl->addWidget(m_shadowWidthL, 5, 0);
    fl->addWidget(m_shadowWidth, 5, 1);
    m_shadowColorL = new QLabel(res(5214, "Barva:"), frameGB);
    m_shadowColor = new TzdColorComboBox(frameGB);
    m_shadowColor->setObjectName(QStringLiteral("ShadowColorCB"));
    fl->addWidget(m_shadowColorL, 6, 0);
    fl->addWidget(m_shadowColor, 6, 1);
    groups->addWidget(frameGB);

    auto* lineGB = new QGroupBox(res(5202, "Čára"), this);
    lineGB->setObjectName(QStringLiteral("LineGB"));
    auto* ll = new QVBoxLayout(lineGB);
    ll->addWidget(new QLabel(res(5211, "Styl:"), lineGB));
    m_lineStyle = new TzdLineStyleControl(lineGB);
    m_lineStyle->setObjectName(QStringLiteral("LineStyleLB"));
    m_lineStyle->setFixedSize(98, 106);
    ll->addWidget(m_lineStyle);
    ll->addWidget(new QLabel(res(5215, "Šířka:"), lineGB));
    m_lineWidth = widthCombo(lineGB, "LineWidthCB");
    ll->addWidget(m_lineWidth);
    ll->addWidget(new QLabel(res(5214, "Barva:"), lineGB));
    m_lineColor = new TzdColorComboBox(lineGB);
    m_lineColor->setObjectName(QStringLiteral("LineColorCB"));
    ll->addWidget(m_lineColor);
    groups->addWidget(lineGB);

    auto* hint = new QLabel(res(5216, "Choose the line style, then choose the line to apply the style."), this);
    hint->setObjectName(QStringLiteral("HintL"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OkB"), QStringLiteral("CancelB"), [this] {
        // Both widths as typed count; a bad one keeps the dialog open.
        const long double width = zdParseFloat(m_lineWidth->currentText());
        const long double shadow = zdParseFloat(m_shadowWidth->currentText());
        m_model.SetLineWidth(width);
        m_model.SetShadowWidth(shadow);
        return true;
    }));

    connect(allB, &QToolButton::clicked, this, [this] {
        m_model.All();
        refresh();
    });
    connect(noB, &QToolButton::clicked, this, [this] {
        m_model.None();
        refresh();
    });
    m_lineStyle->OnStyleChanged = [this](TzdLineStyleControl* Sender) {
        m_model.SetLineStyle(TzdFrameStyle(Sender->Style()));
        refresh();
    };
    zd::dlg::bindNumberCombo(m_lineWidth, [this](long double v) {
        if (m_filling)
            return;
        m_model.SetLineWidth(v);
        refresh();
    });
    zd::dlg::bindNumberCombo(m_shadowWidth, [this](long double v) {
        if (m_filling)
            return;
        m_model.SetShadowWidth(v);
        refresh();
    });
    m_lineColor->OnColorChanged = [this](TzdColorComboBox* Sender) {
        m_model.SetLineColor(Sender->Color());
        refresh();
    };
    m_shadowColor->OnColorChanged = [this](TzdColorComboBox* Sender) {
        m_model.SetShadowColor(Sender->Color());
        refresh();
    };
    connect(m_shadow, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_model.SetShadow(on);
        refresh();
    });
    // Passing null copies no frame. The controls are simply filled from the model's defaults:
    // solid style, width 1, black.
    SetFrame(nullptr);
}

TzdFrameEditorForm::~TzdFrameEditorForm() = default;

void TzdFrameEditorForm::SetFrame(TzdFrame* Value)
{
    // With a null Value the current working frame is kept, and only the controls are refilled.
    if (Value)
        m_model.SetFrame(Value);
    // The guard keeps the width combo's handler from treating this programmatic text as a user
    // edit, which would restyle the whole frame.
    m_filling = true;
    m_lineWidth->setCurrentText(zdFloatToDisplayStr(m_model.LineWidth));
    // Records the displayed text on the combo under the property zdLastGoodText, so that value
    // matches what is shown.
    m_lineWidth->setProperty("zdLastGoodText", m_lineWidth->currentText());
    m_lineColor->SetColor(m_model.LineColor);
    m_lineStyle->SetStyle(m_model.LineStyle);
    m_filling = false;
    refresh();
}

void TzdFrameEditorForm::refresh()
{
    m_filling = true;
    TzdFrame& frame = m_model.Frame();
    for (int side = 0; side < 4; ++side)
        m_sides[side]->setChecked(frame.Typ.contains(TzdFrameType(side)));
    m_shadow->setChecked(frame.DropShadow);
    // Leaves the shadow width alone while the user is typing in it. Otherwise the refresh caused
    // by each parsed keystroke would reformat the text under the cursor.
    if (!m_shadowWidth->lineEdit() || !m_shadowWidth->lineEdit()->hasFocus()) {
        m_shadowWidth->setCurrentText(zdFloatToDisplayStr(frame.ShadowWidth));
        m_shadowWidth->setProperty("zdLastGoodText", m_shadowWidth->currentText());
    }
    m_shadowColor->SetColor(frame.ShadowColor);
    // The shadow width and colour, and their labels, can be used only while the shadow is on.
    for (QWidget* w : {static_cast<QWidget*>(m_shadowWidth), static_cast<QWidget*>(m_shadowColor),
                       static_cast<QWidget*>(m_shadowWidthL), static_cast<QWidget*>(m_shadowColorL)})
        w->setEnabled(frame.DropShadow);
    m_filling = false;
    m_sample->update();
}
