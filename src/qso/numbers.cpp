// SPDX-License-Identifier: GPL-3.0-or-later
// The sent number of the contact under way, drawn from the day's sequence
// that every log and every running copy of this station share: a number is
// taken, on disk, when it is composed or keyed, and never handed out again.
#include <algorithm>

#include "app/program.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"

namespace {

// The number box never shows a number that cannot be sent.
tk::Text shown(int counter) { return counter > qso::kMaxSerial ? tk::Text() : qso::sentNumber(counter); }

}  // namespace

void TForm2::startNumbering(int next) {
  program_.QsoCounter = next;
  taken_ = 0;
  skipped_ = 0;
  Edit9.setText(shown(next));
}

void TForm2::showNextNumber() { Edit9.setText(shown(program_.QsoCounter)); }

int TForm2::takeNumber() {
  int& counter = program_.QsoCounter;
  if (taken_ == counter && taken_ != 0) return counter;
  if (counter > qso::kMaxSerial) throw tk::Error(serialsEnd());
  const tk::Path& sequence = program_.Form1.sequencePath();
  // Before "Generate " there is no log to number.
  if (sequence.empty()) return counter;
  long long next = app().files().takeNumber(sequence, counter, qso::kMaxSerial);
  if (next > qso::kMaxSerial) throw tk::Error(serialsEnd());
  // Another copy of the program took the numbers between.
  skipped_ += static_cast<int>(next) - counter;
  counter = static_cast<int>(next);
  taken_ = counter;
  Edit9.setText(qso::sentNumber(counter));
  return counter;
}

void TForm2::followSequence() {
  const tk::Path& sequence = program_.Form1.sequencePath();
  int& counter = program_.QsoCounter;
  if (sequence.empty() || taken_ == counter) return;
  long long highest = app().files().numberIn(sequence);
  if (highest < counter || highest >= qso::kMaxSerial + 1LL) return;
  skipped_ += static_cast<int>(highest) + 1 - counter;
  counter = static_cast<int>(highest) + 1;
  Edit9.setText(shown(counter));
}

tk::Text TForm2::serialsEnd() {
  return "Serial numbers end at " + std::to_string(qso::kMaxSerial) + " on one day: no contact can be numbered beyond";
}
