// SPDX-License-Identifier: GPL-3.0-or-later
#include "cluster/spots.h"

#include <algorithm>

#include "toolkit/text.h"

namespace cluster {

namespace {

// Received bytes become text lines, lines become spots, and spots are kept in one list per band
// sorted by frequency, with a verdict on each callsign drawn from the journal. The stream decoder
// carries its state from one call to the next, so a line or a telnet command may be split anywhere
// between two reads. Parsing keeps no state: a line passes every check or yields nothing. A parsed
// spot has band 0 or 1, which the list uses as its index. Changes to the list move its version on,
// so a view can tell when to redraw.
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !blank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// kHz with up to three decimals ("7012.5", "14025.10") in Hz.
std::optional<long long> kiloHertz(std::string_view w) {
  long long whole = 0;
  size_t i = 0;
  for (; i < w.size() && digit(w[i]); ++i) {
    // A seventh whole digit is refused, so the sum stays far from overflow.
    if (i >= 6) return std::nullopt;
    whole = whole * 10 + (w[i] - '0');
  }
  if (i == 0) return std::nullopt;
  long long hz = whole * 1000;
  if (i == w.size()) return hz;
  if (w[i] != '.' || w.size() - i - 1 > 3 || w.size() - i - 1 == 0) return std::nullopt;
  // The first decimal is worth 100 Hz, the next 10, the last 1: "14025.10" gives 14025000 + 100 +
  // 0 = 14025100.
  long long scale = 100;
  for (++i; i < w.size(); ++i, scale /= 10) {
    if (!digit(w[i])) return std::nullopt;
    hz += (w[i] - '0') * scale;
  }
  return hz;
}

// Needs a digit and a letter, with a slash only inside: "DL1ABC/P" passes, "QRZ" and "/P1A" do
// not.
bool callsign(std::string_view w) {
  if (w.size() < 3 || w.size() > 16 || w.front() == '/' || w.back() == '/') return false;
  bool hasDigit = false, hasLetter = false;
  for (char c : w) {
    if (!digit(c) && !letter(c) && c != '/') return false;
    hasDigit |= digit(c);
    hasLetter |= letter(c);
  }
  return hasDigit && hasLetter;
}

// The length is checked first, so the fixed indexes below are in range. "2359Z" passes, "2400Z"
// and "1260Z" do not.
bool utcTime(std::string_view w) {
  if (w.size() != 5 || (w[4] != 'Z' && w[4] != 'z')) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!digit(w[i])) return false;
  return (w[0] - '0') * 10 + (w[1] - '0') < 24 && (w[2] - '0') * 10 + (w[3] - '0') < 60;
}

}  // namespace

int bandOfHz(long long hz) {
  if (hz >= 7000000 && hz <= 7300000) return 0;
  if (hz >= 14000000 && hz <= 14350000) return 1;
  return -1;
}

std::optional<Spot> parseSpot(std::string_view line) {
  if (line.size() > kMaxSpotLine) return std::nullopt;
  // Some clusters ring the bell after a spot.
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  // The length test comes first, so that the blank after "DE" can be read at index 5.
  if (line.size() < 6 || tk::upperAscii(std::string(line.substr(0, 5))) != "DX DE" || !blank(line[5])) return std::nullopt;
  line.remove_prefix(6);
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon > 20) return std::nullopt;
  std::string_view spotter = line.substr(0, colon);
  if (std::any_of(spotter.begin(), spotter.end(), [](char c) { return blank(c) || static_cast<unsigned char>(c) < ' '; }))
    return std::nullopt;
  std::string_view rest = line.substr(colon + 1);
  std::vector<std::string_view> w = words(rest);
  if (w.size() < 3) return std::nullopt;
  std::optional<long long> hz = kiloHertz(w[0]);
  if (!hz || bandOfHz(*hz) < 0 || !callsign(w[1])) return std::nullopt;
  // The time is the last word of its kind: a locator or a zone may follow
  // it, and a number in the comment ("QSX 1500") is no time.
  size_t t = w.size();
  while (t > 2 && !utcTime(w[t - 1])) --t;
  // The search stops at 2 because the first two words are the frequency and the call; no time was
  // found after them.
  if (t == 2) return std::nullopt;
  Spot s;
  s.spotter = std::string(spotter);
  s.hz = *hz;
  s.band = bandOfHz(*hz);
  s.call = tk::upperAscii(std::string(w[1]));
  s.time = tk::upperAscii(std::string(w[t - 1]));
  // For "7012.5 DL1ABC CW 2259Z JN58", t ends at 4: the time is word 3 and the comment is word 2.
  // With t at 3 the time follows the call directly and the comment stays empty.
  if (t > 3) {
    // The words are views into the same line, so the span from first to last keeps the spacing
    // between them as sent.
    const char* from = w[2].data();
    const char* to = w[t - 2].data() + w[t - 2].size();
    s.comment.assign(from, static_cast<size_t>(to - from));
  }
  return s;
}

std::string Telnet::feed(std::string_view bytes, std::vector<std::string>& lines) {
  std::string reply;
  auto put = [&](char c) {
    // Past the limit characters are dropped, but the state machine runs on and the next LF still
    // ends the line.
    if (line_.size() < kMaxLine) line_ += c;
  };
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::Data:
        if (b == kIac)
          state_ = State::Command;
        else if (ch == '\n') {
          lines.push_back(std::move(line_));
          // A moved-from string has no guaranteed content, so it is emptied before the next line.
          line_.clear();
        } else if (ch != '\r' && ch != '\0')
          put(ch);
        break;
      case State::Command:
        // Set first, so a command without an option byte is swallowed whole and text resumes after
        // it.
        state_ = State::Data;
        if (b == kIac)
          put(ch);  // a doubled IAC is the byte itself
        else if (b == kDo || b == kDont || b == kWill || b == kWont) {
          command_ = b;
          state_ = State::Option;
        } else if (b == kSb)
          state_ = State::Sub;
        break;
      case State::Option:
        // Every option stays off: asked to do one, we won't; offered one,
        // we don't want it. A refusal needs no answer.
        if (command_ == kDo) reply += {static_cast<char>(kIac), static_cast<char>(kWont), ch};
        if (command_ == kWill) reply += {static_cast<char>(kIac), static_cast<char>(kDont), ch};
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == kIac) state_ = State::SubCommand;
        break;
      case State::SubCommand:
        // Only IAC SE ends a subnegotiation; a doubled IAC inside it is data and returns to
        // skipping.
        state_ = b == kSe ? State::Data : State::Sub;
        break;
    }
  }
  return reply;
}

bool isLoginPrompt(std::string_view text) {
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return !text.empty() && text.back() == ':';
}

Status statusOf(const tour::Log& log, int band, int tour, std::string_view call) {
  const std::array<int, tour::kTours>* tours = log.tours(band, call);
  if (!tours) return Status::New;
  if (tour < 0) return std::any_of(tours->begin(), tours->end(), [](int n) { return n > 0; }) ? Status::Worked : Status::New;
  if ((*tours)[static_cast<size_t>(tour)] > 0) return Status::Worked;
  // Only earlier tours count. With tour 1 current, a contact in tour 0 gives WorkAgain, while one
  // only in tour 2 gives New.
  for (int t = 0; t < tour; ++t)
    if ((*tours)[static_cast<size_t>(t)] > 0) return Status::WorkAgain;
  return Status::New;
}

void SpotList::add(Spot spot, long long now) {
  if (spot.band < 0 || spot.band >= tour::kBands) return;
  std::vector<Held>& spots = bands_[static_cast<size_t>(spot.band)];
  // Calls are compared exactly, which works because parseSpot stores them in upper case.
  auto same = std::find_if(spots.begin(), spots.end(), [&](const Held& h) { return h.spot.call == spot.call; });
  // Room is made only for a new callsign, so replacing a spot in a full list costs no other one.
  if (same != spots.end())
    spots.erase(same);
  else if (spots.size() >= kMaxPerBand)
    spots.erase(std::min_element(spots.begin(), spots.end(), [](const Held& a, const Held& b) { return a.at < b.at; }));
  // Searched after the erase, which would invalidate the position. Spots on equal frequencies stay
  // in order of arrival.
  auto at = std::upper_bound(spots.begin(), spots.end(), spot.hz, [](long long hz, const Held& h) { return hz < h.spot.hz; });
  spots.insert(at, Held{std::move(spot), now});
  ++version_;
}

bool SpotList::dropOlder(long long now, long long maxAge) {
  bool any = false;
  for (std::vector<Held>& spots : bands_) {
    // The second test drops spots stamped too far ahead, as after the clock is set back. With a
    // limit of 1800, a difference of exactly 1800 stays and 1801 goes, either way.
    auto old = std::remove_if(spots.begin(), spots.end(), [&](const Held& h) { return now - h.at > maxAge || h.at - now > maxAge; });
    any |= old != spots.end();
    spots.erase(old, spots.end());
  }
  if (any) ++version_;
  return any;
}

bool SpotList::empty() const {
  return std::all_of(bands_.begin(), bands_.end(), [](const std::vector<Held>& b) { return b.empty(); });
}

void SpotList::clear() {
  for (std::vector<Held>& spots : bands_) spots.clear();
  ++version_;
}

}  // namespace cluster
