// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pure string rules of the QSO window: suffix chain, band and tour names,
// UT text, number padding and the fixed-column "QSO:" line.
// All text is single-byte code page 1251.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/text.h"

namespace qso {

// Characters after the callsign's last digit, a digit at the very end
// carried along. Neither trims nor upper-cases.
std::string SuffixOf(std::string_view callsign);

// "7000" -> "7"; any other band item -> its first two characters.
std::string bandToken(std::string_view bandItem);

// 30-minute contest period of a UT value such as 615; empty outside the tours.
std::string tourLabel(int v);

// UT as HHMM from local hour and minute minus a whole-hour offset.
std::string utText(int hour, int minute, int offset);

// Received serial number completed with leading zeros to three characters.
std::string completeReceivedNumber(std::string_view s);

// Serial number to send: three digits up to 999, plain decimal beyond.
std::string sentNumber(int counter);

// The highest serial number a log may send: a sprint never comes near it,
// and the counter can never wrap.
constexpr int kMaxSerial = 9999;

// A run of ASCII digits as a number, saturating instead of overflowing;
// nothing when `digits` is empty or holds anything else.
std::optional<long long> serialValue(std::string_view digits);

// One or more ASCII digits and nothing else: Cyrillic bytes of code page
// 1251 never count.
bool allDigits(std::string_view s);

struct LineFields {
  std::string band;  // selected band list item, "7000" or "14000"
  std::string date, time, ownCall, sentRst, sentNumber, sentSuffix;
  std::string call;  // text of the Call box, not yet upper-cased, untrimmed
  std::string rxRst, rxNumber, rxSuffix;  // raw box texts (untrimmed)
};

// The fields joined with fixed separators, sent suffix padded (first step).
std::string composeBase(const LineFields& f);

// Pads the worked callsign `call` found at or after the 1-based position `s`
// so that the received exchange lands in a fixed column (second step).
std::string spliceCall(std::string_view line, std::string_view call, std::size_t s);

// Both steps: the text of the line box.
std::string composeLine(const LineFields& f);

// The lines of a report as the editor reads it: CR, LF and CR LF each end
// a line; nothing follows a final line break.
std::vector<std::string_view> reportLines(std::string_view report);
// The same lines handed to `f` in turn, for a long report read once.
template <class F>
void eachReportLine(std::string_view report, F&& f) {
  for (size_t start = 0; start < report.size();) {
    size_t end = start + tk::lineBreak(report.substr(start));
    f(report.substr(start, end - start));
    start = end + (report.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

// A "QSO:" line of the report read back, as views into the line.
struct LoggedContact {
  std::string_view band, mode, date, time, ownCall, sentRst, sentNumber, sentSuffix;
  std::string_view call, rxRst, rxNumber, rxSuffix;
};

// A "QSO:" line read by its fixed layout: the own callsign and four blanks,
// the sent RST (possibly empty), one blank, the sent number, one blank, the
// sent suffix (possibly empty) and the worked callsign. Nothing when the
// line holds no own callsign followed so, or no sent number of at least
// three digits after it.
struct SentPart {
  long long number = 0;
  std::string call;  // the station worked, empty when the line has none
};
std::optional<SentPart> readSent(std::string_view line, std::string_view ownCall);

// A "QSO:" line (any letter case) that its fixed layout cannot read, read
// by its words (blanks or tabs between them): the sent number is the word
// after the sent RST that follows the own callsign. Nothing when that word
// is no number.
std::optional<long long> sentByWords(std::string_view line, std::string_view ownCall);

// A "QSO:" line in any letter case, as a hand-typed one may be.
bool isContactLine(std::string_view line);

// The fields of a composed line; nothing when the line is no longer one (an
// edit by hand that lost a field, another tag).
std::optional<LoggedContact> parseLine(std::string_view line);

}  // namespace qso
