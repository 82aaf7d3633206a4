/*
 * Reads the print server's queue list and one queue's capabilities, each inside RunServerCall so
 * that a server that stops answering costs seconds, not minutes. ListPrinters and QueryPrinter
 * give the worker a shared_ptr to a result it fills, and read it only after a true return; after a
 * false the worker may still be writing into it. queryDest fetches the destination and its info,
 * then runs the readers in order: papers first, because defaultPaperIndex indexes into them, then
 * bins, sides, orientation and resolution. Papers and trays take the platform's numbers where a
 * size or source matches, else numbers counted up from kFirstOwnPaper or kFirstOwnBin.
 */
#include "Printers.h"

#include "PrintServer_p.h"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace plat {

namespace {

// Carries the count because cupsFreeDests needs the number of entries cupsGetDests2 returned.
struct DestsDeleter {
    int count;
    void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};
// cupsGetNamedDest gives a single destination, freed as a list of one.
struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct InfoDeleter {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// Trays with a platform number of their own; "auto" is the automatic bin.
struct SourceNumber {
    const char* key;
    int number;
};
// Keys are IPP media-source keywords; any other keyword gets 0 from sourceNumber, and readBins
// then gives it a number of its own.
constexpr SourceNumber kSourceNumbers[] = {
    {"auto", DMBIN_AUTO},          {"top", DMBIN_UPPER},        {"bottom", DMBIN_LOWER},
    {"middle", DMBIN_MIDDLE},      {"manual", DMBIN_MANUAL},    {"envelope", DMBIN_ENVELOPE},
    {"large-capacity", DMBIN_LARGECAPACITY},
};

int sourceNumber(const QByteArray& key)
{
    for (const SourceNumber& s : kSourceNumbers)
        if (key == s.key)
            return s.number;
    return 0;
}

// "tray-2" -> "Tray 2" when the server has no localised name.
QString displayName(const char* localized, const QByteArray& key)
{
    // A server that returns the keyword itself as its localisation is treated like one that has
    // none.
    QString name = localized && *localized && key != localized ? QString::fromUtf8(localized)
                                                                 : QString::fromUtf8(key).replace(u'-', u' ');
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// Tries the PWG table's short name first, then the server's localised name, and falls back to the
// raw media keyword.
QString paperName(cups_dest_t* dest, cups_dinfo_t* info, cups_size_t& size)
{
    // The short names users know ("A4", "Letter") where the size has one.
    if (pwg_media_t* pwg = pwgMediaForPWG(size.media); pwg && pwg->ppd)
        return QString::fromUtf8(pwg->ppd);
    if (const char* name = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size))
        return QString::fromUtf8(name);
    return QString::fromUtf8(size.media);
}

void readPapers(cups_dest_t* dest, cups_dinfo_t* info, PrinterCapabilities& caps)
{
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    int own = kFirstOwnPaper;
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        // Skips entries that could not be read or that name no size.
        if (size.width <= 0 || size.length <= 0)
            continue;
        PrinterPaper paper;
        paper.Key = size.media;
        // The first entry of a medium is kept with its margins; later ones of the same key are
        // dropped.
        if (std::any_of(caps.Papers.begin(), caps.Papers.end(), [&](const PrinterPaper& p) { return p.Key == paper.Key; }))
            continue; // the same medium with other margins
        paper.Name = paperName(dest, info, size);
        paper.Width = size.width;
        paper.Height = size.length;
        paper.Left = size.left;
        paper.Right = size.right;
        paper.Top = size.top;
        paper.Bottom = size.bottom;
        // Hundredths of a millimetre to tenths, the unit of the paper table (FindPaperInfo's A4 is
        // scaled by 10 below): A4's 21000 x 29700 becomes 2100 x 2970.
        paper.Number = PaperNumberForSize(int(std::lround(size.width / 10.0)), int(std::lround(size.length / 10.0)));
        // A size the table lacks, or whose number an earlier paper already took, gets the next own
        // number, so two papers never share a table number.
        if (paper.Number == 0 || caps.FindPaper(paper.Number))
            paper.Number = own++;
        caps.Papers.push_back(paper);
    }
    // Keeps Papers non-empty, which lets defaultPaperIndex fall back to index 0; the A4 entry has
    // no margins.
    if (caps.Papers.empty()) {
        const TPaperInfo* a4 = FindPaperInfo(DMPAPER_A4);
        caps.Papers.push_back({DMPAPER_A4, QStringLiteral("A4"), QByteArrayLiteral("iso_a4_210x297mm"),
                               a4->Width * 10, a4->Height * 10, 0, 0, 0, 0});
    }
}

int defaultPaperIndex(cups_dest_t* dest, cups_dinfo_t* info, const PrinterCapabilities& caps)
{
    // Matches within 100 hundredths, 1 mm, on each side; the first paper in the printer's order
    // wins.
    auto bySize = [&](int width, int height) {
        for (size_t i = 0; i < caps.Papers.size(); ++i)
            if (std::abs(caps.Papers[i].Width - width) <= 100 && std::abs(caps.Papers[i].Height - height) <= 100)
                return int(i);
        return -1;
    };
    // The collection default names the size the queue is set to; the plain
    // media default may follow the server's locale instead.
    if (ipp_attribute_t* col = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col")) {
        if (ipp_t* media = ippGetCollection(col, 0)) {
            if (ipp_attribute_t* sizeAttr = ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION)) {
                ipp_t* size = ippGetCollection(sizeAttr, 0);
                ipp_attribute_t* x = ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER);
                ipp_attribute_t* y = ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER);
                // IPP gives these dimensions in hundredths of a millimetre, the unit of Papers.
                if (x && y) {
                    const int i = bySize(ippGetInteger(x, 0), ippGetInteger(y, 0));
                    if (i >= 0)
                        return i;
                }
            }
        }
    }
    cups_size_t size{};
    // Falls back to matching the default medium's keyword against the papers' keys.
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        for (size_t i = 0; i < caps.Papers.size(); ++i)
            if (caps.Papers[i].Key == size.media)
                return int(i);
    }
    // Nothing matched: the first paper, always present after readPapers.
    return 0;
}

QByteArray defaultKeyword(cups_dest_t* dest, cups_dinfo_t* info, const char* name)
{
    // Options stored with the destination take precedence over the server's default; empty when
    // neither names a value.
    if (const char* value = cupsGetOption(name, dest->num_options, dest->options))
        return value;
    if (ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, name))
        if (const char* value = ippGetString(attr, 0, nullptr))
            return value;
    return {};
}

void readBins(cups_dest_t* dest, cups_dinfo_t* info, PrinterCapabilities& caps)
{
    ipp_attribute_t* supported = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source");
    const int count = supported ? ippGetCount(supported) : 0;
    int own = kFirstOwnBin;
    for (int i = 0; i < count; ++i) {
        const QByteArray key = ippGetString(supported, i, nullptr);
        int number = sourceNumber(key);
        // DefaultBin already starts at DMBIN_AUTO and Bins leaves the automatic choice out.
        if (number == DMBIN_AUTO)
            continue; // the first entry of every bin list
        if (number == 0 || caps.FindBin(number))
            number = own++;
        const char* local = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, "media-source", key.constData());
        caps.Bins.push_back({number, displayName(local, key), key});
    }
    // When the default names no listed tray (such as "auto", skipped above), DefaultBin stays
    // DMBIN_AUTO.
    const QByteArray def = defaultKeyword(dest, info, "media-source");
    for (const PrinterBin& b : caps.Bins)
        if (b.Key == def)
            caps.DefaultBin = b.Number;
}

int duplexOf(const QByteArray& sides)
{
    if (sides == "two-sided-long-edge")
        return DMDUP_VERTICAL;
    if (sides == "two-sided-short-edge")
        return DMDUP_HORIZONTAL;
    return DMDUP_SIMPLEX;
}

void readSides(cups_dest_t* dest, cups_dinfo_t* info, PrinterCapabilities& caps)
{
    // CanDuplex is set when any supported keyword is a two-sided one.
    if (ipp_attribute_t* supported = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "sides"))
        for (int i = 0; i < ippGetCount(supported); ++i)
            if (duplexOf(ippGetString(supported, i, nullptr)) != DMDUP_SIMPLEX)
                caps.CanDuplex = true;
    // A one-sided or unknown default keyword yields simplex, as does a printer that cannot duplex.
    caps.DefaultDuplex = caps.CanDuplex ? duplexOf(defaultKeyword(dest, info, "sides")) : DMDUP_SIMPLEX;
}

// The queue's orientation-requested default: landscape (4) and reverse
// landscape (5) print across the paper, anything else along it.
void readOrientation(cups_dest_t* dest, cups_dinfo_t* info, PrinterCapabilities& caps)
{
    int value = 0;
    // The option is text; a non-number parses as 0 and so gives portrait.
    if (const char* option = cupsGetOption("orientation-requested", dest->num_options, dest->options))
        value = QByteArray(option).toInt();
    else if (ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "orientation-requested"))
        if (ippGetValueTag(attr) == IPP_TAG_ENUM || ippGetValueTag(attr) == IPP_TAG_INTEGER)
            value = ippGetInteger(attr, 0);
    caps.DefaultOrientation = value == 4 || value == 5 ? poLandscape : poPortrait;
}

void readResolution(cups_dest_t* dest, cups_dinfo_t* info, PrinterCapabilities& caps)
{
    ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    if (!attr)
        attr = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    if (attr && ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        int x = ippGetResolution(attr, 0, &y, &units);
        // Dots per centimetre to per inch: 118 x 2.54 = 299.72, rounded to 300.
        if (units == IPP_RES_PER_CM) {
            x = int(std::lround(x * 2.54));
            y = int(std::lround(y * 2.54));
        }
        caps.DpiX = x;
        caps.DpiY = y;
    }
    // Also covers a resolution that reported zero or a negative value on either axis.
    if (caps.DpiX <= 0 || caps.DpiY <= 0) {
        constexpr int kPlainResolution = 300;
        caps.DpiX = caps.DpiY = kPlainResolution;
    }
}

} // namespace

// Linear search for the first paper with that number; the pointer is valid only while Papers is
// unchanged.
const PrinterPaper* PrinterCapabilities::FindPaper(int number) const
{
    for (const PrinterPaper& p : Papers)
        if (p.Number == number)
            return &p;
    return nullptr;
}

const PrinterBin* PrinterCapabilities::FindBin(int number) const
{
    for (const PrinterBin& b : Bins)
        if (b.Number == number)
            return &b;
    return nullptr;
}

namespace {

// Runs on the worker thread; copies what it needs into QStrings before the owner frees the
// server's list.
std::vector<PrinterEntry> listDests()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::unique_ptr<cups_dest_t, DestsDeleter> owner(dests, DestsDeleter{count});
    std::vector<PrinterEntry> list;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& d = dests[i];
        // Instances ("queue/instance") are skipped, leaving each queue once.
        if (d.instance)
            continue;
        PrinterEntry entry;
        entry.Name = QString::fromUtf8(d.name);
        entry.Location = QString::fromUtf8(cupsGetOption("printer-location", d.num_options, d.options));
        entry.IsDefault = d.is_default != 0;
        list.push_back(entry);
    }
    return list;
}

// queryDest fills either caps or error, never both.
struct Query {
    std::optional<PrinterCapabilities> caps;
    QString error;
};

void queryDest(const QByteArray& name, Query& q)
{
    // ServerErrorText runs here, on the worker, where libcups keeps the last error of this
    // thread's calls.
    std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest) {
        q.error = ServerErrorText();
        return;
    }
    std::unique_ptr<cups_dinfo_t, InfoDeleter> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info) {
        q.error = ServerErrorText();
        return;
    }
    PrinterCapabilities caps;
    readPapers(dest.get(), info.get(), caps);
    caps.DefaultPaper = defaultPaperIndex(dest.get(), info.get(), caps);
    readBins(dest.get(), info.get(), caps);
    readSides(dest.get(), info.get(), caps);
    readOrientation(dest.get(), info.get(), caps);
    readResolution(dest.get(), info.get(), caps);
    q.caps = std::move(caps);
}

} // namespace

// On success error is left untouched, so an empty list then means a server without queues.
std::vector<PrinterEntry> ListPrinters(QString* error)
{
    auto list = std::make_shared<std::vector<PrinterEntry>>();
    if (!RunServerCall([list](ServerCall&) { *list = listDests(); })) {
        if (error)
            *error = PrintServiceSilentText();
        return {};
    }
    // The worker has finished, so moving the result out cannot race with it.
    return std::move(*list);
}

// Lists all queues; a silent server gives an empty name, the same as no default.
QString DefaultPrinterName()
{
    for (const PrinterEntry& e : ListPrinters())
        if (e.IsDefault)
            return e.Name;
    return {};
}

std::optional<PrinterCapabilities> QueryPrinter(const QString& name, QString& error)
{
    auto query = std::make_shared<Query>();
    // The name is captured as its own UTF-8 copy because the call must own what it uses after a
    // false return.
    if (!RunServerCall([query, name = name.toUtf8()](ServerCall&) { queryDest(name, *query); })) {
        error = PrintServiceSilentText();
        return std::nullopt;
    }
    // Empty when caps came back; the server's message when queryDest stopped early.
    error = query->error;
    return std::move(query->caps);
}

// Any number other than the three known ones gives an empty keyword.
QByteArray SidesKeyword(int duplex)
{
    switch (duplex) {
    case DMDUP_SIMPLEX: return QByteArrayLiteral("one-sided");
    case DMDUP_VERTICAL: return QByteArrayLiteral("two-sided-long-edge");
    case DMDUP_HORIZONTAL: return QByteArrayLiteral("two-sided-short-edge");
    default: return {};
    }
}

} // namespace plat
