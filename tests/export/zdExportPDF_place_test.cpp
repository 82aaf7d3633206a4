// Where the lines of a memo stand in the PDF against where the preview
// draws them: every horizontal alignment, both reading directions, with and
// without spacing between characters, upright and turned round, read back
// with poppler.
#include "PdfCheck.h"

#include "zdExportPDF.h"

#include "Canvas.h"
#include "Graphics.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Short words, then one long word that goes to a line of its own: the
// first line leaves much of its room free.
const QString kLatin = QStringLiteral("ab cd ef gh ij kl mnopqrstuvwxyzabcd");
const QString kHebrew = QStringLiteral("אב גד הו זח טי כל מנסעפצקרשתאבגדהוזח");

struct Placed {
    QString name;
    std::unique_ptr<TzdMemoView> memo;
};

// The ink of each line inside the memo's box: the runs of rows with ink,
// each with the leftmost and rightmost inked column.
std::vector<QRect> inkLines(const QImage& img, const TzdMemoView& m)
{
    std::vector<QRect> lines;
    const int left = int(m.Left()), top = int(m.Top());
    const int right = int(m.Left() + m.Width()), bottom = int(m.Top() + m.Height());
    bool inLine = false;
    for (int y = top; y < bottom; ++y) {
        QRect row;
        for (int x = left; x < right; ++x) {
            const QRgb p = img.pixel(x, y);
            if ((255 - qRed(p)) + (255 - qGreen(p)) + (255 - qBlue(p)) > 200)
                row |= QRect(x, y, 1, 1);
        }
        if (row.isEmpty()) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.emplace_back();
        lines.back() |= row;
        inLine = true;
    }
    return lines;
}

// The memos written on one page of File, and that page as poppler draws it
// at 96 dpi (null when the file or the drawing failed, which is reported).
QImage exportedPage(const QString& File, TzdReportPage& Page, const std::vector<const TzdMemoView*>& Memos)
{
    {
        TzdPDFExport pdf(nullptr);
        pdf.FileName = File;
        pdf.PreparedPageCount = 1;
        EXPECT_TRUE(pdf.StartExport());
        pdf.OpenPage(&Page, 0);
        for (const TzdMemoView* m : Memos)
            pdf.WriteObject(const_cast<TzdMemoView*>(m));
        pdf.ClosePage(&Page, 0);
        pdf.FinishExport();
    }
    pdftest::checkPdf(File);
    const QString png = File + QStringLiteral(".page");
    const int exit = pdftest::runTool(QStringLiteral("/usr/bin/pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), File, png})
                         .exitCode;
    EXPECT_EQ(exit, 0);
    return exit == 0 ? QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32) : QImage();
}

std::vector<const TzdMemoView*> memosOf(const std::vector<Placed>& Placed)
{
    std::vector<const TzdMemoView*> memos;
    for (const auto& p : Placed)
        memos.push_back(p.memo.get());
    return memos;
}

// The memos as the preview draws them on a white page of Size.
QImage previewedPage(QSize Size, const std::vector<Placed>& Placed)
{
    QImage ours(Size, QImage::Format_RGB32);
    ours.fill(Qt::white);
    plat::TCanvas canvas(&ours);
    for (const auto& p : Placed)
        p.memo->Draw(&canvas, 1, 1, 0, 0);
    return ours;
}

} // namespace

// The first line of a justified right-to-left paragraph that leaves room
// fills the box from its left as in the preview (it was set at the right by
// its own width and stretched past the box, its first letter cut off); a
// centred line with spacing between its characters stands in the middle
// (it was shifted right by half of that spacing and cut). No glyph lies
// outside its box, and every line's ink starts and ends where the
// preview's does.
TEST(PdfPlacement, EveryAlignmentAndDirectionStandsWhereThePreviewDrawsIt)
{
    if (!pdftest::haveTools() || !QFile::exists(QStringLiteral("/usr/bin/pdftoppm")) ||
        !QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    auto page = std::make_unique<TzdReportPage>(nullptr);
    page->SetPaperFormat(256, 366, 223);
    page->SizeToPaper();
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;

    std::vector<Placed> placed;
    const std::pair<TzdHAlign, const char*> aligns[] = {
        {haLeft, "haLeft"}, {haRight, "haRight"}, {haCenter, "haCenter"}, {haBlock, "haBlock"}};
    int row = 0;
    for (const auto& [align, alignName] : aligns)
        for (const bool rtl : {false, true}) {
            for (const int spacing : {0, 3})
            for (const int rotation : {0, 180}) {
                auto m = std::make_unique<TzdMemoView>(nullptr);
                m->SetBounds(20 + (spacing ? 340 : 0) + (rotation ? 680 : 0), 20 + row * 100, 300, 80);
                m->SetRotation(rotation);
                m->Font()->SetName(QStringLiteral("DejaVu Sans"));
                m->Font()->SetSize(14);
                m->Font()->SetColor(plat::clBlack);
                m->HAlign = align;
                m->RTLReading = rtl;
                m->CharSpacing = spacing;
                m->LineSpacing = 12; // lines apart, so that their ink does not touch
                m->SetText(rtl ? kHebrew : kLatin);
                placed.push_back({QStringLiteral("%1 %2 CharSpacing %3 Rotation %4")
                                      .arg(QLatin1String(alignName), rtl ? QStringLiteral("RTL") : QStringLiteral("LTR"))
                                      .arg(spacing)
                                      .arg(rotation),
                                  std::move(m)});
            }
            ++row;
        }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("place.pdf"));
    const QImage theirs = exportedPage(file, *page, memosOf(placed));
    ASSERT_FALSE(theirs.isNull());
    const QImage ours = previewedPage(theirs.size(), placed);

    // The glyphs' boxes as poppler reads them (points, from the top left).
    const QString boxes = QString::fromUtf8(
        pdftest::runTool(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}).out);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"));
    std::vector<QRectF> words;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto w = it.next();
        words.emplace_back(QPointF(w.captured(1).toDouble() / 0.75, w.captured(2).toDouble() / 0.75),
                           QPointF(w.captured(3).toDouble() / 0.75, w.captured(4).toDouble() / 0.75));
    }
    ASSERT_FALSE(words.empty()) << boxes.toStdString();

    constexpr int kTolerance = 4; // pixels: two rasterisers
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name.toStdString());
        const TzdMemoView& m = *p.memo;
        const QRectF box(double(m.Left()), double(m.Top()), double(m.Width()), double(m.Height()));
        int inside = 0;
        for (const QRectF& w : words) {
            if (!box.intersects(w))
                continue;
            ++inside;
            EXPECT_GE(w.left(), box.left() - 1) << p.name.toStdString();
            EXPECT_LE(w.right(), box.right() + 1) << p.name.toStdString();
        }
        EXPECT_GE(inside, 2);
        const std::vector<QRect> mine = inkLines(ours, m), poppler = inkLines(theirs, m);
        ASSERT_EQ(mine.size(), 2u);
        ASSERT_EQ(poppler.size(), mine.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            // An upright justified line is stretched in the file to its
            // room less the gaps once more (the preview fills the whole
            // room): it starts where the preview's does and ends up to 2
            // gaps short.
            const int shortBy = m.HAlign == haBlock && m.Rotation() == 0 && i == 0 ? int(2 * m.GapX) + 1 : 0;
            EXPECT_LE(std::abs(mine[i].left() - poppler[i].left()), kTolerance) << "line " << i;
            EXPECT_LE(std::abs(mine[i].right() - poppler[i].right()), kTolerance + shortBy) << "line " << i;
        }
    }
}

namespace {

// The ink inside a box: the smallest rectangle of every dark pixel.
QRect inkBox(const QImage& img, const QRect& box)
{
    QRect ink;
    const QRect within = box & img.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            if ((255 - qRed(p)) + (255 - qGreen(p)) + (255 - qBlue(p)) > 200)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// Each memo's ink starts and ends on our page where it does on poppler's,
// within what two rasterisers differ by.
void expectInkEndsAlike(const QImage& Ours, const QImage& Theirs, const std::vector<Placed>& Placed)
{
    constexpr int kTolerance = 3; // pixels: two rasterisers
    for (const auto& p : Placed) {
        SCOPED_TRACE(p.name.toStdString());
        const TzdMemoView& m = *p.memo;
        const QRect box(int(m.Left()), int(m.Top()), int(m.Width()), int(m.Height()));
        const QRect mine = inkBox(Ours, box), poppler = inkBox(Theirs, box);
        ASSERT_FALSE(mine.isEmpty());
        ASSERT_FALSE(poppler.isEmpty());
        EXPECT_LE(std::abs(mine.left() - poppler.left()), kTolerance) << mine.left() << " " << poppler.left();
        EXPECT_LE(std::abs(mine.right() - poppler.right()), kTolerance) << mine.right() << " " << poppler.right();
    }
}

} // namespace

// An underlined or struck-out line with spacing between its characters: the
// preview's line runs under every character and the spacing after it, as
// its text is advanced; the file's ran under the glyphs alone and stopped
// short of the last letters, by the spacing of every character. Every
// alignment but the justified one (whose line spans its room), both
// reading directions, upright and turned round.
TEST(PdfPlacement, UnderlineAndStrikeOutSpanTheSpacedLineAsInThePreview)
{
    if (!pdftest::haveTools() || !QFile::exists(QStringLiteral("/usr/bin/pdftoppm")))
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    auto page = std::make_unique<TzdReportPage>(nullptr);
    page->SetPaperFormat(256, 300, 200);
    page->SizeToPaper();
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;

    std::vector<Placed> placed;
    const std::pair<TzdHAlign, const char*> aligns[] = {{haLeft, "haLeft"}, {haRight, "haRight"}, {haCenter, "haCenter"}};
    const std::pair<plat::TFontStyle, const char*> styles[] = {{plat::fsUnderline, "fsUnderline"},
                                                                {plat::fsStrikeOut, "fsStrikeOut"}};
    int k = 0;
    for (const auto& [align, alignName] : aligns)
        for (const auto& [style, styleName] : styles)
            for (const bool rtl : {false, true})
                for (const int spacing : {0, 8})
                    for (const int rotation : {0, 180}) {
                        auto m = std::make_unique<TzdMemoView>(nullptr);
                        m->SetBounds(20 + (k % 4) * 280, 20 + (k / 4) * 60, 240, 40);
                        m->SetRotation(rotation);
                        m->Font()->SetName(QStringLiteral("DejaVu Sans"));
                        m->Font()->SetSize(14);
                        m->Font()->SetColor(plat::clBlack);
                        m->Font()->SetStyle(plat::TFontStyles{style});
                        m->HAlign = align;
                        m->RTLReading = rtl;
                        m->CharSpacing = spacing;
                        m->SetText(rtl ? QStringLiteral("אב גד הו") : QStringLiteral("ab cd ef"));
                        placed.push_back({QStringLiteral("%1 %2 %3 CharSpacing %4 Rotation %5")
                                              .arg(QLatin1String(alignName), QLatin1String(styleName),
                                                   rtl ? QStringLiteral("RTL") : QStringLiteral("LTR"))
                                              .arg(spacing)
                                              .arg(rotation),
                                          std::move(m)});
                        ++k;
                    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.pdf"));
    const QImage theirs = exportedPage(file, *page, memosOf(placed));
    ASSERT_FALSE(theirs.isNull());
    const QImage ours = previewedPage(theirs.size(), placed);

    expectInkEndsAlike(ours, theirs, placed);
}

// Spacing between characters follows each character: a character of two
// code units, an accent composed with its letter and an Arabic ligature
// take it once. The line was placed as if every code unit
// took it: right-aligned it stopped short of its edge, centred it stood
// off the middle, justified it fell short. Spaced or not, a line's ends
// stand at the same edges (its middle at the same middle).
TEST(PdfPlacement, SpacingCountsTheGlyphsShownNotTheCodeUnits)
{
    if (!pdftest::haveTools() || !QFile::exists(QStringLiteral("/usr/bin/pdftoppm")))
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    auto page = std::make_unique<TzdReportPage>(nullptr);
    page->SetPaperFormat(256, 300, 300);
    page->SizeToPaper();
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;

    const struct {
        const char* name;
        QString text;
        bool rtl;
    } texts[] = {
        {"two code units", QStringLiteral("a\U0001D400b \U0001D401c\U0001D402"), false},
        {"composed accents", QStringLiteral("le\u0301e\u0301 e\u0301x"), false},
        {"Arabic ligatures", QStringLiteral("\u0644\u0627\u0644\u0627 \u0644\u0627"), true},
    };
    const std::pair<TzdHAlign, const char*> aligns[] = {{haRight, "haRight"}, {haCenter, "haCenter"}, {haBlock, "haBlock"}};
    struct Pair {
        QString name;
        TzdHAlign align;
        std::unique_ptr<TzdMemoView> plain, spaced;
    };
    std::vector<Pair> pairs;
    int k = 0;
    for (const auto& t : texts)
        for (const auto& [align, alignName] : aligns)
            for (const int rotation : {0, 180}) {
                Pair p{QStringLiteral("%1 %2 Rotation %3").arg(QLatin1String(t.name), QLatin1String(alignName)).arg(rotation),
                       align, nullptr, nullptr};
                for (const int spacing : {0, 12}) {
                    auto m = std::make_unique<TzdMemoView>(nullptr);
                    m->SetBounds(20 + (k % 4) * 280, 20 + (k / 4) * 70, 260, 50);
                    m->SetRotation(rotation);
                    m->Font()->SetName(QStringLiteral("DejaVu Sans"));
                    m->Font()->SetSize(14);
                    m->Font()->SetColor(plat::clBlack);
                    m->HAlign = align;
                    m->RTLReading = t.rtl;
                    m->CharSpacing = spacing;
                    // Justified: the first of two lines fills its room.
                    m->SetText(align == haBlock ? t.text + QStringLiteral(" mmmmmmmmmmmmmm") : t.text);
                    m->WordWrap = align == haBlock;
                    (spacing ? p.spaced : p.plain) = std::move(m);
                    ++k;
                }
                pairs.push_back(std::move(p));
            }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("spacing.pdf"));
    std::vector<const TzdMemoView*> memos;
    for (const Pair& p : pairs) {
        memos.push_back(p.plain.get());
        memos.push_back(p.spaced.get());
    }
    const QImage theirs = exportedPage(file, *page, memos);
    ASSERT_FALSE(theirs.isNull());

    constexpr int kTolerance = 3; // pixels
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name.toStdString());
        // The first line's ink, relative to its memo's box.
        auto firstLine = [&](const TzdMemoView& m) {
            const std::vector<QRect> lines = inkLines(theirs, m);
            EXPECT_FALSE(lines.empty());
            QRect r = lines.empty() ? QRect() : lines[m.Rotation() ? lines.size() - 1 : 0];
            return r.translated(-int(m.Left()), -int(m.Top()));
        };
        const QRect plain = firstLine(*p.plain), spaced = firstLine(*p.spaced);
        ASSERT_FALSE(plain.isEmpty());
        ASSERT_FALSE(spaced.isEmpty());
        if (p.align != haBlock)
            ASSERT_GT(spaced.width(), plain.width() + 24) << "spacing shows";
        const bool flipped = p.spaced->Rotation() == 180;
        switch (p.align) {
        case haRight: // flipped, the right edge is on the left
            if (flipped)
                EXPECT_LE(std::abs(spaced.left() - plain.left()), kTolerance) << spaced.left() << " " << plain.left();
            else
                EXPECT_LE(std::abs(spaced.right() - plain.right()), kTolerance) << spaced.right() << " " << plain.right();
            break;
        case haCenter:
            EXPECT_LE(std::abs(spaced.center().x() - plain.center().x()), kTolerance)
                << spaced.center().x() << " " << plain.center().x();
            break;
        default: // justified: both ends at the room's
            EXPECT_LE(std::abs(spaced.left() - plain.left()), kTolerance) << spaced.left() << " " << plain.left();
            EXPECT_LE(std::abs(spaced.right() - plain.right()), kTolerance)
                << spaced.right() << " " << plain.right();
            break;
        }
    }
}

// A line with spacing between its characters, drawn by the preview and
// written to the file: the spacing follows each character, so an accent
// given as a mark of its own stays on its letter, and a character of two
// code units and an Arabic ligature take it once, in the drawing and in
// the width the line is aligned by. Both the drawing
// that places every character (what-you-see) and the one that leaves the
// spacing to the canvas. The preview spaced each code unit: the accent
// stood off its letter, a two-unit character had a double gap and a
// right-aligned ligature stopped short of its edge, unlike the file.
TEST(PdfPlacement, ThePreviewSpacesEachGlyphShownAsTheFileDoes)
{
    if (!pdftest::haveTools() || !QFile::exists(QStringLiteral("/usr/bin/pdftoppm")))
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    auto page = std::make_unique<TzdReportPage>(nullptr);
    page->SetPaperFormat(256, 300, 300);
    page->SizeToPaper();
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;

    const struct {
        const char* name;
        QString text;
        bool rtl;
    } texts[] = {
        {"accent as a mark", QStringLiteral("e\u0301e\u0301e\u0301x"), false},
        {"two code units", QStringLiteral("\U0001D400\U0001D400x"), false},
        {"lam-alef", QStringLiteral("\u0644\u0627 \u0644\u0627"), true},
        {"plain Latin", QStringLiteral("abc de"), false},
    };
    const std::pair<TzdHAlign, const char*> aligns[] = {{haLeft, "haLeft"}, {haRight, "haRight"}, {haCenter, "haCenter"}};
    std::vector<Placed> placed;
    int k = 0;
    for (const auto& t : texts)
        for (const auto& [align, alignName] : aligns)
            for (const bool wysiwyg : {true, false})
                for (const int spacing : {0, 8}) {
                    auto m = std::make_unique<TzdMemoView>(nullptr);
                    m->SetBounds(20 + (k % 4) * 260, 20 + (k / 4) * 50, 240, 36);
                    m->Font()->SetName(QStringLiteral("DejaVu Sans"));
                    m->Font()->SetSize(14);
                    m->Font()->SetColor(plat::clBlack);
                    m->HAlign = align;
                    m->RTLReading = t.rtl;
                    m->Wysiwyg = wysiwyg;
                    m->CharSpacing = spacing;
                    m->SetText(t.text);
                    placed.push_back({QStringLiteral("%1 %2 Wysiwyg %3 CharSpacing %4")
                                          .arg(QLatin1String(t.name), QLatin1String(alignName))
                                          .arg(wysiwyg)
                                          .arg(spacing),
                                      std::move(m)});
                    ++k;
                }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("glyphs.pdf"));
    const QImage theirs = exportedPage(file, *page, memosOf(placed));
    ASSERT_FALSE(theirs.isNull());
    const QImage ours = previewedPage(theirs.size(), placed);

    expectInkEndsAlike(ours, theirs, placed);
}
