// Every picture reader (bitmaps of every kind, run-length coded ones among
// them, icons, PNG, JPEG, metafiles) with each field of its header that
// gives a size, a count or a place damaged to a large value: the picture is
// refused with the reader's message or drawn, and either costs the work and
// memory of the file's bytes, not of what the damaged field claims. The
// pictures are read in a child process whose address space is bounded, so
// that a reader reaching for gigabytes fails there (under the sanitizers it
// aborts); its work is counted by the rows it asks about (every 64th row).

#include "Canvas.h"
#include "Exceptions.h"
#include "GfxTestUtil.h"
#include "Graphics.h"
#include "../PictureFormats.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace plat;

namespace {

enum class Order { Little, Big };

struct Field {
    const char* name;
    qsizetype at; // from the start of the file
    int bytes;
    Order order = Order::Little;
};

struct Reader {
    std::string name;
    QByteArray file;
    std::vector<Field> fields;
    bool png = false; // the header's checksum follows the damage
};

quint32 fieldValue(const QByteArray& b, const Field& f)
{
    quint32 v = 0;
    for (int i = 0; i < f.bytes; ++i) {
        const int shift = f.order == Order::Little ? 8 * i : 8 * (f.bytes - 1 - i);
        v |= quint32(quint8(b[f.at + i])) << shift;
    }
    return v;
}

void putField(QByteArray& b, const Field& f, quint32 v)
{
    for (int i = 0; i < f.bytes; ++i) {
        const int shift = f.order == Order::Little ? 8 * i : 8 * (f.bytes - 1 - i);
        b[f.at + i] = char((v >> shift) & 0xFF);
    }
}

// Large values of a field of that width: its top, its sign bit, and the
// top byte alone changed (a height of 23 read as 0x7F000017).
std::vector<quint32> largeValues(const Field& f, quint32 original)
{
    switch (f.bytes) {
    case 1: return {0xFF, 0x80};
    case 2: return {0xFFFF, 0x8000, 0x7FFF, 0x7F00u | (original & 0xFF)};
    default:
        return {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x7F000000u | (original & 0xFFFFFF), 0x00FFFFFFu, 0xFFFFu,
                0x10000u};
    }
}

std::vector<Field> infoBitmapFields()
{
    return {{"file size", 2, 4},   {"pixel offset", 10, 4}, {"header size", 14, 4}, {"width", 18, 4},
            {"height", 22, 4},     {"bits", 28, 2},         {"pixel bytes", 34, 4}, {"colours used", 46, 4}};
}

std::vector<Field> coreBitmapFields()
{
    return {{"file size", 2, 4}, {"pixel offset", 10, 4}, {"width", 18, 2}, {"height", 20, 2}, {"bits", 24, 2}};
}

std::vector<Field> iconFields()
{
    return {{"entries", 4, 2},         {"entry width", 6, 1},     {"entry height", 7, 1},
            {"entry bits", 12, 2},     {"entry bytes", 14, 4},    {"entry offset", 18, 4},
            {"bitmap width", 26, 4},   {"bitmap height", 30, 4},  {"bitmap pixel bytes", 42, 4}};
}

std::vector<Field> jpegFields(const QByteArray& b)
{
    qsizetype sof = b.indexOf(QByteArray::fromHex("FFC0"));
    if (sof < 0)
        sof = b.indexOf(QByteArray::fromHex("FFC2"));
    return {{"frame height", sof + 5, 2, Order::Big}, {"frame width", sof + 7, 2, Order::Big},
            {"frame length", sof + 2, 2, Order::Big}};
}

std::vector<Field> emfFields()
{
    return {{"bounds left", 8, 4},   {"bounds right", 16, 4}, {"bounds bottom", 20, 4}, {"frame right", 32, 4},
            {"frame bottom", 36, 4}, {"bytes", 48, 4},        {"records", 52, 4},       {"handles", 56, 2},
            {"device width", 72, 4}, {"device height", 76, 4}, {"first record size", 4, 4}};
}

std::vector<Field> wmfFields()
{
    return {{"box right", 10, 2}, {"box bottom", 12, 2}, {"units per inch", 14, 2}, {"file words", 28, 4},
            {"objects", 32, 2},   {"largest record", 34, 4}};
}

QByteArray dataFile(const char* name)
{
    QFile f(QStringLiteral(SORVAMET_TEST_DATA "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<Reader> readers()
{
    using namespace pictureformats;
    std::vector<Reader> out;
    for (const Format& f : bitmapFormats()) {
        const bool core = std::strstr(f.name, "core") != nullptr;
        out.push_back({std::string("bitmap ") + f.name, f.file, core ? coreBitmapFields() : infoBitmapFields()});
    }
    // A logo of a few rows run-length coded, as a drawing program writes one.
    const QImage logo = quarters(24, "wkkw").scaled(40, 23);
    out.push_back({"bitmap RLE8 logo", bitmapFile(logo, 8, BmpHeader::Info, BmpPixels::Rle), infoBitmapFields()});
    out.push_back({"bitmap RLE4 logo", bitmapFile(logo, 4, BmpHeader::Info, BmpPixels::Rle), infoBitmapFields()});
    for (const Format& f : pngFormats())
        out.push_back({std::string("PNG ") + f.name, f.file,
                       {{"width", 16, 4, Order::Big}, {"height", 20, 4, Order::Big}}, true});
    for (const Format& f : otherFormats()) {
        if (f.file.startsWith("\xFF\xD8"))
            out.push_back({f.name, f.file, jpegFields(f.file)});
        else
            out.push_back({f.name, f.file, iconFields()});
    }
    out.push_back({"EMF", dataFile("drawing.emf"), emfFields()});
    out.push_back({"EMF with text and bitmaps", dataFile("rich.emf"), emfFields()});
    out.push_back({"placeable WMF", dataFile("drawing.wmf"), wmfFields()});
    return out;
}

QByteArray damaged(const Reader& r, const Field& f, quint32 value)
{
    QByteArray b = r.file;
    putField(b, f, value);
    if (r.png) {
        const QByteArray ihdr = b.mid(12, 17);
        testpictures::putBigEndian(
            b, 29, quint32(crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()))));
    }
    return b;
}

// Rows a reader may ask about for a file of that many bytes: a picture
// within the readers' limit (65535 rows at the most) drawn whole, or the
// rows its bytes can hold (a run-length code fills at most 255 pixels).
quint64 mostQuestions(qsizetype bytes)
{
    constexpr quint64 kRowsPerQuestion = 64, kMostSide = 65535;
    return (kMostSide + quint64(bytes) * 128) / kRowsPerQuestion + 16;
}

// In the child: one line per input, "ok" or "FAIL <why>".
std::string readOne(const QByteArray& bytes)
{
    quint64 questions = 0;
    bool tooMany = false;
    const quint64 most = mostQuestions(bytes.size());
    ScopedDecodingHook hook([&] {
        if (++questions <= most)
            return true;
        tooMany = true;
        return false;
    });
    try {
        TPicture pic;
        pic.LoadFromBytes(bytes);
        QImage target = gfxtest::whiteImage(32, 32);
        {
            TCanvas canvas(&target);
            pic.Graphic()->Draw(canvas, 0, 0, 32, 32);
        }
        if (qint64(pic.Width()) * pic.Height() <= 4096 * 4096)
            (void)pic.Graphic()->ToImage();
    } catch (const Exception&) {
    } catch (const std::exception& e) {
        return std::string("FAIL foreign exception ") + e.what();
    }
    if (tooMany)
        return "FAIL asked about more than " + std::to_string(most * 64) + " rows";
    return "ok";
}

// The resident address space now, in bytes.
rlim_t addressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

} // namespace

TEST(DamagedHeaders, EveryReaderRefusesOrDrawsWithinTheCostOfTheFilesBytes)
{
    struct Case {
        std::string name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    for (const Reader& r : readers()) {
        ASSERT_FALSE(r.file.isEmpty()) << r.name;
        cases.push_back({r.name + ", undamaged", r.file});
        for (const Field& f : r.fields) {
            ASSERT_LE(f.at + f.bytes, r.file.size()) << r.name << " " << f.name;
            const quint32 original = fieldValue(r.file, f);
            for (quint32 v : largeValues(f, original))
                if (v != original)
                    cases.push_back({r.name + ", " + f.name + " 0x" + QByteArray::number(v, 16).toStdString(),
                                     damaged(r, f, v)});
        }
    }
    // Each case's name goes down the pipe before it is read, its outcome
    // after: a child that dies leaves the case it died on last.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        FILE* out = fdopen(pipeEnds[1], "w");
        // A gigabyte beyond what the process holds now: far above any of
        // these small files, far below what a damaged size would claim.
        // Read once (reading it allocates, so a second read differs), and
        // only the soft limit set: one above the hard limit is refused.
        constexpr rlim_t kHeadroom = rlim_t(1) << 30;
        const rlim_t held = addressSpace();
        rlimit bound{};
        bool bounded = held != 0 && getrlimit(RLIMIT_AS, &bound) == 0;
        if (bounded) {
            bound.rlim_cur = std::min(held + kHeadroom, bound.rlim_max);
            bounded = setrlimit(RLIMIT_AS, &bound) == 0;
        }
        if (!bounded) {
            std::fprintf(out, "FAIL no bound on the address space\n");
            std::fflush(out);
            _exit(2);
        }
        for (const Case& c : cases) {
            std::fprintf(out, "case %s\n", c.name.c_str());
            std::fflush(out);
            std::fprintf(out, "%s\n", readOne(c.bytes).c_str());
            std::fflush(out);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, qsizetype(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    QByteArray current = "(none)";
    int read = 0;
    for (const QByteArray& line : said.split('\n')) {
        if (line.startsWith("case ")) {
            current = line.mid(5);
        } else if (line == "ok") {
            ++read;
        } else if (!line.isEmpty()) {
            ADD_FAILURE() << current.toStdString() << ": " << line.toStdString();
            ++read;
        }
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the reader died (out of its bounded memory?) on " << current.toStdString();
    EXPECT_EQ(read, int(cases.size()));
}
