#pragma once
// The pictures of prepared pages, stored once each in segments (memory or
// temporary files) and referred to by a 1-based image index. Append-only:
// emptied only as a whole. The cache keeps bytes: a picture of a rebuilt
// page holds only its bytes and is decoded while it is drawn, so that a
// report of a thousand pictures costs the pixels of the few being drawn.
// Besides, the last decodings used stay within a small budget (in memory:
// a few, in a file: the last one), so that a picture on every label, or a
// page drawn again, is not decoded each time; items of the same bytes share
// one decoding.

#include <QString>
#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

namespace plat {
class TStream;
class DecodingBudget;
}
class TzdPictureView;
class TzdXMLItem;

class TzdPictureCache {
public:
    // Segments are cut before they reach this size so offsets stay in 32 bits.
    static constexpr qint64 kSegmentLimit = 1789569706;

    TzdPictureCache();
    ~TzdPictureCache();
    TzdPictureCache(const TzdPictureCache&) = delete;
    TzdPictureCache& operator=(const TzdPictureCache&) = delete;

    // Frees every segment and deletes its temporary file.
    void Clear();
    // Both take effect only while the cache has no segment.
    void SetTempDir(const QString& Folder);
    void SetUseFileCache(bool Value);
    bool UseFileCache() const { return m_useFileCache; }
    const QString& TempDir() const { return m_tempDir; }

    // Sets the object's ImageIndex (0 for an empty picture, nothing stored).
    void AddPicture(TzdPictureView* Picture);
    // Loads the object's picture by its ImageIndex; an index outside the
    // items empties it. The loader sees only the item's own bytes. A
    // picture read before is not decoded again here: it holds its bytes,
    // decoded when drawn.
    void GetPicture(TzdPictureView* Picture);
    // The decodings the budget keeps now.
    int KeptDecodings() const;

    // The budget: in memory at most this many decodings and pixel bytes;
    // in a file the last one used.
    static constexpr int kKeptDecodings = 8;
    static constexpr qint64 kKeptBytes = 32LL * 1024 * 1024;

    void SaveToXML(TzdXMLItem* Item);
    void LoadFromXML(TzdXMLItem* Item);

    int Count() const { return int(m_items.size()); }
    int SegmentCount() const { return int(m_segments.size()); }
    const QStringList& TempFileNames() const { return m_tempFileNames; }
    // The stored bytes of image index Index (1-based); empty outside.
    QByteArray ItemBytes(int Index);

private:
    struct Item {
        qint32 Segment;
        qint32 Offset;
    };
    // What is known of an item read before: a raster picture of that kind
    // and size, after Skip bytes of the item (a database header).
    struct Known {
        int Kind = 0; // plat::GraphicKind; None: not read yet, or no raster picture
        QSize Size;
        qint64 Skip = 0;
    };
    struct Segment;
    Item& addItem();
    void newSegment();
    qint64 itemSize(int i);
    void remember(int Index, const TzdPictureView* Picture, qint64 ItemSize);
    void setBudgetLimits();

    std::vector<std::unique_ptr<Segment>> m_segments;
    std::vector<Item> m_items;
    std::vector<Known> m_known; // by item
    std::shared_ptr<plat::DecodingBudget> m_budget;
    QStringList m_tempFileNames;
    QString m_tempDir;
    bool m_useFileCache = false;
};
