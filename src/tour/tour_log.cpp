// SPDX-License-Identifier: GPL-3.0-or-later
#include "tour/tour_log.h"

#include <algorithm>
#include <numeric>

#include "qso/exchange.h"
#include "toolkit/text.h"

namespace tour {

namespace {

// Turns journal text into contest figures updated record by record, and answers partial callsign
// searches from an index of short pieces. Log::follow cuts the unread end of the journal into
// records, parseRecord reads one, and take files it under its sent number, adjusting the totals,
// the per-minute counts and the not-yet lists. Callsigns are held as ids into the log's CallIndex,
// so the hash set, the sorting and the lists read their text from there. The ByScan methods work
// out the same answers from the slots instead of the running figures.
constexpr std::array<std::string_view, kTours> kLabels = {"Tur1", "Tur2", "Tur3", "Tur4"};
// Tours end at these UT values; 800 itself still belongs to the fourth.
constexpr std::array<int, kTours> kEnds = {630, 700, 730, 800};

// UT is written as hours times 100 plus minutes, so 615 gives 6 * 60 + 15 = 375. Plain subtraction
// of UT values would go wrong across an hour.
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
  // At 615 and 20 seconds, in a tour ending at 630, this is (390 - 375) * 60 - 20 = 880. During
  // minute 800 the difference is 0 and the seconds would take it below zero, hence the floor.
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
  // With fewer than two blanks there is no UT field between the key and the number.
  if (first == std::string_view::npos || first == last) return std::nullopt;
  Contact c;
  c.number = record.substr(last + 1);
  std::string_view key = record.substr(0, first);
  if (c.number.empty()) return std::nullopt;
  // The tour stands last in the key and must come off before the band can be seen: "Q1BCD7Tur1"
  // becomes "Q1BCD7", then "Q1BCD". A key without a label is still a contact, with tour -1.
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
  // A UT that fails the test below, such as 1260, leaves minute at -1 but keeps the contact. One
  // that passes gives at most 1439, which keeps it inside the per-minute array.
  int ut = 0;
  // The UT as the tour label read it.
  if (tk::tryToInt(record.substr(first + 1, last - first - 1), ut) && ut >= 0 && ut <= 2359 && ut % 100 < 60)
    c.minute = minuteOf(ut);
  return c;
}

namespace {

// Worked in a tour before `tour` and not in `tour`.
bool notYetIn(const std::array<int, kTours>& tours, int tour) {
  // For {1, 0, 0, 2} this holds for tours 1 and 2 but not for 3. Tour 0 has nothing before it and
  // never qualifies.
  return tours[tour] == 0 && std::any_of(tours.begin(), tours.begin() + tour, [](int n) { return n > 0; });
}

// Read in one go, at least this many bytes make the lists anew rather than
// one callsign at a time.
constexpr size_t kManyBytes = 4096;
// Edits of the lists kept for the window at most.
constexpr size_t kMaxListEdits = 1024;

// A sent number of up to 15 digits as its value and its length, which
// together give its text back ("001" and "1" apart).
std::optional<std::uint64_t> numberKey(std::string_view number) {
  // Fifteen digits stay below 2^50, so the shift by four cannot overflow, and the length fits the
  // four bits freed. "001" gives 1 * 16 + 3 = 19 and "1" gives 17.
  if (number.empty() || number.size() > 15) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : number) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  return value << 4 | number.size();
}

}  // namespace

std::string_view Log::ByText::text(std::uint32_t id) const { return id == 0 ? std::string_view() : index->line(id - 1); }

std::optional<std::uint32_t> Log::idOf(std::string_view call) const {
  // Id 0 needs no lookup; it is a real answer, unlike nullopt, which means the callsign has no id
  // yet.
  if (call.empty()) return 0;
  auto it = ids_.find(call);
  if (it == ids_.end()) return std::nullopt;
  return *it;
}

std::uint32_t Log::add(std::string_view call) {
  if (std::optional<std::uint32_t> id = idOf(call)) return *id;
  callIndex_->add(call);
  auto id = static_cast<std::uint32_t>(callIndex_->lines());
  ids_.insert(id);
  return id;
}

std::pair<std::uint32_t, bool> Log::slotOf(std::string_view number) {
  // A new number is given the index the next slot will have. The caller must then append that
  // slot, or the map would point past the end.
  auto next = static_cast<std::uint32_t>(slots_.size());
  if (std::optional<std::uint64_t> key = numberKey(number)) {
    auto [it, added] = byNumber_.try_emplace(*key, next);
    return {it->second, added};
  }
  auto [it, added] = byOtherNumber_.try_emplace(std::string(number), next);
  return {it->second, added};
}

void Log::count(const Slot& s, int step) {
  // A contact outside the tours keeps its slot and its minute but enters neither the totals nor
  // the lists.
  if (s.band < 0 || s.tour < 0) return;
  counts_[s.band][s.tour] += step;
  std::vector<std::array<int, kTours>>& rows = worked_[s.band];
  if (s.call >= rows.size()) rows.resize(s.call + 1);
  rows[s.call][s.tour] += step;
  // Only this callsign's place in the not-yet lists can have changed.
  if (!listsAfter_) place(s.band, s.call, rows[s.call]);
}

void Log::place(int band, std::uint32_t id, const std::array<int, kTours>& tours) {
  std::string_view call = text(id);
  for (int t = 1; t < kTours; ++t) {
    std::vector<std::uint32_t>& list = notYet_[band][t];
    // The list is sorted by text and a callsign has one id, so the search lands on the id itself
    // if it is listed, else on the place where it belongs.
    auto at = std::lower_bound(list.begin(), list.end(), call,
                               [this](std::uint32_t a, std::string_view b) { return text(a) < b; });
    bool listed = at != list.end() && *at == id;
    if (notYetIn(tours, t) == listed) continue;
    // Once the lists are marked to be read whole, single edits add nothing and are dropped until
    // takeListEdits starts a new record.
    if (!listEdits_.whole) {
      // Read whole rather than by more edits than a contest's minute brings.
      if (listEdits_.edits.size() >= kMaxListEdits) {
        listEdits_ = {true, {}};
      } else {
        // The position is taken before the list changes, as inserting or erasing invalidates the
        // iterator. It counts in the list as left by the earlier edits, so they must be replayed
        // in order.
        listEdits_.edits.push_back({band, t, static_cast<size_t>(at - list.begin()), !listed, std::string(call)});
      }
    }
    if (listed)
      list.erase(at);
    else
      list.insert(at, id);
  }
}

void Log::makeLists() {
  listEdits_ = {true, {}};
  // Every callsign in the order of its text, once for all the lists.
  std::vector<std::uint32_t> order(callIndex_->lines() + 1);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) { return text(a) < text(b); });
  for (int b = 0; b < kBands; ++b)
    for (int t = 1; t < kTours; ++t) {
      // The sorted order is filtered for each list, so nothing is sorted again. A band's rows
      // reach only to the highest id counted there, hence the size test on the ids.
      std::vector<std::uint32_t>& list = notYet_[b][t];
      list.clear();
      for (std::uint32_t id : order)
        if (id < worked_[b].size() && notYetIn(worked_[b][id], t)) list.push_back(id);
    }
}

void Log::minute(const Slot& s, int step) {
  if (s.minute >= 0) perMinute_[static_cast<size_t>(s.minute)] += step;
}

void Log::take(const Contact& c) {
  // The new version is counted before the old one is taken off. If callsign, band and tour are
  // unchanged, the count goes 1, 2, 1 and never touches 0, so the callsign does not leave and
  // re-enter a list.
  Slot s{add(c.call), c.minute, c.band, c.tour};
  count(s, 1);
  minute(s, 1);
  // Journaled again for the same sent number: the contact was composed anew.
  auto [at, added] = slotOf(c.number);
  if (added) {
    slots_.push_back(s);
    return;
  }
  count(slots_[at], -1);
  minute(slots_[at], -1);
  slots_[at] = s;
}

bool Log::follow(std::string_view journal) {
  // The length is tested first, so that substr cannot start past the end. Then the bytes before
  // the old end must equal the remembered tail; a change further back with the same tail goes
  // unnoticed here.
  bool same = journal.size() >= taken_ && journal.substr(taken_ - tail_.size(), tail_.size()) == tail_;
  if (!same) {
    // The version is carried over the reset and raised, since a fresh Log starts at 0 and a caller
    // comparing versions could miss the change.
    unsigned long version = version_;
    *this = Log();
    version_ = version + 1;
    // A fresh Log says so itself: its lists are to be read whole.
  }
  std::string_view fresh = journal.substr(taken_);
  // Must be set before the first take: it stops count from placing callsigns one by one, and
  // makeLists then builds the lists once after the loop.
  listsAfter_ = fresh.size() >= kManyBytes;
  bool changed = false;
  while (!fresh.empty()) {
    size_t end = tk::lineBreak(fresh);
    if (std::optional<Contact> c = parseRecord(fresh.substr(0, end))) {
      take(*c);
      changed = true;
    }
    fresh.remove_prefix(std::min(end + 1, fresh.size()));
  }
  if (listsAfter_) makeLists();
  listsAfter_ = false;
  taken_ = journal.size();
  tail_ = journal.substr(journal.size() - std::min<size_t>(journal.size(), 32));
  if (changed) ++version_;
  // A replaced text is a change even if it holds no contact, because the earlier ones are gone.
  return changed || !same;
}

int Log::rateOfLast(size_t n, int now) const {
  size_t k = std::min(n, slots_.size());
  if (k == 0) return 0;
  // Slots stand in the order their sent numbers first appeared; a contact journaled again keeps
  // its place. Ten contacts since minute 372, seen at 392, give 10 * 60 / 20 = 30, and max avoids
  // dividing by zero within one minute.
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
  // Fifteen contacts in 30 minutes give 30 an hour. `minutes` is the divisor and must be above 0.
  return n * 60 / minutes;
}

int Log::countByScan(int band, int tour) const {
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.band == band && s.tour == tour; }));
}

int Log::rateWithinByScan(int minutes, int now) const {
  if (now < 0) return 0;
  int n = 0;
  // An age of 0 to `minutes` - 1 counts, the same window that rateWithin sums.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it)
    if (it->minute >= 0 && minutesSince(it->minute, now) < minutes) ++n;
  return n * 60 / minutes;
}

std::vector<std::string> Log::notYet(int band, int tour) const {
  // Callers may pass -1 for no band or no tour, and get an empty list.
  if (band < 0 || band >= kBands || tour <= 0 || tour >= kTours) return {};
  const std::vector<std::uint32_t>& ids = notYet_[band][tour];
  std::vector<std::string> r;
  r.reserve(ids.size());
  for (std::uint32_t id : ids) r.emplace_back(text(id));
  return r;
}

const std::array<int, kTours>* Log::tours(int band, std::string_view call) const {
  if (band < 0 || band >= kBands) return nullptr;
  std::optional<std::uint32_t> id = idOf(call);
  if (!id || *id >= worked_[band].size()) return nullptr;
  const std::array<int, kTours>& tours = worked_[band][*id];
  // A row can be all zeros, from the resize for a higher id or after its contact was replaced, and
  // counts as not worked. The pointer leads into worked_, so it holds only until follow next
  // changes the log.
  return std::any_of(tours.begin(), tours.end(), [](int n) { return n > 0; }) ? &tours : nullptr;
}

std::vector<std::string> Log::notYetByScan(int band, int tour) const {
  std::vector<std::string> r;
  if (band < 0 || band >= kBands || tour <= 0 || tour >= kTours) return r;
  // The map orders callsigns by text, which gives the same order as the kept lists.
  std::map<std::string_view, std::array<int, kTours>> worked;
  for (const Slot& s : slots_)
    if (s.band == band && s.tour >= 0) ++worked[text(s.call)][static_cast<size_t>(s.tour)];
  for (const auto& [call, tours] : worked)
    if (notYetIn(tours, tour)) r.emplace_back(call);
  return r;
}

std::string callList(std::string_view file) {
  std::string r;
  r.reserve(file.size());
  while (!file.empty()) {
    // Either character ends a line; the empty line between CR and LF is skipped below.
    size_t end = std::min(file.find_first_of("\r\n"), file.size());
    std::string_view line = file.substr(0, end);
    file.remove_prefix(std::min(end + 1, file.size()));
    line = line.substr(0, line.find_first_of("#;"));
    std::string call = tk::upperAscii(tk::trim(line));
    // Text with a blank inside, such as a title line, is not taken as a callsign.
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
  // After a hit the search goes on at the next line, so a callsign holding `typed` twice is added
  // once. `typed` must hold no line feed, or a hit could span two lines.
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
  // By now `r` holds just the log's matches, so its size marks the part the list's callsigns are
  // checked against.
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
  // "AB" becomes 0x4142 with bit 24 set, a bit that three bytes cannot reach. The cast keeps bytes
  // above 127 from being sign-extended over the rest of the key.
  uint32_t key = 0;
  for (char ch : piece) key = key << 8 | static_cast<unsigned char>(ch);
  return piece.size() == 2 ? key | 1u << 24 : key;
}

}  // namespace

CallIndex::CallIndex(std::string_view calls) {
  text_.reserve(calls.size() + 1);
  // One entry for the leading 0 and one for a last line without a line feed.
  starts_.reserve(static_cast<size_t>(std::count(calls.begin(), calls.end(), '\n')) + 2);
  while (!calls.empty()) {
    size_t end = std::min(calls.find('\n'), calls.size());
    add(calls.substr(0, end));
    calls.remove_prefix(std::min(end + 1, calls.size()));
  }
}

void CallIndex::add(std::string_view call) {
  // Taken before starts_ grows, as it always holds one entry more than there are lines.
  auto line = static_cast<uint32_t>(starts_.size() - 1);
  text_ += call;
  text_ += '\n';
  starts_.push_back(static_cast<uint32_t>(text_.size()));
  for (size_t n : {2, 3})
    for (size_t i = 0; i + n <= call.size(); ++i) {
      std::vector<uint32_t>& lines = grams_[pieceKey(call.substr(i, n))];
      // Lines are added in ascending order, so a look at the last entry is enough to list "AAAA"
      // once under "AA".
      if (lines.empty() || lines.back() != line) lines.push_back(line);
    }
}

std::string_view CallIndex::line(uint32_t i) const {
  return std::string_view(text_).substr(starts_[i], starts_[i + 1] - 1 - starts_[i]);
}

void CallIndex::matches(std::string_view typed, std::vector<std::string>& r, size_t limit, size_t skipBefore) const {
  auto take = [&](uint32_t i) {
    std::string_view call = line(i);
    // Worked out anew at each call, because emplace_back may move the vector's storage.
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
    // A piece found in no line means that no line can hold the whole of `typed`.
    if (it == grams_.end()) return;
    if (!fewest || it->second.size() < fewest->size()) fewest = &it->second;
  }
  for (uint32_t i : *fewest) {
    // Up to three characters the piece is all of `typed`, so the line surely holds it. Longer text
    // must be looked for: "ABCXBCD" holds both pieces of "ABCD" but not "ABCD".
    if (typed.size() > n && line(i).find(typed) == std::string_view::npos) continue;
    take(i);
    if (r.size() >= limit) return;
  }
}

}  // namespace tour
