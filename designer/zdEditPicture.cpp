/*
 * Free functions in zd::picture load, paste, copy and describe a plat::TPicture, and
 * TzdPictureEditorForm connects them to a toolbar above a scrolled label. Each button changes
 * m_picture, then UpdateImage decodes it once into m_image and fitImage scales that copy to the
 * viewport, which the event filter refits on every viewport resize. EditPicture gives the form the
 * caller's picture, runs it modal and hands the result back only on Accepted, so a Cancel leaves
 * the caller's picture as it was.
 */
#include "zdEditPicture.h"

#include "Modal.h"
#include "Services.h"
#include "zdDesignerImages.h"
#include "zdDialogsSecondHalf.h"
#include "zdDialogsSecondHalf_p.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zd::dialogs::detail;

namespace {
// Clipboard formats a picture may come in, the most faithful first.
const char* const kPictureFormats[] = {"image/png", "image/bmp", "image/jpeg"};
} // namespace

QString zd::picture::fileFilter()
{
    // Items come in '|'-separated pairs: a caption with the patterns shown in brackets, then the
    // ';'-separated patterns the dialog matches; the last pair matches any file.
    return res("ftPictures") + QStringLiteral(" (*.bmp *.jpg *.png *.ico *.wmf *.emf)|*.bmp;*.jpg;*.png;*.ico;*.wmf;*.emf|") +
           res("ftAllFiles") + QStringLiteral("|*.*");
}

// The result is guarded's, which callers read as loaded or not.
bool zd::picture::loadFile(plat::TPicture& Picture, const QString& FileName)
{
    // TPicture raises before it changes, so a damaged file keeps the old one.
    return guarded([&] { Picture.LoadFromFile(FileName); });
}

bool zd::picture::paste(plat::TPicture& Picture)
{
    plat::UiServices& ui = plat::Services();
    // Formats are tried in kPictureFormats order and the first one present that decodes wins: a
    // clipboard with both PNG and BMP gives the PNG, and a damaged PNG falls through to the BMP.
    for (const char* format : kPictureFormats) {
        const QString name = QString::fromLatin1(format);
        if (!ui.ClipboardHasFormat(name))
            continue;
        try {
            // Decoding into a temporary means Picture is only assigned after LoadFromBytes
            // succeeded.
            plat::TPicture pasted;
            pasted.LoadFromBytes(ui.ClipboardData(name));
            Picture.Assign(&pasted);
            return true;
        } catch (const plat::Exception&) {
            // a damaged clipboard picture counts as none
        }
    }
    // Reached when no listed format is on the clipboard or every one present failed to decode.
    zdErrorMessage(res("erInvalidImg"));
    return false;
}

void zd::picture::copy(const plat::TPicture& Picture)
{
    // An empty picture leaves the clipboard as it was.
    if (Picture.Empty())
        return;
    const QImage image = Picture.Graphic()->ToImage();
    QByteArray bytes;
    {
        // The buffer writes into bytes; the inner scope ends it before bytes go to the clipboard.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Always PNG whatever the picture's own format, which is also the first format paste looks
        // for.
        image.save(&buffer, "PNG");
    }
    plat::Services().SetClipboardData(QStringLiteral("image/png"), bytes);
}

QString zd::picture::statusText(const plat::TPicture& Picture)
{
    if (Picture.Empty())
        return res("piEmpty");
    // For example a 640 by 480 picture shows "640 x 480".
    return QStringLiteral("%1 x %2").arg(Picture.Width()).arg(Picture.Height());
}

namespace {

// Whether an icon draws nothing at button size.
bool iconIsBlank(const QIcon& Icon)
{
    // Drawn at 16x16 and checked pixel by pixel; any pixel with nonzero alpha means the icon draws
    // something, while a null pixmap gives an empty image and counts as blank.
    const QImage image = Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return false;
    return true;
}

} // namespace

TzdPictureEditorForm::TzdPictureEditorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zdPictureEditorForm"));
    setWindowTitle(res(4000));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = named(new QToolBar(this), "ToolBar");
    auto button = [this](const char* name, int image, zd::DesignerImage own, const QString& hint) {
        auto* b = named(new QToolButton(ToolBar), name);
        b->setToolTip(hint);
        b->setText(hint);
        zdGetResources()->SetButtonGlyph(b, image);
        // Where the image list has no picture for it, the designer's own
        // image, or else the caption, so that no button is blank.
        if (iconIsBlank(b->icon())) {
            // ClearB, CancelB and OkB pass imgNone, so a blank glyph leaves them as caption-only
            // buttons.
            if (own != zd::imgNone)
                b->setIcon(zd::designerIcon(own));
            else
                b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        ToolBar->addWidget(b);
        return b;
    };
    LoadB = button("LoadB", 1, zd::imgOpen, res(4001));
    CopyB = button("CopyB", 6, zd::imgCopy, res(4002));
    PasteB = button("PasteB", 7, zd::imgPaste, res(4003));
    ClearB = button("ClearB", 82, zd::imgNone, res(4004));
    ToolBar->addSeparator();
    CancelB = button("CancelB", 55, zd::imgNone, res(2));
    OkB = button("OkB", 56, zd::imgNone, res(1));
    layout->addWidget(ToolBar);
    ScrollBox = named(new QScrollArea(this), "ScrollBox");
    ScrollBox->setFrameShape(QFrame::StyledPanel);
    ScrollBox->setAlignment(Qt::AlignCenter);
    Image = named(new QLabel, "Image");
    Image->setAlignment(Qt::AlignCenter);
    ScrollBox->setWidget(Image);
    ScrollBox->setWidgetResizable(true);
    layout->addWidget(ScrollBox, 1);
    StatusBar = named(new QStatusBar(this), "StatusBar");
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);
    // A larger picture shrinks into the area whenever the area gets its size.
    ScrollBox->viewport()->installEventFilter(this);

    connect(LoadB, &QToolButton::clicked, this, [this] {
        plat::FileDialogRequest request;
        request.kind = plat::FileDialogRequest::Open;
        request.filter = zd::picture::fileFilter();
        const plat::FileDialogResult chosen = plat::Services().FileDialog(request);
        // The display is refreshed only when a file was chosen and loaded; a cancelled dialog or
        // unreadable file leaves it as it was.
        if (chosen.accepted && zd::picture::loadFile(m_picture, chosen.FileName()))
            UpdateImage();
    });
    // Copy runs inside guarded, as loadFile does.
    connect(CopyB, &QToolButton::clicked, this, [this] { guarded([this] { zd::picture::copy(m_picture); }); });
    connect(PasteB, &QToolButton::clicked, this, [this] {
        if (zd::picture::paste(m_picture))
            UpdateImage();
    });
    connect(ClearB, &QToolButton::clicked, this, [this] {
        m_picture.Clear();
        UpdateImage();
    });
    connect(OkB, &QToolButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QToolButton::clicked, this, &QDialog::reject);
    // Shows the still empty picture; EditPicture calls UpdateImage again once it has assigned the
    // caller's picture.
    UpdateImage();
}

void TzdPictureEditorForm::UpdateImage()
{
    StatusBar->showMessage(zd::picture::statusText(m_picture));
    // Decoded once per change; fitImage always scales from this unscaled copy, so repeated resizes
    // never shrink an already shrunken image.
    m_image = m_picture.Empty() ? QImage() : m_picture.Graphic()->ToImage();
    fitImage();
}

void TzdPictureEditorForm::fitImage()
{
    if (m_image.isNull()) {
        Image->setPixmap(QPixmap());
        return;
    }
    // The area is measured as it is laid out: before the dialog is shown it
    // has no size of its own yet, and the viewport's resize comes again.
    QImage image = m_image;
    const QSize room = ScrollBox->viewport()->size();
    // Scaled only when larger in either direction, and without keeping proportions: an 800x300
    // picture in a 400x300 area becomes 400x300; a smaller one is shown at its own size, centred.
    if (image.width() > room.width() || image.height() > room.height())
        image = image.scaled(room, Qt::IgnoreAspectRatio);
    Image->setPixmap(QPixmap::fromImage(image));
}

bool TzdPictureEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ScrollBox->viewport() && Event->type() == QEvent::Resize)
        fitImage();
    // The base result is returned, so the viewport still receives its resize.
    return QDialog::eventFilter(Watched, Event);
}

void TzdPictureEditorForm::keyPressEvent(QKeyEvent* event)
{
    // F1 opens the help for the form; every other key goes to QDialog, which keeps Esc and Enter
    // working.
    if (event->key() == Qt::Key_F1) {
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdPictureEditorForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

bool zd::dialogs::EditPicture(plat::TPicture& Picture)
{
    // Parented to the services' dialog parent when services exist, otherwise top-level.
    TzdPictureEditorForm form(plat::HasServices() ? plat::Services().DialogParent() : nullptr);
    form.Picture().Assign(&Picture);
    form.UpdateImage();
    if (plat::ExecModal(form) != QDialog::Accepted)
        return false;
    // Only an accepted dialog writes back into the caller's picture.
    Picture.Assign(&form.Picture());
    return true;
}
