// The error report's texts: the Shift-JIS bytes it writes whatever the locale, each
// with its Japanese beside it.
#pragma once

#include <string_view>

namespace platform::texts {

// The kinds of failure the report names.
constexpr std::string_view kInOutError = "EInOutError";
constexpr std::string_view kFileOpenError = "EFOpenError";
constexpr std::string_view kOutOfMemoryError = "EOutOfMemory";

// The first line: the kind, " がモジュール ", the module, " の ", the address and
// " で発生しました。".
// " がモジュール "
constexpr std::string_view kOccurredInModule = " \x82\xAA\x83\x82\x83W\x83\x85\x81[\x83\x8B ";
// " の "
constexpr std::string_view kAt = " \x82\xCC ";
// " で発生しました。"
constexpr std::string_view kOccurred =
    " \x82\xC5\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";

// An input file that cannot be opened: "ファイル "", the full path, "". ", the
// system's text and " は開けません".
// "ファイル ""
constexpr std::string_view kFileOpenPrefix = "\x83t\x83@\x83"
                                             "C\x83\x8B \x22";
// "". "
constexpr std::string_view kFileOpenMiddle = "\x22. ";
// " は開けません"
constexpr std::string_view kFileOpenSuffix = " \x82\xCD\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1";

// "メモリが不足しています"
constexpr std::string_view kOutOfMemory =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

// A text-file error code without a text of its own: "I/O エラー (", the code, ")".
// "I/O エラー ("
constexpr std::string_view kIoErrorPrefix = "I/O \x83G\x83\x89\x81[ (";

struct TextFileErrorMessage {
    int code;
    std::string_view message;
};

constexpr TextFileErrorMessage kTextFileErrorMessages[] = {
    // "ファイルが見つかりません"
    {2, "\x83t\x83@\x83"
        "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},
    // "ファイル名の指定が間違っています"
    {3, "\x83t\x83@\x83"
        "C\x83\x8B\x96\xBC\x82\xCC\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82"
        "\xDC\x82\xB7"},
    // "オープンしたファイルが多すぎます"
    {4, "\x83I\x81[\x83v\x83\x93\x82\xB5\x82\xBD\x83t\x83@\x83"
        "C\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7"},
    // "ファイルへのアクセスが拒否されました"
    {5, "\x83t\x83@\x83"
        "C\x83\x8B\x82\xD6\x82\xCC\x83"
        "A\x83N\x83Z\x83X\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD"},
    // "ファイルの末尾以降を読み込みました"
    {100, "\x83t\x83@\x83"
          "C\x83\x8B\x82\xCC\x96\x96\x94\xF6\x88\xC8\x8D~\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDD"
          "\x82\xDC\x82\xB5\x82\xBD"},
    // "ディスクがいっぱいです"
    {101, "\x83"
          "f\x83"
          "B\x83X\x83N\x82\xAA\x82\xA2\x82\xC1\x82\xCF\x82\xA2\x82\xC5\x82\xB7"},
    // "入力値が数値ではありません"
    {106, "\x93\xFC\x97\xCD\x92l\x82\xAA\x90\x94\x92l\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82"
          "\xB9\x82\xF1"},
};

} // namespace platform::texts
