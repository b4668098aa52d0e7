// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/winkeyer.h"

#include <algorithm>
#include <cmath>

#include "radio/rules.h"

namespace radio::winkeyer {

namespace {

// Turns speeds, tones, timings and text into bytes for the device and sorts the bytes it answers,
// without touching a port. The command builders share one int-to-byte helper, and they bring their
// arguments into range first because its cast would wrap. Outbox filters text on entry and
// releases it in chunks, held back by the XOFF bit last passed to it.
Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
  return out;
}

}  // namespace

Bytes hostOpen() { return bytes({0x00, 0x02}); }
Bytes hostClose() { return bytes({0x00, 0x03}); }
Bytes speed(int wpm) { return bytes({0x02, std::clamp(wpm, kMinWpm, kMaxWpm)}); }
Bytes clearBuffer() { return bytes({0x0A}); }

Bytes sidetone(int hz) {
  // 600 Hz gives 6.67, so n is 7 and the tone about 571 Hz; the max keeps zero out of the divisor.
  int n = static_cast<int>(std::lround(4000.0 / std::max(hz, 1)));
  return bytes({0x01, std::clamp(n, 1, 10)});
}

Bytes pttTiming(int leadMs, int tailMs) {
  // Rounds to the nearest step: 14 ms gives 1, 15 ms gives 2.
  auto steps = [](int ms) { return std::clamp((ms + 5) / 10, 0, 250); };
  return bytes({0x04, steps(leadMs), steps(tailMs)});
}

Bytes potRange() { return bytes({0x05, kPotMinWpm, kPotRange, 0x00}); }

Bytes bufferText(std::string_view text) {
  // The Morse-only filter the other keyers have, blanks folded: "=" is BT.
  Bytes out;
  for (char c : keyerText(text)) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

Event decode(std::uint8_t byte, bool awaitingRevision) {
  Event e;
  // Tested before the revision, so a status byte arriving ahead of the answer is not mistaken for
  // it.
  if ((byte & 0xC0) == 0xC0) {
    e.kind = Event::StatusByte;
    e.status = {(byte & 0x04) != 0, (byte & 0x02) != 0, (byte & 0x01) != 0};
  } else if ((byte & 0xC0) == 0x80) {
    // Six bits, of which the pot's range uses 0 to 31.
    e.kind = Event::SpeedPot;
    // A reading of 40 counts as 31, giving 41 WPM.
    e.wpm = kPotMinWpm + std::min(byte & 0x3F, kPotRange);
  } else if (awaitingRevision) {
    e.kind = byte == 0 ? Event::Garbage : Event::Revision;
    e.value = byte;
  } else if (byte >= 0x20) {
    e.kind = Event::Echo;
    e.value = byte;
  }
  return e;
}

Bytes setupBytes(const Setup& s) {
  Bytes out = speed(s.wpm);
  if (s.sidetoneHz) out += sidetone(*s.sidetoneHz);
  // The device takes both at once: one not chosen is its own 0.
  if (s.pttLeadMs || s.pttTailMs) out += pttTiming(s.pttLeadMs.value_or(0), s.pttTailMs.value_or(0));
  out += potRange();
  return out;
}

void Outbox::add(std::string_view text) {
  Bytes b = bufferText(text);
  if (b.empty()) return;
  // The word space between two texts.
  char before = waiting_.empty() ? (busy_ ? last_ : ' ') : waiting_.back();
  // While the device is idle with nothing waiting, no space leads the text.
  if (before != ' ') waiting_ += ' ';
  waiting_ += b;
}

Bytes Outbox::take() {
  if (xoff_ || waiting_.empty()) return {};
  // 40 waiting bytes leave as 16, 16 and 8.
  Bytes chunk = waiting_.substr(0, kChunk);
  waiting_.erase(0, chunk.size());
  last_ = chunk.back();
  return chunk;
}

}  // namespace radio::winkeyer
