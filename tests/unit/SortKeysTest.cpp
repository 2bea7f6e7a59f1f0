// The key records: entries compare as their whole keys do, byte by byte with a
// proper prefix first, whatever the keys' lengths and however they are kept.
#include "quorle/SortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace quorle::sort_keys;
using Key = std::vector<std::uint8_t>;

Key KeyOf(const std::string& bytes) {
    return Key(bytes.begin(), bytes.end());
}

int Sign(int order) {
    return (order > 0) - (order < 0);
}

// Keys that tie in their prefixes, end inside or just past them, hold zero bytes
// (as the prefix's padding does) and 0xFF, have lengths whose encodings take one,
// two or three bytes, and are just short enough to be copied or just long enough
// to be kept where they were made, beside each other and their beginnings.
std::vector<Key> Keys() {
    std::vector<Key> keys;
    for (const char* bytes : {"", "a", "abcdefg", "abcdefgh", "abcdefgi", "abcdefgh\x01", "b"})
        keys.push_back(KeyOf(bytes));
    keys.push_back(KeyOf(std::string("abc\0", 4)));
    keys.push_back(KeyOf(std::string("abc\0\0\0\0\0\0", 9)));
    keys.push_back(KeyOf("abcdefgh\xFF"));
    const std::string body = "abcdefgh" + std::string(70000, 'k');
    for (std::size_t length : {std::size_t(127), std::size_t(16383), kLongKey, std::size_t(70000)})
        for (const char* tail : {"", "a", "\xFF"})
            keys.push_back(KeyOf(body.substr(0, length) + tail));
    return keys;
}

TEST(KeyRecords, EntriesCompareAsTheirWholeKeys) {
    const std::vector<Key> keys = Keys();
    ASSERT_LE(keys.size(), kChunkLines) << "the keys are one chunk's";
    std::vector<SortEntry> entries;
    std::vector<std::uint8_t> chunk;
    KeyArena arena;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Key key = keys[i];
        entries.push_back({KeyPrefix(key), std::uint32_t(i), std::uint32_t(chunk.size())});
        const std::size_t length = key.size();
        PutRecord(length > kLongKey ? arena.Keep(key) : key.data(), length, chunk);
    }
    KeyRecords records;
    records.chunks.push_back(arena.Store(chunk));
    for (std::size_t a = 0; a < keys.size(); ++a) {
        for (std::size_t b = 0; b < keys.size(); ++b) {
            const int expected = keys[a] < keys[b] ? -1 : keys[b] < keys[a] ? 1 : 0;
            ASSERT_EQ(Sign(CompareEntries(entries[a], entries[b], records)), expected)
                << "keys " << a << " (" << keys[a].size() << " bytes) and " << b << " ("
                << keys[b].size() << " bytes)";
        }
    }
}

} // namespace
