#pragma once
// One page on several outputs (the preview, the printer, `zdreport render`,
// the PDF export) read back as pictures and compared at the objects: PDF
// files rasterised by poppler, the ink box of an area, where its ink lies
// in it, its widest run of touching ink, its colours and its lean.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <queue>
#include <string>
#include <vector>

namespace outputs {

inline bool isInk(QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) < 128; }

// Not paper: any pixel clearly off white (ink, a fill, a pale colour).
inline bool isMarked(QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) < 224; }

inline int run(const QString& Program, const QStringList& Args)
{
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// Page Page (1-based) of a PDF file rasterised by poppler at Dpi; only its
// top left Width x Height pixels when they are given.
inline QImage rasterised(const QString& Pdf, int Dpi = 96, int Page = 1, int Width = 0, int Height = 0)
{
    const QString prefix = Pdf + QStringLiteral(".page%1-%2").arg(Page).arg(Dpi);
    QStringList args = {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"), QString::number(Page),
                        QStringLiteral("-l"), QString::number(Page)};
    if (Width > 0 && Height > 0)
        args << QStringLiteral("-W") << QString::number(Width) << QStringLiteral("-H") << QString::number(Height);
    if (run(QStringLiteral("/usr/bin/pdftoppm"),
            args + QStringList{QStringLiteral("-png"), QStringLiteral("-singlefile"), Pdf, prefix}) != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels Test accepts inside Area; null when none.
template <class Test>
QRect boxOf(const QImage& Page, const QRect& Area, Test test)
{
    const QRect area = Area.intersected(Page.rect());
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(Page.pixel(x, y))) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < l ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// The ink inside an area of a picture.
inline QRect inkBox(const QImage& Page, const QRect& Area) { return boxOf(Page, Area, isInk); }
inline QRect markedBox(const QImage& Page, const QRect& Area) { return boxOf(Page, Area, isMarked); }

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
                (y < middle ? upper : lower) += x;
                ++(y < middle ? nu : nl);
            }
    return nu && nl ? upper / nu - lower / nl : 0;
}

inline std::string describe(const QRect& r)
{
    if (r.isNull())
        return "no ink";
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " - " + std::to_string(r.right()) + "," +
           std::to_string(r.bottom());
}

inline std::string describe(const QColor& C)
{
    return "rgb(" + std::to_string(C.red()) + "," + std::to_string(C.green()) + "," + std::to_string(C.blue()) + ")";
}

// Where the ink of a box lies: the share of it in each cell of a grid of
// Rows x Columns equal cells, row by row. Letters in another order fill
// other cells.
inline std::vector<double> inkGrid(const QImage& Page, const QRect& Box, int Rows, int Columns)
{
    std::vector<double> cells(size_t(Rows * Columns), 0);
    double all = 0;
    for (int y = Box.top(); y <= Box.bottom(); ++y)
        for (int x = Box.left(); x <= Box.right(); ++x)
            if (isInk(Page.pixel(x, y))) {
                const int row = std::min(Rows - 1, (y - Box.top()) * Rows / Box.height());
                const int column = std::min(Columns - 1, (x - Box.left()) * Columns / Box.width());
                cells[size_t(row * Columns + column)] += 1;
                all += 1;
            }
    for (double& c : cells)
        c = all > 0 ? c / all : 0;
    return cells;
}

// How far apart two boxes' ink lies: the sum over the cells of their grids
// of the difference of the shares, from 0 (alike) to 2 (nothing shared).
inline double inkDistance(const QImage& A, const QRect& BoxA, const QImage& B, const QRect& BoxB, int Rows = 3,
                          int Columns = 12)
{
    const std::vector<double> a = inkGrid(A, BoxA, Rows, Columns), b = inkGrid(B, BoxB, Rows, Columns);
    double d = 0;
    for (size_t k = 0; k < a.size(); ++k)
        d += std::abs(a[k] - b[k]);
    return d;
}

// The widest span, across, of one group of touching ink pixels in an area.
inline int widestInk(const QImage& Page, const QRect& Area)
{
    const QRect area = Area.intersected(Page.rect());
    const auto at = [&](int x, int y) { return size_t((y - area.top()) * area.width() + (x - area.left())); };
    std::vector<char> seen(size_t(area.width()) * size_t(area.height()), 0);
    int widest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (seen[at(x, y)] || !isInk(Page.pixel(x, y)))
                continue;
            int lo = x, hi = x;
            std::queue<QPoint> todo;
            todo.push({x, y});
            seen[at(x, y)] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.front();
                todo.pop();
                lo = std::min(lo, p.x());
                hi = std::max(hi, p.x());
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint n(p.x() + dx, p.y() + dy);
                        if (!area.contains(n) || seen[at(n.x(), n.y())] || !isInk(Page.pixel(n)))
                            continue;
                        seen[at(n.x(), n.y())] = 1;
                        todo.push(n);
                    }
            }
            widest = std::max(widest, hi - lo + 1);
        }
    return widest;
}

} // namespace outputs
