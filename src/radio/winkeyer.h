// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Winkeyer's serial protocol (WK2 and WK3), without any port: the
// commands the host writes, the bytes the device answers, and what a link
// does with them. One byte below 0x20 starts a command; 0x20 to 0x7F go into
// the device's buffer as text; from the device, 0xC0-0xFF are status,
// 0x80-0xBF the speed pot and the rest echoed characters (or the revision
// right after host open).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radio::winkeyer {

using Bytes = std::string;

constexpr int kBaud = 1200;
// Host open must be answered within this; else the device is not reached.
constexpr int kOpenAnswerMs = 1000;
// A device not reached is tried again after this.
constexpr int kRetryMs = 3000;
// The pot's range we set: its 0 to 31 are these speeds.
constexpr int kPotMinWpm = 10;
constexpr int kPotRange = 31;
// The device keys 5 to 99 WPM.
constexpr int kMinWpm = 5;
constexpr int kMaxWpm = 99;
// At most this much text goes out between two looks at the XOFF bit: the
// device raises it at two thirds of its 128-byte buffer, which leaves room
// for what is on the wire when it does.
constexpr std::size_t kChunk = 16;

Bytes hostOpen();   // 00 02: answers its revision
Bytes hostClose();  // 00 03: the paddles key alone again
Bytes speed(int wpm);  // 02 nn
Bytes clearBuffer();   // 0A
// 01 nn: the nearest of the device's 4000/n Hz (n 1 to 10).
Bytes sidetone(int hz);
// 04 lead tail, in 10 ms steps up to 2.5 s.
Bytes pttTiming(int leadMs, int tailMs);
// 05 min range 00: the pot's speeds.
Bytes potRange();
// A text as the buffer takes it: capitals, blanks folded to one, only the
// characters the device keys as Morse; never a command byte.
Bytes bufferText(std::string_view text);

// Status byte (110WKBXO): wait, key down, busy, break-in, XOFF.
struct Status {
  bool busy = false;
  bool breakIn = false;
  bool xoff = false;
  bool operator==(const Status&) const = default;
};

// One byte from the device, read in the state the link is in.
struct Event {
  enum Kind { StatusByte, SpeedPot, Echo, Revision, Garbage } kind = Garbage;
  Status status;
  int wpm = 0;      // SpeedPot: the speed the pot is at
  int value = 0;    // Revision: its number; Echo: the character
  bool operator==(const Event&) const = default;
};
// `awaitingRevision`: host open was written and not answered yet; the answer
// is a byte below 0x80 (WK2 answers 20 to 23, WK3 30 and up).
Event decode(std::uint8_t byte, bool awaitingRevision);

// What goes to the device when it is reached: the speed, then the sidetone
// and PTT timing where the operator chose them (else the device keeps its
// own), then the pot's range.
struct Setup {
  int wpm = 24;
  std::optional<int> sidetoneHz;
  std::optional<int> pttLeadMs, pttTailMs;
};
Bytes setupBytes(const Setup& s);

// The text waiting for the device: what may be written now, in chunks the
// XOFF bit allows. A break-in or Esc drops it whole.
class Outbox {
 public:
  // A text after one still keyed gets the word space between them.
  void add(std::string_view text);
  // Up to kChunk bytes to write now; empty under XOFF or when nothing waits.
  Bytes take();
  void status(const Status& s) {
    xoff_ = s.xoff;
    busy_ = s.busy;
  }
  void clear() { waiting_.clear(); }
  bool xoff() const { return xoff_; }
  bool empty() const { return waiting_.empty(); }
  std::size_t size() const { return waiting_.size(); }

 private:
  Bytes waiting_;
  bool xoff_ = false;
  bool busy_ = false;
  char last_ = ' ';  // the last byte written
};

}  // namespace radio::winkeyer
