// The order of lines under the code set of LC_ALL: sort keys make a total preorder
// that the direct comparison agrees with, case ignored, the same when the line is
// weighed in windows and ICU's key made in parts, and sorting gives a permutation
// of the lines in that order, the same on any number of threads.
// Built as it is, the target takes the run's LC_ALL (UTF-8 or Shift-JIS); built
// with QUORLE_FUZZ_LOCALE and QUORLE_FUZZ_CODESET, it sets that locale itself, for
// the code sets ICU's converters decode (single-byte ones, EUC-JP, GB18030, Big5,
// the unified Hangul code), whose converter then also decodes in windows.
#include "FuzzCheck.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "quorle/LineOrder.h"
#include "quorle/ResultWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Key = std::vector<std::uint8_t>;

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// memcmp order, a proper prefix first: the order the sort puts keys in.
int KeyOrder(const Key& a, const Key& b) {
    std::size_t common = std::min(a.size(), b.size());
    if (common > 0)
        if (int order = std::memcmp(a.data(), b.data(), common); order != 0)
            return Sign(order);
    return (a.size() > b.size()) - (a.size() < b.size());
}

// Whether an ASCII byte is always a character of its own: in every code set but
// those whose second bytes include ASCII letters (Shift-JIS, GB18030, Big5, CP949).
bool asciiStandsAlone = true;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The code set is read once from the environment: make sure the run has the
    // one it was started for, as told by the platform's own character steps, so
    // that a locale missing on the machine fails here instead of fuzzing another.
    using platform::CharacterLength;
#ifdef QUORLE_FUZZ_LOCALE
    // Set before anything reads it.
    FUZZ_CHECK(setenv("LC_ALL", QUORLE_FUZZ_LOCALE, 1) == 0);
    // Each code set told by a character that takes its own number of bytes there
    // (one byte a character in the single-byte sets, where UTF-8 reads C3 A9 as one),
    // and by a capital that lower-cases as it has it, where it has one past ASCII.
    struct Probe {
        const char* codeSet;
        std::string_view character;
        std::size_t length;
        const char* capital = nullptr;
        const char* lower = nullptr;
        bool asciiStandsAlone = true;
    };
    static const Probe probes[] = {
        {"ISO-8859-1", "\xC3\xA9", 1, "\xC9", "\xE9"},  // É é
        {"ISO-8859-15", "\xC3\xA9", 1, "\xA6", "\xA8"}, // Š š
        {"CP1250", "\xC3\xA9", 1, "\x8A", "\x9A"},      // Š š
        {"CP1251", "\xC3\xA9", 1, "\xC0", "\xE0"},      // А а
        {"CP1252", "\xC3\xA9", 1, "\x8A", "\x9A"},      // Š š
        {"CP1253", "\xC3\xA9", 1, "\xC1", "\xE1"},      // Α α
        {"CP1254", "\xC3\xA9", 1, "\xD0", "\xF0"},      // Ğ ğ
        {"CP1255", "\xC3\xA9", 1},
        {"CP1256", "\xC3\xA9", 1, "\x8C", "\x9C"}, // Œ œ
        {"CP1257", "\xC3\xA9", 1, "\xC0", "\xE0"}, // Ą ą
        {"CP1258", "\xC3\xA9", 1, "\x8C", "\x9C"}, // Œ œ
        {"KOI8-R", "\xC3\xA9", 1, "\xE9", "\xC9"}, // И и
        {"EUC-JP", "\x8F\xB0\xA1", 3},
        // Their second bytes include ASCII letters.
        {"GB18030", "\x81\x30\x81\x30", 4, nullptr, nullptr, false},
        {"BIG5", "\xA4\x40", 2, nullptr, nullptr, false},
        {"CP949", "\x81\x41", 2, nullptr, nullptr, false},
    };
    const Probe* probe = nullptr;
    for (const Probe& p : probes)
        if (std::strcmp(p.codeSet, QUORLE_FUZZ_CODESET) == 0)
            probe = &p;
    FUZZ_CHECK(probe != nullptr);
    FUZZ_CHECK(CharacterLength(probe->character, 0) == probe->length);
    FUZZ_CHECK(probe->capital == nullptr || platform::LowerCase(probe->capital) == probe->lower);
    asciiStandsAlone = probe->asciiStandsAlone;
#else
    const char* locale = std::getenv("LC_ALL");
    const bool sjis = locale != nullptr && std::strstr(locale, "SJIS") != nullptr;
    FUZZ_CHECK(sjis == (CharacterLength("\x82\xA0", 0) == 2));
    FUZZ_CHECK(sjis || CharacterLength("\xC3\xA9", 0) == 2); // else UTF-8
    asciiStandsAlone = !sjis;
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One line per LF; everything else, NUL and CR included, is line content.
    quorle::LineList list;
    list.text.assign(data, data + size);
    for (std::size_t start = 0; start <= size && list.lines.size() < 64;) {
        const void* lf = start < size ? std::memchr(data + start, '\n', size - start) : nullptr;
        std::size_t end =
            lf != nullptr ? std::size_t(static_cast<const std::uint8_t*>(lf) - data) : size;
        list.lines.push_back({start, end - start});
        start = end + 1;
    }
    const std::size_t n = list.lines.size();

    static platform::SortKeyMaker maker;
    // A line weighed in windows and its key made in parts, as lines too long for ICU
    // are, has the key made whole; windows and parts end anywhere.
    static platform::SortKeyMaker inParts;
    platform::SetKeyLimits(inParts, 1 + size % 7, 0, 1 + size % 13);
    std::vector<Key> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view line = quorle::LineAt(list, i);
        FUZZ_CHECK(maker.AppendKey(line, keys[i]) == keys[i].size());
        Key byParts;
        inParts.AppendKey(line, byParts);
        FUZZ_CHECK(byParts == keys[i]);
        // The same line gives the same key, whatever was made before or stands in front.
        Key again{0xAB};
        FUZZ_CHECK(maker.AppendKey(line, again) + 1 == again.size() && again[0] == 0xAB);
        FUZZ_CHECK(std::equal(again.begin() + 1, again.end(), keys[i].begin(), keys[i].end()));
        // Where an ASCII byte is always a character, its case never counts, but for a
        // capital after a lower-case letter, which parts letters taken as one (Danish
        // aA is two letters, AA one): the line all in capitals has the key of the
        // line all in lower case, where no ASCII letter stands next to a character
        // outside ASCII (whose own case would part them in one and not the other).
        auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        bool bordered = false;
        for (std::size_t k = 0; k + 1 < line.size(); ++k)
            bordered = bordered || (isLetter(line[k]) && (line[k + 1] & 0x80) != 0) ||
                       ((line[k] & 0x80) != 0 && isLetter(line[k + 1]));
        if (asciiStandsAlone && !bordered) {
            std::string upper(line), lower(line);
            for (char& c : upper)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            Key upperKey, lowerKey;
            maker.AppendKey(upper, upperKey);
            maker.AppendKey(lower, lowerKey);
            FUZZ_CHECK(upperKey == lowerKey);
        }
    }

    // The direct comparison on the first lines: reflexive, antisymmetric, in step
    // with the keys, and transitive on every triple.
    const std::size_t m = std::min<std::size_t>(n, 12);
    std::vector<int> order(m * m);
    for (std::size_t a = 0; a < m; ++a)
        for (std::size_t b = 0; b < m; ++b) {
            int direct = Sign(maker.Compare(quorle::LineAt(list, a), quorle::LineAt(list, b)));
            FUZZ_CHECK(direct == KeyOrder(keys[a], keys[b]));
            order[a * m + b] = direct;
        }
    for (std::size_t a = 0; a < m; ++a) {
        FUZZ_CHECK(order[a * m + a] == 0);
        for (std::size_t b = 0; b < m; ++b) {
            FUZZ_CHECK(order[a * m + b] == -order[b * m + a]);
            for (std::size_t c = 0; c < m; ++c)
                if (order[a * m + b] <= 0 && order[b * m + c] <= 0)
                    FUZZ_CHECK(order[a * m + c] <= 0 &&
                               (order[a * m + c] < 0) ==
                                   (order[a * m + b] < 0 || order[b * m + c] < 0));
        }
    }

    // Sorting: a permutation of the lines, the text untouched, in key order, the same
    // on three threads.
    quorle::LineList sorted = list;
    quorle::SortLines(sorted, 1);
    FUZZ_CHECK(sorted.text == list.text);
    auto byOffset = [](const quorle::Line& a, const quorle::Line& b) {
        return a.Offset() < b.Offset();
    };
    quorle::LineVector before = list.lines, after = sorted.lines;
    std::sort(before.begin(), before.end(), byOffset);
    std::sort(after.begin(), after.end(), byOffset);
    FUZZ_CHECK(after.size() == before.size());
    for (std::size_t i = 0; i < n; ++i)
        FUZZ_CHECK(after[i].Offset() == before[i].Offset() &&
                   after[i].Length() == before[i].Length());
    for (std::size_t i = 0; i + 1 < n; ++i) {
        Key a, b;
        maker.AppendKey(quorle::LineAt(sorted, i), a);
        maker.AppendKey(quorle::LineAt(sorted, i + 1), b);
        FUZZ_CHECK(KeyOrder(a, b) <= 0);
    }
    quorle::LineList threaded = list;
    quorle::SortLines(threaded, 3);
    for (std::size_t i = 0; i < n; ++i)
        FUZZ_CHECK(threaded.lines[i].Offset() == sorted.lines[i].Offset());

    // Descending is the ascending walk reversed, with duplicates dropped or not.
    for (bool drop : {false, true}) {
        std::vector<std::string_view> up, down;
        quorle::EmitResult(sorted, false, drop, [&up](std::string_view l) { up.push_back(l); });
        quorle::EmitResult(sorted, true, drop, [&down](std::string_view l) { down.push_back(l); });
        std::reverse(down.begin(), down.end());
        FUZZ_CHECK(up == down);
        for (std::size_t i = 0; drop && i + 1 < up.size(); ++i)
            FUZZ_CHECK(up[i] != up[i + 1]);
    }
    return 0;
}
