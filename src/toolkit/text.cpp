// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <array>

#include "toolkit/errors.h"

namespace tk {

namespace {

bool isBlank(unsigned char c) { return c <= 32; }

// The length of the well-formed UTF-8 sequence `s` starts with (shortest form,
// no surrogate, at most U+10FFFF), its character in `u`; 0 when there is none.
size_t utf8Sequence(std::string_view s, char32_t& u) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = at(0), low = 0x80, high = 0xBF;
  size_t n = 0;
  if (b < 0x80) {
    u = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    low = b == 0xE0 ? 0xA0 : low;
    high = b == 0xED ? 0x9F : high;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    low = b == 0xF0 ? 0x90 : low;
    high = b == 0xF4 ? 0x8F : high;
  } else {
    return 0;
  }
  if (s.size() < n || at(1) < low || at(1) > high) return 0;
  u = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
    u = u << 6 | (at(k) & 0x3F);
  }
  return n;
}

void appendUtf8(std::string& r, char32_t u) {
  if (u < 0x80) {
    r += static_cast<char>(u);
  } else if (u < 0x800) {
    r += static_cast<char>(0xC0 | u >> 6);
    r += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    r += static_cast<char>(0xE0 | u >> 12);
    r += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    r += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | u >> 18);
    r += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    r += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    r += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The code page both ways, taken from iconv once, when the first byte or
// character beyond ASCII (which the code page keeps as it is) comes.
class CodePage {
 public:
  CodePage() {
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      unsigned char out[4] = {};
      char* src = &in;
      char* dst = reinterpret_cast<char*>(out);
      size_t inLeft = 1, outLeft = sizeof out;
      char16_t u = static_cast<char16_t>(b);  // a byte without a character keeps its value
      if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &src, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) &&
          outLeft == sizeof out - 2)
        u = static_cast<char16_t>(out[0] | out[1] << 8);
      toUnicode_[b] = u;
      fromUnicode_[u] = static_cast<unsigned short>(b + 1);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  char16_t unicode(unsigned char b) const { return toUnicode_[b]; }
  // -1 when the code page has no byte for it.
  int byte(char32_t u) const { return u < 0x10000 ? fromUnicode_[u] - 1 : -1; }

 private:
  std::array<char16_t, 256> toUnicode_{};
  // The byte plus one, 0 for none. Not cleared here: the one object lives in
  // static storage, zero from the start, so the pages of characters the code
  // page lacks are never written and take no memory.
  std::array<unsigned short, 0x10000> fromUnicode_;
};

const CodePage& codePage() {
  static const CodePage page;
  return page;
}

char16_t unicodeOf(unsigned char b) { return b < 0x80 ? b : codePage().unicode(b); }

int byteOf(char32_t u) { return u < 0x80 ? static_cast<int>(u) : codePage().byte(u); }

char fromUnicode(char32_t u) {
  int b = byteOf(u);
  return static_cast<char>(b < 0 ? '?' : b);
}

}  // namespace

std::string_view trimmedView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

Text trim(std::string_view s) { return Text(trimmedView(s)); }

Text upperAscii(std::string_view s) {
  Text r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

Text upperLocale(std::string_view s) {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  Text r(s);
  for (char& c : r) {
    auto u = static_cast<wint_t>(unicodeOf(static_cast<unsigned char>(c)));
    int upper = byteOf(static_cast<char32_t>(loc ? towupper_l(u, loc) : towupper(u)));
    // A letter whose capital the code page lacks (µ) stays as it is.
    if (upper >= 0) c = static_cast<char>(upper);
  }
  return r;
}

Text cleanInserted(std::string_view s, bool multiline) {
  Text r;
  r.reserve(s.size());
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0) continue;
    if (b < 32 || b == 127) {
      if (!(multiline && (c == '\r' || c == '\n'))) c = ' ';
    }
    r += c;
  }
  return r;
}

bool tryToInt(std::string_view s, int& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Hexadecimal may fill all 32 bits (it wraps into the negatives).
    if (v > (base == 16 ? 0xFFFFFFFFLL : static_cast<long long>(INT_MAX) + (neg ? 1 : 0))) return false;
  }
  if (base == 16 && v > INT_MAX) v -= 0x100000000LL;
  out = static_cast<int>(neg ? -v : v);
  return true;
}

int toInt(std::string_view s) {
  int v = 0;
  if (!tryToInt(s, v)) throw ConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

void toUtf16(std::string_view cp1251, char16_t* out) {
  for (char c : cp1251) *out++ = unicodeOf(static_cast<unsigned char>(c));
}

size_t toUtf16Lines(std::string_view cp1251, char16_t* out) {
  char16_t* start = out;
  const char* in = cp1251.data();
  const char* end = in + cp1251.size();
  while (in < end) {
    auto b = static_cast<unsigned char>(*in++);
    if (b == '\r') {
      if (in < end && *in == '\n') ++in;
      *out++ = u'\n';
    } else if (b == 0) {
      *out++ = u'\u2400';
    } else {
      *out++ = unicodeOf(b);
    }
  }
  return static_cast<size_t>(out - start);
}

Text fromUtf16(std::u16string_view utf16, bool lines) {
  size_t breaks = lines ? static_cast<size_t>(std::count(utf16.begin(), utf16.end(), u'\u2029')) : 0;
  Text r(utf16.size() + breaks, '\0');
  char* out = r.data();
  const char16_t* in = utf16.data();
  const char16_t* end = in + utf16.size();
  constexpr size_t kBlock = 16;
  while (in < end) {
    // Reports are mostly ASCII: whole blocks of it are narrowed at once.
    if (static_cast<size_t>(end - in) >= kBlock) {
      char16_t any = 0;
      for (size_t k = 0; k < kBlock; ++k) any |= in[k];
      if (any < 0x80) {
        for (size_t k = 0; k < kBlock; ++k) out[k] = static_cast<char>(in[k]);
        in += kBlock;
        out += kBlock;
        continue;
      }
    }
    char16_t u = *in++;
    if (lines && u == u'\u2029') {
      *out++ = '\r';
      *out++ = '\n';
    } else if (lines && u == u'\u2400') {
      *out++ = '\0';
    } else {
      // A character outside the basic plane is one '?', not two.
      if (u >= 0xD800 && u < 0xDC00 && in < end && *in >= 0xDC00 && *in < 0xE000) ++in;
      int b = byteOf(u);
      *out++ = static_cast<char>(b < 0 ? '?' : b);
    }
  }
  r.resize(static_cast<size_t>(out - r.data()));
  return r;
}

Text fromUtf8(std::string_view utf8) {
  Text r;
  r.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t u = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    size_t n = 1;
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k, ++n) {
      auto cont = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      ok = (cont & 0xC0) == 0x80;
      u = u << 6 | (cont & 0x3F);
    }
    // Broken input: one '?' for the offending byte, then resynchronise.
    r += ok ? fromUnicode(u) : '?';
    i += ok ? n : 1;
  }
  return r;
}

std::string toUtf8(std::string_view cp1251) {
  std::string r;
  r.reserve(cp1251.size() + cp1251.size() / 2);
  for (char c : cp1251) appendUtf8(r, unicodeOf(static_cast<unsigned char>(c)));
  return r;
}

std::u16string escapedUtf16(std::string_view bytes) {
  std::u16string r;
  r.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t u = 0;
    size_t n = utf8Sequence(bytes, u);
    if (n == 0) {
      // Strict decoding gives no surrogate of its own: this one is a byte.
      r += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[0]));
      n = 1;
    } else if (u >= 0x10000) {
      r += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
      r += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      r += static_cast<char16_t>(u);
    }
    bytes.remove_prefix(n);
  }
  return r;
}

std::string escapedBytes(std::u16string_view utf16) {
  std::string r;
  r.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    bool pair = u >= 0xD800 && u < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000;
    if (pair)
      appendUtf8(r, 0x10000 + ((u - 0xD800) << 10) + (utf16[++i] - 0xDC00));
    else if (u >= 0xDC80 && u < 0xDD00)
      r += static_cast<char>(u - 0xDC00);
    else if (u >= 0xD800 && u < 0xE000)
      r += '?';  // half a pair, which no argument gave
    else
      appendUtf8(r, u);
  }
  return r;
}

std::size_t lineBreak(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
  return i;
}

}  // namespace tk
