#include "toolkit/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

#include "toolkit/errors.h"

namespace tk {

namespace {

bool isBlank(unsigned char c) { return c <= 32; }

// Converts between encodings; bytes the target cannot hold become '?'.
std::string convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buf.data();
    size_t room = buf.size();
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf.data(), dst - buf.data());
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // Unconvertible or broken input: one '?' for the offending character.
      out.push_back('?');
      size_t skip = 1;
      if (std::string_view(from) == "UTF-8") {
        while (skip < left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
      } else if (std::string_view(from) == "WCHAR_T") {
        skip = sizeof(wchar_t);
      }
      src += skip;
      left -= skip < left ? skip : left;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

Text trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return Text(s.substr(b, e - b));
}

Text upperAscii(std::string_view s) {
  Text r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

Text upperLocale(std::string_view s) {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string wide = convert("WCHAR_T", "CP1251", s);
  std::wstring w(reinterpret_cast<const wchar_t*>(wide.data()), wide.size() / sizeof(wchar_t));
  for (wchar_t& c : w) c = loc ? towupper_l(c, loc) : towupper(c);
  return convert("CP1251", "WCHAR_T",
                 std::string_view(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t)));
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

Text fromUtf8(std::string_view utf8) { return convert("CP1251", "UTF-8", utf8); }

std::string toUtf8(std::string_view cp1251) { return convert("UTF-8", "CP1251", cp1251); }

}  // namespace tk
