// The sort's entries and the records of their keys: how a line's sort key is kept
// while the lines are ordered, and the comparison of two entries by their keys.
#pragma once

#include "quorle/VarInts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace quorle::sort_keys {

// Lines are given keys in chunks of this many, which threads take one at a time,
// so that all of them finish together however the work per line varies.
inline constexpr unsigned kChunkShift = 8;
inline constexpr std::size_t kChunkLines = std::size_t(1) << kChunkShift;

// One line as the sort sees it: 16 bytes. The sort key of the line is made once;
// its first bytes are kept inline, so that most comparisons look at nothing else.
// The key's length and its later bytes, or where a long key's are, are a record
// among those of its chunk.
struct SortEntry {
    std::uint64_t prefix; // the key's first 8 bytes, big-endian, zero-padded
    std::uint32_t line;
    std::uint32_t record; // where the key's record begins in its chunk's records
};

inline constexpr std::size_t kPrefixBytes = sizeof(std::uint64_t);
static_assert(sizeof(SortEntry) == 16, "the sort moves entries; keep them small");

// A key longer than this is not copied into its chunk's records: its record points
// to the key, which is kept where it was made. Keys that long are rare and costly to
// copy, and so a chunk's records stay far below what a record's offset can reach.
inline constexpr std::size_t kLongKey = std::size_t(1) << 16;
static_assert(kChunkLines * (kMostVarIntBytes + kLongKey) <= UINT32_MAX,
              "a chunk's records must be within reach of SortEntry::record");

// A record: the key's length (VarInts.h); then the key's bytes after the prefix, or, for a long
// key, the address of those bytes.
inline void PutRecord(const std::uint8_t* key, std::size_t length,
                      std::vector<std::uint8_t>& records) {
    PutVarInt(length, records);
    if (length > kLongKey) {
        const std::uint8_t* rest = key + kPrefixBytes;
        const auto* address = reinterpret_cast<const std::uint8_t*>(&rest);
        records.insert(records.end(), address, address + sizeof rest);
    } else if (length > kPrefixBytes) {
        records.insert(records.end(), key + kPrefixBytes, key + length);
    }
}

// Reads a record's length and leaves `record` at the key's bytes after the prefix.
inline std::size_t TakeKey(const std::uint8_t*& record) {
    const std::size_t length = TakeVarInt(record);
    if (length > kLongKey) [[unlikely]] {
        const std::uint8_t* rest;
        std::memcpy(&rest, record, sizeof rest);
        record = rest;
    }
    return length;
}

inline std::uint64_t KeyPrefix(const std::vector<std::uint8_t>& key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < kPrefixBytes; ++i)
        prefix = (prefix << 8) | (i < key.size() ? key[i] : 0);
    return prefix;
}

// Where each chunk's records are.
struct KeyRecords {
    std::vector<const std::uint8_t*> chunks;

    const std::uint8_t* Of(const SortEntry& entry) const {
        return chunks[entry.line >> kChunkShift] + entry.record;
    }
};

// memcmp order of the whole keys, a proper prefix first.
inline int CompareEntries(const SortEntry& a, const SortEntry& b, const KeyRecords& records) {
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    const std::uint8_t* restA = records.Of(a);
    const std::uint8_t* restB = records.Of(b);
    const std::size_t lengthA = TakeKey(restA), lengthB = TakeKey(restB);
    const std::size_t common = std::min(lengthA, lengthB);
    if (common > kPrefixBytes)
        if (int order = std::memcmp(restA, restB, common - kPrefixBytes); order != 0)
            return order;
    return (lengthA > lengthB) - (lengthA < lengthB);
}

// Record bytes in blocks, so that records never move once stored, and the long keys
// whole, as they were made. Each thread has its own, on a cache line of its own.
// Blocks start small, so that a short run's come from the heap, and double up to a
// megabyte.
struct alignas(64) KeyArena {
    static constexpr std::size_t kFirstBlock = 1 << 16, kLargestBlock = 1 << 20;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    std::vector<std::vector<std::uint8_t>> longKeys;
    std::uint8_t* free = nullptr;
    std::size_t left = 0, nextBlock = kFirstBlock;

    const std::uint8_t* Store(const std::vector<std::uint8_t>& bytes) {
        if (bytes.size() > left) {
            const std::size_t blockSize = std::max(nextBlock, bytes.size());
            nextBlock = std::min(2 * nextBlock, kLargestBlock);
            blocks.emplace_back(new std::uint8_t[blockSize]);
            free = blocks.back().get();
            left = blockSize;
        }
        std::uint8_t* stored = free;
        std::memcpy(stored, bytes.data(), bytes.size());
        free += bytes.size();
        left -= bytes.size();
        return stored;
    }

    // Takes the key's bytes over, leaving `key` empty; they stay where they are.
    const std::uint8_t* Keep(std::vector<std::uint8_t>& key) {
        longKeys.push_back(std::move(key));
        return longKeys.back().data();
    }
};

// The comparison the quicksort is given.
struct EntryOrder {
    const KeyRecords& records;
    int operator()(const SortEntry& a, const SortEntry& b) const {
        return CompareEntries(a, b, records);
    }
};

} // namespace quorle::sort_keys
