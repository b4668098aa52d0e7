// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text helpers on single-byte (code page 1251) strings.
#include <string>
#include <string_view>

namespace tk {

using Text = std::string;

// Removes leading and trailing bytes with codes 0 to 32.
Text trim(std::string_view s);
// The same part of `s`, without a copy.
std::string_view trimmedView(std::string_view s);
// Only the letters a to z change; every other byte, Cyrillic included, stays.
Text upperAscii(std::string_view s);
// Locale-aware upper case of code page 1251 text (Cyrillic letters too).
Text upperLocale(std::string_view s);
// Strict conversion: leading blanks, optional sign, decimal digits or a
// hexadecimal number after "$", "x", "X" or "0x"; nothing may follow.
// Throws ConvertError "'%s' is not a valid integer value".
int toInt(std::string_view s);
// Same rule without throwing.
bool tryToInt(std::string_view s, int& out);

// Where the first CR or LF of `s` is; s.size() when it holds none. One look
// at each byte, where find_first_of looks each byte up in the set.
std::size_t lineBreak(std::string_view s);

// Text pasted into a box: NUL goes, other control characters become blanks
// (a multi-line box keeps its line breaks), so a record never splits.
Text cleanInserted(std::string_view s, bool multiline);

// Code page 1251 <-> Unicode. Every byte has a character and comes back as
// itself; 0x98, which the code page leaves out, is U+0098. A character the
// code page cannot hold becomes '?'.
// Writes cp1251.size() UTF-16 units to out.
void toUtf16(std::string_view cp1251, char16_t* out);
// A memo's text for a text widget, in one pass: each line break (CR LF, lone
// CR, lone LF) becomes one '\n' and a NUL byte U+2400. Writes at most
// cp1251.size() units to out and returns how many.
size_t toUtf16Lines(std::string_view cp1251, char16_t* out);
// With `lines`, the text is a memo as a text widget holds it: a paragraph
// separator for each CR LF and U+2400 for a NUL byte.
Text fromUtf16(std::u16string_view utf16, bool lines = false);
Text fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view cp1251);

// Bytes the system gave (a command-line argument) as UTF-16 that keeps every
// one: well-formed UTF-8 decodes as such, any other byte b becomes the lone
// surrogate U+DC00 + b, which escapedBytes turns back into b.
std::u16string escapedUtf16(std::string_view bytes);
std::string escapedBytes(std::u16string_view utf16);

}  // namespace tk
