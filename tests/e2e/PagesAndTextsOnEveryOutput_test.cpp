// Pages and texts as a user gets them from the report list: "Tisk" in the
// main window, a template picked, "Náhled", the pages as the preview draws
// them, the preview's PDF button and its print button to the test queue.
// Each page's colour, frame and columns, and each text's ink, stand in the
// PDF and on the printout where the preview has them (poppler renders the
// PDF and the captured job at 96 dpi, one picture pixel a page pixel).

#include "ReportListSession.h"
#include "zdDrawText.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <map>
#include <type_traits>

namespace pages_and_texts {
namespace {

using namespace e2etest;
using namespace outputs;

constexpr int kDpi = 96;
constexpr int kInkTolerance = 4;   // pixels a text's ink edge may move between rasterisers
constexpr int kColorTolerance = 40; // per channel, of a patch's mean colour
constexpr double kPixelsPerMm = 3.77953;

// What came out of one session: the pages of each output, in colour.
struct Output {
    const char* name;
    QList<QImage> pages;
};

class EveryOutputSession : public ReportListSession {
protected:
    QStringList readers() const override { return {}; }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        shownInColour = true;
    }

    // The template previewed, exported and printed; the preview's pages,
    // the PDF's and the printout's. Empty when something did not come.
    std::vector<Output> outputsOf(const QString& file, int pageCount)
    {
        QList<QImage> shown;
        const QString pdf = dir.filePath(file + QStringLiteral(".pdf"));
        const QString job = previewExportAndPrint(file, pdf, kDpi, shown);
        if (job.isEmpty() || shown.size() != pageCount) {
            ADD_FAILURE() << "preview pages: " << shown.size() << ", job: " << job.toStdString();
            return {};
        }
        std::vector<Output> all{{"preview", shown}, {"PDF", {}}, {"printout", {}}};
        for (int page = 1; page <= pageCount; ++page) {
            all[1].pages << outputs::rasterised(pdf, kDpi, page);
            all[2].pages << outputs::rasterised(job, kDpi, page);
        }
        for (const Output& o : all)
            for (const QImage& p : o.pages)
                if (p.isNull() || std::abs(p.width() - 794) > 2) {
                    ADD_FAILURE() << o.name << ": no A4 page at 96 dpi";
                    return {};
                }
        return all;
    }
};

QString xmlText(const QString& text)
{
    QString out = text.toHtmlEscaped();
    out.replace(u'\n', QStringLiteral("&#13;&#10;"));
    return out;
}

// ------------------------------------------------------------------ pages

// A book of three pages: margins 30 mm inside, 5 mm outside, exchanged on
// the even pages; a yellow page colour inside a frame; two columns sharing
// the width between the margins, each holding one row's framed box.
constexpr double kInner = 30, kOuter = 5, kTopMargin = 10, kColumnMm = (210 - kInner - kOuter) / 2;
constexpr int kBoxLeft = 10, kBoxTop = 20, kBoxWidth = 200, kBoxHeight = 60;

QString bookTemplate()
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ReportOptions.Name=\"Kniha\">\n"
               "<Datasets>\n<item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/>\n</Datasets>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
               "LeftMargin=\"%1\" RightMargin=\"%2\" TopMargin=\"%3\" BottomMargin=\"%3\" MirrorMargins=\"True\" "
               "Columns=\"2\" ColumnWidth=\"%4\" Color=\"65535\" Frame.Typ=\"15\" Frame.Width=\"2\">\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"600\" "
               "DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n"
               "<TzdMemoView Name=\"Kod\" Left=\"%5\" Top=\"%6\" Width=\"%7\" Height=\"%8\" Frame.Typ=\"15\" "
               "Font.Name=\"DejaVu Sans\" Font.Height=\"-16\" Text=\"Řádek [zdDBDataset1.&#34;kod&#34;]\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(kInner)
        .arg(kOuter)
        .arg(kTopMargin)
        .arg(kColumnMm)
        .arg(kBoxLeft)
        .arg(kBoxTop)
        .arg(kBoxWidth)
        .arg(kBoxHeight);
}

// The left and right edges of page Index's printable area, in pixels.
std::pair<double, double> pageEdges(int Index)
{
    const bool mirrored = Index % 2 == 1;
    const double left = (mirrored ? kOuter : kInner) * kPixelsPerMm;
    const double right = 210 * kPixelsPerMm - (mirrored ? kInner : kOuter) * kPixelsPerMm;
    return {left, right};
}

bool isYellow(const QColor& c) { return colorDistance(c, QColor(255, 255, 0)) <= kColorTolerance; }
bool isWhite(const QColor& c) { return colorDistance(c, QColor(255, 255, 255)) <= kColorTolerance; }

// Dark ink, which the yellow of the page is not.
bool isDark(QRgb p) { return qGray(p) < 128; }
QRect darkBox(const QImage& page, const QRect& area) { return boxOf(page, area, isDark); }

// The columns of a row of a picture inked darker than the frame's grey.
QList<int> darkColumns(const QImage& page, int y, int from, int to)
{
    QList<int> found;
    for (int x = std::max(0, from); x <= std::min(page.width() - 1, to); ++x)
        if (isDark(page.pixel(x, y)))
            found << x;
    return found;
}

class PagesOnEveryOutput : public EveryOutputSession {};

TEST_F(PagesOnEveryOutput, ColourFrameAndColumnsStandAtTheMirroredMarginsOfEveryPage)
{
    writeTemplate(QStringLiteral("kniha.zd3"), bookTemplate());
    QString rows;
    for (int i = 1; i <= 6; ++i)
        rows += QStringLiteral("<ROW id=\"%1\" kod=\"%1\"/>").arg(i);
    openPacket("kniha.xml", dataPacket(rows, 6));
    const std::vector<Output> all = outputsOf(QStringLiteral("kniha.zd3"), 3);
    ASSERT_EQ(all.size(), 3u);
    const double top = kTopMargin * kPixelsPerMm, bottom = 297 * kPixelsPerMm - kTopMargin * kPixelsPerMm;
    const int middle = int((top + bottom) / 2); // below the boxes, above no band
    for (int index = 0; index < 3; ++index) {
        const auto [left, right] = pageEdges(index);
        for (const Output& o : all) {
            SCOPED_TRACE(std::string(o.name) + ", page " + std::to_string(index + 1));
            const QImage& page = o.pages[index];
            // The colour fills the margins' inside, from the frame to the frame.
            const struct {
                const char* where;
                QRect patch;
                bool yellow;
            } patches[] = {
                {"inside the left edge", QRect(int(left) + 6, middle - 40, 10, 20), true},
                {"inside the right edge", QRect(int(right) - 16, middle - 40, 10, 20), true},
                {"in the left margin", QRect(int(left) - 14, middle - 40, 8, 20), false},
                {"in the right margin", QRect(int(right) + 6, middle - 40, 8, 20), false},
                {"inside the top edge", QRect(int((left + right) / 2), int(top) + 4, 10, 6), true},
            };
            for (const auto& p : patches) {
                const QColor c = meanColor(page, p.patch);
                EXPECT_TRUE(p.yellow ? isYellow(c) : isWhite(c)) << p.where << ": " << describe(c);
            }
            // The frame: one line at each mirrored edge.
            for (const double edge : {left, right}) {
                const QList<int> dark = darkColumns(page, middle, int(edge) - 12, int(edge) + 12);
                ASSERT_FALSE(dark.isEmpty()) << "no frame near x " << edge;
                EXPECT_LE(std::abs(dark.first() - edge), 3) << "frame at " << dark.first() << ", edge " << edge;
            }
            // Each column's box where the column starts on this page.
            for (int column = 0; column < 2; ++column) {
                SCOPED_TRACE(column == 0 ? "first column" : "second column");
                const double x = left + column * kColumnMm * kPixelsPerMm + kBoxLeft, y = top + kBoxTop;
                const QRect area(int(x) - 6, int(y) - 6, kBoxWidth + 12, kBoxHeight + 12);
                const QRect box = darkBox(page, area);
                ASSERT_FALSE(box.isNull()) << "no box";
                EXPECT_LE(std::abs(box.left() - x), 3) << describe(box);
                EXPECT_LE(std::abs(box.top() - y), 3) << describe(box);
                EXPECT_LE(std::abs(box.right() - (x + kBoxWidth)), 3) << describe(box);
                // Its text as the preview has it.
                const QRect inside = area.adjusted(10, 10, -10, -10);
                const QRect text = darkBox(page, inside), reference = darkBox(all[0].pages[index], inside);
                EXPECT_FALSE(text.isNull()) << "no text";
                EXPECT_TRUE(closeBoxes(text, reference, kInkTolerance))
                    << describe(text) << ", preview " << describe(reference);
            }
        }
    }
}

// ------------------------------------------------------------------ texts

// One memo of a text page: its box (page pixels), the area its ink may take
// and its properties.
struct TextCase {
    std::string name;
    QString text;
    QRect box;
    QRect area;
    TzdHAlign align = haLeft;
    bool rtl = false;
    int spacing = 0, gap = 0;
    bool clipped = true, wrap = false;
    int rotation = 0;
    int fontHeight = 16;
    int gapX = 2; // a memo's default gap
};

const char* alignName(TzdHAlign a)
{
    switch (a) {
    case haRight: return "haRight";
    case haCenter: return "haCenter";
    case haBlock: return "haBlock";
    default: return "haLeft";
    }
}

// A template of one page per list of cases.
QString textsTemplate(const std::vector<std::vector<TextCase>>& pages)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<TzdReport ReportOptions.Name=\"Texty\">\n");
    int n = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        out += QStringLiteral("<TzdReportPage Name=\"Page%1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                              "LeftMargin=\"0\" RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\">\n"
                              "<TzdReportTitle Name=\"Titulek%1\" Left=\"0\" Top=\"0\" Width=\"790\" Height=\"1100\">\n")
                   .arg(p + 1);
        for (const TextCase& c : pages[p])
            out += QStringLiteral("<TzdMemoView Name=\"Text%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\" "
                                  "HAlign=\"%6\" RTLReading=\"%7\" CharSpacing=\"%8\" ParagraphGap=\"%9\" "
                                  "Clipped=\"%10\" WordWrap=\"%11\" Rotation=\"%12\" Font.Name=\"DejaVu Sans\" "
                                  "Font.Height=\"-%13\"%14 Text=\"%15\"/>\n")
                       .arg(++n)
                       .arg(c.box.left())
                       .arg(c.box.top())
                       .arg(c.box.width())
                       .arg(c.box.height())
                       .arg(QLatin1String(alignName(c.align)))
                       .arg(c.rtl ? QStringLiteral("True") : QStringLiteral("False"))
                       .arg(c.spacing)
                       .arg(c.gap)
                       .arg(c.clipped ? QStringLiteral("True") : QStringLiteral("False"))
                       .arg(c.wrap ? QStringLiteral("True") : QStringLiteral("False"))
                       .arg(c.rotation)
                       .arg(c.fontHeight)
                       .arg(c.gapX == 2 ? QString() : QStringLiteral(" GapX=\"%1\"").arg(c.gapX))
                       .arg(xmlText(c.text));
        out += QStringLiteral("</TzdReportTitle>\n</TzdReportPage>\n");
    }
    return out + QStringLiteral("</TzdReport>\n");
}

class TextsOnEveryOutput : public EveryOutputSession {
protected:
    // The cases' pages previewed, exported and printed: on every output each
    // case's ink has the box the preview gives it, and Check (case, ink)
    // holds; a Check that also takes the output's name gets it last.
    template <class Check>
    void expectEveryOutput(const QString& file, const std::vector<std::vector<TextCase>>& pages, Check check)
    {
        writeTemplate(file, textsTemplate(pages));
        newFile("texty.xml");
        const std::vector<Output> all = outputsOf(file, int(pages.size()));
        ASSERT_EQ(all.size(), 3u);
        for (size_t p = 0; p < pages.size(); ++p)
            for (const TextCase& c : pages[p]) {
                const QRect reference = inkBox(all[0].pages[int(p)], c.area);
                for (const Output& o : all) {
                    SCOPED_TRACE(c.name + ", " + o.name);
                    const QRect ink = inkBox(o.pages[int(p)], c.area);
                    ASSERT_FALSE(ink.isNull()) << "no ink";
                    EXPECT_TRUE(closeBoxes(ink, reference, kInkTolerance))
                        << describe(ink) << ", preview " << describe(reference);
                    if constexpr (std::is_invocable_v<Check, const TextCase&, const QRect&, const std::string&>)
                        check(c, ink, std::string(o.name));
                    else
                        check(c, ink);
                }
            }
    }

    // The exported file of a template that expectEveryOutput went through.
    QString pdfOf(const QString& file) const { return dir.filePath(file + QStringLiteral(".pdf")); }
};

// A memo whose text runs past its box, not clipped, shows it all; a
// centred first line of a paragraph stands centred, whatever its gap; a
// spaced Arabic word ends at its box's right edge, or stands centred.
TEST_F(TextsOnEveryOutput, UnclippedCentredAndSpacedTextsStandAsInThePreview)
{
    std::vector<TextCase> cases;
    auto add = [&](TextCase c, QRect area) {
        c.area = area;
        cases.push_back(std::move(c));
    };
    // A line past a box of 100 pixels, and four wrapped lines in a box one
    // line high.
    add({"line past the box", QStringLiteral("Dlouhý text přes okraj"), QRect(20, 20, 100, 24), {}, haLeft, false, 0, 0,
         false, false},
        QRect(16, 16, 400, 32));
    add({"four lines in one", QStringLiteral("Řádek jedna\nŘádek dvě\nŘádek tři\nŘádek čtyři"), QRect(20, 80, 150, 24),
         {}, haLeft, false, 0, 0, false, true},
        QRect(16, 76, 300, 140));
    // The same line clipped keeps to its box.
    add({"line clipped", QStringLiteral("Dlouhý text přes okraj"), QRect(20, 240, 100, 24), {}, haLeft, false, 0, 0,
         true, false},
        QRect(16, 236, 400, 32));
    // Centred lines with a paragraph gap, left to right and right to left.
    add({"centred with a gap", QStringLiteral("Nadpis na střed"), QRect(400, 20, 300, 30), {}, haCenter, false, 0, 40},
        QRect(396, 16, 308, 38));
    add({"centred Hebrew with a gap", QStringLiteral("שלום עולם"), QRect(400, 80, 300, 30), {}, haCenter, true, 0, 40},
        QRect(396, 76, 308, 38));
    add({"right-aligned with a gap", QStringLiteral("Nadpis vpravo"), QRect(400, 140, 300, 30), {}, haRight, false, 0,
         40},
        QRect(396, 136, 308, 38));
    // A spaced Arabic word, right-aligned and centred.
    add({"spaced Arabic right", QStringLiteral("مرحبا"), QRect(400, 240, 300, 40), {}, haRight, true, 10, 0, true, false,
         0, 20},
        QRect(396, 236, 308, 48));
    add({"spaced Arabic centred", QStringLiteral("مرحبا"), QRect(400, 300, 300, 40), {}, haCenter, true, 10, 0, true,
         false, 0, 20},
        QRect(396, 296, 308, 48));
    // Spaced Latin beside it, which always agreed.
    add({"spaced Latin right", QStringLiteral("Ahoj"), QRect(400, 360, 300, 40), {}, haRight, false, 10, 0, true, false,
         0, 20},
        QRect(396, 356, 308, 48));

    constexpr int kGapX = 2; // a memo's default gap
    expectEveryOutput(QStringLiteral("texty.zd3"), {cases}, [](const TextCase& c, const QRect& ink) {
        const double centre = (ink.left() + ink.right() + 1) / 2.0;
        if (c.name == "line past the box")
            EXPECT_GT(ink.right(), c.box.right() + 60) << "cut at the box: " << describe(ink);
        else if (c.name == "four lines in one")
            EXPECT_GT(ink.bottom(), c.box.top() + 3 * 19) << "fewer than four lines: " << describe(ink);
        else if (c.name == "line clipped")
            EXPECT_LE(ink.right(), c.box.right() + 2) << describe(ink);
        else if (c.align == haCenter)
            EXPECT_NEAR(centre, c.box.left() + c.box.width() / 2.0, 3) << describe(ink);
        else if (c.align == haRight)
            EXPECT_NEAR(ink.right(), c.box.right() - kGapX, 4) << describe(ink);
    });
}

// Every text property with every script, on pages of 39 memos: alignment,
// direction, spacing between characters and paragraph gap in all their
// combinations with Latin, Czech with its marks, Arabic and Hebrew text,
// and clipping, word wrap and rotation (none or 180 degrees) each of their
// eight combinations in turn. Every memo's ink stands on every output where
// the preview has it; one line that fits its box stands at the edge or the
// centre its alignment asks for.
TEST_F(TextsOnEveryOutput, EveryTextPropertyWithEveryScriptAgreesOnEveryOutput)
{
    const QString scripts[][2] = {{QStringLiteral("Latin"), QStringLiteral("Box text")},
                                  {QStringLiteral("Czech"), QStringLiteral("Kůň úpěl")},
                                  {QStringLiteral("Arabic"), QStringLiteral("مرحبا بكم")},
                                  {QStringLiteral("Hebrew"), QStringLiteral("שלום לכם")}};
    constexpr TzdHAlign kAligns[] = {haLeft, haRight, haCenter, haBlock};
    constexpr int kColumns = 3, kRows = 13, kCellW = 260, kCellH = 85;
    std::vector<std::vector<TextCase>> pages(1);
    int k = 0;
    for (const int gap : {0, 30})
        for (const int spacing : {0, 6})
            for (const bool rtl : {false, true})
                for (const TzdHAlign align : kAligns)
                    for (const auto& script : scripts) {
                        if (int(pages.back().size()) == kColumns * kRows)
                            pages.emplace_back();
                        const int slot = int(pages.back().size());
                        const QPoint cell((slot % kColumns) * kCellW + 5, (slot / kColumns) * kCellH + 5);
                        const int extra = (k + k / 4 + k / 16) % 8;
                        TextCase c;
                        c.text = script[1];
                        c.align = align;
                        c.rtl = rtl;
                        c.spacing = spacing;
                        c.gap = gap;
                        c.clipped = extra & 1;
                        c.wrap = extra & 2;
                        c.rotation = extra & 4 ? 180 : 0;
                        // A line that runs past its box shows past it where it
                        // is not clipped; clipped lines keep inside their box
                        // (the clip's edge is the box on the printout and in
                        // the PDF, the text's room in the preview).
                        const bool wide = c.clipped && !c.wrap;
                        c.box = QRect(cell + QPoint(wide ? 30 : 75, 10), QSize(wide ? 200 : 110, 60));
                        c.area = QRect(cell + QPoint(2, 2), QSize(kCellW - 9, kCellH - 4));
                        c.name = script[0].toStdString() + ", " + alignName(align) + (rtl ? ", right to left" : "") +
                                 ", spacing " + std::to_string(spacing) + ", gap " + std::to_string(gap) +
                                 (c.clipped ? ", clipped" : "") + (c.wrap ? ", wrapped" : "") +
                                 (c.rotation ? ", turned" : "");
                        pages.back().push_back(c);
                        ++k;
                    }
    constexpr int kGapX = 2;
    expectEveryOutput(QStringLiteral("vlastnosti.zd3"), pages, [](const TextCase& c, const QRect& ink) {
        // One line inside its box: where its alignment puts it.
        const QRect room = c.box.adjusted(kGapX, 0, -kGapX, 0);
        if (c.rotation != 0 || ink.height() > c.fontHeight + 6 || ink.left() <= room.left() ||
            ink.right() >= room.right())
            return;
        const double centre = (ink.left() + ink.right() + 1) / 2.0;
        if (c.align == haCenter)
            EXPECT_NEAR(centre, (room.left() + room.right() + 1) / 2.0, 3) << describe(ink);
        else if (c.align == haRight || (c.align == haBlock && c.rtl))
            EXPECT_NEAR(ink.right(), room.right(), 4) << describe(ink);
        else
            EXPECT_NEAR(ink.left(), room.left() + c.gap, 4) << describe(ink);
    });
}

// A step past those: a quarter-turned line not clipped, justified right to
// left paragraphs wrapped over several lines with a gap, and spaced
// Arabic with digits; each stands where the preview has it.
TEST_F(TextsOnEveryOutput, TurnedJustifiedAndMixedScriptTextsStandAsInThePreview)
{
    std::vector<TextCase> cases;
    auto add = [&](TextCase c, QRect area) {
        c.area = area;
        cases.push_back(std::move(c));
    };
    add({"quarter turn past the box", QStringLiteral("Dlouhý text přes okraj"), QRect(40, 200, 30, 60), {}, haLeft,
         false, 0, 0, false, false, 90},
        QRect(20, 20, 80, 260));
    add({"justified Hebrew paragraphs", QStringLiteral("שלום לכם חברים יקרים שלום לכם חברים\nשלום לכם חברים יקרים שלום"),
         QRect(200, 20, 160, 120), {}, haBlock, true, 0, 30, true, true},
        QRect(196, 16, 168, 128));
    add({"justified Arabic paragraphs", QStringLiteral("مرحبا بكم في بيتنا مرحبا بكم\nمرحبا بكم في بيتنا"),
         QRect(400, 20, 160, 120), {}, haBlock, true, 4, 30, true, true},
        QRect(396, 16, 168, 128));
    add({"spaced Arabic with digits right", QStringLiteral("مرحبا 2024 بكم"), QRect(200, 300, 300, 40), {}, haRight,
         true, 8, 0, true, false, 0, 20},
        QRect(196, 296, 308, 48));
    add({"spaced Arabic with digits centred", QStringLiteral("مرحبا 2024 بكم"), QRect(200, 360, 300, 40), {}, haCenter,
         true, 8, 0, true, false, 0, 20},
        QRect(196, 356, 308, 48));
    constexpr int kGapX = 2;
    expectEveryOutput(QStringLiteral("dalsi.zd3"), {cases}, [](const TextCase& c, const QRect& ink) {
        const double centre = (ink.left() + ink.right() + 1) / 2.0;
        if (c.name == "quarter turn past the box")
            EXPECT_GT(ink.height(), c.box.height() + 60) << "cut at the box: " << describe(ink);
        else if (c.align == haCenter)
            EXPECT_NEAR(centre, c.box.left() + c.box.width() / 2.0, 3) << describe(ink);
        else if (c.align == haRight)
            EXPECT_NEAR(ink.right(), c.box.right() - kGapX, 4) << describe(ink);
    });
}

// Spaced Hebrew with its points: the word's first letter carries two marks
// and stands last on the right. A letter with its marks takes the spacing
// once, so the line ends at its box's edge, or stands centred. The preview
// and the printout spaced each mark's glyph and took back one spacing from
// the line's end: the line ended two spacings short of the edge, and a
// centred one stood a spacing left.
TEST_F(TextsOnEveryOutput, SpacedPointedHebrewStandsAsAligned)
{
    std::vector<TextCase> cases;
    auto add = [&](TextCase c, QRect area) {
        c.area = area;
        cases.push_back(std::move(c));
    };
    add({"spaced pointed Hebrew right", QStringLiteral("שָׁלוֹם עוֹלָם"), QRect(200, 20, 300, 40), {}, haRight, true, 8, 0,
         true, false, 0, 20},
        QRect(196, 16, 308, 48));
    add({"spaced pointed Hebrew centred", QStringLiteral("שָׁלוֹם עוֹלָם"), QRect(200, 80, 300, 40), {}, haCenter, true, 8,
         0, true, false, 0, 20},
        QRect(196, 76, 308, 48));
    constexpr int kGapX = 2;
    expectEveryOutput(QStringLiteral("body.zd3"), {cases}, [](const TextCase& c, const QRect& ink) {
        const double centre = (ink.left() + ink.right() + 1) / 2.0;
        if (c.align == haCenter)
            EXPECT_NEAR(centre, c.box.left() + c.box.width() / 2.0, 3) << describe(ink);
        else
            EXPECT_NEAR(ink.right(), c.box.right() - kGapX, 4) << describe(ink);
    });
}

// The characters of a text as a reader counts them: a letter with its
// marks is one.
int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() >= 0)
        ++n;
    return n;
}

const QString kShinQamatsShinDot = QStringLiteral("\u05E9\u05B8\u05C1");
const QString kBehFatha = QStringLiteral("\u0628\u064E");
const QString kXDotBelowCircumflex = QStringLiteral("x\u0323\u0302");

// Vowel points and accents on their letters in a spaced text: the spacing
// goes between characters, and a letter with its marks is one character,
// so one such letter spaced by 20 is as wide as without spacing, on every
// output. The PDF spaced every glyph: each mark stood one spacing further
// off its letter (the Hebrew shin 50 pixels wide against 13, the Arabic
// beh 35 against 16, the Latin x 48 against 10).
TEST_F(TextsOnEveryOutput, SpacedVowelPointsAndAccentsStayOnTheirLetters)
{
    const struct {
        std::string name;
        QString text;
        bool rtl;
    } letters[] = {{"Hebrew shin with qamats and shin dot", kShinQamatsShinDot, true},
                   {"Arabic beh with fatha", kBehFatha, true},
                   {"Latin x with dot below and circumflex", kXDotBelowCircumflex, false}};
    std::vector<TextCase> cases;
    for (const auto& l : letters)
        for (const int spacing : {0, 20}) {
            TextCase c;
            c.name = l.name + (spacing ? ", spaced" : ", not spaced");
            c.text = l.text;
            c.rtl = l.rtl;
            c.spacing = spacing;
            c.box = QRect(100 + (spacing ? 300 : 0), 40 + int(cases.size() / 2) * 80, 200, 40);
            c.area = c.box.adjusted(-4, -4, 4, 4);
            cases.push_back(c);
        }
    std::map<std::pair<std::string, std::string>, QRect> inks; // by case and output
    expectEveryOutput(QStringLiteral("znacky.zd3"), {cases},
                      [&](const TextCase& c, const QRect& ink, const std::string& output) {
                          inks[{c.name, output}] = ink;
                      });
    for (const auto& l : letters)
        for (const char* output : {"preview", "PDF", "printout"}) {
            SCOPED_TRACE(l.name + ", " + output);
            const QRect plain = inks[{l.name + ", not spaced", output}], spaced = inks[{l.name + ", spaced", output}];
            ASSERT_FALSE(plain.isNull());
            ASSERT_FALSE(spaced.isNull());
            EXPECT_NEAR(spaced.width(), plain.width(), 2) << describe(spaced) << ", not spaced " << describe(plain);
        }
}

// The letters pdftotext reads inside a box of a page (1-based), each with
// its marks, in order of their code points: blanks, line breaks and
// direction marks left out. Spaced letters stand apart as words of their
// own, which poppler may put in another order.
QStringList extractedLetters(const QString& pdf, int page, const QRect& box)
{
    const zdtest::ToolResult r = zdtest::runTool(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-x"), QString::number(box.left()),
         QStringLiteral("-y"), QString::number(box.top()), QStringLiteral("-W"), QString::number(box.width()),
         QStringLiteral("-H"), QString::number(box.height()), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
         QStringLiteral("-")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString text;
    for (const QChar ch : QString::fromUtf8(r.out))
        if (!ch.isSpace() && ch.category() != QChar::Other_Format)
            text += ch;
    QStringList letters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype from = 0, to = 0; (to = finder.toNextBoundary()) >= 0; from = to)
        letters << text.mid(from, to - from);
    letters.sort();
    return letters;
}

// Spaced letters with one and with two marks each, in Latin, Hebrew and
// Arabic, in the four alignments, on the preview, the printout and the
// PDF: every text stands where the preview has it and where its alignment
// puts it, a line is as much wider than without spacing as one spacing
// between each two characters (a letter with its marks being one), and
// pdftotext reads the same letters with the same marks from the file as
// without spacing.
TEST_F(TextsOnEveryOutput, SpacedLettersWithMarksAgreeOnEveryOutput)
{
    const struct {
        std::string name;
        QString text;
        bool rtl;
    } texts[] = {
        {"Latin, one mark", QStringLiteral("mx\u0323 q\u0301n x\u0323y q\u0301"), false},
        {"Latin, two marks", QStringLiteral("m") + kXDotBelowCircumflex + QStringLiteral(" q\u0323\u0301n ") +
                                 kXDotBelowCircumflex + QStringLiteral("y q\u0323\u0301"), false},
        {"Hebrew, one mark", QStringLiteral("\u05E9\u05B8\u05DC \u05D5\u05B9\u05DD \u05E2\u05D5\u05B9 \u05DC\u05B8"),
         true},
        {"Hebrew, two marks", kShinQamatsShinDot + QStringLiteral("\u05DC \u05D1\u05BC\u05B8\u05D0 ") +
                                  kShinQamatsShinDot + QStringLiteral("\u05DD \u05D1\u05BC\u05B8"), true},
        {"Arabic, one mark", QStringLiteral("\u0643\u064E\u062A\u064E \u062F\u064E\u0631\u064E \u0630\u064E\u0647\u064E "
                                            "\u0628\u064E"), true},
        {"Arabic, two marks", QStringLiteral("\u0634\u064E\u062F\u0651\u064E \u0645\u064E\u062F\u0651\u064E "
                                             "\u0631\u064E\u062F\u0651\u064E \u0628\u0651\u064E"), true},
    };
    constexpr TzdHAlign kAligns[] = {haLeft, haRight, haCenter, haBlock};
    constexpr int kSpacings[] = {0, 8, 20};
    // A justified paragraph's box is narrower than its line, so that its
    // first line, of two or three words, fills its room.
    constexpr int kLineWidth = 360, kJustifiedWidth[] = {50, 110, 190};
    constexpr int kCellW = 390, kCellH = 72, kRows = 15;
    std::vector<std::vector<TextCase>> pages(1);
    for (const auto& t : texts)
        for (const TzdHAlign align : kAligns)
            for (size_t s = 0; s < std::size(kSpacings); ++s) {
                if (int(pages.back().size()) == 2 * kRows)
                    pages.emplace_back();
                const int slot = int(pages.back().size());
                TextCase c;
                c.name = t.name + ", " + alignName(align) + ", spacing " + std::to_string(kSpacings[s]);
                c.text = t.text;
                c.rtl = t.rtl;
                c.align = align;
                c.spacing = kSpacings[s];
                c.wrap = align == haBlock;
                // Without a gap: the file's justified line keeps the gaps out
                // of its room once more, which is no matter of spacing.
                c.gapX = align == haBlock ? 0 : 2;
                const QPoint cell((slot % 2) * kCellW + 10, (slot / 2) * kCellH + 10);
                c.box = QRect(cell, QSize(align == haBlock ? kJustifiedWidth[s] : kLineWidth, kCellH - 8));
                c.area = QRect(cell - QPoint(3, 3), QSize(kCellW - 4, kCellH - 2));
                pages.back().push_back(c);
            }
    std::map<std::string, QRect> inks; // by case and output
    const QString file = QStringLiteral("znacky-vse.zd3");
    expectEveryOutput(file, pages, [&](const TextCase& c, const QRect& ink, const std::string& output) {
        inks[c.name + ", " + output] = ink;
        const QRect room = c.box.adjusted(c.gapX, 0, -c.gapX, 0);
        const double centre = (ink.left() + ink.right() + 1) / 2.0;
        if (c.align == haCenter) {
            EXPECT_NEAR(centre, (room.left() + room.right() + 1) / 2.0, 3) << describe(ink);
        }
        if (c.align == haRight || c.align == haBlock) {
            EXPECT_NEAR(ink.right(), room.right(), 4) << describe(ink);
        }
        if (c.align == haLeft || c.align == haBlock) {
            EXPECT_NEAR(ink.left(), room.left(), 4) << describe(ink);
        }
    });
    if (HasFatalFailure())
        return;

    // Each spaced case beside its case without spacing, and its page.
    const auto plainOf = [](const TextCase& c) { return c.name.substr(0, c.name.rfind(", spacing ")) + ", spacing 0"; };
    std::map<std::string, std::pair<int, QRect>> placed;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const TextCase& c : pages[p])
            placed[c.name] = {int(p) + 1, c.box.adjusted(-2, -2, 2, 2)};

    for (size_t p = 0; p < pages.size(); ++p)
        for (const TextCase& c : pages[p]) {
            if (c.spacing == 0 || c.align == haBlock)
                continue;
            const std::string plainName = plainOf(c);
            for (const char* output : {"preview", "PDF", "printout"}) {
                SCOPED_TRACE(c.name + ", " + output);
                const QRect plain = inks[plainName + ", " + output], spaced = inks[c.name + ", " + output];
                EXPECT_NEAR(spaced.width(), plain.width() + (characterCount(c.text) - 1) * c.spacing, 3)
                    << describe(spaced) << ", not spaced " << describe(plain);
            }
        }

    // The letters the file holds, read back box by box (a justified
    // paragraph breaks its lines elsewhere with another spacing).
    const QString pdf = pdfOf(file);
    for (size_t p = 0; p < pages.size(); ++p)
        for (const TextCase& c : pages[p]) {
            if (c.spacing == 0 || c.align == haBlock)
                continue;
            SCOPED_TRACE(c.name);
            const auto& [plainPage, plainBox] = placed[plainOf(c)];
            const QStringList plain = extractedLetters(pdf, plainPage, plainBox);
            EXPECT_FALSE(plain.isEmpty());
            EXPECT_EQ(extractedLetters(pdf, int(p) + 1, placed[c.name].second), plain);
        }
}

} // namespace
} // namespace pages_and_texts
