// SPDX-License-Identifier: GPL-3.0-or-later
#include "qso/exchange.h"

#include <algorithm>
#include <array>
#include <vector>

#include "toolkit/text.h"

namespace qso {

namespace {

// Only the ASCII digits: Cyrillic bytes of code page 1251 never count.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string reversed(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

// The part of the line that precedes the worked callsign; its length
// decides where the splice starts looking for the callsign.
std::string commonPart(const LineFields& f) {
  std::string r = f.band == "7000" ? "QSO:  " : "QSO: ";
  r += f.band;
  r += " CW ";
  r += f.date;
  r += ' ';
  r += f.time;
  r += ' ';
  r += f.ownCall;
  r += "    ";
  r += f.sentRst;
  r += ' ';
  r += f.sentNumber;
  r += ' ';
  r += f.sentSuffix;
  return r;
}

// Filling blanks after a callsign of n characters.
std::size_t fillFor(std::size_t n) { return n >= 3 && n <= 8 ? 9 - n : 0; }

}  // namespace

std::string SuffixOf(std::string_view callsign) {
  if (callsign.empty()) return {};
  std::string r = reversed(callsign);
  std::string kept;
  if (isDigit(r.front())) {
    kept = r.substr(0, 1);
    r.erase(0, 1);
  }
  if (r.size() >= 2) {
    // The scan skips the first byte, but the cut is made at the first
    // occurrence of the digit found, which may be that very first byte.
    auto it = std::find_if(r.begin() + 1, r.end(), isDigit);
    if (it != r.end()) r.resize(r.find(*it));
  }
  return reversed(r) + kept;
}

std::string bandToken(std::string_view bandItem) {
  if (bandItem == "7000") return "7";
  return std::string(bandItem.substr(0, 2));
}

std::string tourLabel(int v) {
  if (v >= 600 && v <= 629) return "Tur1";
  if (v >= 630 && v <= 659) return "Tur2";
  if (v >= 700 && v <= 729) return "Tur3";
  if (v >= 730 && v <= 800) return "Tur4";  // 08:00 itself still counts
  return {};
}

std::string utText(int hour, int minute, int offset) {
  std::string mm = std::to_string(minute);
  if (mm.size() == 1) mm = "0" + mm;
  int u = hour - offset;
  if (u < 0)
    u += 24;
  else if (u >= 24)
    u -= 24;
  std::string r = std::to_string(u) + mm;
  if (r.size() < 4) r = "0" + r;
  return r;
}

std::string completeReceivedNumber(std::string_view s) {
  std::string r(s);
  if (r.size() == 1) r = "00" + r;
  if (r.size() == 2) r = "0" + r;
  return r;
}

std::string sentNumber(int counter) { return completeReceivedNumber(std::to_string(counter)); }

std::optional<long long> serialValue(std::string_view digits) {
  if (!allDigits(digits)) return std::nullopt;
  constexpr long long kSaturated = 1'000'000'000'000;
  long long v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    if (v >= kSaturated) return kSaturated;
  }
  return v;
}

std::string composeBase(const LineFields& f) {
  const std::string call = tk::upperAscii(f.call);
  const std::size_t k = f.sentSuffix.size();
  std::string r = commonPart(f);
  if (k >= 1 && k <= 5) {
    r.append(7 - k, ' ');
    r += call;
    r += "    ";
    r += tk::trim(f.rxRst);
    r += ' ';
    r += tk::trim(f.rxNumber);
    r += ' ';
    r += tk::trim(f.rxSuffix);
  } else if (f.band == "7000") {
    r += ' ';
    r += call;
    r += "    ";
    r += f.rxRst;
    r += ' ';
    r += f.rxNumber;
    r += ' ';
    r += f.rxSuffix;
  } else {
    r += ' ';
    r += tk::trim(call);
    r += "    ";
    r += tk::trim(f.rxRst);
    r += "    ";
    r += tk::trim(f.rxNumber);
    r += ' ';
    r += tk::trim(f.rxSuffix);
  }
  return r;
}

std::string spliceCall(std::string_view line, std::string_view call, std::size_t s) {
  const std::size_t from = s == 0 ? 0 : s - 1;
  if (from > line.size()) return std::string(line);
  // An empty callsign is found right at `from`.
  const std::size_t p = line.find(call, from);
  // A callsign with extra outer blanks may be missing from a trimmed line:
  // keep the line as composed rather than cut it apart.
  if (p == std::string_view::npos) return std::string(line);
  const std::size_t end = p + call.size();  // just after the callsign
  std::string r(line.substr(0, end + 1));
  r.append(fillFor(call.size()), ' ');
  // The character after the callsign is repeated, then the received
  // exchange follows whole: a long suffix ("XYZ/QRP") only lengthens the
  // line's end.
  r += line.substr(end);
  return r;
}

std::string composeLine(const LineFields& f) {
  const std::string line = composeBase(f);
  return spliceCall(line, tk::upperAscii(f.call), commonPart(f).size() + 1);
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// Words between blanks (codes 0 to 32, as trim counts them).
// The words of a line, as views into it; false when there are more than
// `most`.
template <size_t N>
bool words(std::string_view line, std::array<std::string_view, N>& w, size_t& count) {
  count = 0;
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  for (size_t i = 0; i < line.size();) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !blank(line[end])) ++end;
    if (count == N) return false;
    w[count++] = line.substr(i, end - i);
    i = end;
  }
  return true;
}

}  // namespace

std::vector<std::string_view> reportLines(std::string_view report) {
  std::vector<std::string_view> lines;
  eachReportLine(report, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::optional<SentPart> readSent(std::string_view line, std::string_view ownCall) {
  if (!line.starts_with("QSO:")) return std::nullopt;
  // Letters compare without case: a log carried on from a folder spelled
  // in small letters ("Без названия" too) still reads.
  const std::string upper = tk::upperLocale(line);
  const std::string key = " " + tk::upperLocale(ownCall) + "    ";
  size_t at = upper.find(key, 4);
  if (at == std::string::npos) return std::nullopt;
  std::string_view rest = line.substr(at + key.size());
  // The sent RST is trimmed when typed: a blank here means it was empty.
  if (!rest.starts_with(' ')) rest.remove_prefix(std::min(rest.find(' '), rest.size()));
  if (!rest.starts_with(' ')) return std::nullopt;
  rest.remove_prefix(1);
  // Never fewer than three digits: a shorter word is part of a sent RST
  // pasted with a blank in it, not the number.
  size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
  std::optional<long long> number = serialValue(rest.substr(0, digits));
  if (digits < 3 || !number || (digits < rest.size() && rest[digits] != ' ')) return std::nullopt;
  SentPart sent{*number, {}};
  rest.remove_prefix(digits);
  // One blank, then the sent suffix, or a second blank where it is empty.
  if (rest.starts_with(' ')) rest.remove_prefix(1);
  if (!rest.starts_with(' ')) rest.remove_prefix(std::min(rest.find(' '), rest.size()));
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  sent.call = rest.substr(0, std::min(rest.find(' '), rest.size()));
  return sent;
}

bool isContactLine(std::string_view line) { return tk::upperAscii(line.substr(0, 4)) == "QSO:"; }

std::optional<long long> sentByWords(std::string_view line, std::string_view ownCall) {
  if (!isContactLine(line)) return std::nullopt;
  std::vector<std::string_view> w;
  for (size_t at = 0; at < line.size();) {
    size_t end = at;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 32) ++end;
    if (end > at) w.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  const std::string own = tk::upperLocale(ownCall);
  // A sent number has at least three digits: a shorter word is part of an
  // RST typed with a blank in it.
  for (size_t i = 1; i + 2 < w.size(); ++i) {
    if (tk::upperLocale(w[i]) != own) continue;
    if (w[i + 2].size() >= 3 && allDigits(w[i + 2])) return serialValue(w[i + 2]);
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<LoggedContact> parseLine(std::string_view line) {
  std::array<std::string_view, 13> w;
  size_t count = 0;
  if (!words(line, w, count) || count < 11 || w[0] != "QSO:") return std::nullopt;
  std::string_view* rest = &w[8];
  size_t left = count - 8;
  std::string_view sentSuffix;
  // An empty suffix leaves no word: where it is missing, the numbers tell.
  if (left == 5 || (left == 4 && !(allDigits(rest[1]) && allDigits(rest[2])))) {
    sentSuffix = rest[0];
    ++rest;
    --left;
  }
  std::string_view rxSuffix = left == 4 ? rest[3] : std::string_view();
  if (!allDigits(w[1]) || w[4].size() != 4 || !allDigits(w[4]) || !allDigits(w[6]) || !allDigits(w[7]) ||
      !allDigits(rest[1]) || !allDigits(rest[2]) || allDigits(rest[0]))
    return std::nullopt;
  return LoggedContact{w[1], w[2], w[3], w[4], w[5], w[6], w[7], sentSuffix, rest[0], rest[1], rest[2], rxSuffix};
}

}  // namespace qso
