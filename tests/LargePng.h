#pragma once
// PNG pictures beyond the image reader's limit, made by the tests (too large
// to keep in the repository, and quick to make): one bit of grey a pixel,
// white with a black square over the middle third.

#include <QByteArray>

#include <zlib.h>

namespace testpictures {

inline QByteArray squarePng(int side)
{
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out;
        const quint32 n = quint32(data.size());
        for (int i = 3; i >= 0; --i)
            out += char((n >> (8 * i)) & 0xFF);
        const QByteArray body = QByteArray(type, 4) + data;
        out += body;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        for (int i = 3; i >= 0; --i)
            out += char((crc >> (8 * i)) & 0xFF);
        return out;
    };
    const int rowBytes = (side + 7) / 8, third = side / 3;
    QByteArray white(rowBytes + 1, char(0xFF)), middle(rowBytes + 1, char(0xFF));
    white[0] = middle[0] = 0; // no filter
    for (int x = third; x < 2 * third; ++x)
        middle[1 + x / 8] = char(quint8(middle[1 + x / 8]) & ~(0x80 >> (x % 8)));
    QByteArray raw;
    raw.reserve(qsizetype(side) * (rowBytes + 1));
    for (int y = 0; y < side; ++y)
        raw += y >= third && y < 2 * third ? middle : white;
    uLongf deflatedSize = compressBound(uLong(raw.size()));
    QByteArray deflated(qsizetype(deflatedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &deflatedSize,
                  reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 9) != Z_OK)
        return {};
    deflated.resize(qsizetype(deflatedSize));
    QByteArray header;
    for (const quint32 v : {quint32(side), quint32(side)})
        for (int i = 3; i >= 0; --i)
            header += char((v >> (8 * i)) & 0xFF);
    header += QByteArray::fromHex("0100000000"); // 1 bit, grey, deflate, adaptive, not interlaced
    return QByteArray::fromHex("89504E470D0A1A0A") + chunk("IHDR", header) + chunk("IDAT", deflated) +
           chunk("IEND", {});
}

// The smallest side whose pixels the reader does not hold at once.
inline constexpr int kBeyondTheReadersLimit = 8200;

} // namespace testpictures
