#pragma once
// The pictures of prepared pages, stored once each and referred to by a
// 1-based image index. Append-only: emptied only as a whole.
//
// In memory the cache holds each picture's bytes as one shared buffer: the
// buffer the picture object was loaded from, which every graphic of a
// rebuilt page that shows the picture shares, and which a prepared report
// is saved from, so that a picture costs its bytes once however many labels
// show it. With the file cache on, pictures live in segments of temporary
// files, and a rebuilt page's picture holds only where its bytes lie there:
// they are read back whenever it is drawn or saved.
//
// The cache keeps bytes: a picture of a rebuilt page holds only its bytes
// and is decoded while it is drawn, so that a report of a thousand pictures
// costs the pixels of the few being drawn. Besides, the last decodings used
// stay within a small budget (in memory: a few, in a file: the last one),
// so that a picture on every label, or a page drawn again, is not decoded
// each time; items of the same bytes share one decoding.

#include <QByteArray>
#include <QMultiHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace plat {
class TFileStream;
class DecodingBudget;
struct DecodedPicture;
}
class TzdPictureView;
class TzdXMLItem;

class TzdPictureCache {
public:
    // File segments are cut before they reach this size so offsets stay in
    // 32 bits.
    static constexpr qint64 kSegmentLimit = 1789569706;

    TzdPictureCache();
    ~TzdPictureCache();
    TzdPictureCache(const TzdPictureCache&) = delete;
    TzdPictureCache& operator=(const TzdPictureCache&) = delete;

    // Frees every picture and deletes the temporary files.
    void Clear();
    // Both take effect only while the cache is empty.
    void SetTempDir(const QString& Folder);
    void SetUseFileCache(bool Value);
    bool UseFileCache() const { return m_useFileCache; }
    const QString& TempDir() const { return m_tempDir; }

    // Sets the object's ImageIndex (0 for an empty picture, nothing stored).
    void AddPicture(TzdPictureView* Picture);
    // Keeps the decoding of the picture added last, while it lives, for the
    // pages rebuilt next: at the end of a run, whose objects may go. One
    // added once (a photo of the last label's own) is kept only until the
    // next picture shown once is decoded.
    void KeepLastAdded();
    // Loads the object's picture by its ImageIndex; an index outside the
    // items empties it. The loader sees only the item's own bytes. A
    // picture read before is not decoded again here: it holds its bytes,
    // decoded when drawn. Place, where the object lies among the prepared
    // pages (none: -1), tells a picture whose index many objects show (one
    // the template holds, on every label) from one shown once, whose page
    // is built again.
    void GetPicture(TzdPictureView* Picture, qint64 Place = -1);
    // The decodings the budget keeps now.
    int KeptDecodings() const;

    // The budget: in memory at most this many decodings and pixel bytes;
    // in a file the last one used.
    static constexpr int kKeptDecodings = 8;
    static constexpr qint64 kKeptBytes = 32LL * 1024 * 1024;

    // The saved form: one child "item" per picture, its bytes in hex.
    void SaveToXML(TzdXMLItem* Item);
    void LoadFromXML(TzdXMLItem* Item);
    // The same one child at a time, for a document that never holds them
    // all: the next child of the saved form (false after the last), and a
    // child of it appended as the next picture.
    std::function<bool(TzdXMLItem& Child)> XMLItems();
    void AppendFromXML(const TzdXMLItem& Child);

    int Count() const { return int(m_items.size()); }
    // The bytes of all pictures stored (in memory, once for items of the
    // same bytes).
    qint64 Bytes() const { return m_bytes; }
    const QStringList& TempFileNames() const { return m_tempFileNames; }
    // The stored bytes of image index Index (1-based); empty outside. In
    // memory, the cache's own buffer.
    QByteArray ItemBytes(int Index);

private:
    struct Item {
        qint32 Segment = 0; // file cache: where the bytes lie
        qint32 Offset = 0;
        QByteArray Bytes; // in memory: the bytes themselves
        // Known once read: a raster picture or bitmap of that kind and size
        // (a bitmap's pixel format as stored), after Skip bytes of the item
        // (a database header); in memory, the bytes its graphics share
        // (Bytes itself, unless a header is cut off).
        int Kind = 0; // plat::GraphicKind; None: not read yet, or a picture decoded where it is held
        QSize Size;
        int PixelFormat = 0;
        qint64 Skip = 0;
        QByteArray Shown;
        // In memory, the items (the prepared objects) that hold its bytes,
        // however often their pages are rebuilt, one more once its index is
        // shown at a second place: the budget keeps the decoding of a
        // picture shown more than once among the others, and that of one
        // shown once only until the next such is read.
        std::shared_ptr<std::atomic<int>> ShownBy;
        qint64 ShownAt = -1; // the first place it was shown at; kShownElsewhere: another too
    };
    static constexpr qint64 kShownElsewhere = -2;
    void addItem(const QByteArray& Bytes);
    void newSegment();
    qint64 itemSize(int i);
    void remember(Item& Item, const TzdPictureView* Picture, const QByteArray& Bytes);
    void setBudgetLimits();

    std::vector<std::unique_ptr<plat::TFileStream>> m_segments; // file cache only
    std::vector<Item> m_items;
    QMultiHash<size_t, int> m_byContent; // in memory: items by their bytes' hash
    qint64 m_bytes = 0;
    // The file cache's bytes read last: rebuilt objects showing the same
    // picture one after another share them.
    int m_lastIndex = 0;
    QByteArray m_lastBytes;
    std::shared_ptr<plat::DecodingBudget> m_budget;
    // The decoding of the picture added last, not held.
    std::weak_ptr<const plat::DecodedPicture> m_lastAdded;
    bool m_lastAddedAgain = false; // the last decoding was added more than once in a row
    QStringList m_tempFileNames;
    QString m_tempDir;
    bool m_useFileCache = false;
};
