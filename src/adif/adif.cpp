// SPDX-License-Identifier: GPL-3.0-or-later
#include "adif/adif.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <system_error>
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


// The fields of one record, gathered before a byte of it is written: its
// length is then known, and the record goes into the export at once.
class RecordFields {
 public:
  // Left out when it has no ASCII form.
  void add(std::string_view name, std::string_view cp1251) {
    Field& f = fields_[count_];
    f.name = name;
    f.value = cp1251;
    f.converted = !printableAscii(cp1251);
    // Nearly every value is ASCII already: no copy for it.
    size_t size = cp1251.size();
    if (f.converted) {
      f.value = {};
      std::string value = ascii(cp1251);
      f.at = converted_.size();
      converted_ += value;
      size = value.size();
    }
    if (size == 0) return;
    f.size = size;
    ++count_;
    // "<NAME:n>value "
    size_ += name.size() + size + (size < 10 ? 1 : size < 100 ? 2 : 20) + 4;
  }
  // The fields, then `tail`, added to `out`.
  void appendTo(std::string& out, std::string_view tail) const {
    size_t at = out.size();
    out.resize(at + size_ + tail.size());
    char* p = out.data() + at;
    for (size_t i = 0; i < count_; ++i) {
      const Field& f = fields_[i];
      std::string_view value = f.converted ? std::string_view(converted_).substr(f.at, f.size) : f.value;
      *p++ = '<';
      p = put(p, f.name);
      *p++ = ':';
      p = std::to_chars(p, p + 20, value.size()).ptr;
      *p++ = '>';
      p = put(p, value);
      *p++ = ' ';
    }
    p = put(p, tail);
    // Room was kept for the longest lengths: what is left is cut off.
    out.resize(static_cast<size_t>(p - out.data()));
  }

 private:
  // The values are a few bytes each: a plain loop beats a call.
  static char* put(char* p, std::string_view s) {
    for (char c : s) *p++ = c;
    return p;
  }
  struct Field {
    std::string_view name, value;
    bool converted;
    size_t at, size;
  };
  // More than the fields a record has.
  static constexpr size_t kMost = 16;
  std::array<Field, kMost> fields_;
  // The values that had to be made ASCII, one after the other.
  std::string converted_;
  size_t count_ = 0, size_ = 0;
};

// One record added to `r`; false, adding nothing, when the line lacks what a
// logbook needs.
bool addRecord(std::string& r, std::string_view line, const Station& station, const Header& header) {
  std::optional<qso::LoggedContact> c = qso::parseLine(line);
  if (!c) return false;
  std::optional<std::string_view> band = bandOf(c->band), time = timeOf(c->time);
  std::optional<std::string> date = dateOf(c->date);
  std::string call = ascii(c->call);
  if (!band || !date || !time || call.empty()) return false;
  RecordFields f;
  f.add("CALL", call);
  f.add("QSO_DATE", *date);
  f.add("TIME_ON", *time);
  f.add("BAND", *band);
  std::string mhz;
  if (std::optional<long long> number = qso::serialValue(c->sentNumber)) {
    auto hz = header.frequencies.find(*number);
    if (hz != header.frequencies.end() && fitsBand(hz->second, c->band)) f.add("FREQ", mhz = megahertz(hz->second));
  }
  f.add("MODE", "CW");
  f.add("RST_SENT", c->sentRst);
  f.add("RST_RCVD", c->rxRst);
  f.add("STX", integer(c->sentNumber));
  f.add("SRX", integer(c->rxNumber));
  f.add("STX_STRING", c->sentSuffix);
  f.add("SRX_STRING", c->rxSuffix);
  f.add("STATION_CALLSIGN", c->ownCall);
  f.appendTo(r, station.tail());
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
  {
    // The export is built on two threads; a transliterator is not
    // promised to be safe for both at once, and few values need it.
    static std::mutex one;
    std::lock_guard lock(one);
    t->transliterate(u);
  }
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

namespace {

// A header line of the report changes what every later record carries;
// false for any other line.
bool stationLine(std::string_view text, Station& station) {
  std::string_view value = text.substr(std::min(text.find(':') + 1, text.size()));
  if (text.starts_with("CONTEST:")) {
    std::string name = ascii(tk::trim(value));
    while (!name.empty() && name.back() == '.') name.pop_back();
    if (!name.empty()) station.contest = name;
  } else if (text.starts_with("OPERATORS:")) {
    station.operatorCall = ascii(firstCall(value));
    station.operatorsLine = !station.operatorCall.empty();
  } else if (text.starts_with("CALLSIGN:") && !station.operatorsLine) {
    station.operatorCall = ascii(firstCall(value));
  } else if (text.starts_with("LOCATION:")) {
    station.grid = gridOf(value);
  } else {
    return false;
  }
  station.changed();
  return true;
}

struct Stretch {
  std::string records;
  std::vector<Export::Skipped> skipped;
};

// The records of `lines`, a stretch of whole lines of the report that
// follows `before` lines, for the station those lines left.
Stretch recordsOf(std::string_view lines, int before, Station station, const Header& header) {
  Stretch out;
  // A record is about three times its line.
  out.records.reserve(lines.size() / 16 * 52 + 4096);
  int number = before;
  qso::eachReportLine(lines, [&](std::string_view line) {
    ++number;
    std::string_view text = tk::trimmedView(line);
    if (stationLine(text, station) || !text.starts_with("QSO:")) return;
    if (!addRecord(out.records, line, station, header)) out.skipped.push_back({number, std::string(line)});
  });
  return out;
}

// How many lines `lines` holds, and the station they leave: the header
// lines alone are read, far quicker than records are made.
int linesBefore(std::string_view lines, Station& station) {
  int number = 0;
  qso::eachReportLine(lines, [&](std::string_view line) {
    ++number;
    std::string_view text = tk::trimmedView(line);
    if (!text.starts_with("QSO:")) stationLine(text, station);
  });
  return number;
}

// Where the line after `at` starts, never between CR and LF.
size_t nextLineStart(std::string_view report, size_t at) {
  size_t end = report.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return report.size();
  return end + (report.compare(end, 2, "\r\n") == 0 ? 2 : 1);
}

// The file's head: what it is, the lines left out, the header fields.
std::string headOf(const Header& header, const std::vector<Export::Skipped>& skipped) {
  std::string t = headerText("Ravnik ADIF export of " + header.source);
  t += kEol;
  if (!skipped.empty()) {
    t += "Lines of the report not exported (correct them in the report and export again):";
    t += kEol;
    for (const Export::Skipped& s : skipped) {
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
  return t;
}

}  // namespace

struct Build::State {
  std::string_view report;
  Header header;
  // Piece i is the lines [bounds[i], bounds[i + 1]).
  std::vector<size_t> bounds;
  // Where each piece starts: the lines before it and the station they leave.
  std::vector<std::pair<int, Station>> starts;
  std::vector<Stretch> made;
  std::vector<char> done;
  bool scanning = false, scanned = false;
  std::exception_ptr failure;
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable changed;

  size_t pieces() const { return bounds.size() - 1; }
  std::string_view piece(size_t i) const { return report.substr(bounds[i], bounds[i + 1] - bounds[i]); }

  // Each worker takes the next piece not yet taken, so that they are made
  // in order; the first one reads where each starts before that.
  void work() {
    try {
      std::unique_lock lock(mutex);
      if (!scanning) {
        scanning = true;
        lock.unlock();
        std::vector<std::pair<int, Station>> found{{0, Station{}}};
        for (size_t i = 0; i + 1 < pieces(); ++i) {
          std::pair<int, Station> at = found.back();
          at.first += linesBefore(piece(i), at.second);
          found.push_back(std::move(at));
        }
        lock.lock();
        starts = std::move(found);
        scanned = true;
        changed.notify_all();
      }
      changed.wait(lock, [this] { return scanned || failure; });
      lock.unlock();
      for (size_t i; (i = next++) < pieces();) {
        Stretch stretch = recordsOf(piece(i), starts[i].first, starts[i].second, header);
        lock.lock();
        made[i] = std::move(stretch);
        done[i] = 1;
        changed.notify_all();
        lock.unlock();
      }
    } catch (...) {
      std::lock_guard hold(mutex);
      failure = std::current_exception();
      changed.notify_all();
    }
  }
};

Build::Build(std::string_view report, Header header, std::size_t pieceBytes, int threads)
    : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.report = report;
  s.header = std::move(header);
  s.bounds.push_back(0);
  while (s.bounds.back() < report.size()) {
    size_t at = s.bounds.back() + std::max<size_t>(pieceBytes, 1);
    s.bounds.push_back(at >= report.size() ? report.size() : nextLineStart(report, at - 1));
  }
  if (s.bounds.size() == 1) s.bounds.push_back(0);
  s.made.resize(s.pieces());
  s.done.resize(s.pieces());
  threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), s.pieces()));
  for (int i = 0; i < threads; ++i) {
    try {
      workers_.emplace_back([state = state_] { state->work(); });
    } catch (const std::system_error&) {
      // No thread to be had: made here and now.
      if (workers_.empty()) s.work();
      break;
    }
  }
}

Build::~Build() {
  state_->next = state_->pieces();
  for (std::thread& t : workers_) t.join();
}

size_t Build::pieces() const { return state_->pieces(); }

std::string Build::takeRecords(size_t i) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  s.changed.wait(lock, [&] { return s.done[i] || s.failure; });
  if (s.failure) std::rethrow_exception(s.failure);
  return std::move(s.made[i].records);
}

std::vector<Export::Skipped> Build::skipped() {
  std::vector<Export::Skipped> all;
  for (size_t i = 0; i < pieces(); ++i) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] { return s.done[i] || s.failure; });
    if (s.failure) std::rethrow_exception(s.failure);
    all.insert(all.end(), s.made[i].skipped.begin(), s.made[i].skipped.end());
  }
  return all;
}

std::string Build::head() { return headOf(state_->header, skipped()); }

std::string Build::headIfNoneSkipped() const { return headOf(state_->header, {}); }

Parts partsOf(std::string_view report, const Header& header, std::size_t pieceBytes) {
  Build build(report, header, pieceBytes);
  Parts out;
  for (size_t i = 0; i < build.pieces(); ++i) out.records.push_back(build.takeRecords(i));
  out.skipped = build.skipped();
  out.head = headOf(header, out.skipped);
  return out;
}

Export fromReport(std::string_view report, const Header& header) {
  Parts parts = partsOf(report, header);
  Export out{std::move(parts.head), std::move(parts.skipped)};
  size_t size = out.text.size();
  for (const std::string& r : parts.records) size += r.size();
  out.text.reserve(size);
  for (const std::string& r : parts.records) out.text += r;
  return out;
}

}  // namespace adif
