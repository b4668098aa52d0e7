// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Run-time services behind small interfaces, so tests can replace them.
#include <string>

#include "toolkit/path.h"
#include "toolkit/text.h"

namespace tk {

enum class MsgKind {
  Custom,       // no icon, the application title as caption
  Information,  // information icon, caption "Information"
  Error         // error icon, the application title as caption
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Modal box with one OK button; returns when it is closed.
  virtual void show(const Text& text, MsgKind kind, const Text& caption) = 0;
  // Modal question with Yes and No, Yes the default button; true for Yes.
  virtual bool ask(const Text& text, const Text& caption) = 0;
  // Modal file chooser opened at `start` (UTF-8 path); the file chosen, or
  // empty when the operator cancelled. No chooser by default.
  virtual std::string chooseFile(const Text& caption, const std::string& start) {
    (void)caption;
    (void)start;
    return {};
  }
};

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// `t` moved on by `seconds` (back when negative), across days and months.
DateTime shifted(const DateTime& t, long seconds);
// Year-month-day, as the date box and the QSO line hold it.
Text isoDate(const DateTime& t);

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time.
  virtual DateTime now() = 0;
  // The same moment in UT.
  virtual DateTime utc() = 0;
  // The date in the user's short date format.
  virtual Text shortDate(const DateTime& t) = 0;
  // Seconds local time is ahead of UT now (negative west of Greenwich).
  virtual long utcOffset() = 0;
};

// Local time and the locale's short date format (nl_langinfo D_FMT).
// Every call asks the system again: a change to summer time counts at once.
class SystemClock : public Clock {
 public:
  DateTime now() override;
  DateTime utc() override;
  Text shortDate(const DateTime& t) override;
  long utcOffset() override;
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Full path of the running program.
  virtual Path executablePath() = 0;
  // The user's documents folder (XDG), which may not exist yet.
  virtual Path documentsFolder() = 0;
  // The user's data folder (XDG, ~/.local/share), which may not exist yet.
  virtual Path dataFolder() = 0;
  // Where the install rules put the program.
  virtual Path installFolder() = 0;
  // Makes US English the active keyboard layout, where there is one.
  virtual void activateUsEnglishLayout() = 0;
  // Gives the system back the memory freed since, which the heap would
  // otherwise keep: after a large structure was let go.
  virtual void giveBackFreedMemory() = 0;
  // Has the system hold a large structure just built in as few pages as it
  // can, in the background.
  virtual void packMemory() = 0;
};

}  // namespace tk
