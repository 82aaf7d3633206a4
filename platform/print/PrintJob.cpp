/*
 * Turns painted pages, or raw bytes, into jobs on a CUPS print server, or painted pages into one
 * PDF file. PdfPrintJob paints each page into a PdfSegment; when no output file is given, a change
 * of job settings between pages starts a new segment with its own temporary PDF, and each segment
 * becomes one job. End finishes every segment and hands each file to submit, which runs sendJob as
 * a server call with a bounded wait; sendJob creates the job, streams the file in chunks and
 * cancels the job on failure. RawPrintJob gathers bytes in a temporary file and sends them
 * unchanged. A job not ended is aborted by its destructor.
 */
#include "PrintJob.h"

#include "Exceptions.h"
#include "Files.h"
#include "PrintServer_p.h"

#include <cups/cups.h>

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <vector>

namespace plat {

namespace {

// 65536 bytes per read from the data file and per write to the server.
constexpr qint64 kChunk = 64 * 1024;

// The form of every failure reported by the server: the printer name, then the text from
// ServerErrorText.
QString serverError(const QString& printer)
{
    return QStringLiteral("%1: %2").arg(printer, ServerErrorText());
}

// QTemporaryFile replaces the XXXXXX with a unique part, keeping the suffix after it; the file is
// removed when the pointer deletes it. An unopened file is never returned: the failure throws.
std::unique_ptr<QTemporaryFile> newTemporaryFile(const char* suffix)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zdPrint-XXXXXX") +
                                                 QLatin1String(suffix));
    if (!file->open())
        throw EPrinter(QStringLiteral("Cannot create a temporary file for printing: %1").arg(file->errorString()));
    return file;
}

// The job's options, as the server's option strings.
class Options {
public:
    // Copies below 1 become 1, and collation is named only for more than one copy. Width 2100 and
    // height 2970 with a non-empty Bin B give media-col={media-size={x-dimension=2100
    // y-dimension=2970} media-source=B}; with neither, no media-col is sent.
    explicit Options(const JobSettings& s)
    {
        const int copies = std::max(1, s.Copies);
        add("copies", QByteArray::number(copies));
        if (copies > 1)
            add("multiple-document-handling", s.Collate ? "separate-documents-collated-copies"
                                                        : "separate-documents-uncollated-copies");
        if (!s.Sides.isEmpty())
            add("sides", s.Sides);
        // The source travels inside the media collection: that is where the
        // server looks for it when it maps the job onto a driver's trays.
        QByteArray col;
        if (s.PaperWidth > 0 && s.PaperHeight > 0)
            col += "media-size={x-dimension=" + QByteArray::number(s.PaperWidth) +
                   " y-dimension=" + QByteArray::number(s.PaperHeight) + '}';
        if (!s.Bin.isEmpty())
            col += (col.isEmpty() ? "" : " ") + QByteArray("media-source=") + s.Bin;
        if (!col.isEmpty())
            add("media-col", '{' + col + '}');
    }
    // Frees the array built by cupsAddOption; copying is deleted so it is freed once.
    ~Options() { cupsFreeOptions(m_count, m_options); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    int count() const { return m_count; }
    cups_option_t* options() const { return m_options; }

private:
    void add(const char* name, const QByteArray& value)
    {
        // cupsAddOption may move the array and returns the new count, so both members are updated
        // together.
        m_count = cupsAddOption(name, value.constData(), m_count, &m_options);
    }
    int m_count = 0;
    cups_option_t* m_options = nullptr;
};

// Frees whatever sendJob got, on each of its returns, info before dest.
struct DestHolder {
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    ~DestHolder()
    {
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
    }
};

// Sends one file as one job, on the thread of a server call: false and the
// reason when it fails. The file is opened before the server is asked, so
// that the data stays with the call whatever happens to the caller's file.
bool sendJob(ServerCall& call, const QString& printer, const QString& title, const QString& dataFile,
             const char* format, const JobSettings& settings, QString& error)
{
    QFile data(dataFile);
    if (!data.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(printer, data.errorString());
        return false;
    }
    DestHolder h;
    const QByteArray name = printer.toUtf8();
    h.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!h.dest) {
        error = serverError(printer);
        return false;
    }
    h.info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, h.dest);
    const Options options(settings);
    const QByteArray jobTitle = title.toUtf8();
    int jobId = 0;
    // Abandoned is checked before the job is created, so a call given up by its waiter leaves no
    // job on the server.
    call.Progressed();
    if (call.Abandoned())
        return false;
    // Statuses above IPP_STATUS_OK_EVENTS_COMPLETE are errors; the whole successful range passes.
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, h.dest, h.info, &jobId, jobTitle.constData(), options.count(),
                          options.options()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        error = serverError(printer);
        return false;
    }
    // Used only once the job exists: it is cancelled so that no partial job stays queued.
    auto fail = [&] {
        error = serverError(printer);
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, h.dest, jobId);
        return false;
    };
    call.Progressed();
    // The last argument marks this as the job's last document; HTTP_STATUS_CONTINUE means the
    // server waits for the data.
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, h.dest, h.info, jobId, jobTitle.constData(), format, 0, nullptr, 1) !=
        HTTP_STATUS_CONTINUE)
        return fail();
    std::vector<char> buffer(kChunk);
    for (;;) {
        const qint64 n = data.read(buffer.data(), kChunk);
        // On a read error or an abandoned call the open document request is closed before the job
        // is cancelled.
        if (n < 0 || call.Abandoned()) {
            cupsFinishDestDocument(CUPS_HTTP_DEFAULT, h.dest, h.info);
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, h.dest, jobId);
            error = QStringLiteral("%1: %2").arg(printer, data.errorString());
            return false;
        }
        // End of file: all data has been written.
        if (n == 0)
            break;
        call.Progressed();
        // A failed write also closes the document request first, then fail cancels the job.
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), size_t(n)) != HTTP_STATUS_CONTINUE) {
            cupsFinishDestDocument(CUPS_HTTP_DEFAULT, h.dest, h.info);
            return fail();
        }
    }
    call.Progressed();
    // Only here does the server report the status of the whole document.
    if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, h.dest, h.info) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return fail();
    return true;
}

// One job with a bounded wait: a server that does not answer fails it
// with that message (the data was flushed by the caller).
bool submit(const QString& printer, const QString& title, const QString& dataFile, const char* format,
            const JobSettings& settings, QString& error)
{
    // The outcome is shared and the lambda copies its other arguments, so nothing the call touches
    // belongs to this frame.
    struct Outcome {
        bool sent = false;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool answered = RunServerCall([=](ServerCall& call) {
        outcome->sent = sendJob(call, printer, title, dataFile, format, settings, outcome->error);
    });
    // Without an answer the outcome is not read; the error names the silent service instead.
    if (!answered) {
        error = QStringLiteral("%1: %2").arg(printer, PrintServiceSilentText());
        return false;
    }
    error = outcome->error;
    return outcome->sent;
}

// The page is described portrait plus an orientation: 297 by 210 gives a 210 by 297 size turned
// landscape, and a square counts as portrait. ExactMatch keeps the size from being snapped to a
// nearby standard one, and zero margins put the painter's origin at the paper corner.
QPageLayout pageLayout(const PageGeometry& page)
{
    const bool landscape = page.Width > page.Height;
    const QSizeF portrait = landscape ? QSizeF(page.Height, page.Width) : QSizeF(page.Width, page.Height);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

// ---------------------------------------------------------------- PDF jobs

// One PDF: a job of its own, or the whole output file.
struct PdfSegment {
    JobSettings settings;
    // Declared before writer and painter so it outlives both; it is kept after finish for sending
    // or committing.
    std::unique_ptr<QIODevice> file; // a temporary file, or the save file
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    int pages = 0;

    // Ending the painter completes the PDF in the file before the writer is deleted.
    void finish()
    {
        if (painter && painter->isActive())
            painter->end();
        painter.reset();
        writer.reset();
    }
};

struct PdfPrintJob::Impl {
    QString printer, title, outputFile;
    std::vector<PdfSegment> segments;
    // True between BeginPage and the matching EndPage.
    bool pageOpen = false;
    // Set by End or Abort, so the destructor does not abort a finished job.
    bool ended = false;

    // With an output file a QSaveFile writes aside and replaces the target only when committed.
    // errno is read right after the failed open, before other calls can change it. On a throw no
    // segment is added. The returned reference is valid until the next push_back.
    PdfSegment& newSegment(const JobSettings& settings, const PageGeometry& page)
    {
        PdfSegment seg;
        seg.settings = settings;
        if (outputFile.isEmpty()) {
            seg.file = newTemporaryFile(".pdf");
        } else {
            auto save = std::make_unique<QSaveFile>(outputFile);
            if (!save->open(QIODevice::WriteOnly)) {
                const int osError = errno;
                EPrinter e(QStringLiteral("Cannot create file \"%1\": %2").arg(outputFile, save->errorString()));
                e.setFileError(outputFile, osError);
                throw e;
            }
            seg.file = std::move(save);
        }
        seg.writer = std::make_unique<QPdfWriter>(seg.file.get());
        seg.writer->setResolution(page.Dpi);
        seg.writer->setTitle(title);
        seg.writer->setCreator(QStringLiteral("Sorvamet"));
        seg.writer->setPageLayout(pageLayout(page));
        seg.painter = std::make_unique<QPainter>();
        if (!seg.painter->begin(seg.writer.get()))
            throw EPrinter(QStringLiteral("Cannot start the print document"));
        segments.push_back(std::move(seg));
        return segments.back();
    }

    // cancelWriting leaves an existing output file untouched; clearing deletes the temporary
    // files.
    void discard()
    {
        for (PdfSegment& s : segments) {
            s.finish();
            if (auto* save = qobject_cast<QSaveFile*>(s.file.get()))
                save->cancelWriting();
        }
        segments.clear();
        pageOpen = false;
    }
};

PdfPrintJob::PdfPrintJob(const QString& printer, const QString& title, const QString& outputFile)
    : d(std::make_unique<Impl>())
{
    d->printer = printer;
    d->title = title;
    d->outputFile = outputFile;
}

PdfPrintJob::~PdfPrintJob()
{
    if (!d->ended)
        Abort();
}

// Pages 1 and 2 with settings A and page 3 with settings B give two segments, so two jobs, without
// an output file, and one segment with it.
QPainter* PdfPrintJob::BeginPage(const JobSettings& settings, const PageGeometry& page)
{
    if (d->pageOpen)
        EndPage();
    PdfSegment* seg = d->segments.empty() ? nullptr : &d->segments.back();
    // A file holds the whole document; job settings only split what goes to the server.
    const bool newJob = !seg || (d->outputFile.isEmpty() && !(seg->settings == settings));
    if (newJob) {
        if (seg)
            seg->finish();
        seg = &d->newSegment(settings, page);
    } else {
        // The layout is set before newPage so the new page takes this size; the first page already
        // exists once the painter has begun.
        seg->writer->setPageLayout(pageLayout(page));
        if (seg->pages > 0)
            seg->writer->newPage();
    }
    QPainter& p = *seg->painter;
    // Each page starts from the bare device: Dpi 600 and OriginX 5 mm translate by 5 × 600 / 25.4
    // ≈ 118.1 units.
    p.resetTransform();
    p.setClipping(false);
    const double unitsPerMm = page.Dpi / 25.4;
    p.translate(page.OriginX * unitsPerMm, page.OriginY * unitsPerMm);
    d->pageOpen = true;
    return &p;
}

void PdfPrintJob::EndPage()
{
    if (!d->pageOpen)
        return;
    d->pageOpen = false;
    // The count goes to the segment the open page was painted in, always the last.
    ++d->segments.back().pages;
}

bool PdfPrintJob::End(QString& error)
{
    EndPage();
    d->ended = true;
    // Every PDF is completed before any file is committed or sent.
    for (PdfSegment& s : d->segments)
        s.finish();
    bool ok = true;
    if (!d->outputFile.isEmpty()) {
        if (!d->segments.empty()) {
            // With an output file BeginPage never adds a second segment, so the front one holds
            // the save file; without pages there is no file to commit.
            auto* save = static_cast<QSaveFile*>(d->segments.front().file.get());
            if (const QString reason = commitSaveFile(*save); !reason.isEmpty()) {
                error = QStringLiteral("Cannot write file \"%1\": %2").arg(d->outputFile, reason);
                ok = false;
            }
        }
    } else {
        for (PdfSegment& s : d->segments) {
            auto* file = static_cast<QFileDevice*>(s.file.get());
            if (!file->flush() || file->error() != QFileDevice::NoError) {
                // A document cut short (a full disk) is not sent at all.
                error = QStringLiteral("Cannot write the print data: %1").arg(file->errorString());
                ok = false;
                break;
            }
            // A segment whose page was never ended is not sent; the first failure stops the rest.
            if (s.pages > 0 && !submit(d->printer, d->title, file->fileName(), CUPS_FORMAT_PDF, s.settings, error)) {
                ok = false;
                break;
            }
        }
    }
    // Deletes the temporary files, so the counts read 0 afterwards.
    d->segments.clear();
    return ok;
}

void PdfPrintJob::Abort()
{
    d->ended = true;
    d->discard();
}

int PdfPrintJob::PageCount() const
{
    int n = 0;
    for (const PdfSegment& s : d->segments)
        n += s.pages;
    return n;
}

// One job per segment, each sent by End if it counted a page.
int PdfPrintJob::JobCount() const { return int(d->segments.size()); }

// ---------------------------------------------------------------- raw jobs

struct RawPrintJob::Impl {
    QString printer, title;
    std::unique_ptr<QTemporaryFile> file;
    bool ended = false;
};

RawPrintJob::RawPrintJob(const QString& printer, const QString& title) : d(std::make_unique<Impl>())
{
    d->printer = printer;
    d->title = title;
}

RawPrintJob::~RawPrintJob()
{
    if (!d->ended)
        Abort();
}

void RawPrintJob::Write(const QByteArray& bytes)
{
    // The file is made on the first write, so a job that writes nothing creates none.
    if (!d->file)
        d->file = newTemporaryFile(".prn");
    if (d->file->write(bytes) != bytes.size())
        throw EPrinter(QStringLiteral("Cannot write the print data: %1").arg(d->file->errorString()));
}

bool RawPrintJob::End(QString& error)
{
    d->ended = true;
    if (!d->file)
        return true; // nothing was written: there is nothing to print
    if (!d->file->flush() || d->file->error() != QFileDevice::NoError) {
        error = QStringLiteral("Cannot write the print data: %1").arg(d->file->errorString());
        d->file.reset();
        return false;
    }
    // Raw data carries no job settings, so the defaults are sent.
    const bool ok = submit(d->printer, d->title, d->file->fileName(), CUPS_FORMAT_RAW, JobSettings{}, error);
    d->file.reset();
    return ok;
}

void RawPrintJob::Abort()
{
    d->ended = true;
    // Deleting the temporary file drops what was written.
    d->file.reset();
}

} // namespace plat
