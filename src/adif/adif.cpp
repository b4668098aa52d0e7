// SPDX-License-Identifier: GPL-3.0-or-later
#include "adif/adif.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>

#include "qso/exchange.h"
#include "toolkit/text.h"

namespace adif {

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kDefaultContest = "KORVANE";

bool printableAscii(std::string_view s) {
  for (char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// Made once: building a transliterator parses its rules.
icu::Transliterator* transliterator() {
  static std::unique_ptr<icu::Transliterator> t;
  static std::once_flag once;
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    t.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) t.reset();
  });
  return t.get();
}

// A serial number as ADIF's integer: no leading zeros.
std::string_view integer(std::string_view digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : digits.substr(first);
}

std::optional<std::string_view> bandOf(std::string_view kHz) {
  if (kHz == "7000") return "40M";
  if (kHz == "14000") return "20M";
  return std::nullopt;
}

// "2012-03-04" -> "20120304".
std::optional<std::string> dateOf(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return std::nullopt;
  std::string r;
  r.append(d.substr(0, 4)).append(d.substr(5, 2)).append(d.substr(8, 2));
  if (!qso::allDigits(r)) return std::nullopt;
  return r;
}

std::optional<std::string_view> timeOf(std::string_view t) {
  if (t.size() != 4 || !qso::allDigits(t) || t.substr(0, 2) > "23" || t.substr(2, 2) > "59") return std::nullopt;
  return t;
}

// A Maidenhead locator of 4, 6 or 8 characters, as ADIF's GridSquare.
std::optional<std::string> gridOf(std::string_view text) {
  std::string g = tk::upperAscii(tk::trim(text));
  if (g.size() != 4 && g.size() != 6 && g.size() != 8) return std::nullopt;
  auto in = [](char c, char first, char last) { return c >= first && c <= last; };
  for (size_t i = 0; i < g.size(); ++i) {
    bool ok = i / 2 % 2 == 1 ? in(g[i], '0', '9') : in(g[i], 'A', i < 2 ? 'R' : 'X');
    if (!ok) return std::nullopt;
  }
  return g;
}

// The first callsign of a header line's value, in capitals.
std::string firstCall(std::string_view value) {
  std::string v = tk::upperAscii(tk::trim(value));
  return v.substr(0, v.find_first_of(" ,\t"));
}

// "<NAME:n>value" added to `out`.
void appendField(std::string& out, std::string_view name, std::string_view value) {
  out += '<';
  out += name;
  out += ':';
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value.size());
  out.append(digits, end);
  out += '>';
  out += value;
}

void add(std::string& record, std::string_view name, std::string_view cp1251) {
  // Nearly every value is ASCII already: no copy for it.
  std::string converted;
  std::string_view value = cp1251;
  if (!printableAscii(cp1251)) value = converted = ascii(cp1251);
  if (value.empty()) return;
  appendField(record, name, value);
  record += ' ';
}

// From the report's header: what every record of the station carries.
struct Station {
  std::string contest{kDefaultContest};
  std::string operatorCall;
  std::optional<std::string> grid;
  bool operatorsLine = false;  // OPERATORS: names the operator over CALLSIGN:

  // The end of every record, the same for each: made once per header.
  const std::string& tail() const {
    if (tail_.empty()) {
      add(tail_, "OPERATOR", operatorCall);
      if (grid) add(tail_, "MY_GRIDSQUARE", *grid);
      add(tail_, "CONTEST_ID", contest);
      tail_ += "<EOR>";
      tail_ += kEol;
    }
    return tail_;
  }
  // Whenever a header line changes a field.
  void changed() { tail_.clear(); }

 private:
  mutable std::string tail_;
};

// A frequency that fits the record's band: the band list may have been
// changed in the report after the rig read it.
bool fitsBand(long long hz, std::string_view kHz) {
  long long mhz = hz / 1'000'000;
  return (kHz == "7000" && mhz == 7) || (kHz == "14000" && mhz == 14);
}


// One record, or nothing when the line lacks what a logbook needs.
// One record added to `r`; false, adding nothing, when the line lacks what a
// logbook needs.
bool addRecord(std::string& r, std::string_view line, const Station& station, const Header& header) {
  std::optional<qso::LoggedContact> c = qso::parseLine(line);
  if (!c) return false;
  std::optional<std::string_view> band = bandOf(c->band), time = timeOf(c->time);
  std::optional<std::string> date = dateOf(c->date);
  std::string call = ascii(c->call);
  if (!band || !date || !time || call.empty()) return false;
  add(r, "CALL", call);
  add(r, "QSO_DATE", *date);
  add(r, "TIME_ON", *time);
  add(r, "BAND", *band);
  if (std::optional<long long> number = qso::serialValue(c->sentNumber)) {
    auto f = header.frequencies.find(*number);
    if (f != header.frequencies.end() && fitsBand(f->second, c->band)) add(r, "FREQ", megahertz(f->second));
  }
  add(r, "MODE", "CW");
  add(r, "RST_SENT", c->sentRst);
  add(r, "RST_RCVD", c->rxRst);
  add(r, "STX", integer(c->sentNumber));
  add(r, "SRX", integer(c->rxNumber));
  add(r, "STX_STRING", c->sentSuffix);
  add(r, "SRX_STRING", c->rxSuffix);
  add(r, "STATION_CALLSIGN", c->ownCall);
  r += station.tail();
  return true;
}

// Text outside tags must not look like one to a reader.
std::string headerText(std::string_view cp1251) {
  std::string r = ascii(cp1251);
  if (r.empty() && !cp1251.empty()) {
    for (char c : cp1251) r += c >= 0x20 && c <= 0x7e ? c : '?';
  }
  for (char& c : r) {
    if (c == '<') c = '[';
    if (c == '>') c = ']';
  }
  return r;
}

}  // namespace

std::string ascii(std::string_view cp1251) {
  if (printableAscii(cp1251)) return std::string(cp1251);
  icu::Transliterator* t = transliterator();
  if (!t) return {};
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(tk::toUtf8(cp1251));
  t->transliterate(u);
  std::string r;
  u.toUTF8String(r);
  return printableAscii(r) ? r : std::string();
}

std::string field(std::string_view name, std::string_view value) {
  std::string r;
  appendField(r, name, value);
  return r;
}

std::string frequencyLine(std::string_view sentNumber, long long hz) {
  return std::string(sentNumber) + ' ' + std::to_string(hz) + '\n';
}

std::map<long long, long long> parseFrequencies(std::string_view text) {
  std::map<long long, long long> out;
  for (std::string_view line : qso::reportLines(text)) {
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    std::optional<long long> number = qso::serialValue(line.substr(0, blank));
    std::optional<long long> hz = qso::serialValue(line.substr(blank + 1));
    if (number && hz && *hz > 0) out[*number] = *hz;
  }
  return out;
}

std::string megahertz(long long hz) {
  std::string fraction = std::to_string(hz % 1'000'000);
  return std::to_string(hz / 1'000'000) + '.' + std::string(6 - fraction.size(), '0') + fraction;
}

Parts partsOf(std::string_view report, const Header& header) {
  Parts out;
  Station station;
  // A record is about three times its line.
  std::string& records = out.records;
  records.reserve(report.size() / 16 * 52 + 4096);
  int number = 0;
  qso::eachReportLine(report, [&](std::string_view line) {
    ++number;
    std::string_view text = tk::trimmedView(line);
    std::string_view value = text.substr(std::min(text.find(':') + 1, text.size()));
    if (text.starts_with("CONTEST:")) {
      std::string name = ascii(tk::trim(value));
      while (!name.empty() && name.back() == '.') name.pop_back();
      if (!name.empty()) station.contest = name;
      station.changed();
    } else if (text.starts_with("OPERATORS:")) {
      station.operatorCall = ascii(firstCall(value));
      station.operatorsLine = !station.operatorCall.empty();
      station.changed();
    } else if (text.starts_with("CALLSIGN:") && !station.operatorsLine) {
      station.operatorCall = ascii(firstCall(value));
      station.changed();
    } else if (text.starts_with("LOCATION:")) {
      station.grid = gridOf(value);
      station.changed();
    }
    if (!text.starts_with("QSO:")) return;
    if (!addRecord(records, line, station, header)) out.skipped.push_back({number, std::string(line)});
  });
  std::string& t = out.head;
  t = headerText("Ravnik ADIF export of " + header.source);
  t += kEol;
  if (!out.skipped.empty()) {
    t += "Lines of the report not exported (correct them in the report and export again):";
    t += kEol;
    for (const Export::Skipped& s : out.skipped) {
      t += "line " + std::to_string(s.lineNumber) + ": " + headerText(s.line);
      t += kEol;
    }
  }
  t += field("ADIF_VER", "3.1.4") + std::string(kEol);
  t += field("PROGRAMID", "Ravnik") + std::string(kEol);
  t += field("PROGRAMVERSION", header.programVersion) + std::string(kEol);
  t += field("CREATED_TIMESTAMP", header.created) + std::string(kEol);
  t += "<EOH>";
  t += kEol;
  return out;
}

Export fromReport(std::string_view report, const Header& header) {
  Parts parts = partsOf(report, header);
  Export out{std::move(parts.records), std::move(parts.skipped)};
  out.text.insert(0, parts.head);
  return out;
}

}  // namespace adif
