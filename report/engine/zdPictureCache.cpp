#include "zdPictureCache.h"

#include "Files.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Streams.h"
#include "zdClass_picture.h"
#include "zdXML.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <string_view>

TzdPictureCache::TzdPictureCache() : m_budget(std::make_shared<plat::DecodingBudget>(kKeptDecodings, kKeptBytes)) {}

TzdPictureCache::~TzdPictureCache()
{
    Clear();
}

void TzdPictureCache::Clear()
{
    for (auto& segment : m_segments) {
        segment.reset();
        if (!m_tempFileNames.isEmpty())
            plat::DeleteFile(m_tempFileNames.takeFirst());
    }
    // Files of segments made under an earlier setting go as well.
    for (const QString& name : std::as_const(m_tempFileNames))
        plat::DeleteFile(name);
    m_tempFileNames.clear();
    m_segments.clear();
    m_items.clear();
    m_byContent.clear();
    m_bytes = 0;
    m_lastIndex = 0;
    m_lastBytes.clear();
    m_lastAdded.reset();
    m_lastAddedAgain = false;
    // Pictures of pages still about keep to the budget they were given,
    // which goes with them.
    m_budget->Clear();
    m_budget = std::make_shared<plat::DecodingBudget>(kKeptDecodings, kKeptBytes);
    setBudgetLimits();
}

void TzdPictureCache::setBudgetLimits()
{
    if (m_useFileCache)
        m_budget->SetLimits(1, 0);
    else
        m_budget->SetLimits(kKeptDecodings, kKeptBytes);
}

int TzdPictureCache::KeptDecodings() const
{
    return m_budget->Count();
}

void TzdPictureCache::SetTempDir(const QString& Folder)
{
    if (m_items.empty())
        m_tempDir = Folder;
}

void TzdPictureCache::SetUseFileCache(bool Value)
{
    if (!m_items.empty())
        return;
    m_useFileCache = Value;
    setBudgetLimits();
}

void TzdPictureCache::newSegment()
{
    const QString folder = !m_tempDir.isEmpty() && plat::DirectoryExists(m_tempDir) ? m_tempDir : QString();
    const QString name = plat::GetTempFileName(QStringLiteral("zdPic"), folder);
    m_tempFileNames.append(name);
    m_segments.push_back(std::make_unique<plat::TFileStream>(name, plat::fmOpenReadWrite));
}

void TzdPictureCache::addItem(const QByteArray& Bytes)
{
    Item item;
    if (!m_useFileCache) {
        // The very buffer given, shared, not copied; or that of an item of
        // the same bytes (a prepared report read back holds each label's
        // copy of a picture every label names): one buffer, counted once,
        // and one count of the objects that show it.
        const size_t key = qHash(Bytes);
        for (auto it = m_byContent.constFind(key); it != m_byContent.cend() && it.key() == key; ++it) {
            const Item& same = m_items[size_t(*it)];
            if (same.Bytes.size() == Bytes.size()
                && (same.Bytes.constData() == Bytes.constData() || same.Bytes == Bytes)) {
                item.Bytes = same.Bytes;
                item.ShownBy = same.ShownBy;
                ++*item.ShownBy;
                break;
            }
        }
        if (!item.ShownBy) {
            item.Bytes = Bytes;
            item.ShownBy = std::make_shared<std::atomic<int>>(1);
            m_byContent.insert(key, Count());
            m_bytes += Bytes.size();
        }
        m_items.push_back(std::move(item));
        return;
    }
    m_bytes += Bytes.size();
    if (m_segments.empty() || m_segments.back()->Size() >= kSegmentLimit)
        newSegment();
    plat::TFileStream& last = *m_segments.back();
    const qint64 offset = last.Size();
    item.Segment = qint32(m_segments.size() - 1);
    item.Offset = qint32(offset);
    last.Seek(offset, plat::soBeginning);
    last.WriteBuffer(Bytes.constData(), Bytes.size());
    m_items.push_back(std::move(item));
}

qint64 TzdPictureCache::itemSize(int i)
{
    const Item& item = m_items[size_t(i)];
    if (size_t(i + 1) < m_items.size() && m_items[size_t(i + 1)].Segment == item.Segment)
        return qint64(m_items[size_t(i + 1)].Offset) - item.Offset;
    return m_segments[size_t(item.Segment)]->Size() - item.Offset;
}

void TzdPictureCache::remember(Item& Item, const TzdPictureView* Picture, const QByteArray& Bytes)
{
    const plat::TPicture* picture = Picture->Picture();
    const plat::TGraphic* graphic = picture ? picture->Graphic() : nullptr;
    // Raster pictures and bitmaps may hold their bytes only; a metafile
    // keeps what it read.
    const auto* bitmap = dynamic_cast<const plat::TBitmap*>(graphic);
    if (!graphic || graphic->Empty() || (!bitmap && !dynamic_cast<const plat::TRasterGraphic*>(graphic)))
        return;
    const QByteArray shown = graphic->SaveToBytes();
    const plat::GraphicKind kind = plat::DetectGraphicKind(shown);
    // Read again by a graphic of the same class, or decoded as before.
    const std::unique_ptr<plat::TGraphic> same = plat::CreateGraphic(kind);
    if (!same || std::string_view(same->GraphicClassName()) != graphic->GraphicClassName()
        || shown.size() > Bytes.size() || shown.isEmpty())
        return;
    Item.Kind = int(kind);
    Item.Size = QSize(graphic->Width(), graphic->Height());
    Item.PixelFormat = bitmap ? int(bitmap->PixelFormat()) : 0;
    Item.Skip = Bytes.size() - shown.size();
    if (!m_useFileCache)
        Item.Shown = Item.Skip == 0 ? Item.Bytes : shown;
}

void TzdPictureCache::AddPicture(TzdPictureView* Picture)
{
    plat::TPicture* picture = Picture->Picture();
    if (!picture || picture->Empty()) {
        Picture->ImageIndex = 0;
        return;
    }
    const QByteArray bytes = picture->Graphic()->SaveToBytes();
    addItem(bytes);
    Picture->ImageIndex = Count();
    remember(m_items.back(), Picture, bytes);
    // A picture handed over again (a file every label names) stays decoded
    // for the pages rebuilt next, after the object that holds it goes; one
    // that shows once (a photo of its own) is not held for nothing while
    // the next is decoded.
    const plat::DecodedPictureRef& decoding = picture->Graphic()->Decoding();
    const bool again = decoding && decoding == m_lastAdded.lock();
    m_lastAdded = decoding;
    m_lastAddedAgain = again;
    if (again)
        KeepLastAdded();
}

void TzdPictureCache::KeepLastAdded()
{
    if (m_useFileCache)
        return;
    if (m_lastAddedAgain)
        m_budget->Keep(m_lastAdded.lock());
    else if (const plat::DecodedPictureRef decoding = m_lastAdded.lock())
        m_budget->KeepSingle(decoding);
}

QByteArray TzdPictureCache::ItemBytes(int Index)
{
    if (Index <= 0 || Index > Count())
        return {};
    const Item& item = m_items[size_t(Index - 1)];
    if (!m_useFileCache)
        return item.Bytes;
    if (m_lastIndex == Index)
        return m_lastBytes;
    const qint64 size = itemSize(Index - 1);
    if (size < 0) // the segment lost bytes under us
        throw plat::EReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(size, Qt::Uninitialized);
    plat::TFileStream& segment = *m_segments[size_t(item.Segment)];
    segment.Seek(item.Offset, plat::soBeginning);
    segment.ReadBuffer(bytes.data(), bytes.size());
    m_lastIndex = Index;
    m_lastBytes = bytes;
    return bytes;
}

void TzdPictureCache::GetPicture(TzdPictureView* Picture, qint64 Place)
{
    const int index = Picture->ImageIndex;
    if (index <= 0 || index > Count()) {
        if (Picture->Picture())
            Picture->Picture()->Clear();
        return;
    }
    Item& item = m_items[size_t(index - 1)];
    if (item.ShownBy && Place >= 0 && item.ShownAt != kShownElsewhere) {
        if (item.ShownAt < 0) {
            item.ShownAt = Place;
        } else if (item.ShownAt != Place) {
            item.ShownAt = kShownElsewhere;
            ++*item.ShownBy;
        }
    }
    if (item.Kind == int(plat::GraphicKind::None)) {
        // Read once to know what it is; a picture that is not a raster one
        // keeps what it read.
        const QByteArray bytes = ItemBytes(index);
        if (bytes.isEmpty()) {
            Picture->Picture()->Clear();
            return;
        }
        // The photo read for the page before is not held beside this one.
        m_budget->ReleaseSingleUnless(bytes);
        try {
            Picture->LoadGraphicFromBytes(bytes);
        } catch (...) {
            if (Picture->Picture())
                Picture->Picture()->Clear();
            return;
        }
        remember(item, Picture, bytes);
        if (item.Kind == int(plat::GraphicKind::None))
            return;
        // Kept for the page's drawing as its drawing keeps it.
        const plat::DecodedPictureRef& decoding = Picture->Picture()->Graphic()->Decoding();
        if (!item.ShownBy || item.ShownBy->load() > 1)
            m_budget->Keep(decoding);
        else
            m_budget->KeepSingle(decoding);
    }
    std::unique_ptr<plat::TGraphic> graphic = plat::CreateGraphic(plat::GraphicKind(item.Kind));
    if (m_useFileCache && item.Kind != int(plat::GraphicKind::Icon)) {
        // In a file, the pages hold none of the bytes either: they are read
        // from the segment whenever the picture is drawn, so that the pages
        // kept built (a page of photos, or fifty) cost no more than their
        // objects.
        const qint64 from = qint64(item.Offset) + item.Skip;
        const qint64 count = itemSize(index - 1) - item.Skip;
        plat::PictureBytesSource source = [name = m_segments[size_t(item.Segment)]->FileName(), from,
                                           count]() -> QByteArray {
            QFile file(name);
            if (count <= 0 || !file.open(QIODevice::ReadOnly) || !file.seek(from))
                return {};
            QByteArray bytes = file.read(count);
            return bytes.size() == count ? bytes : QByteArray();
        };
        if (auto* bitmap = dynamic_cast<plat::TBitmap*>(graphic.get()))
            bitmap->LoadFromSource(std::move(source), item.Size, plat::TPixelFormat(item.PixelFormat), m_budget);
        else
            dynamic_cast<plat::TRasterGraphic&>(*graphic).LoadFromSource(std::move(source), item.Size, m_budget);
        Picture->Picture()->SetGraphic(std::move(graphic));
        return;
    }
    // From now on only its bytes are held, the cache's own buffer, here and
    // by every page that shows it (the decoding may have found another
    // graphic's copy of them).
    const QByteArray shown = !m_useFileCache ? item.Shown
                             : item.Skip == 0 ? ItemBytes(index)
                                              : ItemBytes(index).mid(item.Skip);
    if (auto* bitmap = dynamic_cast<plat::TBitmap*>(graphic.get()))
        bitmap->LoadUndecoded(shown, item.Size, plat::TPixelFormat(item.PixelFormat), m_budget, item.ShownBy);
    else
        dynamic_cast<plat::TRasterGraphic&>(*graphic).LoadUndecoded(shown, item.Size, m_budget, item.ShownBy);
    Picture->Picture()->SetGraphic(std::move(graphic));
}

namespace {

void writeHexItem(TzdXMLItem& Child, const QByteArray& Bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    static const QByteArray head = QByteArrayLiteral("stream=\"");
    Child.Name = "item";
    QByteArray& text = Child.Text;
    text.resize(head.size() + 2 * Bytes.size() + 1);
    char* out = text.data();
    out = std::copy(head.begin(), head.end(), out);
    for (const char c : Bytes) {
        const auto b = quint8(c);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 15];
    }
    *out = '"';
}

int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0; // not a hexadecimal digit: counts as 0
}

} // namespace

std::function<bool(TzdXMLItem&)> TzdPictureCache::XMLItems()
{
    return [this, index = 0](TzdXMLItem& Child) mutable {
        if (index >= Count())
            return false;
        writeHexItem(Child, ItemBytes(++index));
        return true;
    };
}

void TzdPictureCache::SaveToXML(TzdXMLItem* Element)
{
    Element->Clear();
    const std::function<bool(TzdXMLItem&)> next = XMLItems();
    TzdXMLItem child;
    while (next(child)) {
        TzdXMLItem* added = Element->Add();
        added->Name = std::move(child.Name);
        added->Text = std::move(child.Text);
    }
}

void TzdPictureCache::AppendFromXML(const TzdXMLItem& Child)
{
    const QByteArray hex = Child.GetAttr("stream");
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype k = 0; k < bytes.size(); ++k)
        bytes[k] = char(nibble(hex[2 * k]) << 4 | nibble(hex[2 * k + 1]));
    addItem(bytes);
}

void TzdPictureCache::LoadFromXML(TzdXMLItem* Element)
{
    Clear();
    if (!Element)
        return;
    for (int i = 0; i < Element->Count(); ++i)
        AppendFromXML(*Element->GetItem(i));
}
