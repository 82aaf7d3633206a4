#pragma once
// Reading a captured print job back: its PDF saved to a file, its pages'
// sizes and texts from poppler, and a coarse comparison of two renderings
// (antialiasing and sub-pixel placement of text differ between our canvas
// and poppler's raster).

#include "CupsSandbox.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace printtest {

inline QString saveJob(const CapturedJob& job, const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("job-%1.pdf").arg(job.id));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(job.data);
    return path;
}

inline QString jobInfo(const QString& file)
{
    QByteArray out;
    Run(QStringLiteral("pdfinfo -f 1 -l 999 '%1'").arg(file), &out);
    return QString::fromUtf8(out);
}

inline int jobPageCount(const QString& info)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "595 x 842" for every page, in order.
inline QStringList jobPageSizes(const QString& info)
{
    QStringList sizes;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("^Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"),
                           QRegularExpression::MultilineOption)
            .globalMatch(info);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        sizes << QStringLiteral("%1 x %2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

// The text of each page, simplified; "" for an empty side.
inline QStringList jobTexts(const QString& file)
{
    QByteArray out;
    Run(QStringLiteral("pdftotext -enc UTF-8 '%1' -").arg(file), &out);
    QStringList pages = QString::fromUtf8(out).split(QChar(0x0c));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& p : pages)
        p = p.simplified();
    return pages;
}

inline int gray(QRgb c)
{
    return (qRed(c) * 11 + qGreen(c) * 16 + qBlue(c) * 5) / 32;
}

// Mean of gray levels over cells of n x n pixels.
inline std::vector<double> cells(const QImage& image, int n)
{
    std::vector<double> out;
    for (int y = 0; y + n <= image.height(); y += n)
        for (int x = 0; x + n <= image.width(); x += n) {
            int sum = 0;
            for (int dy = 0; dy < n; ++dy)
                for (int dx = 0; dx < n; ++dx)
                    sum += gray(image.pixel(x + dx, y + dy));
            out.push_back(double(sum) / (n * n));
        }
    return out;
}

struct CellDifference {
    int differing = 0; // cells whose mean grey differs much
    int inked = 0;     // cells inked in either picture
};

// Two pictures of the same size compared in cells of 8 x 8 pixels.
inline CellDifference compareCells(const QImage& a, const QImage& b)
{
    const std::vector<double> ca = cells(a, 8), cb = cells(b, 8);
    CellDifference d;
    for (size_t i = 0; i < ca.size() && i < cb.size(); ++i) {
        if (ca[i] < 250 || cb[i] < 250)
            ++d.inked;
        if (std::abs(ca[i] - cb[i]) > 48)
            ++d.differing;
    }
    return d;
}

} // namespace printtest
