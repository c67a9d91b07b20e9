// McuAssocMap: the hash map of the C code state and of the function bank, with
// the iteration order that their saved texts and name suffixes follow.
//
// A fixed number of buckets chosen at construction; a key goes to bucket
// Hash(key) % bucketCount. A new entry is put at the head of its bucket's
// chain, and iteration walks the buckets in index order and each chain from
// its head (newest first). Setting the value of a key already present keeps
// the entry where it is. Nothing is ever removed one by one; RemoveAll
// empties the map and keeps the bucket count.
//
//   bucket 0: [newest ... oldest]  bucket 1: [...]  ...  bucket n-1: [...]
//
// The copy of a map (copy construction) has the default bucket count of 17
// and receives the entries in the source's iteration order; assignment keeps
// the target's bucket count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/KvAssert.h"

// h = 33 * h + c over the text from h = 0, c the character as a signed byte,
// in 32-bit unsigned arithmetic.
inline std::uint32_t McuTextHash(const std::string& text) {
    std::uint32_t h = 0;
    for (char ch : text)
        h = 33u * h +
            static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
    return h;
}

template <class K, class V, class Hash> class McuAssocMap {
public:
    static constexpr std::size_t kDefaultBuckets = 17;
    using Entry = std::pair<K, V>;

    explicit McuAssocMap(std::size_t bucketCount = kDefaultBuckets) : m_buckets(bucketCount) {
        KV_ASSERT(bucketCount > 0);
    }
    McuAssocMap(const McuAssocMap& other) : m_buckets(kDefaultBuckets) { CopyFrom(other); }
    McuAssocMap& operator=(const McuAssocMap& other) {
        if (this != &other) {
            McuAssocMap copy(other); // other may share entries with this
            RemoveAll();
            copy.ForEach([&](const K& k, const V& v) { SetAt(k, v); });
        }
        return *this;
    }

    std::size_t GetBucketCount() const { return m_buckets.size(); }
    std::size_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // The value of the key, or nullptr.
    const V* Lookup(const K& key) const {
        const auto& chain = m_buckets[Bucket(key)];
        for (const Entry& e : chain)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    V* Lookup(const K& key) {
        return const_cast<V*>(static_cast<const McuAssocMap*>(this)->Lookup(key));
    }
    void SetAt(const K& key, const V& value) {
        if (V* v = Lookup(key)) {
            *v = value;
            return;
        }
        m_buckets[Bucket(key)].emplace_back(key, value); // chain kept oldest first
        ++m_count;
    }
    void RemoveAll() {
        for (auto& chain : m_buckets)
            chain.clear();
        m_count = 0;
    }

    // Visits every entry in iteration order: f(key, value).
    template <class F> void ForEach(F&& f) const {
        for (const auto& chain : m_buckets)
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                f(it->first, it->second);
    }
    template <class F> void ForEachMutable(F&& f) {
        for (auto& chain : m_buckets)
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                f(it->first, it->second);
    }

private:
    std::size_t Bucket(const K& key) const { return Hash{}(key) % m_buckets.size(); }
    void CopyFrom(const McuAssocMap& other) {
        other.ForEach([&](const K& k, const V& v) { SetAt(k, v); });
    }

    std::vector<std::vector<Entry>> m_buckets;
    std::size_t m_count = 0;
};
