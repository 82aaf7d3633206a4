#include "Canvas.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Graphics.h"
#include "Streams.h"
#include "SyntheticWriter.h"
#include "zdPictureCache.h"
#include "zdXML.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

using storetest::SyntheticWriter;

namespace {

QByteArray saved(TzdPreviewPages& pages)
{
    plat::TMemoryStream out;
    pages.SaveToStream(out);
    return out.bytes();
}

QImage render(TzdPreviewPages& pages, int index)
{
    const QSize size = pages.GetPageSize(index);
    QImage image(size.width() / 2, size.height() / 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    plat::TCanvas canvas(&image);
    EXPECT_TRUE(pages.DrawPage(index, &canvas, 0.5, 0.5, 0, 0));
    return image;
}

QStringList listDir(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QString run(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The same names as probing powers of two down from 10000 and scanning up,
// over the numbers taken by one prefix. The numbers still free are kept in a
// set, so the scan up is one look-up: a plain scan over thousands of names
// made this check quadratic.
class NaiveNames
{
public:
    explicit NaiveNames(int limit)
    {
        for (int i = 1; i <= limit; ++i)
            m_free.insert(m_free.end(), i);
    }
    bool taken(int n) const { return m_free.count(n) == 0; }
    void take(int n) { m_free.erase(n); }
    int unique() const
    {
        int n = 10000;
        while (n > 1 && !taken(n))
            n /= 2;
        const auto it = m_free.lower_bound(n);
        return it == m_free.end() ? -1 : *it;
    }

private:
    std::set<int> m_free;
};

} // namespace

TEST(Dictionary, UniqueNamesFollowTheProbes)
{
    TzdDictionary d;
    for (int i = 1; i <= 700; ++i)
        d.Add(QStringLiteral("m%1").arg(i), QString(), nullptr);
    EXPECT_EQ(d.CreateUniqueName(QStringLiteral("m")), QStringLiteral("m701"));
    TzdDictionary e;
    e.Add(QStringLiteral("m1"), QString(), nullptr);
    e.Add(QStringLiteral("m3"), QString(), nullptr);
    EXPECT_EQ(e.CreateUniqueName(QStringLiteral("m")), QStringLiteral("m2"));
    EXPECT_EQ(e.CreateUniqueName(QStringLiteral("b")), QStringLiteral("b1"));
}

TEST(Dictionary, ManyNamesOfOnePrefixMatchTheScan)
{
    // Beyond 10000 names the resumed search must give the same names as a
    // fresh scan, also after names were added out of order.
    TzdDictionary d;
    NaiveNames names(20000);
    for (int i = 0; i < 12000; ++i) {
        if (i % 3000 == 17) { // a stray name ahead of the run
            d.Add(QStringLiteral("m%1").arg(i + 40), QString(), nullptr);
            names.take(i + 40);
        }
        const int expected = names.unique();
        ASSERT_GT(expected, 0) << i;
        const QString got = d.AddUnique(QStringLiteral("m"), QString(), nullptr);
        ASSERT_EQ(got, QStringLiteral("m%1").arg(expected)) << i;
        names.take(expected);
    }
}

TEST(PictureCache, StoresEachPictureAndReadsItBack)
{
    SyntheticWriter w;
    TzdPictureCache cache;
    TzdPictureView a(nullptr), b(nullptr), empty(nullptr);
    a.Picture()->LoadFromBytes(storetest::pngBytes(1));
    b.Picture()->LoadFromBytes(storetest::pngBytes(1));
    cache.AddPicture(&a);
    cache.AddPicture(&b);
    cache.AddPicture(&empty);
    EXPECT_EQ(a.ImageIndex, 1);
    EXPECT_EQ(b.ImageIndex, 2); // contents are not compared
    EXPECT_EQ(empty.ImageIndex, 0);
    EXPECT_EQ(cache.Count(), 2);

    TzdXMLItem element;
    cache.SaveToXML(&element);
    ASSERT_EQ(element.Count(), 2);
    TzdPictureCache loaded;
    loaded.LoadFromXML(&element);
    for (int index : {1, 2}) {
        TzdPictureView v(nullptr);
        v.ImageIndex = index;
        loaded.GetPicture(&v);
        ASSERT_FALSE(v.Picture()->Empty());
        EXPECT_EQ(v.Picture()->Graphic()->SaveToBytes(), storetest::pngBytes(1));
    }
    for (int index : {0, -1, 3}) {
        TzdPictureView v(nullptr);
        v.Picture()->LoadFromBytes(storetest::pngBytes(2));
        v.ImageIndex = index;
        loaded.GetPicture(&v);
        EXPECT_TRUE(v.Picture()->Empty()) << index;
    }
}

TEST(PictureCache, CorruptPictureLeavesTheNextOneWhole)
{
    SyntheticWriter w;
    const QByteArray good = storetest::pngBytes(5);
    QByteArray corrupt = storetest::pngBytes(4);
    corrupt.truncate(30); // a PNG signature with a cut body
    TzdXMLItem element;
    for (const QByteArray& bytes : {corrupt, good}) {
        TzdXMLItem* item = element.Add();
        item->Name = "item";
        item->Text = "stream=\"" + bytes.toHex().toUpper() + "\"";
    }
    TzdPictureCache cache;
    cache.LoadFromXML(&element);
    TzdPictureView first(nullptr), second(nullptr);
    first.ImageIndex = 1;
    second.ImageIndex = 2;
    cache.GetPicture(&first);
    EXPECT_TRUE(first.Picture()->Empty());
    cache.GetPicture(&second);
    ASSERT_FALSE(second.Picture()->Empty());
    EXPECT_EQ(second.Picture()->Graphic()->SaveToBytes(), good);
    // A picture read alone sees only its own bytes.
    EXPECT_EQ(cache.ItemBytes(1), corrupt);
    EXPECT_EQ(cache.ItemBytes(2), good);
    TzdXMLItem again;
    cache.SaveToXML(&again);
    EXPECT_EQ(again.GetItem(1)->GetAttr("stream"), good.toHex().toUpper());
}

TEST(PictureCache, FileSegmentsAreRemovedOnClearAndFree)
{
    SyntheticWriter w;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/a-rather-long-folder-name-for-the-temporary-files-of-the-picture-cache-XXXXXX"));
    ASSERT_TRUE(dir.path().size() > 64);
    {
        TzdPictureCache cache;
        cache.SetUseFileCache(true);
        cache.SetTempDir(dir.path());
        TzdPictureView v(nullptr);
        v.Picture()->LoadFromBytes(storetest::pngBytes(3));
        cache.AddPicture(&v);
        cache.SetUseFileCache(false); // no effect while a segment exists
        EXPECT_TRUE(cache.UseFileCache());
        ASSERT_EQ(listDir(dir.path()).size(), 1);
        EXPECT_TRUE(listDir(dir.path()).first().startsWith(QStringLiteral("zdPic")));
        TzdPictureView back(nullptr);
        back.ImageIndex = 1;
        cache.GetPicture(&back);
        EXPECT_FALSE(back.Picture()->Empty());
        cache.Clear();
        EXPECT_TRUE(listDir(dir.path()).isEmpty());
        cache.AddPicture(&v);
        EXPECT_EQ(listDir(dir.path()).size(), 1);
    }
    EXPECT_TRUE(listDir(dir.path()).isEmpty());
}

// In a file, a rebuilt picture holds neither its pixels nor its bytes,
// only where they lie in the cache's segment (pages kept built would hold
// a photo's bytes each otherwise); it reads them when drawn or saved, and
// draws nothing once the segment lost them.
TEST(PictureCache, RebuiltPicturesInAFileHoldNoneOfTheirBytes)
{
    SyntheticWriter w;
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, 90));
    const auto encoded = [&image](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"PNG", storetest::pngBytes(3)}, {"JPEG", encoded("JPEG")}, {"BMP", encoded("BMP")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        TzdPictureCache cache;
        cache.SetTempDir(dir.path());
        cache.SetUseFileCache(true);
        QImage shown;
        {
            TzdPictureView printed(nullptr);
            printed.Picture()->LoadFromBytes(c.bytes);
            shown = printed.Picture()->Graphic()->ToImage();
            cache.AddPicture(&printed);
        }
        TzdPictureView rebuilt(nullptr);
        rebuilt.ImageIndex = 1;
        cache.GetPicture(&rebuilt);
        const plat::TGraphic* graphic = rebuilt.Picture()->Graphic();
        ASSERT_NE(graphic, nullptr);
        if (auto* bitmap = dynamic_cast<const plat::TBitmap*>(graphic))
            EXPECT_TRUE(bitmap->HoldsSourceOnly());
        else
            EXPECT_TRUE(dynamic_cast<const plat::TRasterGraphic&>(*graphic).HoldsSourceOnly());
        const int width = shown.width(), height = shown.height();
        EXPECT_EQ(rebuilt.Picture()->Width(), width);
        EXPECT_EQ(rebuilt.Picture()->Height(), height);
        EXPECT_EQ(graphic->SaveToBytes(), c.bytes);
        // A copy (as the PDF export's workers draw) reads them as well.
        TzdPictureView copy(nullptr);
        copy.Picture()->Assign(rebuilt.Picture());
        for (const plat::TGraphic* g : std::initializer_list<const plat::TGraphic*>{graphic, copy.Picture()->Graphic()}) {
            QImage drawn(width, height, QImage::Format_RGB32);
            drawn.fill(Qt::red);
            plat::TCanvas canvas(&drawn);
            g->Draw(canvas, 0, 0, width, height);
            canvas.ReleaseDevice();
            EXPECT_EQ(drawn, shown.convertToFormat(QImage::Format_RGB32));
        }
        // Drawn, it still holds none of them.
        if (auto* bitmap = dynamic_cast<const plat::TBitmap*>(graphic))
            EXPECT_TRUE(bitmap->HoldsSourceOnly());
        else
            EXPECT_TRUE(dynamic_cast<const plat::TRasterGraphic&>(*graphic).HoldsSourceOnly());
        ASSERT_EQ(cache.TempFileNames().size(), 1);
        QFile::resize(cache.TempFileNames().first(), 0);
        QImage drawn(width, height, QImage::Format_RGB32);
        drawn.fill(Qt::red);
        plat::TCanvas canvas(&drawn);
        graphic->Draw(canvas, 0, 0, width, height);
        canvas.ReleaseDevice();
        EXPECT_EQ(drawn.pixel(5, 5), qRgb(255, 0, 0));
    }
}

// Pages rebuilt from the cache hold only the pictures' bytes, at the
// pictures' own sizes, and decode them when drawn: one decoding of a
// picture, shared, kept afterwards within the cache's budget (in a file
// only the last one drawn); cleared, the cache keeps none.
TEST(PictureCache, RebuiltPicturesHoldTheirBytesAndShareOneDecodingWhenDrawn)
{
    SyntheticWriter w;
    const QByteArray png = storetest::pngBytes(7);
    for (const bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "in a file" : "in memory");
        const int live = plat::LiveDecodingCount();
        const quint64 decoded = plat::PictureDecodingCount("TPngImage");
        TzdPictureCache cache;
        cache.SetUseFileCache(inFile);
        QSize size;
        {
            TzdPictureView printed(nullptr);
            printed.Picture()->LoadFromBytes(png);
            size = QSize(printed.Picture()->Width(), printed.Picture()->Height());
            cache.AddPicture(&printed);
            cache.AddPicture(&printed);
        }
        EXPECT_EQ(plat::LiveDecodingCount() - live, inFile ? 0 : 1);
        std::vector<std::unique_ptr<TzdPictureView>> rebuilt;
        for (const int index : {1, 2, 1}) {
            auto view = std::make_unique<TzdPictureView>(nullptr);
            view->ImageIndex = index;
            cache.GetPicture(view.get());
            ASSERT_FALSE(view->Picture()->Empty());
            EXPECT_EQ(view->Picture()->Graphic()->SaveToBytes(), png);
            EXPECT_EQ(QSize(view->Picture()->Width(), view->Picture()->Height()), size);
            EXPECT_EQ(view->Picture()->Graphic()->Decoding(), nullptr);
            rebuilt.push_back(std::move(view));
        }
        EXPECT_EQ(plat::PictureDecodingCount("TPngImage") - decoded, 1u);
        for (const auto& view : rebuilt) {
            QImage drawn(size, QImage::Format_RGB32);
            drawn.fill(Qt::red);
            plat::TCanvas canvas(&drawn);
            view->Picture()->Graphic()->Draw(canvas, 0, 0, size.width(), size.height());
            canvas.ReleaseDevice();
            EXPECT_EQ(drawn.pixel(0, 0), QImage::fromData(png).convertToFormat(QImage::Format_RGB32).pixel(0, 0));
        }
        EXPECT_EQ(plat::PictureDecodingCount("TPngImage") - decoded, inFile ? 2u : 1u);
        EXPECT_EQ(plat::LiveDecodingCount() - live, 1);
        cache.Clear();
        EXPECT_EQ(plat::LiveDecodingCount(), live);
    }
}

// However many rebuilt objects show one picture, its bytes are one buffer:
// the one the picture was loaded from, which the cache keeps, and after a
// save and a load the one the cache read (in a file: the one read last).
TEST(PictureCache, ObjectsShowingOnePictureShareOneBufferOfItsBytes)
{
    SyntheticWriter w;
    const QByteArray png = storetest::pngBytes(9);
    // The buffers held by five objects rebuilt at once with image index 1
    // (in a file they hold none: only where the bytes lie).
    const auto buffersShown = [](TzdPictureCache& cache) {
        std::set<const void*> buffers;
        std::vector<std::unique_ptr<TzdPictureView>> shown;
        for (int i = 0; i < 5; ++i) {
            auto view = std::make_unique<TzdPictureView>(nullptr);
            view->ImageIndex = 1;
            cache.GetPicture(view.get());
            EXPECT_FALSE(view->Picture()->Empty());
            const auto* raster = dynamic_cast<const plat::TRasterGraphic*>(view->Picture()->Graphic());
            if (raster && !raster->HoldsSourceOnly())
                buffers.insert(raster->SaveToBytes().constData());
            shown.push_back(std::move(view));
        }
        return buffers;
    };
    for (const bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "in a file" : "in memory");
        TzdPictureCache cache;
        cache.SetUseFileCache(inFile);
        TzdPictureView printed(nullptr);
        printed.Picture()->LoadFromBytes(png);
        cache.AddPicture(&printed);
        const std::set<const void*> shown = buffersShown(cache);
        EXPECT_EQ(shown.size(), inFile ? 0u : 1u);
        if (!inFile) {
            EXPECT_EQ(shown, std::set<const void*>{printed.Picture()->Graphic()->SaveToBytes().constData()});
        }

        TzdXMLItem element;
        cache.SaveToXML(&element);
        TzdPictureCache loaded;
        loaded.SetUseFileCache(inFile);
        loaded.LoadFromXML(&element);
        // The first read decodes the picture, which the one still printed
        // holds decoded: its bytes are another buffer of the same bytes.
        EXPECT_EQ(buffersShown(loaded), inFile ? std::set<const void*>{}
                                               : std::set<const void*>{loaded.ItemBytes(1).constData()});
    }
}

// The budget keeps the decodings last used, no more of them than it holds
// and within its bytes, though the last one whatever its size; none when
// it holds none.
TEST(PictureCache, TheBudgetKeepsTheLastDecodingsUsed)
{
    std::vector<plat::DecodedPictureRef> pictures;
    for (int i = 0; i < 4; ++i) {
        auto* d = new plat::DecodedPicture;
        d->image = QImage(100, 100, QImage::Format_RGB32); // 40000 bytes
        pictures.emplace_back(d);
    }
    const auto kept = [&](plat::DecodingBudget& budget) {
        QList<int> which;
        for (int i = 0; i < 4; ++i)
            if (pictures[size_t(i)].use_count() > 1)
                which << i;
        EXPECT_EQ(budget.Count(), which.size());
        return which;
    };
    const struct {
        int count;
        qint64 bytes;
        QList<int> kept; // after 0, 1, 2, 3, then 1 again
    } cases[] = {
        {2, 1 << 30, {1, 3}},
        {8, 100000, {1, 3}},
        {8, 1000, {1}},
        {1, 0, {1}},
        {0, 1 << 30, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " decodings, " << c.bytes << " bytes");
        plat::DecodingBudget budget(c.count, c.bytes);
        for (const int i : {0, 1, 2, 3, 1})
            budget.Keep(pictures[size_t(i)]);
        EXPECT_EQ(kept(budget), c.kept);
        budget.Clear();
        EXPECT_EQ(kept(budget), QList<int>());
    }
}

// A prepared report read back: one picture whose index every label shows
// (a logo the template held) beside a picture of each label's own, the
// labels' page built and drawn twice. The logo is read once, however many
// labels' pictures come between, while the labels' own are held one at a
// time, a page built again not counting as more labels showing them.
TEST(PictureCache, AnIndexShownAtManyPlacesStaysDecodedBesidePicturesShownOnce)
{
    constexpr int kLabels = 6;
    TzdXMLItem element;
    for (int i = 0; i <= kLabels; ++i) {
        TzdXMLItem* item = element.Add();
        item->Name = "item";
        item->Text = "stream=\"" + storetest::pngBytes(i, 40 + i).toHex().toUpper() + "\"";
    }
    TzdPictureCache cache;
    cache.LoadFromXML(&element);
    const int live = plat::LiveDecodingCount();
    plat::ResetPeakLiveDecodingCount();
    quint64 decoded = 0;
    for (int built = 0; built < 2; ++built) {
        decoded = plat::PictureDecodingCount("TPngImage");
        // The page's objects, at the same places each time it is built.
        std::vector<std::unique_ptr<TzdPictureView>> page;
        qint64 place = 0;
        for (int label = 1; label <= kLabels; ++label)
            for (const int index : {1, label + 1}) {
                auto view = std::make_unique<TzdPictureView>(nullptr);
                view->ImageIndex = index;
                cache.GetPicture(view.get(), place++);
                page.push_back(std::move(view));
            }
        for (const auto& view : page) {
            QImage drawn(40, 40, QImage::Format_RGB32);
            plat::TCanvas canvas(&drawn);
            view->Picture()->Graphic()->Draw(canvas, 0, 0, 40, 40);
            canvas.ReleaseDevice();
        }
    }
    // Built again: each label's own read again as it is drawn, not the logo.
    EXPECT_EQ(plat::PictureDecodingCount("TPngImage") - decoded, quint64(kLabels));
    // The logo and one of the others.
    EXPECT_EQ(plat::PeakLiveDecodingCount() - live, 2);
    cache.Clear();
    EXPECT_EQ(plat::LiveDecodingCount(), live);
}

struct StoreFixture : ::testing::Test {
    SyntheticWriter w;
    TzdPreviewPages pages{&w.report};
};

TEST_F(StoreFixture, PagesRebuildFromDifferences)
{
    w.Write(pages, 3, 20);
    ASSERT_EQ(pages.GetPageCount(), 3);
    TzdReportPage* page = pages.GetPage(1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->ChildCount(), 5);
    TzdComponent* band = page->Children()[2];
    EXPECT_EQ(band->Name(), QStringLiteral("MasterData1"));
    EXPECT_NEAR(double(band->Top()), 60, 1e-6);
    auto* memo = dynamic_cast<TzdMemoView*>(band->Children()[0]);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Memo()->Text().trimmed(), QStringLiteral("Řádek 3 strany 2"));
    auto* pic = dynamic_cast<TzdPictureView*>(band->Children()[2]);
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->Picture()->Empty());
    EXPECT_EQ(pages.GetPageSize(0), QSize(int(std::lround(double(w.page->Width()))),
                                          int(std::lround(double(w.page->Height())))));
    EXPECT_EQ(pages.GetPageSize(3), QSize(0, 0));
}

TEST_F(StoreFixture, SaveLoadSaveIsByteIdenticalPlainAndCompressed)
{
    w.Write(pages, 6, 24);
    for (bool compressed : {false, true}) {
        w.report.ReportOptions()->Compressed = compressed;
        const QByteArray first = saved(pages);
        TzdPreviewPages loaded(&w.report);
        plat::TMemoryStream in(first);
        ASSERT_TRUE(loaded.LoadFromStream(in, false));
        EXPECT_EQ(loaded.GetPageCount(), 6);
        const QByteArray second = saved(loaded);
        // The gzip member's time field holds the data's Adler-32, not the
        // time of saving: compressed files compare whole too.
        EXPECT_EQ(first, second);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(render(pages, i), render(loaded, i)) << i;
        if (!compressed)
            EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        else
            EXPECT_TRUE(first.startsWith("\x1f\x8b"));
    }
}

// Prepared reports saved before the pictures went straight from their
// cache to the file (by `zdreport --synthetic 5 16`, plain and compressed)
// open and show the pages of the same report written now, and are the
// files it saves now, and again once opened.
TEST(PreparedReportFiles, OlderFilesOpenAndAreWhatIsSavedNow)
{
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "compressed" : "plain");
        const QString file = QStringLiteral(SORVAMET_TEST_DATA "/synthetic-5x16%1.zp3")
                                 .arg(packed ? QStringLiteral("-packed") : QString());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        SyntheticWriter w(true);
        w.report.ReportOptions()->Compressed = packed;
        TzdPreviewPages now(&w.report);
        w.Write(now, 5, 16);
        EXPECT_EQ(saved(now), before);
        TzdPreviewPages opened(&w.report);
        ASSERT_TRUE(opened.LoadFromFile(file, true));
        ASSERT_EQ(opened.GetPageCount(), 5);
        EXPECT_EQ(opened.PictureCache()->Count(), 3);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(render(opened, i), render(now, i)) << i;
        EXPECT_EQ(saved(opened), before);
    }
}

TEST_F(StoreFixture, MemoryAndPagedOutStoresAgree)
{
    // The same report kept in memory and paged out with a 1 MB limit and
    // one page in the cache: the same file and the same pixels.
    const int pageCount = 500, objects = 40;
    w.Write(pages, pageCount, objects);
    SyntheticWriter w2;
    w2.report.EngineOptions()->UseFileCache = true;
    w2.report.EngineOptions()->MaxMemSize = 1;
    w2.report.PreviewOptions()->PagesInCache = 1;
    w2.report.PreviewOptions()->PictureCacheInFile = true;
    TzdPreviewPages paged(&w2.report);
    w2.Write(paged, pageCount, objects);
    ASSERT_FALSE(paged.XMLDocument()->TempFileName().isEmpty()); // pages did go out
    EXPECT_EQ(saved(pages), saved(paged));
    for (int i : {0, 1, 2, 57, pageCount - 1})
        EXPECT_EQ(render(pages, i), render(paged, i)) << i;
    EXPECT_LE(paged.PagesInCacheCount(), 1);
}

// The engine comes back to a page it made before (subreports side by side,
// a page printed on the previous one), which may have gone to the file in
// the meantime: what it reads and writes there is the page's, as in memory.
TEST(PagedOutStore, ThePageTheRunComesBackToIsThePageAsInMemory)
{
    struct Seen {
        int position = 0, left = 0, column = 0;
        long double bottom = 0, columnX = 0;
        bool header = false;
        QByteArray file;
    };
    Seen seen[2];
    for (const bool paged : {false, true}) {
        SCOPED_TRACE(paged ? "paged out" : "in memory");
        SyntheticWriter w(true);
        w.report.EngineOptions()->UseFileCache = paged;
        w.report.EngineOptions()->MaxMemSize = 0;
        TzdPreviewPages pages(&w.report);
        pages.Initialize();
        pages.RegisterSourcePage(w.page);
        for (int p = 0; p < 6; ++p) {
            pages.PageAddMode = pamAppend;
            pages.AddPage(w.page);
            pages.AddObject(w.header);
            for (int r = 0; r < 5; ++r) {
                w.band->SetTop(SyntheticWriter::kHeaderHeight + r * 20);
                pages.AddObject(w.band);
            }
        }
        if (paged)
            ASSERT_FALSE(pages.XMLDocument()->TempFileName().isEmpty()); // pages did go out
        pages.CurPageIndex = 3;
        Seen& s = seen[paged];
        s.position = pages.CurrentPosition();
        s.bottom = pages.ContentBottom(0);
        s.header = pages.BandOnCurrentPage(w.header);
        pages.WriteColumnState(2, 180, false);
        pages.ReadColumnState(s.column, s.columnX);
        s.left = pages.CutObjectsFrom(4);
        pages.PasteCutObjects(0, 200);
        pages.FinishPreparing();
        s.file = saved(pages);
    }
    EXPECT_EQ(seen[0].position, 6);
    EXPECT_EQ(seen[1].position, seen[0].position);
    EXPECT_NEAR(double(seen[0].bottom), SyntheticWriter::kHeaderHeight + 5 * 20, 1e-9);
    EXPECT_EQ(seen[1].bottom, seen[0].bottom);
    EXPECT_TRUE(seen[0].header);
    EXPECT_EQ(seen[1].header, seen[0].header);
    EXPECT_EQ(seen[0].column, 2);
    EXPECT_EQ(seen[1].column, seen[0].column);
    EXPECT_EQ(seen[1].columnX, seen[0].columnX);
    EXPECT_EQ(seen[0].left, 4);
    EXPECT_EQ(seen[1].left, seen[0].left);
    EXPECT_TRUE(seen[1].file == seen[0].file);
}

// A prepared report opened keeps its pictures where the report's setting
// says now, as a run would: in segments of temporary files when they are
// to be kept in a file (none of the pictures' bytes in memory), also when
// no run came before or the last run kept them elsewhere.
TEST_F(StoreFixture, OpenedReportKeepsItsPicturesWhereTheReportSays)
{
    QTemporaryDir dir;
    w.report.EngineOptions()->TempDir = dir.path();
    w.Write(pages, 3, 16, 4); // three pictures
    ASSERT_EQ(pages.PictureCache()->Count(), 3);
    const QString file = dir.filePath(QStringLiteral("pictures.zp3"));
    pages.SaveToFile(file);
    qint64 pictureBytes = 0;
    for (int i = 1; i <= 3; ++i)
        pictureBytes += pages.PictureCache()->ItemBytes(i).size();

    struct Case {
        const char* name;
        bool ranBefore;  // the opening store prepared a report first
        bool ranInFile;  // ... with its pictures in a file
        bool inFile;     // the setting when the file is opened
    };
    const Case cases[] = {
        {"no run, in a file", false, false, true},
        {"no run, in memory", false, false, false},
        {"a run in memory before, in a file", true, false, true},
        {"a run in a file before, in memory", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticWriter opener;
        TzdPreviewPages opened(&opener.report);
        if (c.ranBefore) {
            opener.report.PreviewOptions()->PictureCacheInFile = c.ranInFile;
            opener.Write(opened, 1, 16);
        }
        opener.report.PreviewOptions()->PictureCacheInFile = c.inFile;
        ASSERT_TRUE(opened.LoadFromFile(file, true));
        TzdPictureCache& cache = *opened.PictureCache();
        ASSERT_EQ(cache.Count(), 3);
        EXPECT_EQ(cache.UseFileCache(), c.inFile);
        qint64 inFiles = 0;
        for (const QString& name : cache.TempFileNames())
            inFiles += QFileInfo(name).size();
        EXPECT_EQ(inFiles, c.inFile ? pictureBytes : 0);
        EXPECT_EQ(cache.Bytes(), pictureBytes);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(cache.ItemBytes(i), pages.PictureCache()->ItemBytes(i)) << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(render(opened, i), render(pages, i)) << i;
    }
}

// With the pictures in a file, pages built by the store (fifty of them kept
// built) hold none of their pictures' bytes, and show what pages kept in
// memory show.
TEST_F(StoreFixture, PagesBuiltWithPicturesInAFileHoldNoneOfTheirBytes)
{
    QTemporaryDir dir;
    w.report.PreviewOptions()->PictureCacheInFile = true;
    w.report.EngineOptions()->TempDir = dir.path();
    w.Write(pages, 3, 16, 4);
    SyntheticWriter plain;
    TzdPreviewPages inMemory(&plain.report);
    plain.Write(inMemory, 3, 16, 4);
    for (int i = 0; i < 3; ++i) {
        int pictures = 0;
        for (TzdComponent* c : pages.GetPage(i)->AllObjects())
            if (auto* view = dynamic_cast<TzdPictureView*>(c); view && view->ImageIndex > 0) {
                const auto* raster = dynamic_cast<const plat::TRasterGraphic*>(view->Picture()->Graphic());
                ASSERT_NE(raster, nullptr);
                EXPECT_TRUE(raster->HoldsSourceOnly());
                ++pictures;
            }
        EXPECT_EQ(pictures, 4) << i;
        EXPECT_EQ(render(pages, i), render(inMemory, i)) << i;
    }
}

TEST_F(StoreFixture, FilesPassXmllintAndGzipWithTheStoredName)
{
    w.Write(pages, 12, 16);
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.zp3"));
    const QString packed = dir.filePath(QStringLiteral("packed.zp3"));
    pages.SaveToFile(plain);
    w.report.ReportOptions()->Compressed = true;
    pages.SaveToFile(packed);
    int code = -1;
    run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), plain}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run(QStringLiteral("xmllint"),
                  {QStringLiteral("--xpath"), QStringLiteral("count(/preparedreport/previewpages/*)"), plain}),
              QStringLiteral("12"));
    run(QStringLiteral("gzip"), {QStringLiteral("-t"), packed}, &code);
    EXPECT_EQ(code, 0);
    QFile f(packed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(64);
    EXPECT_EQ(quint8(head[3]) & 8, 8); // a stored name
    EXPECT_EQ(head.mid(10, 6), QByteArray("1.zp3\0", 6));
    TzdPreviewPages loaded(&w.report);
    EXPECT_TRUE(loaded.LoadFromFile(packed, false));
    EXPECT_EQ(loaded.GetPageCount(), 12);
    EXPECT_FALSE(loaded.LoadFromFile(dir.filePath(QStringLiteral("none.zp3")), false));
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("none.zp3")), true), plat::Exception);
}

TEST_F(StoreFixture, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    w.report.PreviewOptions()->PictureCacheInFile = true;
    w.report.EngineOptions()->TempDir = dir.path();
    w.Write(pages, 3, 16);
    const QString name = dir.filePath(QStringLiteral("out.zp3"));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous contents");
    old.close();
    // The picture segment loses its bytes: the save fails half way.
    ASSERT_EQ(pages.PictureCache()->TempFileNames().size(), 1);
    QFile::resize(pages.PictureCache()->TempFileNames().first(), 0);
    EXPECT_THROW(pages.SaveToFile(name), plat::Exception);
    QFile check(name);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("previous contents"));
}

TEST_F(StoreFixture, CorruptPictureInAFileThenAGoodOneSurvivesResave)
{
    w.Write(pages, 2, 40, 3);
    const QByteArray file = saved(pages);
    // Damage the first cached picture's bytes in the file.
    const qsizetype at = file.indexOf("<item stream=\"");
    ASSERT_GE(at, 0);
    QByteArray damaged = file;
    const qsizetype body = at + 14 + 40; // past the PNG signature and header
    for (qsizetype i = body; i < body + 30; ++i)
        damaged[i] = '0';
    TzdPreviewPages loaded(&w.report);
    plat::TMemoryStream in(damaged);
    loaded.LoadFromStream(in, false);
    for (int i = 0; i < loaded.GetPageCount(); ++i)
        loaded.GetPage(i); // rebuilding reads every picture, the bad one too
    const QByteArray resaved = saved(loaded);
    EXPECT_EQ(resaved, damaged);
    TzdXMLItem goodItems, againItems;
    pages.PictureCache()->SaveToXML(&goodItems);
    loaded.PictureCache()->SaveToXML(&againItems);
    ASSERT_EQ(goodItems.Count(), againItems.Count());
    for (int i = 1; i < goodItems.Count(); ++i)
        EXPECT_EQ(goodItems.GetItem(i)->Text, againItems.GetItem(i)->Text) << i;
}

TEST_F(StoreFixture, BadDictionaryEntryFailsOnlyItsObjects)
{
    w.Write(pages, 1, 8);
    QByteArray file = saved(pages);
    // Point the memo's alias at a source page that does not exist and the
    // shape's at an object name that is not there.
    file.replace("name=\"Page0.Memo1\"", "name=\"Page7.Memo1\"");
    file.replace("name=\"Page0.Shape1\"", "name=\"Pagexyz\"");
    TzdPreviewPages loaded(&w.report);
    plat::TMemoryStream in(file);
    ASSERT_TRUE(loaded.LoadFromStream(in, false));
    TzdReportPage* page = loaded.GetPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->ChildCount(), 2);
    // The bands and the pictures are there; the broken ones are not.
    for (TzdComponent* band : page->Children()) {
        EXPECT_EQ(band->Name(), QStringLiteral("MasterData1"));
        ASSERT_EQ(band->ChildCount(), 1);
        EXPECT_NE(dynamic_cast<TzdPictureView*>(band->Children()[0]), nullptr);
    }
}

TEST_F(StoreFixture, CutAndPasteMovesObjectsWithADotWhateverTheLocale)
{
    w.Write(pages, 1, 12);
    plat::TFormatSettings saved = plat::FormatSettings();
    plat::FormatSettings().DecimalSeparator = u',';
    pages.CurPageIndex = 0;
    EXPECT_EQ(pages.CutObjectsFrom(1), 1);
    TzdXMLItem* page = pages.XMLDocument()->Root()->GetItem(pages.XMLDocument()->Root()->Find("previewpages"))->GetItem(0);
    EXPECT_EQ(page->Count(), 1);
    // A value written elsewhere with a comma is read as well.
    TzdXMLItem* cut = pages.XMLDocument()->Root()->GetItem(pages.XMLDocument()->Root()->Find("cutted"));
    cut->GetItem(0)->SetAttr("t", "40,5");
    pages.PasteCutObjects(10.25, 200.5);
    plat::FormatSettings() = saved;
    ASSERT_EQ(page->Count(), 3);
    EXPECT_EQ(page->GetItem(1)->GetAttr("l"), QByteArray("10.25"));
    EXPECT_EQ(page->GetItem(1)->GetAttr("t"), QByteArray("200.5"));
    EXPECT_EQ(page->GetItem(2)->GetAttr("t"), QByteArray("220"));
    EXPECT_EQ(pages.XMLDocument()->Root()->Find("cutted"), -1);
}

TEST_F(StoreFixture, TemporaryFilesGoOnClearAndFree)
{
    QTemporaryDir dir;
    const QStringList before = listDir(dir.path());
    auto store = [&](std::unique_ptr<TzdPreviewPages>& p) {
        w.report.EngineOptions()->UseFileCache = true;
        w.report.EngineOptions()->MaxMemSize = 0;
        w.report.EngineOptions()->TempDir = dir.path();
        w.report.PreviewOptions()->PictureCacheInFile = true;
        p = std::make_unique<TzdPreviewPages>(&w.report);
        w.Write(*p, 8, 20);
        p->GetPage(5);
        EXPECT_GE(listDir(dir.path()).size(), 2); // the pages' file and a picture file
    };
    std::unique_ptr<TzdPreviewPages> p;
    store(p);
    p->Clear();
    EXPECT_EQ(listDir(dir.path()), before);
    store(p);
    p.reset();
    EXPECT_EQ(listDir(dir.path()), before);
}

TEST_F(StoreFixture, LogicalPagesAnchorsAndEditing)
{
    w.Write(pages, 3, 4);
    pages.CurPageIndex = 2;
    EXPECT_EQ(pages.LogicalPageNumber(), 3);
    EXPECT_EQ(pages.LogicalPageTotal(), 0); // group not closed yet
    pages.CloseLogicalPageGroup();
    for (int i = 0; i < 3; ++i) {
        pages.CurPageIndex = i;
        EXPECT_EQ(pages.LogicalPageTotal(), 3);
    }
    pages.CurPageIndex = 1;
    pages.AddAnchor(QStringLiteral("Kotva"), 120.4);
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("kotva")), 2);
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("jiná")), 1);
    EXPECT_EQ(pages.LastAnchorIndex(), 0);
    pages.DeletePage(0);
    EXPECT_EQ(pages.GetPageCount(), 2);
    pages.DeletePage(0);
    pages.DeletePage(0); // the only page stays
    EXPECT_EQ(pages.GetPageCount(), 1);
    pages.InsertEmptyPage(0);
    EXPECT_EQ(pages.GetPageCount(), 2);
    EXPECT_EQ(pages.GetPage(0)->ChildCount(), 0);
}

TEST_F(StoreFixture, OutlineKeepsPagesAndStaysAtTheRoot)
{
    w.Write(pages, 2, 4);
    TzdCustomOutline* o = pages.Outline();
    pages.CurPageIndex = 1;
    o->LevelRoot();
    o->AddItem(QStringLiteral("Kapitola <1>"), 15);
    o->LevelUp();
    o->LevelUp(); // stays at the root
    EXPECT_EQ(o->ItemCount(), 1);
    QString text;
    int page = -1, top = -1;
    o->ReadItem(0, text, page, top);
    EXPECT_EQ(text, QStringLiteral("Kapitola <1>"));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(top, 15);
    o->ShiftFollowingItems(nullptr, 10); // moves nothing
}
