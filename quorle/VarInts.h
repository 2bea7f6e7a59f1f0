// Sizes written in as few bytes as they need: seven bits a byte, low bits first,
// the high bit on each byte that has more after it. The sort's key records and its
// packed lines both store their sizes so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorle {

// The most bytes a size can take.
inline constexpr std::size_t kMostVarIntBytes = (sizeof(std::size_t) * 8 + 6) / 7;

inline void PutVarInt(std::size_t value, std::vector<std::uint8_t>& bytes) {
    for (; value >= 0x80; value >>= 7)
        bytes.push_back(std::uint8_t(value | 0x80));
    bytes.push_back(std::uint8_t(value));
}

// Reads a size and leaves `at` after it.
inline std::size_t TakeVarInt(const std::uint8_t*& at) {
    std::size_t value = 0;
    for (unsigned bits = 0;; bits += 7) {
        const std::uint8_t byte = *at++;
        value |= std::size_t(byte & 0x7F) << bits;
        if (byte < 0x80)
            return value;
    }
}

} // namespace quorle
