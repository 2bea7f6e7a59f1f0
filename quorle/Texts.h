// The program's own texts: the refusals and the help screen, as the Shift-JIS
// bytes it writes whatever the locale, each with its Japanese beside it.
#pragma once

#include <string_view>

namespace quorle::texts {

// ---------------------------------------------------------------- refusals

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

// ---------------------------------------------------------------- the help screen

// 入力データを行単位でソートし、重複行を削除して出力する。
constexpr std::string_view kTitle =
    "\x93\xFC\x97\xCD\x83"
    "f\x81[\x83^\x82\xF0\x8Ds\x92P\x88\xCA\x82\xC5\x83\x5C\x81[\x83g\x82\xB5\x81"
    "A\x8F"
    "d\x95\xA1\x8Ds\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xC4\x8Fo\x97\xCD\x82\xB7\x82\xE9\x81"
    "B";
// " [/?[?]]|[/Iファイル名] [/O[ファイル名]] [/R] [/D]", after the program's name
constexpr std::string_view kUsage = " [/\x3F[\x3F]]|[/I\x83t\x83@\x83"
                                    "C\x83\x8B\x96\xBC] [/O[\x83t\x83@\x83"
                                    "C\x83\x8B\x96\xBC]] [/R] [/D]";
// " [/??]          より詳細な使い方を表示する。"
constexpr std::string_view kMoreHelp =
    " [/\x3F\x3F]          \x82\xE6\x82\xE8\x8F\xDA\x8D\xD7\x82\xC8\x8Eg\x82\xA2\x95\xFB\x82"
    "\xF0\x95\x5C\x8E\xA6\x82\xB7\x82\xE9\x81"
    "B";
// " [/?]           簡単な使い方と、バージョン、作者情報を表示する。"
constexpr std::string_view kBriefHelp =
    " [/\x3F]           \x8A\xC8\x92P\x82\xC8\x8Eg\x82\xA2\x95\xFB\x82\xC6\x81"
    "A\x83o\x81[\x83W\x83\x87\x83\x93\x81"
    "A\x8D\xEC\x8E\xD2\x8F\xEE\x95\xF1\x82\xF0\x95\x5C\x8E\xA6\x82\xB7\x82\xE9\x81"
    "B";
// "                [-?] [+?]でも同じ処理を行い、他のパラメータは無視する。"
constexpr std::string_view kOtherSigns =
    "                [-\x3F] [+\x3F]\x82\xC5\x82\xE0\x93\xAF\x82\xB6\x8F\x88\x97\x9D\x82\xF0\x8Ds"
    "\x82\xA2\x81"
    "A\x91\xBC\x82\xCC\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCD\x96\xB3\x8E\x8B\x82\xB7\x82\xE9\x81"
    "B";
// The manual line, its file name between these two.
// "                さらに詳しい説明は、""
constexpr std::string_view kManualBefore =
    "                \x82\xB3\x82\xE7\x82\xC9\x8F\xDA\x82\xB5\x82\xA2\x90\xE0\x96\xBE\x82\xCD\x81"
    "A\x22";
// ""参照のこと。"
constexpr std::string_view kManualAfter = "\x22\x8EQ\x8F\xC6\x82\xCC\x82\xB1\x82\xC6\x81"
                                          "B";
// " [/Iファイル名] 入力ファイルを指定する。デフォルトは標準入力。"
constexpr std::string_view kInputSwitch =
    " [/I\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC] \x93\xFC\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8Ew\x92\xE8\x82\xB7\x82\xE9\x81"
    "B\x83"
    "f\x83t\x83H\x83\x8B\x83g\x82\xCD\x95W\x8F\x80\x93\xFC\x97\xCD\x81"
    "B";
// " [/Oファイル名] 出力ファイルを指定する。デフォルトは標準出力。"
constexpr std::string_view kOutputSwitch =
    " [/O\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC] \x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8Ew\x92\xE8\x82\xB7\x82\xE9\x81"
    "B\x83"
    "f\x83t\x83H\x83\x8B\x83g\x82\xCD\x95W\x8F\x80\x8Fo\x97\xCD\x81"
    "B";
// "                ファイル名が未指定の場合は、"
constexpr std::string_view kOutputUnnamed = "                \x83t\x83@\x83"
                                            "C\x83\x8B\x96\xBC\x82\xAA\x96\xA2\x8Ew\x92\xE8\x82"
                                            "\xCC\x8F\xEA\x8D\x87\x82\xCD\x81"
                                            "A";
// "                実行ファイルの拡張子を".txt"にしたファイルとなる。"
constexpr std::string_view kOutputDefault =
    "                \x8E\xC0\x8Ds\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x8Ag\x92\xA3\x8Eq\x82\xF0\x22.txt\x22\x82\xC9\x82\xB5\x82\xBD\x83t\x83@"
    "\x83"
    "C\x83\x8B\x82\xC6\x82\xC8\x82\xE9\x81"
    "B";
// "                ※確認せずに上書きするので注意！"
constexpr std::string_view kOverwriteWarning =
    "                \x81\xA6\x8Am\x94"
    "F\x82\xB9\x82\xB8\x82\xC9\x8F\xE3\x8F\x91\x82\xAB\x82\xB7\x82\xE9\x82\xCC\x82\xC5\x92\x8D"
    "\x88\xD3\x81I";
// " [/R]           ソート順を降順にする。デフォルトは昇順。"
constexpr std::string_view kReverseSwitch =
    " [/R]           \x83\x5C\x81[\x83g\x8F\x87\x82\xF0\x8D~\x8F\x87\x82\xC9\x82\xB7\x82\xE9\x81"
    "B\x83"
    "f\x83t\x83H\x83\x8B\x83g\x82\xCD\x8F\xB8\x8F\x87\x81"
    "B";
// " [/D]           重複行の削除を行う。デフォルトは削除しない。"
constexpr std::string_view kDuplicateSwitch =
    " [/D]           \x8F"
    "d\x95\xA1\x8Ds\x82\xCC\x8D\xED\x8F\x9C\x82\xF0\x8Ds\x82\xA4\x81"
    "B\x83"
    "f\x83t\x83H\x83\x8B\x83g\x82\xCD\x8D\xED\x8F\x9C\x82\xB5\x82\xC8\x82\xA2\x81"
    "B";

// The version line: the banner, "  version " and the version text.
constexpr std::string_view kBanner = "\"quorle.exe\" for command-prompt of WindowsXP";
constexpr std::string_view kVersionLabel = "  version ";
// A renamed copy: " ( \"", the executable's file name, "\" is not original name )".
constexpr std::string_view kRenamedBefore = " ( \"";
constexpr std::string_view kRenamedAfter = "\" is not original name )";
constexpr std::string_view kRights = "Copyright (C) 2026 the quorle authors";

} // namespace quorle::texts
