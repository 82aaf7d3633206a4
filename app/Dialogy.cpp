/*
 * Shared dialog and text helpers: message boxes and yes/no questions through plat::Services, a
 * text window, the about box, opening documents and web pages through the shell, and small string
 * routines for padding, replacing, digit checks, diacritic removal and splitting. The message
 * boxes and the text window show the application's title when no caption is given. The two QDialog
 * windows take their parent from plat::Services().DialogParent(), are centred on the primary
 * screen and run through plat::ExecModal. The about box's link label reaches zd::OtevritStranku,
 * which goes through OtevritDokument and reports a failure with ZpravaInfo.
 */
#include "Dialogy.h"

#include "Application.h"
#include "CodePage.h"
#include "Modal.h"
#include "Services.h"
#include "StringList.h"
#include "TextBox.h"

#include <QApplication>
#include <algorithm>
#include <QDate>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>


namespace {

// An empty caption means the application's title, so callers can pass {} for the default.
QString titleOr(const QString& caption)
{
    return caption.isEmpty() ? plat::Application().Title() : caption;
}

// Puts the widget's centre on the centre of the primary screen's available area, using its current
// size, so call it after the size is fixed; with no primary screen the widget stays where it is.
void centreOnScreen(QWidget& w)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w.move(area.center() - QPoint(w.width() / 2, w.height() / 2));
    }
}

// Colour of the bold captions in the about box's rows.
constexpr QColor kCaptionColour{3, 63, 113};
// Text colour of the about box's link.
constexpr QColor kLinkColour{128, 0, 0};

// The web address of the about box: underlined until the mouse is over it.
class LinkLabel : public QLabel {
public:
    // Hand cursor, link colour, and underlined from the start; the underline goes only while the
    // mouse is over it.
    LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setCursor(Qt::PointingHandCursor);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, kLinkColour);
        setPalette(p);
        setUnderline(true);
    }

protected:
    void enterEvent(QEnterEvent* e) override
    {
        setUnderline(false);
        QLabel::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        setUnderline(true);
        QLabel::leaveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            plat::Application().Guard([this] { zd::OtevritStranku(QStringLiteral("http://") + text()); });
        QLabel::mouseReleaseEvent(e);
    }

private:
    // Changes only the underline of the current font; family and size stay.
    void setUnderline(bool on)
    {
        QFont f = font();
        f.setUnderline(on);
        setFont(f);
    }
};

} // namespace

// ZpravaInfoTitulek with no caption, so the box shows the application's title.
void ZpravaInfo(const QString& text) { ZpravaInfoTitulek({}, text); }

void ZpravaInfoTitulek(const QString& caption, const QString& text)
{
    plat::Services().MessageBox(text, titleOr(caption), plat::MB_OK | plat::MB_ICONINFORMATION);
}

// kind picks buttons and icon: 1 yes/no question, 2 yes/no warning, 3 and 4 the same with a cancel
// button; any other kind shows nothing and returns 0. The result is the message box's value,
// compared by callers with plat::IDYES; the second button is asked for as the default, so Enter
// does not confirm.
int Dotaz(const QString& caption, const QString& text, int kind)
{
    unsigned flags = 0;
    switch (kind) {
    case 1: flags = plat::MB_YESNO | plat::MB_ICONQUESTION; break;
    case 2: flags = plat::MB_YESNO | plat::MB_ICONWARNING; break;
    case 3: flags = plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION; break;
    case 4: flags = plat::MB_YESNOCANCEL | plat::MB_ICONWARNING; break;
    default: return 0;
    }
    return plat::Services().MessageBox(text, titleOr(caption), flags | plat::MB_DEFBUTTON2);
}

// Preset of 450 by 250 pixels, word-wrapped, proportional font, read-only; scrollBar gives a
// vertical bar only (kind 3), otherwise no bars (kind 2).
void TextoveOkno(const QString& caption, const QString& text, bool scrollBar)
{
    TextoveOknoParam(caption, text, 450, 250, true, scrollBar ? 3 : 2, false, true);
}

// The window is fixed at width by height and the text box covers all of it; the call blocks until
// the window closes.
void TextoveOknoParam(const QString& caption, const QString& text, int width, int height, bool wordWrap,
                      int scrollKind, bool fixedPitch, bool readOnly)
{
    QDialog window(plat::Services().DialogParent());
    window.setObjectName(QStringLiteral("TextoveOkno"));
    window.setWindowTitle(titleOr(caption));
    window.setFixedSize(width, height);
    auto* memo = new plat::PlainTextBox(&window);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setGeometry(0, 0, width, height);
    memo->setPlainText(text);
    memo->setReadOnly(readOnly);
    memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // scrollKind 0 gives both bars, 1 horizontal only, 3 vertical only, 2 or any other value none;
    // a bar that is shown stays on even when the text fits.
    const bool horizontal = scrollKind == 0 || scrollKind == 1;
    const bool vertical = scrollKind == 0 || scrollKind == 3;
    memo->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (fixedPitch) {
        // The style hint lets Qt pick another monospaced font where the named one is missing.
        QFont font(QStringLiteral("Courier New"), 10);
        font.setStyleHint(QFont::TypeWriter);
        memo->setFont(font);
    }
    centreOnScreen(window);
    plat::ExecModal(window);
}

bool OtevritDokument(const QString& file, const QString& parameters)
{
    // The shell call takes the target as one argument, so no quoting is needed.
    return plat::Services().ShellOpen(file, parameters);
}

// True when the shell took the address; otherwise the user is told the page could not be opened,
// with the address, and the result is false.
bool zd::OtevritStranku(const QString& address)
{
    if (OtevritDokument(address, {}))
        return true;
    ZpravaInfo(QString::fromUtf8("Stránku %1 se nepodařilo otevřít.\r\n"
                                 "Zkontrolujte, zda je v systému nastaven výchozí webový prohlížeč.")
                   .arg(address));
    return false;
}

// Major and minor of the build's version, each read as a number, so "3.07.1" gives "3.7"; without
// the macro or with fewer than two dot-separated parts the result is empty.
QString VerzeProgramu()
{
#ifdef SORVAMET_VERSION
    const QStringList parts = QStringLiteral(SORVAMET_VERSION).split(u'.');
    if (parts.size() >= 2)
        return QStringLiteral("%1.%2").arg(parts[0].toInt()).arg(parts[1].toInt());
#endif
    return {};
}

int AktualniRok() { return QDate::currentDate().year(); }

// Rows are placed by hand: each has a bold coloured caption at x 80 and its value at valueX, then
// y moves down 24. Example: with module text there are six rows, y ends at 160, the button sits at
// 164 and the box is 229 high; without it five rows give a button at 140 and a height of 205.
void OknoOProgramu(const QString& version, const QString& buildDate, const QString& moduleText)
{
    constexpr int kWidth = 520;
    constexpr int kCaptionX = 80;
    constexpr int kFirstRowY = 16;
    constexpr int kRowStep = 24;
    constexpr int kButtonX = 376;
    constexpr int kButtonGap = 28;
    // The value column starts at 216, or at 240 to clear the longer caption of the module row.
    const int valueX = kCaptionX + (moduleText.isEmpty() ? 136 : 160);

    QDialog box(plat::Services().DialogParent());
    box.setObjectName(QStringLiteral("OknoOProgramu"));
    box.setWindowTitle(QStringLiteral("O programu ") + plat::Application().Title());
    QPalette white = box.palette();
    white.setColor(QPalette::Window, Qt::white);
    box.setPalette(white);
    box.setAutoFillBackground(true);
    // The columns are laid out for the platform's dialog font.
    box.setFont(QFont(QStringLiteral("Tahoma"), 8));

    int y = kFirstRowY;
    // Captures y by reference, so each call lays out the next row; the value label must already
    // have the box as its parent.
    auto row = [&](const QString& caption, QLabel* value) {
        auto* label = new QLabel(caption, &box);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, kCaptionColour);
        label->setPalette(p);
        label->move(kCaptionX, y);
        label->adjustSize();
        value->move(valueX, y);
        value->adjustSize();
        y += kRowStep;
    };
    row(QStringLiteral("Verze programu:"), new QLabel(version + QStringLiteral("     ") + buildDate, &box));
    if (!moduleText.isEmpty())
        row(QStringLiteral("Verze tiskového modulu:"), new QLabel(moduleText, &box));
    row(QStringLiteral("Autor:"), new QLabel(QStringLiteral("Tým Sorvamet"), &box));
    row(QStringLiteral("Technická podpora:"), new QLabel(QStringLiteral("+420 800 100 200"), &box));
    row(QStringLiteral("Copyright:"), new QLabel(QStringLiteral("© %1 Sorvamet").arg(AktualniRok()), &box));
    auto* link = new LinkLabel(QString::fromLatin1(zd::kWebAddress), &box);
    link->setObjectName(QStringLiteral("La_Web"));
    row(QStringLiteral("Internet:"), link);

    auto* ok = new QPushButton(QStringLiteral("Ok"), &box);
    ok->setObjectName(QStringLiteral("Tl_Ok"));
    ok->setDefault(true);
    // The button sits 28 pixels below the top of the last row, whatever the number of rows.
    const int buttonY = y - kRowStep + kButtonGap;
    ok->setGeometry(kButtonX, buttonY, 75, 25);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    box.setFixedSize(kWidth, buttonY + 65);
    centreOnScreen(box);
    plat::ExecModal(box);
}

// Any n of zero or less gives an empty string.
QString OpakovatZnak(QChar c, int n) { return n > 0 ? QString(n, c) : QString(); }

// Text longer than length is cut to its first length characters, to nothing when length is
// negative; this happens before the mode is looked at.
QString DoplnitNulami(const QString& text, int length, int mode)
{
    const qsizetype count = plat::CharacterCount(text);
    if (count > length)
        return plat::LeftCharacters(text, std::max(length, 0));
    const int missing = length - int(count);
    switch (mode) {
    case 0: return text + OpakovatZnak(u'0', missing);
    case 2: return OpakovatZnak(u'0', missing) + text;
    // Mode 0 pads on the right, 2 on the left, 1 on both sides with the odd zero on the right; any
    // other mode returns the text as it is. Example: "7", length 4, mode 1: three missing, one
    // zero before and two after, "0700".
    case 1: return OpakovatZnak(u'0', missing / 2) + text + OpakovatZnak(u'0', missing - missing / 2);
    default: return text;
    }
}

// Every occurrence is replaced; the caller's string is left as it was.
QString NahraditZnak(const QString& text, QChar from, QChar to)
{
    QString s = text;
    s.replace(from, to);
    return s;
}

// True also for empty text, so callers check for empty first; only ASCII 0 to 9 count.
bool JenCislice(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A character found in from becomes the one at the same index in to; all others pass unchanged, so
// the two tables must keep the same length and order.
QString BezDiakritiky(const QString& text)
{
    static const QString from = QStringLiteral("ŠŤŽšťžÁČÉĚÍĎŇÓŘÚÝáäčéëěíďňóőöřůúűüý");
    static const QString to = QStringLiteral("STZstzACEEIDNORUYaaceeeidnoooruuuuy");
    QString s = text;
    for (QChar& c : s) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
    }
    return s;
}

// Splits on the vertical bar.
void RozdelitCarou(const QString& line, plat::TStrings& list) { RozdelitZnakem(line, u'|', list); }

// The list is cleared first and empty items stay: "a||b" gives three items and an empty line one
// empty item.
void RozdelitZnakem(const QString& line, QChar separator, plat::TStrings& list)
{
    list.Clear();
    for (const QString& item : line.split(separator))
        list.Add(item);
}
