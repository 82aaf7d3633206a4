// A dashed frame line is as long on paper as on the screen: its pattern is
// one of screen pixels at 96 dpi, scaled to the device. Measured in the
// renderings (the preview window at 96 dpi; the printout of queues of 96,
// 300 and 600 dpi; the PDF export rasterised at the same resolutions), the
// dashes and their period are the same in millimetres everywhere.

#include "EveryOutput.h"

#include "Canvas.h"
#include "zdClass_shape.h"
#include "zdPrinter.h"

#include <cmath>

using printtest::EveryOutput;

namespace {

constexpr int kLineLeft = 40, kLineLength = 600;

struct DashCase {
    const char* name;
    TzdFrameStyle style;
    plat::TPenStyle pen;
};

const DashCase kCases[] = {{"dash", fsDash, plat::psDash},
                           {"dot", fsDot, plat::psDot},
                           {"dashDot", fsDashDot, plat::psDashDot},
                           {"dashDotDot", fsDashDotDot, plat::psDashDotDot}};

int lineTop(int i) { return 100 + i * 60; }

double mm(double pixels, int dpi) { return pixels * 25.4 / dpi; }

// A queue like ZdA4 at another resolution, for one test; the printer list
// then knows it and has it current.
class ScopedQueue {
public:
    explicit ScopedQueue(int dpi) : m_name(QStringLiteral("ZdA4At%1").arg(dpi))
    {
        const QString folder = printtest::SandboxFolder();
        const QString ppd = folder + QStringLiteral("/%1.ppd").arg(m_name);
        const QString capture = folder + QStringLiteral("/capture/") + m_name;
        m_added = printtest::Run(QStringLiteral("sed 's/600/%1/g' '%2' > '%3' && mkdir -p '%4' && "
                                                "PATH=$PATH:/usr/sbin lpadmin -p %5 -E -v 'capture:%4' -P '%3'")
                                     .arg(dpi)
                                     .arg(QStringLiteral(SORVAMET_SOURCE_DIR "/tests/tools/cups-sandbox/ZdA4.ppd"), ppd,
                                          capture, m_name)) == 0;
        zdPrinters()->FillPrinters();
        zdPrinters()->SetPrinterIndex(zdPrinters()->IndexOf(m_name));
    }
    ~ScopedQueue()
    {
        printtest::Run(QStringLiteral("PATH=$PATH:/usr/sbin lpadmin -x %1").arg(m_name));
        zdPrinters()->FillPrinters();
        printtest::UseQueue("ZdA4");
    }
    bool Added() const { return m_added; }
    const QString& Name() const { return m_name; }

private:
    QString m_name;
    bool m_added = false;
};

struct Measured {
    double period = 0;  // millimetres from a dash's start to the next like it
    double longest = 0; // millimetres of the longest dash
    int dashes = 0;
};

bool dashInk(QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) < 192; }

// The dashes of the line drawn at screen row Top, in a picture at Dpi:
// along the row of the line that holds the most ink, leaving out the
// dashes at both ends.
Measured measure(const QImage& image, int top, int dpi)
{
    const double k = dpi / 96.0;
    const int x0 = int(std::ceil(kLineLeft * k)) + 2, x1 = int((kLineLeft + kLineLength) * k) - 2;
    int bestRow = -1, bestInk = 0;
    for (int y = int(top * k) - 8; y <= int(top * k) + 8; ++y) {
        int ink = 0;
        for (int x = x0; x <= x1; ++x)
            ink += dashInk(image.pixel(x, y));
        if (ink > bestInk) {
            bestInk = ink;
            bestRow = y;
        }
    }
    Measured m;
    if (bestRow < 0)
        return m;
    std::vector<std::pair<int, int>> runs;
    for (int x = x0; x <= x1; ++x) {
        if (!dashInk(image.pixel(x, bestRow)))
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({x, 1});
    }
    if (runs.size() < 4)
        return m;
    runs.erase(runs.begin());
    runs.pop_back();
    int longest = 0;
    for (const auto& r : runs)
        longest = std::max(longest, r.second);
    // The long dashes: one a period.
    std::vector<int> starts;
    std::vector<int> lengths;
    for (const auto& r : runs)
        if (r.second * 10 >= longest * 6) {
            starts.push_back(r.first);
            lengths.push_back(r.second);
        }
    if (starts.size() < 2)
        return m;
    std::sort(lengths.begin(), lengths.end());
    m.dashes = int(starts.size());
    m.period = mm(double(starts.back() - starts.front()) / double(starts.size() - 1), dpi);
    m.longest = mm(lengths[lengths.size() / 2], dpi);
    return m;
}

class DashesOnEveryOutput : public SandboxTest {};

// What a rendering holds along a straight line from A to B (device pixels).
struct AlongTheLine {
    double period = 0;    // millimetres from a dash's start to the next
    double longest = 0;   // millimetres of the median dash
    double thickness = 0; // millimetres across the line: its ink over its length
    int dashes = 0;
};

AlongTheLine measureAlong(const QImage& image, QPointF a, QPointF b, int dpi)
{
    auto dark = [&](double x, double y) {
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        if (!image.valid(ix, iy))
            return 0.0;
        const QRgb p = image.pixel(ix, iy);
        return 1.0 - std::min({qRed(p), qGreen(p), qBlue(p)}) / 255.0;
    };
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    const QPointF dir = d / length, across(-dir.y(), dir.x());
    const double reach = std::max(3.0, 0.5 * dpi / 25.4); // half a millimetre either side
    const double from = length * 0.05, to = length * 0.95, step = 0.25;
    // Where along the line ink lies, and the runs of it.
    std::vector<std::pair<double, double>> runs;
    for (double t = from; t <= to; t += step) {
        double most = 0;
        for (double o = -reach; o <= reach; o += 0.5) {
            const QPointF p = a + dir * t + across * o;
            most = std::max(most, dark(p.x(), p.y()));
        }
        if (most < 0.5)
            continue;
        if (!runs.empty() && runs.back().second + step * 1.5 >= t)
            runs.back().second = t;
        else
            runs.push_back({t, t});
    }
    AlongTheLine m;
    if (runs.size() < 4)
        return m;
    runs.erase(runs.begin());
    runs.pop_back();
    // The ink of the pixels over the whole runs, over their length.
    double inked = 0, ink = 0;
    for (const auto& r : runs)
        inked += r.second - r.first + step;
    const QRectF box = QRectF(a, b).normalized().adjusted(-reach - 2, -reach - 2, reach + 2, reach + 2);
    for (int y = int(box.top()); y <= int(box.bottom()); ++y)
        for (int x = int(box.left()); x <= int(box.right()); ++x) {
            const QPointF c = QPointF(x + 0.5, y + 0.5) - a;
            const double t = c.x() * dir.x() + c.y() * dir.y(), o = c.x() * across.x() + c.y() * across.y();
            if (std::abs(o) > reach)
                continue;
            for (const auto& r : runs)
                if (t >= r.first - step / 2 && t <= r.second + step / 2) {
                    ink += dark(x, y);
                    break;
                }
        }
    std::vector<double> lengths;
    for (const auto& r : runs)
        lengths.push_back(r.second - r.first + step);
    std::sort(lengths.begin(), lengths.end());
    m.dashes = int(runs.size());
    m.period = mm((runs.back().first - runs.front().first) / double(runs.size() - 1), dpi);
    m.longest = mm(lengths[lengths.size() / 2], dpi);
    m.thickness = mm(ink / inked, dpi);
    return m;
}

} // namespace

TEST_F(DashesOnEveryOutput, DashesAreAsLongInMillimetresAtEveryResolution)
{
    if (!printtest::HavePoppler())
        GTEST_SKIP() << "pdftoppm is missing";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    printtest::UseQueue("ZdA4");
    EveryOutput page;
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        TzdMemoView* m = page.memo(kLineLeft, lineTop(i), kLineLength, 30, QString());
        m->Frame()->Typ = {ftTop};
        m->Frame()->SetStyle(kCases[i].style);
        m->Frame()->SetWidth(1);
    }
    page.Finish();
    auto form = page.Preview();

    struct Rendering {
        std::string output;
        int dpi;
        QImage image;
    };
    std::vector<Rendering> renderings;
    renderings.push_back({"preview", 96, EveryOutput::Shown(*form)});
    for (int dpi : {96, 300, 600}) {
        // The part of the page that holds the lines.
        const int w = (kLineLeft + kLineLength + 20) * dpi / 96, h = (lineTop(int(std::size(kCases))) + 20) * dpi / 96;
        if (dpi == 600) {
            renderings.push_back({"printer", dpi, page.Printed(*form, QStringLiteral("ZdA4"), dpi, w, h)});
        } else {
            ScopedQueue queue(dpi);
            ASSERT_TRUE(queue.Added());
            ASSERT_EQ(zdPrinters()->CurrentPrinter()->Name(), queue.Name());
            renderings.push_back({"printer", dpi, page.Printed(*form, queue.Name(), dpi, w, h)});
        }
        renderings.push_back({"PDF", dpi, page.Exported(*form, ui, dpi, w, h)});
    }

    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const std::vector<int>& pattern = plat::PenDashPattern(kCases[i].pen);
        int period = 0, longest = 0;
        for (size_t k = 0; k < pattern.size(); ++k) {
            period += pattern[k];
            if (k % 2 == 0)
                longest = std::max(longest, pattern[k]);
        }
        for (const Rendering& r : renderings) {
            SCOPED_TRACE(std::string(kCases[i].name) + " in the " + r.output + " at " + std::to_string(r.dpi) + " dpi");
            ASSERT_FALSE(r.image.isNull());
            const Measured m = measure(r.image, lineTop(i), r.dpi);
            ASSERT_GE(m.dashes, 5);
            // A dash may gain or lose a pixel's part at each end; the period
            // is an average over many.
            EXPECT_NEAR(m.period, mm(period, 96), 0.12);
            EXPECT_NEAR(m.longest, mm(longest, 96), mm(1.5, r.dpi) + 0.05);
        }
    }
}

// A dashed diagonal at 45 degrees, one pixel wide: its dashes are as long
// along the line, and the line as thick, on the screen, on paper and in
// the PDF.
TEST_F(DashesOnEveryOutput, ADashedDiagonalIsTheSameOnEveryOutput)
{
    if (!printtest::HavePoppler())
        GTEST_SKIP() << "pdftoppm is missing";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    printtest::UseQueue("ZdA4");
    EveryOutput page;
    constexpr int kLeft = 40, kTop = 40, kSide = 400;
    auto* line = new TzdLineView(page.band);
    line->SetName(QStringLiteral("Line1"));
    line->SetBounds(kLeft, kTop, kSide, kSide);
    line->Diagonal = true;
    line->Frame()->SetStyle(fsDash);
    line->Frame()->SetWidth(1);
    page.Finish();
    auto form = page.Preview();

    constexpr int kDpi = 600;
    const int side = (kLeft + kSide + 20) * kDpi / 96;
    struct Rendering {
        std::string output;
        int dpi;
        QImage image;
    };
    const std::vector<Rendering> renderings = {
        {"preview", 96, EveryOutput::Shown(*form)},
        {"printer", kDpi, page.Printed(*form, QStringLiteral("ZdA4"), kDpi, side, side)},
        {"PDF", kDpi, page.Exported(*form, ui, kDpi, side, side)},
    };
    std::vector<AlongTheLine> measured;
    for (const Rendering& r : renderings) {
        SCOPED_TRACE(r.output);
        ASSERT_FALSE(r.image.isNull());
        const double k = r.dpi / 96.0;
        measured.push_back(measureAlong(r.image, QPointF(kLeft * k, kTop * k),
                                        QPointF((kLeft + kSide) * k, (kTop + kSide) * k), r.dpi));
    }
    const AlongTheLine& pdf = measured[2];
    // The pen's pattern runs along the line, as a line of any direction.
    const std::vector<int>& pattern = plat::PenDashPattern(plat::psDash);
    EXPECT_NEAR(pdf.period, mm(pattern[0] + pattern[1], 96), 0.12);
    EXPECT_NEAR(pdf.longest, mm(pattern[0], 96), 0.15);
    for (size_t i = 0; i < renderings.size(); ++i) {
        const Rendering& r = renderings[i];
        SCOPED_TRACE(r.output + " against the PDF");
        ASSERT_GE(measured[i].dashes, 5);
        EXPECT_NEAR(measured[i].period, pdf.period, 0.12);
        EXPECT_NEAR(measured[i].longest, pdf.longest, mm(1.5, r.dpi) + 0.1);
        // A pixel's worth either way at the rendering's resolution.
        EXPECT_NEAR(measured[i].thickness, pdf.thickness, mm(1, r.dpi) + 0.03);
    }
}
