// What the sorting fuzz targets sort: values tagged with where they started.
#pragma once

#include <cstdint>

// Equal values stay told apart by where they started, so that a different
// arrangement of equal entries shows.
struct TaggedEntry {
    std::uint32_t value;
    std::uint32_t start;
};

inline int CompareTagged(const TaggedEntry& a, const TaggedEntry& b) {
    return (a.value > b.value) - (a.value < b.value);
}
