/*
 * Shared helpers for the designer's editor dialogs. Numeric fields are bound so that each edit
 * that parses is applied at once. The last good text is kept as a widget property, and it is put
 * back with an error message when the field is left holding no number. Errors raised by model code
 * inside slots, paint callbacks and OK checks go through guard, which shows them instead of
 * letting them leave the slot. Dialog windows save and restore their place in the report's
 * settings store under a section named after the dialog's class, and are centred on their opener
 * when nothing is stored.
 */
#include "zdDlgUtils.h"

#include "Application.h"
#include "Exceptions.h"
#include "Services.h"
#include "SysUtils.h"
#include "WindowFrame.h"
#include "IniFiles.h"
#include "zdClass_report.h"
#include "zdDock.h"
#include "zdDesignerImages.h"
#include "zdDsgnIntf_view.h"
#include "zdRes.h"
#include "zdUtils.h"

#include "Canvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QToolBar>

namespace zd::dlg {

QString res(int Id, const char* Fallback)
{
    // For example, res(1, "OK") gives the table's text for 1, or "OK" when the lookup is empty or
    // only echoes "1".
    const QString text = zdGetResText(Id);
    // The table answers an unknown number with the number itself.
    return text.isEmpty() || text == QString::number(Id) ? QString::fromUtf8(Fallback) : text;
}

QString key(const char* Key) { return zd::menuText(Key); }

// Only plat::Exception is turned into false; any other exception leaves this function. Value is
// assigned only when parsing succeeds, so on failure it keeps what the caller put in.
bool parseNumber(const QString& Text, long double& Value, QString* Error)
{
    try {
        Value = zdParseFloat(Text);
        return true;
    } catch (const plat::Exception& e) {
        if (Error)
            *Error = e.message();
        return false;
    }
}

// Same contract as parseNumber, for whole numbers read through plat::StrToInt.
bool parseInteger(const QString& Text, int& Value, QString* Error)
{
    try {
        Value = plat::StrToInt(Text);
        return true;
    } catch (const plat::Exception& e) {
        if (Error)
            *Error = e.message();
        return false;
    }
}

void showError(const QString& Message) { zdErrorMessage(Message); }

bool guard(const std::function<void()>& Handler) { return plat::Application().Guard(Handler); }

// Only the Ctrl bit is tested, so Ctrl+Shift+Enter also counts. Both the main Return key and the
// keypad Enter are accepted.
bool isCtrlEnter(const QKeyEvent* Event)
{
    return (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
           Event->modifiers().testFlag(Qt::ControlModifier);
}

namespace {

// The last good text of a field, kept on the widget itself.
const char* const kGoodText = "zdLastGoodText";

// Shared by the line edit and combo bindings: Text reads the field, SetText writes it back without
// re-applying, and Apply receives each value that parses. The starting text counts as good, so
// leaving the field unchanged reports nothing. Example: with "12" shown, typing "12a" applies
// nothing and keeps "12" as the good text; leaving the field then puts back "12" and shows the
// parser's message.
void bindField(QWidget* Field, std::function<QString()> Text, std::function<void(const QString&)> SetText,
               std::function<void(long double)> Apply)
{
    Field->setProperty(kGoodText, Text());
    auto edited = [=](const QString& text) {
        long double value = 0;
        if (!parseNumber(text, value))
            return; // keep the previous value while the number is typed
        // Stored before Apply runs, so an Apply that fails still leaves this text as the one
        // restored on leaving.
        Field->setProperty(kGoodText, text);
        guard([&] { Apply(value); });
    };
    // Re-parses the text present when editing ends. A valid text returns without touching
    // anything, since edited has already applied it.
    auto left = [=] {
        long double value = 0;
        QString error;
        if (parseNumber(Text(), value, &error))
            return;
        const QString good = Field->property(kGoodText).toString();
        SetText(good);
        showError(error);
    };
    if (auto* edit = qobject_cast<QLineEdit*>(Field)) {
        // textEdited fires only on user edits, so SetText restoring the good text does not call
        // edited again.
        QObject::connect(edit, &QLineEdit::textEdited, edit, edited);
        QObject::connect(edit, &QLineEdit::editingFinished, edit, left);
    } else if (auto* combo = qobject_cast<QComboBox*>(Field)) {
        // currentTextChanged also fires on programmatic changes, which is why bindNumberCombo's
        // SetText blocks the combo's signals.
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, edited);
        // A combo without its own line edit gets no leave check; only its valid texts are applied.
        if (combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, left);
    }
}

} // namespace

void bindNumberEdit(QLineEdit* Edit, std::function<void(long double)> Apply)
{
    bindField(
        Edit, [Edit] { return Edit->text(); }, [Edit](const QString& t) { Edit->setText(t); }, std::move(Apply));
}

void bindNumberCombo(QComboBox* Combo, std::function<void(long double)> Apply)
{
    bindField(
        Combo, [Combo] { return Combo->currentText(); },
        [Combo](const QString& t) {
            // Blocks currentTextChanged so that putting back the good text does not run Apply
            // again.
            const QSignalBlocker block(Combo);
            Combo->setCurrentText(t);
        },
        std::move(Apply));
}

ColorButton::ColorButton(QWidget* Parent) : QPushButton(Parent)
{
    setColor(plat::clBlack);
    // choose runs inside guard, so a failure in the colour service or in OnColorChanged is shown
    // instead of leaving the click slot.
    connect(this, &QPushButton::clicked, this, [this] { guard([this] { choose(); }); });
}

void ColorButton::setColor(plat::TColor Value)
{
    m_color = Value;
    // clNone has no RGB value, so it shows as white with a dash for text. The RGB value holds red
    // in its low byte, green in the next and blue in the third, and the QColor below reads them
    // back in that order.
    const plat::TColor rgb = Value == plat::clNone ? plat::clWhite : plat::ColorToRGB(Value);
    const QColor c(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
    setText(Value == plat::clNone ? QStringLiteral("—") : c.name());
    setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

bool ColorButton::choose()
{
    const auto chosen = plat::Services().ColorDialog(m_color, {});
    // An empty result means the dialog was cancelled; the colour stays as it was and
    // OnColorChanged is not called.
    if (!chosen)
        return false;
    setColor(*chosen);
    // OnColorChanged fires only from a choice made here, never from setColor.
    if (OnColorChanged)
        OnColorChanged(*chosen);
    return true;
}

SampleBox::SampleBox(QWidget* Parent) : QWidget(Parent) {}

void SampleBox::paintEvent(QPaintEvent*)
{
    // With no painter callback or an empty widget nothing is drawn, and no zero-sized bitmap is
    // made.
    if (!Paint || width() <= 0 || height() <= 0)
        return;
    // Paint draws on an off-screen platform bitmap the size of the widget, which is then copied to
    // the widget as one image. A Paint failure goes through guard, and the bitmap is still drawn.
    plat::TBitmap bitmap;
    bitmap.SetSize(width(), height());
    guard([&] { Paint(bitmap.Canvas(), width(), height()); });
    QPainter painter(this);
    painter.drawImage(0, 0, bitmap.Image());
}

QLineEdit* namedEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    return e;
}

QCheckBox* namedCheck(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(QString::fromLatin1(Name));
    return c;
}

QWidget* okCancelRow(QDialog* Dialog, const QString& OkName, const QString& CancelName, std::function<bool()> Accept)
{
    auto* row = new QWidget(Dialog);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto* ok = new QPushButton(res(1, "OK"), row);
    ok->setObjectName(OkName);
    // The default button takes a plain Enter pressed in the dialog.
    ok->setDefault(true);
    auto* cancel = new QPushButton(res(2, "Zrušit"), row);
    cancel->setObjectName(CancelName);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, Dialog, [Dialog, Accept] {
        bool accepted = false;
        // With no Accept, OK closes at once. An Accept that raises leaves accepted false, so its
        // message is shown and the dialog stays open.
        guard([&] { accepted = !Accept || Accept(); });
        if (accepted)
            Dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    return row;
}

QAction* toolAction(QToolBar* Bar, const char* Name, const QString& Hint, int Image)
{
    QAction* a = Bar->addAction(Hint);
    a->setObjectName(QString::fromLatin1(Name));
    a->setToolTip(Hint);
    // A negative Image leaves the action with text only.
    if (Image >= 0)
        a->setIcon(zd::designerIcon(Image));
    return a;
}

namespace {

// One section per dialog class: "Form5." followed by the name FormClassName gives for Dialog.
QString placeSection(QWidget* Dialog) { return QStringLiteral("Form5.") + zd::FormClassName(Dialog); }

// A window with no place of its own yet opens centred on the window it
// opens from (not at the screen's corner, over the opener's menu).
void centreOnOpener(QWidget* Dialog)
{
    // The window the user works in; the dialog's own owner when there is none.
    QWidget* opener = QApplication::activeWindow();
    if (!opener || opener == Dialog)
        opener = Dialog->parentWidget() ? Dialog->parentWidget()->window() : nullptr;
    if (!opener || !opener->isVisible())
        return;
    // The size the window shows with: its layout may still grow it. Not
    // framed yet, it will have the frame its opener has.
    if (QLayout* layout = Dialog->layout())
        layout->activate();
    // A window not yet framed has empty margins, so the opener's margins stand in for the frame
    // the dialog will get.
    QMargins frame = plat::WindowFrameMargins(Dialog);
    if (frame.isNull())
        frame = plat::WindowFrameMargins(opener);
    const QSize size = Dialog->size().grownBy(frame);
    const QRect around = plat::OuterGeometry(opener);
    // Example: a dialog 400 by 300 including its frame gets its outer top-left corner 200 to the
    // left of and 150 above the opener's centre; KeepOnScreen is applied afterwards.
    plat::SetOuterPosition(Dialog, around.center() - QPoint(size.width() / 2, size.height() / 2));
    zd::KeepOnScreen(Dialog);
}

// Runs Work on the report's settings store; the store's failures stay here.
void withSettings(TzdReport* Report, const std::function<void(plat::TCustomIniFile&)>& Work)
{
    if (!Report)
        return;
    try {
        std::unique_ptr<plat::TCustomIniFile> settings = Report->OpenSettingsFile();
        // A null store means there is nothing to read or write, so Work is skipped without a
        // message.
        if (!settings)
            return;
        Work(*settings);
        // Written after Work, so restore's "Visible" flag and save's values reach the file. If
        // Work raises, UpdateFile is skipped and the error is swallowed below.
        settings->UpdateFile();
    } catch (const std::exception&) {
        // The window's place is a convenience: it never stops the dialog.
    }
}

} // namespace

void restoreDialogPlace(QWidget* Dialog, TzdReport* Report, const SettingsAccess& Extra)
{
    withSettings(Report, [&](plat::TCustomIniFile& settings) {
        const QString section = placeSection(Dialog);
        // Checked before zdRestoreFormPosition runs, so only a stored Left or Top counts as a
        // place of its own; otherwise the dialog is centred on its opener after the restore.
        const bool placed = settings.ValueExists(section, QStringLiteral("Left")) ||
                            settings.ValueExists(section, QStringLiteral("Top"));
        settings.WriteBool(section, QStringLiteral("Visible"), true);
        zdRestoreFormPosition(settings, Dialog);
        if (!placed)
            centreOnOpener(Dialog);
        // Extra runs last, on the same store and section, before withSettings writes the file.
        if (Extra)
            Extra(settings, section);
    });
}

void saveDialogPlace(QWidget* Dialog, TzdReport* Report, const SettingsAccess& Extra)
{
    withSettings(Report, [&](plat::TCustomIniFile& settings) {
        // zdSaveFormPosition runs first, and Extra then adds the dialog's own keys to the same
        // section.
        zdSaveFormPosition(settings, Dialog);
        if (Extra)
            Extra(settings, placeSection(Dialog));
    });
}

} // namespace zd::dlg
