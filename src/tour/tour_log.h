// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tour window shows, kept in step with the repeat journal as it
// grows: contacts per band and tour, the rate, who was worked in an earlier
// tour but not yet in this one, and the partial check of a typed callsign.
// Pure: no window, no file.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tour {

constexpr int kBands = 2;  // 0: 7000, 1: 14000
constexpr int kTours = 4;

// Tour 0 to 3 of a UT value such as 615 (the rule of the tour label); -1
// outside the tours.
int tourOf(int ut);
// Seconds left in the tour of UT `ut` at second `second` of its minute; 08:00
// ends the fourth tour. -1 outside the tours.
int secondsLeft(int ut, int second);
// Band 0 or 1 of a band list item ("7000", "14000"); -1 for any other.
int bandOf(std::string_view item);

// Narrow fields: a log holds one per contact, a million in the largest.
struct Contact {
  std::string call;
  std::int8_t band = -1;
  std::int8_t tour = -1;
  std::int16_t minute = -1;  // UT minute of the day; -1 when the UT was no time
  std::string number;        // sent number: one contact however often it was journaled
};

// One journal record without its CR, "Q1BCD7Tur1 0612 001".
std::optional<Contact> parseRecord(std::string_view record);

// The lines of a callsign text (each ended by a line feed) found by their
// two- and three-character pieces, so a partial check reads only the lines
// that may hold what was typed, not the whole list.
class CallIndex {
 public:
  CallIndex() = default;
  explicit CallIndex(std::string_view calls);
  // One more line at the end.
  void add(std::string_view call);
  // Lines holding `typed`, in their order, added to `r` until it holds
  // `limit`; a line equal to one of the first `skipBefore` of `r` is left
  // out. The same as matching the text line by line.
  void matches(std::string_view typed, std::vector<std::string>& r, size_t limit, size_t skipBefore) const;
  size_t lines() const { return starts_.size() - 1; }
  std::string_view line(uint32_t i) const;
  // Every line, each followed by a line feed.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<uint32_t> starts_{0};                            // line i is text_[starts_[i], starts_[i + 1] - 1)
  std::unordered_map<uint32_t, std::vector<uint32_t>> grams_;  // piece -> lines holding it, ascending
};

class Log {
 public:
  // One callsign put into a notYet list before `at`, or taken out at `at`.
  struct ListEdit {
    int band;
    int tour;
    size_t at;
    bool inserted;  // else removed
    std::string call;
  };
  struct ListEdits {
    bool whole = false;  // the lists were made anew: read them whole
    std::vector<ListEdit> edits;
  };

  // The journal text as the QSO window holds it. Only what was added since
  // the last call is read; a text that was replaced is read again whole.
  // True when a contact was added or changed.
  bool follow(std::string_view journal);

  int count(int band, int tour) const { return counts_[band][tour]; }
  size_t contacts() const { return slots_.size(); }
  // Contacts per hour over the last n contacts, up to UT minute `now`.
  int rateOfLast(size_t n, int now) const;
  // Contacts per hour over the last `minutes` minutes up to UT minute `now`.
  int rateWithin(int minutes, int now) const;
  // Worked on `band` in a tour before `tour` but not in `tour`, sorted.
  std::vector<std::string> notYet(int band, int tour) const;
  // How the notYet lists changed since this was last asked, in order: a
  // shown list follows a contact by an edit or two, not read anew.
  ListEdits takeListEdits() { return std::exchange(listEdits_, {}); }
  // Contacts with `call` on `band` in each tour; nothing when none is there.
  const std::array<int, kTours>* tours(int band, std::string_view call) const;
  // Every callsign worked, once each, each followed by a line feed.
  const std::string& calls() const { return callIndex_->text(); }
  const CallIndex& callIndex() const { return *callIndex_; }
  // Moves on whenever anything above may have changed.
  unsigned long version() const { return version_; }

  // The same answers read from every contact, as the kept figures must give.
  int countByScan(int band, int tour) const;
  int rateWithinByScan(int minutes, int now) const;
  std::vector<std::string> notYetByScan(int band, int tour) const;

 private:
  // A contact as kept, a million in the largest log: the callsign by its id.
  struct Slot {
    std::uint32_t call;
    std::int16_t minute;
    std::int8_t band;
    std::int8_t tour;
  };
  // Callsign ids hashed and compared by the text the call index holds for
  // them, so that each callsign is held once however often it was worked.
  struct ByText {
    using is_transparent = void;
    const CallIndex* index;
    std::string_view text(std::uint32_t id) const;
    size_t operator()(std::uint32_t id) const { return (*this)(text(id)); }
    size_t operator()(std::string_view call) const { return std::hash<std::string_view>()(call); }
    bool operator()(std::uint32_t a, std::uint32_t b) const { return a == b; }
    bool operator()(std::string_view a, std::uint32_t b) const { return a == text(b); }
    bool operator()(std::uint32_t a, std::string_view b) const { return text(a) == b; }
  };

  std::string_view text(std::uint32_t id) const { return ByText{callIndex_.get()}.text(id); }
  // The id of `call`; none when it was never taken.
  std::optional<std::uint32_t> idOf(std::string_view call) const;
  // The id of `call`, made (with a line of the index) when it is new.
  std::uint32_t add(std::string_view call);
  // The slot of a sent number, and whether it is new.
  std::pair<std::uint32_t, bool> slotOf(std::string_view number);
  void take(const Contact& c);
  void count(const Slot& s, int step);
  void minute(const Slot& s, int step);
  void place(int band, std::uint32_t call, const std::array<int, kTours>& tours);
  void makeLists();

  // Id 0 is the empty callsign; id n is line n - 1 of the index. On the
  // heap, so that the ids' hash set finds it after the log is moved.
  std::unique_ptr<CallIndex> callIndex_ = std::make_unique<CallIndex>();
  std::unordered_set<std::uint32_t, ByText, ByText> ids_{0, ByText{callIndex_.get()}, ByText{callIndex_.get()}};
  std::vector<Slot> slots_;
  // Sent numbers of up to 15 digits by their value and length; any other
  // text apart.
  std::unordered_map<std::uint64_t, std::uint32_t> byNumber_;
  std::map<std::string, std::uint32_t, std::less<>> byOtherNumber_;
  std::array<std::array<int, kTours>, kBands> counts_{};
  // Per band, by callsign id: contacts in each tour.
  std::array<std::vector<std::array<int, kTours>>, kBands> worked_;
  // Per band and tour: the answer of notYet as callsign ids in the order of
  // their text, kept as contacts come.
  std::array<std::array<std::vector<std::uint32_t>, kTours>, kBands> notYet_;
  // Many records read at once: the lists are made once, after them.
  bool listsAfter_ = false;
  ListEdits listEdits_{true, {}};
  std::array<int, 1440> perMinute_{};  // contacts per UT minute of the day
  unsigned long version_ = 0;
  size_t taken_ = 0;
  std::string tail_;  // the last bytes taken, to notice a replaced text
};

// Callsigns of a list file, one a line; '#' and ';' start a comment.
// Upper-cased, each followed by a line feed.
std::string callList(std::string_view file);

// Callsigns holding `typed` anywhere: those of the log first, then those of
// the list not in the log; at most `limit`. Reads both texts whole.
std::vector<std::string> partialMatches(std::string_view typed, std::string_view logCalls, std::string_view listCalls,
                                        size_t limit);
// The same answer from the indexes of the two texts.
std::vector<std::string> partialMatches(std::string_view typed, const CallIndex& logCalls, const CallIndex& listCalls,
                                        size_t limit);

}  // namespace tour
