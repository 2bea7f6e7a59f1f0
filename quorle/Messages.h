// The program's own messages, as the Shift-JIS bytes it writes whatever the locale.
#pragma once

#include <string_view>

namespace quorle::messages {

// 指定した出力ファイルに書き出せません。
constexpr std::string_view kCannotWriteOutput =
    "\x8Ew\x92\xE8\x82\xB5\x82\xBD\x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8Fo\x82\xB9\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";

// 指定した入力ファイルが見つかりません。
constexpr std::string_view kInputNotFound =
    "\x8Ew\x92\xE8\x82\xB5\x82\xBD\x93\xFC\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";

// " は空ファイルです。", after a space and the input file's name.
constexpr std::string_view kIsEmptyFile = " \x82\xCD\x8B\xF3\x83t\x83@\x83"
                                          "C\x83\x8B\x82\xC5\x82\xB7\x81"
                                          "B";

} // namespace quorle::messages
