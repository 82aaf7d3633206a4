// Builds the program's image strips from their SVG pictures.
//
//   make_strips MANIFEST OUTDIR [--sheet DIR]
//
// MANIFEST (strips.txt) names each strip with its tile size and the number
// of tiles in a row, then lists its pictures by index; a picture "name" is
// the file STRIP/name.svg beside the manifest, "folder/name" the file
// folder/name.svg, and "-" leaves the tile empty. For each strip OUTDIR/NAME
// receives one gzip member holding a 24-bit bitmap file, tiles left to right
// and row after row, the way the program cuts them. The see-through parts of
// a picture take the key colour; edges drawn only partly are laid on a light
// grey, as on a toolbar. With --sheet, DIR/NAME.png shows each strip four
// times enlarged on a grid with its indexes, for looking at the pictures.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// The see-through colour: the program masks each tile by its bottom-left
// pixel, so that pixel must stay empty in every picture.
constexpr QRgb kKey = qRgb(255, 0, 255);
// The colour the designer lays behind its two-state glyphs; no picture may
// use it either, or those pixels would vanish from the glyphs.
constexpr QRgb kGlyphBackground = qRgb(0, 128, 128);
// Partly covered edge pixels are mixed with this light grey; fainter ones
// than kMinCover are left see-through.
constexpr QRgb kMatte = qRgb(240, 240, 240);
constexpr int kMinCover = 96;
constexpr int kSheetScale = 4;

struct Picture {
    int index = 0;
    QString file; // empty for an empty tile
};

struct Strip {
    QString name;
    int width = 0;
    int height = 0;
    int columns = 0;
    std::vector<Picture> pictures;
};

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

std::vector<Strip> readManifest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1").arg(path));
    const QDir root = QFileInfo(path).absoluteDir();
    std::vector<Strip> strips;
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        ++lineNo;
        QString line = in.readLine();
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(lineNo);
        if (words[0] == u"strip") {
            if (words.size() != 5)
                fail(where + QStringLiteral("expected: strip NAME WIDTH HEIGHT COLUMNS"));
            Strip s;
            s.name = words[1];
            s.width = words[2].toInt();
            s.height = words[3].toInt();
            s.columns = words[4].toInt();
            if (s.width <= 0 || s.height <= 0 || s.columns <= 0)
                fail(where + QStringLiteral("bad tile size or row length"));
            strips.push_back(s);
            continue;
        }
        if (strips.empty() || words.size() != 2)
            fail(where + QStringLiteral("expected: INDEX PICTURE after a strip line"));
        Strip& s = strips.back();
        bool ok = false;
        const int index = words[0].toInt(&ok);
        if (!ok || index != int(s.pictures.size()))
            fail(where + QStringLiteral("index %1 expected").arg(s.pictures.size()));
        Picture p;
        p.index = index;
        if (words[1] != u"-") {
            const QString name = words[1].contains(u'/') ? words[1] : s.name + u'/' + words[1];
            p.file = root.filePath(name + QStringLiteral(".svg"));
            if (!QFileInfo::exists(p.file))
                fail(where + QStringLiteral("no picture %1").arg(p.file));
        }
        s.pictures.push_back(p);
    }
    return strips;
}

// The picture as the strip holds it: opaque colours and the key colour.
QImage renderTile(const Strip& s, const Picture& p)
{
    QImage argb(s.width, s.height, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    if (!p.file.isEmpty()) {
        QSvgRenderer svg(p.file);
        if (!svg.isValid())
            fail(QStringLiteral("%1: not a valid SVG picture").arg(p.file));
        QPainter painter(&argb);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, s.width, s.height));
    }
    const QImage straight = argb.convertToFormat(QImage::Format_ARGB32);
    QImage tile(s.width, s.height, QImage::Format_RGB32);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const QRgb c = straight.pixel(x, y);
            const int a = qAlpha(c);
            QRgb out = kKey;
            if (a >= kMinCover) {
                auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
                out = qRgb(mix(qRed(c), qRed(kMatte)), mix(qGreen(c), qGreen(kMatte)), mix(qBlue(c), qBlue(kMatte)));
                if (out == kKey || out == kGlyphBackground)
                    out = qRgb(qRed(out), qGreen(out) + 1, qBlue(out));
            }
            tile.setPixel(x, y, out);
        }
    if (tile.pixel(0, s.height - 1) != kKey)
        fail(QStringLiteral("%1: the bottom-left pixel must stay empty").arg(p.file));
    return tile;
}

QImage buildStrip(const Strip& s)
{
    const int count = int(s.pictures.size());
    const int columns = std::min(s.columns, std::max(count, 1));
    const int rows = (count + columns - 1) / columns;
    QImage strip(columns * s.width, std::max(rows, 1) * s.height, QImage::Format_RGB32);
    strip.fill(kKey);
    QPainter painter(&strip);
    for (const Picture& p : s.pictures)
        painter.drawImage((p.index % columns) * s.width, (p.index / columns) * s.height, renderTile(s, p));
    return strip;
}

void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// A bottom-up 24-bit bitmap file.
QByteArray bitmapFile(const QImage& image)
{
    const int w = image.width(), h = image.height();
    const int rowSize = (w * 3 + 3) & ~3;
    constexpr int kHeaders = 14 + 40;
    QByteArray b;
    b.append("BM");
    put32(b, quint32(kHeaders + rowSize * h));
    put32(b, 0);
    put32(b, kHeaders);
    put32(b, 40);
    put32(b, quint32(w));
    put32(b, quint32(h));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0); // no compression
    put32(b, quint32(rowSize * h));
    put32(b, 3780); // 96 pixels per inch
    put32(b, 3780);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const qsizetype start = b.size();
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            b.append(char(qBlue(c)));
            b.append(char(qGreen(c)));
            b.append(char(qRed(c)));
        }
        b.append(QByteArray(rowSize - (b.size() - start), '\0'));
    }
    return b;
}

// One gzip member (no name, no time stamp) holding data.
QByteArray gzipMember(const QByteArray& data)
{
    z_stream z{};
    constexpr int kGzipWindow = 15 + 16;
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        fail(QStringLiteral("zlib cannot start"));
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const auto written = qsizetype(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        fail(QStringLiteral("zlib cannot compress"));
    out.truncate(written);
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// The strip enlarged on a grid, each tile with its index above it.
QImage contactSheet(const Strip& s, const QImage& strip)
{
    constexpr int kLabel = 12;
    const int columns = strip.width() / s.width, rows = strip.height() / s.height;
    const int cellW = s.width * kSheetScale + 4, cellH = s.height * kSheetScale + 4 + kLabel;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(qRgb(224, 224, 224));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < columns * rows; ++i) {
        const int x = (i % columns) * cellW, y = (i / columns) * cellH;
        QImage tile = strip.copy((i % columns) * s.width, (i / columns) * s.height, s.width, s.height)
                          .convertToFormat(QImage::Format_ARGB32);
        for (int ty = 0; ty < tile.height(); ++ty)
            for (int tx = 0; tx < tile.width(); ++tx)
                if ((tile.pixel(tx, ty) & RGB_MASK) == (kKey & RGB_MASK))
                    tile.setPixel(tx, ty, qRgb(255, 255, 255));
        p.setPen(Qt::black);
        p.drawText(QRect(x, y, cellW, kLabel), Qt::AlignCenter, QString::number(i));
        p.drawImage(QRect(x + 2, y + kLabel + 2, s.width * kSheetScale, s.height * kSheetScale), tile);
        p.setPen(qRgb(160, 160, 160));
        p.drawRect(x + 1, y + kLabel + 1, s.width * kSheetScale + 1, s.height * kSheetScale + 1);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    // No window is opened; the platform plugin only backs fonts and images.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && !(args.size() == 5 && args[3] == u"--sheet")) {
        std::fputs("usage: make_strips MANIFEST OUTDIR [--sheet DIR]\n", stderr);
        return 2;
    }
    try {
        const std::vector<Strip> strips = readManifest(args[1]);
        QDir().mkpath(args[2]);
        if (args.size() == 5)
            QDir().mkpath(args[4]);
        for (const Strip& s : strips) {
            const QImage strip = buildStrip(s);
            writeFile(QDir(args[2]).filePath(s.name), gzipMember(bitmapFile(strip)));
            if (args.size() == 5 && !contactSheet(s, strip).save(QDir(args[4]).filePath(s.name + ".png")))
                fail(QStringLiteral("cannot write the sheet of %1").arg(s.name));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_strips: %s\n", e.what());
        return 1;
    }
    return 0;
}
