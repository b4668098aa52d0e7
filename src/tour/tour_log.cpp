// SPDX-License-Identifier: GPL-3.0-or-later
#include "tour/tour_log.h"

#include <algorithm>

#include "qso/exchange.h"
#include "toolkit/text.h"

namespace tour {

namespace {

constexpr std::array<std::string_view, kTours> kLabels = {"Tur1", "Tur2", "Tur3", "Tur4"};
// Tours end at these UT values; 800 itself still belongs to the fourth.
constexpr std::array<int, kTours> kEnds = {630, 700, 730, 800};

int minuteOf(int ut) { return ut / 100 * 60 + ut % 100; }

// Minutes from `then` to `now`, a contact before midnight seen after it.
int minutesSince(int then, int now) { return (now - then + 1440) % 1440; }

}  // namespace

int tourOf(int ut) {
  std::string label = qso::tourLabel(ut);
  for (int t = 0; t < kTours; ++t)
    if (label == kLabels[t]) return t;
  return -1;
}

int secondsLeft(int ut, int second) {
  int t = tourOf(ut);
  if (t < 0) return -1;
  return std::max(0, (minuteOf(kEnds[t]) - minuteOf(ut)) * 60 - second);
}

int bandOf(std::string_view item) {
  if (item == "7000") return 0;
  if (item == "14000") return 1;
  return -1;
}

std::optional<Contact> parseRecord(std::string_view record) {
  // Callsign, band and tour run together up to the first blank; the sent
  // number follows the last one, and the UT box's text stands between.
  size_t first = record.find(' '), last = record.rfind(' ');
  if (first == std::string_view::npos || first == last) return std::nullopt;
  Contact c;
  c.number = record.substr(last + 1);
  std::string_view key = record.substr(0, first);
  if (c.number.empty()) return std::nullopt;
  for (int t = 0; t < kTours; ++t)
    if (key.ends_with(kLabels[t])) {
      c.tour = t;
      key.remove_suffix(kLabels[t].size());
      break;
    }
  if (key.ends_with("14")) {
    c.band = 1;
    key.remove_suffix(2);
  } else if (key.ends_with("7")) {
    c.band = 0;
    key.remove_suffix(1);
  } else {
    return std::nullopt;
  }
  c.call = key;
  int ut = 0;
  // The UT as the tour label read it.
  if (tk::tryToInt(record.substr(first + 1, last - first - 1), ut) && ut >= 0 && ut <= 2359 && ut % 100 < 60)
    c.minute = minuteOf(ut);
  return c;
}

void Log::count(const Contact& c, int step) {
  if (c.band < 0 || c.tour < 0) return;
  counts_[c.band][c.tour] += step;
  auto it = worked_[c.band].try_emplace(c.call).first;
  it->second[c.tour] += step;
  // Only this callsign's place in the not-yet lists can have changed.
  if (!listsAfter_) place(c.band, it->first, it->second);
}

namespace {

// Worked in a tour before `tour` and not in `tour`.
bool notYetIn(const std::array<int, kTours>& tours, int tour) {
  return tours[tour] == 0 && std::any_of(tours.begin(), tours.begin() + tour, [](int n) { return n > 0; });
}

// Read in one go, at least this many bytes make the lists anew rather than
// one callsign at a time.
constexpr size_t kManyBytes = 4096;
// Edits of the lists kept for the window at most.
constexpr size_t kMaxListEdits = 1024;

}  // namespace

void Log::place(int band, const std::string& call, const std::array<int, kTours>& tours) {
  for (int t = 1; t < kTours; ++t) {
    std::vector<std::string>& list = notYet_[band][t];
    auto at = std::lower_bound(list.begin(), list.end(), call);
    bool listed = at != list.end() && *at == call;
    if (notYetIn(tours, t) == listed) continue;
    if (!listEdits_.whole) {
      // Read whole rather than by more edits than a contest's minute brings.
      if (listEdits_.edits.size() >= kMaxListEdits) {
        listEdits_ = {true, {}};
      } else {
        listEdits_.edits.push_back({band, t, static_cast<size_t>(at - list.begin()), !listed, call});
      }
    }
    if (listed)
      list.erase(at);
    else
      list.insert(at, call);
  }
}

void Log::makeLists() {
  listEdits_ = {true, {}};
  for (int b = 0; b < kBands; ++b)
    for (int t = 1; t < kTours; ++t) {
      notYet_[b][t].clear();
      for (const auto& [call, tours] : worked_[b])
        if (notYetIn(tours, t)) notYet_[b][t].push_back(call);
    }
}

void Log::minute(const Contact& c, int step) {
  if (c.minute >= 0) perMinute_[static_cast<size_t>(c.minute)] += step;
}

void Log::take(Contact c) {
  if (!c.call.empty() && known_.insert(c.call).second) {
    calls_ += c.call;
    calls_ += '\n';
    callIndex_.add(c.call);
  }
  count(c, 1);
  minute(c, 1);
  // Journaled again for the same sent number: the contact was composed anew.
  auto [it, added] = byNumber_.try_emplace(c.number, slots_.size());
  if (added) {
    slots_.push_back(std::move(c));
    return;
  }
  count(slots_[it->second], -1);
  minute(slots_[it->second], -1);
  slots_[it->second] = std::move(c);
}

bool Log::follow(std::string_view journal) {
  bool same = journal.size() >= taken_ && journal.substr(taken_ - tail_.size(), tail_.size()) == tail_;
  if (!same) {
    unsigned long version = version_;
    *this = Log();
    version_ = version + 1;
    // A fresh Log says so itself: its lists are to be read whole.
  }
  std::string_view fresh = journal.substr(taken_);
  listsAfter_ = fresh.size() >= kManyBytes;
  bool changed = false;
  while (!fresh.empty()) {
    size_t end = tk::lineBreak(fresh);
    if (std::optional<Contact> c = parseRecord(fresh.substr(0, end))) {
      take(std::move(*c));
      changed = true;
    }
    fresh.remove_prefix(std::min(end + 1, fresh.size()));
  }
  if (listsAfter_) makeLists();
  listsAfter_ = false;
  taken_ = journal.size();
  tail_ = journal.substr(journal.size() - std::min<size_t>(journal.size(), 32));
  if (changed) ++version_;
  return changed || !same;
}

int Log::rateOfLast(size_t n, int now) const {
  size_t k = std::min(n, slots_.size());
  if (k == 0) return 0;
  int oldest = slots_[slots_.size() - k].minute;
  if (oldest < 0 || now < 0) return 0;
  return static_cast<int>(k) * 60 / std::max(1, minutesSince(oldest, now));
}

int Log::rateWithin(int minutes, int now) const {
  if (now < 0) return 0;
  int n = 0;
  // The minutes `minutes` back from now, each of the day's minutes once.
  for (int back = 0; back < std::min(minutes, 1440); ++back)
    n += perMinute_[static_cast<size_t>((now - back + 1440) % 1440)];
  return n * 60 / minutes;
}

int Log::countByScan(int band, int tour) const {
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [&](const Contact& c) { return c.band == band && c.tour == tour; }));
}

int Log::rateWithinByScan(int minutes, int now) const {
  if (now < 0) return 0;
  int n = 0;
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it)
    if (it->minute >= 0 && minutesSince(it->minute, now) < minutes) ++n;
  return n * 60 / minutes;
}

std::vector<std::string> Log::notYet(int band, int tour) const {
  if (band < 0 || band >= kBands || tour <= 0 || tour >= kTours) return {};
  return notYet_[band][tour];
}

const std::array<int, kTours>* Log::tours(int band, std::string_view call) const {
  if (band < 0 || band >= kBands) return nullptr;
  auto it = worked_[band].find(call);
  return it == worked_[band].end() ? nullptr : &it->second;
}

std::vector<std::string> Log::notYetByScan(int band, int tour) const {
  std::vector<std::string> r;
  if (band < 0 || band >= kBands || tour <= 0 || tour >= kTours) return r;
  for (const auto& [call, tours] : worked_[band]) {
    if (tours[tour] > 0) continue;
    if (std::any_of(tours.begin(), tours.begin() + tour, [](int n) { return n > 0; })) r.push_back(call);
  }
  return r;
}

std::string callList(std::string_view file) {
  std::string r;
  r.reserve(file.size());
  while (!file.empty()) {
    size_t end = std::min(file.find_first_of("\r\n"), file.size());
    std::string_view line = file.substr(0, end);
    file.remove_prefix(std::min(end + 1, file.size()));
    line = line.substr(0, line.find_first_of("#;"));
    std::string call = tk::upperAscii(tk::trim(line));
    if (call.empty() || call.find_first_of(" \t") != std::string::npos) continue;
    r += call;
    r += '\n';
  }
  return r;
}

namespace {

// Adds the lines of `calls` holding `typed` until `r` holds `limit`.
void matchesIn(std::string_view typed, std::string_view calls, std::vector<std::string>& r, size_t limit,
               size_t skipBefore) {
  for (size_t at = calls.find(typed); at != std::string_view::npos && r.size() < limit; at = calls.find(typed, at)) {
    size_t start = calls.rfind('\n', at);
    start = start == std::string_view::npos ? 0 : start + 1;
    size_t end = calls.find('\n', at);
    std::string_view call = calls.substr(start, end - start);
    if (std::find(r.begin(), r.begin() + static_cast<long>(skipBefore), call) == r.begin() + static_cast<long>(skipBefore))
      r.emplace_back(call);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
}

}  // namespace

std::vector<std::string> partialMatches(std::string_view typed, std::string_view logCalls, std::string_view listCalls,
                                        size_t limit) {
  std::vector<std::string> r;
  if (typed.empty() || typed.find('\n') != std::string_view::npos) return r;
  matchesIn(typed, logCalls, r, limit, 0);
  matchesIn(typed, listCalls, r, limit, r.size());
  return r;
}

std::vector<std::string> partialMatches(std::string_view typed, const CallIndex& logCalls, const CallIndex& listCalls,
                                        size_t limit) {
  std::vector<std::string> r;
  if (typed.empty() || typed.find('\n') != std::string_view::npos) return r;
  logCalls.matches(typed, r, limit, 0);
  listCalls.matches(typed, r, limit, r.size());
  return r;
}

namespace {

// Two- and three-byte pieces apart in one key space.
uint32_t pieceKey(std::string_view piece) {
  uint32_t key = 0;
  for (char ch : piece) key = key << 8 | static_cast<unsigned char>(ch);
  return piece.size() == 2 ? key | 1u << 24 : key;
}

}  // namespace

CallIndex::CallIndex(std::string_view calls) {
  text_.reserve(calls.size() + 1);
  starts_.reserve(static_cast<size_t>(std::count(calls.begin(), calls.end(), '\n')) + 2);
  while (!calls.empty()) {
    size_t end = std::min(calls.find('\n'), calls.size());
    add(calls.substr(0, end));
    calls.remove_prefix(std::min(end + 1, calls.size()));
  }
}

void CallIndex::add(std::string_view call) {
  auto line = static_cast<uint32_t>(starts_.size() - 1);
  text_ += call;
  text_ += '\n';
  starts_.push_back(static_cast<uint32_t>(text_.size()));
  for (size_t n : {2, 3})
    for (size_t i = 0; i + n <= call.size(); ++i) {
      std::vector<uint32_t>& lines = grams_[pieceKey(call.substr(i, n))];
      if (lines.empty() || lines.back() != line) lines.push_back(line);
    }
}

std::string_view CallIndex::line(uint32_t i) const {
  return std::string_view(text_).substr(starts_[i], starts_[i + 1] - 1 - starts_[i]);
}

void CallIndex::matches(std::string_view typed, std::vector<std::string>& r, size_t limit, size_t skipBefore) const {
  auto take = [&](uint32_t i) {
    std::string_view call = line(i);
    auto skipped = r.begin() + static_cast<long>(skipBefore);
    if (std::find(r.begin(), skipped, call) == skipped) r.emplace_back(call);
  };
  if (r.size() >= limit) return;
  if (typed.size() < 2) {
    for (uint32_t i = 0; i < lines() && r.size() < limit; ++i)
      if (line(i).find(typed) != std::string_view::npos) take(i);
    return;
  }
  // The rarest piece of what was typed names the only lines worth reading.
  size_t n = std::min<size_t>(typed.size(), 3);
  const std::vector<uint32_t>* fewest = nullptr;
  for (size_t i = 0; i + n <= typed.size(); ++i) {
    auto it = grams_.find(pieceKey(typed.substr(i, n)));
    if (it == grams_.end()) return;
    if (!fewest || it->second.size() < fewest->size()) fewest = &it->second;
  }
  for (uint32_t i : *fewest) {
    if (typed.size() > n && line(i).find(typed) == std::string_view::npos) continue;
    take(i);
    if (r.size() >= limit) return;
  }
}

}  // namespace tour
