// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spots from a DX cluster or a skimmer server: the telnet byte stream made
// into lines, the spot lines of the two contest bands read, the spots held
// per band by frequency, and each one's worth by the tour rule. Pure: no
// socket, no window.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tour/tour_log.h"

namespace cluster {

struct Spot {
  std::string call;     // upper case
  std::string spotter;  // as sent, "EA5WU-#" for a skimmer
  long long hz = 0;
  int band = -1;  // tour::bandOf's numbering: 0 for 7000, 1 for 14000
  std::string comment;
  std::string time;  // "2259Z"
};

// A spot line is one screen line; anything far longer is no spot.
constexpr std::size_t kMaxSpotLine = 256;

// "DX de SPOTTER: FREQ CALL COMMENT HHMMZ", the frequency in kHz, on
// 7000-7300 or 14000-14350 kHz; nothing for any other line.
std::optional<Spot> parseSpot(std::string_view line);

// Band 0 or 1 of a frequency in Hz, by the contest's band edges; -1 outside.
int bandOfHz(long long hz);

// The telnet side of the stream: option negotiation taken out and answered
// "won't" / "don't", the rest cut into lines (CR and NUL dropped). A line
// longer than kMaxLine is cut there and the rest of it dropped.
class Telnet {
 public:
  static constexpr std::size_t kMaxLine = 1024;
  // Takes the bytes received; complete lines are added to `lines`. Returns
  // the bytes to send back.
  std::string feed(std::string_view bytes, std::vector<std::string>& lines);
  // What came after the last line end: a prompt waits there.
  const std::string& partial() const { return line_; }
  // Forgets the partial line (a prompt answered).
  void dropPartial() { line_.clear(); }
  void reset() { *this = Telnet(); }

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  State state_ = State::Data;
  unsigned char command_ = 0;
  std::string line_;
};

// A server's question for the callsign: "login:", "Please enter your call:",
// any text ending in ':' (blanks after it allowed).
bool isLoginPrompt(std::string_view text);

enum class Status {
  New,        // not worked on this band
  WorkAgain,  // worked on this band in an earlier tour, not yet in this one
  Worked,     // worked on this band in this tour (outside the tours: at all)
};
Status statusOf(const tour::Log& log, int band, int tour, std::string_view call);

struct Held {
  Spot spot;
  long long at = 0;  // seconds, when it came
};

// The spots of each band by frequency; the newest spot of a callsign on a
// band replaces the older.
class SpotList {
 public:
  // A flood must not fill the memory: beyond this the oldest spot goes.
  static constexpr std::size_t kMaxPerBand = 5000;
  void add(Spot spot, long long now);
  // Drops the spots older than `maxAge` seconds; true when any went.
  bool dropOlder(long long now, long long maxAge);
  const std::vector<Held>& band(int band) const { return bands_[static_cast<std::size_t>(band)]; }
  bool empty() const;
  void clear();
  // Moves on with every change.
  unsigned long version() const { return version_; }

 private:
  std::array<std::vector<Held>, tour::kBands> bands_;
  unsigned long version_ = 0;
};

// The nearest spot above (direction > 0) or below `fromHz` on the spots of
// one band, `fromHz` itself excluded, skipping those `skip` says; nothing
// when there is none.
template <class Skip>
const Held* nearestSpot(const std::vector<Held>& spots, long long fromHz, int direction, Skip skip) {
  if (direction > 0) {
    for (const Held& h : spots)
      if (h.spot.hz > fromHz && !skip(h)) return &h;
  } else {
    for (auto it = spots.rbegin(); it != spots.rend(); ++it)
      if (it->spot.hz < fromHz && !skip(*it)) return &*it;
  }
  return nullptr;
}

}  // namespace cluster
