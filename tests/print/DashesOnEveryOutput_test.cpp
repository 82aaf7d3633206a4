// A dashed frame line is as long on paper as on the screen: its pattern is
// one of screen pixels at 96 dpi, scaled to the device. Measured in the
// renderings (the preview window at 96 dpi; the printout of queues of 96,
// 300 and 600 dpi; the PDF export rasterised at the same resolutions), the
// dashes and their period are the same in millimetres everywhere.

#include "EveryOutput.h"

#include "Canvas.h"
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
