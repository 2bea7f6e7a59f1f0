#!/usr/bin/env python3
"""Print a text as a C++ string literal of its Shift-JIS (code page 932) bytes.

The program keeps its Japanese texts as these bytes, so they come out the same
whatever locale the compiler or the user runs under.
    scripts/sjis.py '指定した入力ファイルが見つかりません。'
"""
import sys

for text in sys.argv[1:]:
    data = text.encode("cp932")
    # Keep a printable byte that follows a \x escape from being read as more hex digits.
    out, prev_hex = [], False
    for b in data:
        if 0x20 <= b < 0x7F and chr(b) not in '"\\?':
            if prev_hex and chr(b) in "0123456789abcdefABCDEF":
                out.append('" "')
            out.append(chr(b))
            prev_hex = False
        else:
            out.append(f"\\x{b:02X}")
            prev_hex = True
    print(f'"{"".join(out)}" // {text}')
