// Decoded pictures shared by content, and the hook that lets a long
// decoding be stopped.
//
// A report copies its pictures many times over (the template kept across a
// preparation, the source pages, every prepared page rebuilt for the
// preview, the printer or the PDF); each copy loads the same bytes. The
// registry below remembers, by the bytes' hash, every decoding some graphic
// still holds, so a copy takes the pixels of a live one instead of running
// the reader again. Nothing is kept for its own sake: the last holder that
// goes takes the pixels with it.

#include "Exceptions.h"
#include "Graphics.h"

#include <QHashFunctions>

#include <mutex>
#include <string>
#include <unordered_map>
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

int LiveDecodingCount()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return int(r.entries.size());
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
