#pragma once
// A picture of one colour that nothing else in a dialog is drawn in, and
// where a widget, as the screen shows it, is drawn in that colour.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

inline const QColor kPictureInk(255, 0, 0);

// The picture as a PNG file holds it.
inline QByteArray inkPicture(QSize Size)
{
    QImage image(Size, QImage::Format_RGB32);
    image.fill(kPictureInk);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bounding box of the ink in the widget, empty when nowhere.
inline QRect inkBox(QWidget* W)
{
    const QImage shot = W->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)) == kPictureInk)
                box |= QRect(x, y, 1, 1);
    return box;
}
