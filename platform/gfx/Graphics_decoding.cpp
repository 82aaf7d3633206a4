// Decoded pictures shared by content, and the hook that lets a long
// decoding be stopped.
//
// A report copies its pictures many times over (the template kept across a
// preparation, the source pages, every prepared page rebuilt for the
// preview, the printer or the PDF); each copy loads the same bytes. The
// registry below remembers, by the bytes' hash, every decoding some graphic
// still holds, so a copy takes the pixels of a live one instead of running
// the reader again. Nothing is kept for its own sake: the last holder that
// goes takes the pixels with it. A graphic may hold only its bytes (the
// pictures of prepared pages): it decodes them while it is drawn, and a
// budget of its owner keeps the last few decodings, so that memory follows
// the pictures being drawn, not the pictures met.

#include "Exceptions.h"
#include "Graphics.h"

#include <QHashFunctions>

#include <algorithm>
#include <deque>

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

namespace {

struct Entry {
    std::string kind;
    std::weak_ptr<const DecodedPicture> decoding;
    const DecodedPicture* address; // to find the entry when it expires
};

// Graphics of other threads (the PDF export's image workers) copy pictures
// too, hence the lock.
struct Registry {
    std::mutex mutex;
    std::unordered_multimap<size_t, Entry> entries;
    std::unordered_map<std::string, quint64> decodings; // by kind
    size_t peak = 0; // the most entries at once
    // The same by kind.
    std::unordered_map<std::string, size_t> liveByKind, peakByKind;
};

// Never destroyed: a graphic freed while the program ends still finds it.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

void forget(size_t key, const DecodedPicture* address)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto [first, last] = r.entries.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second.address == address) {
            --r.liveByKind[it->second.kind];
            r.entries.erase(it);
            return;
        }
}

// A live decoding of these bytes by that reader; nullptr when none lives.
DecodedPictureRef findLive(size_t key, const char* kind, const QByteArray& bytes)
{
    Registry& r = registry();
    // Released after the lock: the last holder of one of them unregisters it.
    std::vector<DecodedPictureRef> others;
    std::lock_guard lock(r.mutex);
    const auto [first, last] = r.entries.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second.kind != kind)
            continue;
        DecodedPictureRef live = it->second.decoding.lock();
        if (live && sameBytes(live->bytes, bytes))
            return live;
        others.push_back(std::move(live));
    }
    return nullptr;
}

thread_local std::function<bool()>* t_hook = nullptr;

} // namespace

DecodedPictureRef SharedDecoding(const char* kind, const QByteArray& bytes,
                                 const std::function<DecodedPicture(const QByteArray&)>& decode)
{
    const size_t key = qHash(bytes);
    if (DecodedPictureRef live = findLive(key, kind, bytes))
        return live;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        ++r.decodings[kind];
    }
    auto* decoded = new DecodedPicture(decode(bytes));
    // The same bytes given again keep the buffer the decoding holds.
    decoded->bytes = bytes;
    DecodedPictureRef ref(decoded, [key](const DecodedPicture* p) {
        forget(key, p);
        delete p;
    });
    // Another thread may have read the same bytes meanwhile: one of the two
    // is kept, the other goes with this call.
    if (DecodedPictureRef live = findLive(key, kind, bytes))
        return live;
    std::lock_guard lock(r.mutex);
    r.entries.emplace(key, Entry{kind, ref, decoded});
    r.peak = std::max(r.peak, r.entries.size());
    size_t& peak = r.peakByKind[kind];
    peak = std::max(peak, ++r.liveByKind[kind]);
    return ref;
}

quint64 PictureDecodingCount(const char* kind)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (kind)
        return r.decodings.count(kind) ? r.decodings.at(kind) : 0;
    quint64 all = 0;
    for (const auto& [name, count] : r.decodings)
        all += count;
    return all;
}

int LiveDecodingCount(const char* kind)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (kind)
        return r.liveByKind.count(kind) ? int(r.liveByKind.at(kind)) : 0;
    return int(r.entries.size());
}

int PeakLiveDecodingCount(const char* kind)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (kind)
        return r.peakByKind.count(kind) ? int(r.peakByKind.at(kind)) : 0;
    return int(r.peak);
}

void ResetPeakLiveDecodingCount()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.peak = r.entries.size();
    r.peakByKind = r.liveByKind;
}

// ---------------------------------------------------------------- budget

namespace {
qint64 pixelBytes(const DecodedPicture& d)
{
    return qint64(d.image.sizeInBytes());
}
} // namespace

DecodingBudget::DecodingBudget(int MaxCount, qint64 MaxBytes) : m_maxCount(MaxCount), m_maxBytes(MaxBytes) {}

DecodingBudget::~DecodingBudget() = default;

void DecodingBudget::SetLimits(int MaxCount, qint64 MaxBytes)
{
    std::vector<DecodedPictureRef> gone; // freed after the lock
    DecodedPictureRef single;
    std::lock_guard lock(m_mutex);
    m_maxCount = MaxCount;
    m_maxBytes = MaxBytes;
    gone = trimmed();
    if (m_maxCount <= 0)
        single = std::move(m_single);
}

void DecodingBudget::Keep(const DecodedPictureRef& decoding)
{
    if (!decoding)
        return;
    // Declared first, freed last: a decoding let go unregisters itself
    // under the registry's lock, not under this one.
    std::vector<DecodedPictureRef> gone;
    std::lock_guard lock(m_mutex);
    if (m_single == decoding) // shown more than once after all
        gone.push_back(std::move(m_single));
    const auto it = std::find(m_kept.begin(), m_kept.end(), decoding);
    if (it == m_kept.begin() && it != m_kept.end())
        return;
    if (it != m_kept.end()) {
        m_kept.erase(it);
    } else {
        m_bytes += pixelBytes(*decoding);
    }
    m_kept.push_front(decoding);
    gone = trimmed();
}

void DecodingBudget::KeepSingle(const DecodedPictureRef& decoding)
{
    DecodedPictureRef gone, before; // freed after the lock
    std::lock_guard lock(m_mutex);
    if (m_maxCount <= 0)
        return;
    const auto it = std::find(m_kept.begin(), m_kept.end(), decoding);
    if (it != m_kept.end()) {
        m_bytes -= pixelBytes(**it);
        gone = std::move(*it);
        m_kept.erase(it);
    }
    before = std::exchange(m_single, decoding);
}

void DecodingBudget::ReleaseSingleUnless(const QByteArray& bytes)
{
    DecodedPictureRef gone; // freed after the lock
    std::lock_guard lock(m_mutex);
    if (!m_single)
        return;
    if (sameBytes(m_single->bytes, bytes))
        return;
    gone = std::move(m_single);
}

std::vector<DecodedPictureRef> DecodingBudget::trimmed()
{
    std::vector<DecodedPictureRef> gone;
    while (m_kept.size() > 1 && (int(m_kept.size()) > m_maxCount || m_bytes > m_maxBytes)) {
        m_bytes -= pixelBytes(*m_kept.back());
        gone.push_back(std::move(m_kept.back()));
        m_kept.pop_back();
    }
    if (m_maxCount <= 0 && !m_kept.empty()) {
        // A budget of no decoding keeps none, not even the last.
        m_bytes = 0;
        gone.push_back(std::move(m_kept.front()));
        m_kept.clear();
    }
    return gone;
}

void DecodingBudget::Clear()
{
    std::deque<DecodedPictureRef> gone; // freed after the lock
    DecodedPictureRef single;
    std::lock_guard lock(m_mutex);
    gone.swap(m_kept);
    single = std::move(m_single);
    m_bytes = 0;
}

int DecodingBudget::Count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_kept.size()) + (m_single ? 1 : 0);
}

ScopedDecodingHook::ScopedDecodingHook(std::function<bool()> hook)
    : m_hook(std::move(hook)), m_previous(t_hook)
{
    t_hook = &m_hook;
}

ScopedDecodingHook::~ScopedDecodingHook()
{
    t_hook = m_previous;
}

bool DecodingGoesOn()
{
    std::function<bool()>* hook = t_hook;
    if (!hook || !*hook)
        return true;
    t_hook = nullptr;
    bool goOn = false;
    try {
        goOn = (*hook)();
    } catch (...) {
        // The readers cannot pass an exception through their C code: a
        // hook that fails stops the decoding.
        goOn = false;
    }
    t_hook = hook;
    return goOn;
}

} // namespace plat
