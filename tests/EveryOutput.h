#pragma once
// One prepared page on every output, for the tests that compare them: as
// the preview draws it, and a PDF (the export, a captured print job)
// rasterised by poppler at the same resolution; then the ink and the
// colours at each object's place, compared between the pictures.

#include "Canvas.h"
#include "zdPreviewPages.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace everyoutput {

inline int run(const QString& Program, const QStringList& Args)
{
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// Page 1 of a PDF file rasterised by poppler; a null image when it fails.
inline QImage rasterised(const QString& Pdf, int Dpi)
{
    const QString prefix = Pdf + QStringLiteral(".page");
    if (run(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), Pdf, prefix}) != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// A prepared page as the preview draws it at Dpi (zoom Dpi / 96), on white.
inline QImage previewed(TzdPreviewPages& Pages, int Index, QSize Size, int Dpi)
{
    QImage img(Size, QImage::Format_RGB32);
    img.fill(Qt::white);
    plat::TCanvas canvas(&img);
    Pages.DrawPage(Index, &canvas, Dpi / 96.0L, Dpi / 96.0L, 0, 0);
    return img;
}

inline bool isInk(QRgb p)
{
    return std::min({qRed(p), qGreen(p), qBlue(p)}) < 128;
}

// Not paper: any pixel clearly off white (ink, a fill, a pale colour).
inline bool isMarked(QRgb p)
{
    return std::min({qRed(p), qGreen(p), qBlue(p)}) < 224;
}

// The bounding box of the pixels Test accepts inside Area; null when none.
template <class Test>
QRect boxOf(const QImage& Page, const QRect& Area, Test test)
{
    const QRect area = Area.intersected(Page.rect());
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(Page.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(row[x])) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    }
    return r < l ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

inline QRect inkBox(const QImage& Page, const QRect& Area)
{
    return boxOf(Page, Area, isInk);
}

inline QRect markedBox(const QImage& Page, const QRect& Area)
{
    return boxOf(Page, Area, isMarked);
}

// Whether two boxes have each edge within Tolerance pixels.
inline bool closeBoxes(const QRect& A, const QRect& B, int Tolerance)
{
    return !A.isNull() && !B.isNull() && std::abs(A.left() - B.left()) <= Tolerance &&
           std::abs(A.top() - B.top()) <= Tolerance && std::abs(A.right() - B.right()) <= Tolerance &&
           std::abs(A.bottom() - B.bottom()) <= Tolerance;
}

// The mean colour of an area.
inline QColor meanColor(const QImage& Page, const QRect& Area)
{
    const QRect area = Area.intersected(Page.rect());
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = Page.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

inline int colorDistance(const QColor& A, const QColor& B)
{
    return std::max({std::abs(A.red() - B.red()), std::abs(A.green() - B.green()), std::abs(A.blue() - B.blue())});
}

// How far the ink of the upper half of an area stands right of the ink of
// its lower half (mean x, pixels): about 0 for upright text, a few pixels
// for slanted.
inline double lean(const QImage& Page, const QRect& Area)
{
    const QRect ink = inkBox(Page, Area);
    if (ink.isNull())
        return 0;
    const int middle = ink.top() + ink.height() / 2;
    double upper = 0, lower = 0;
    int nu = 0, nl = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            if (isInk(Page.pixel(x, y))) {
                if (y < middle) {
                    upper += x;
                    ++nu;
                } else {
                    lower += x;
                    ++nl;
                }
            }
    return nu && nl ? upper / nu - lower / nl : 0;
}

inline std::string describe(const QRect& R)
{
    if (R.isNull())
        return "nothing";
    return std::to_string(R.left()) + "," + std::to_string(R.top()) + " - " + std::to_string(R.right()) + "," +
           std::to_string(R.bottom());
}

inline std::string describe(const QColor& C)
{
    return "rgb(" + std::to_string(C.red()) + "," + std::to_string(C.green()) + "," + std::to_string(C.blue()) + ")";
}

} // namespace everyoutput
