// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the random-event driver checks after every event: nothing recorded is
// ever lost, doubled or cut short.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/path.h"

namespace fuzz {

// An invariant broke. Not a std::exception, so that no handler of the
// program can catch it.
struct Violation {
  std::string what;
};

// A file as the last check saw it.
struct Seen {
  bool exists = false;
  unsigned long long inode = 0;
  long long size = -1, modified = 0;
  std::string bytes;
  bool sameAs(const Seen& o) const {
    return exists == o.exists && inode == o.inode && size == o.size && modified == o.modified;
  }
};

Seen look(const tk::Path& path);

// The report and the journal of one run of the program.
class LogOracle {
 public:
  // The log files of a run, once "Generate " has named them, and the serial
  // number the run starts from. A run that carries on with the log of the
  // run before follows that run's oracle.
  void follow(tk::Path report, tk::Path journal, int qsoCounter);
  bool following() const { return !reportPath_.empty(); }
  const tk::Path& reportPath() const { return reportPath_; }
  const tk::Path& journalPath() const { return journalPath_; }

  // The record button is writing `line` while the window shows `serial`.
  void aboutToAppend(const std::string& line, const std::string& serial);

  // The files: the report grows only by whole lines between saves and holds
  // every recorded contact exactly once; the journal grows only by whole
  // records; no temporary file is left beside the report.
  void checkFiles();
  // The window against the files, between events: the serial number has
  // moved on once for each contact this run put on disk, and the next one
  // was never sent from this log: neither recorded nor composed by an
  // earlier run.
  void checkWindow(int qsoCounter, const std::string& nextSerial) const;

  // The log window is about to write the report again with `line` composed
  // anew as `fixed`, or taken out when `fixed` is empty; the journal may be
  // written again with it.
  // It holds until the log window's event is over: a message box on the way
  // lets the checks run before the write.
  void aboutToRewrite(const std::string& line, const std::string& fixed);
  void rewriteDone() { rewriting_.clear(); }
  // After a log window's write of contact `number` that went through: its
  // journal records carry no callsign it was corrected away from; when it
  // was deleted they are all marked so and keep its number.
  void checkCorrections(long long number) const;

  bool isRecorded(std::string_view line) const;
  // The operator took this recorded line out of the report, or changed it,
  // in the editor: it may be gone after a save. Its number stays used where
  // the journal holds it.
  void forgive(std::string_view line);
  // The report was deleted (with its folder, `journalToo`) behind the
  // program's back: until it is there again nothing is compared, then it must
  // hold every recorded contact.
  void reportGone(bool journalToo);
  bool reportMissing() const { return missing_; }

  // The files as they are now, for a later run to leave alone.
  Seen report() const { return report_; }
  Seen journal() const { return journal_; }
  // Contacts recorded since the run began to follow the log.
  size_t contactsOfTheRun() const { return recorded_.size() - recordedBefore_; }

 private:
  void checkReport();
  void checkEndLine(std::string_view report) const;
  void checkJournal();

  tk::Path reportPath_, journalPath_;
  Seen report_, journal_;
  struct Append {
    std::string line, serial;
  };
  std::vector<Append> appending_;
  struct Rewrite {
    std::string line, fixed;
  };
  std::vector<Rewrite> rewriting_;
  // Contacts the log window took out, and the callsigns it corrected away
  // from, by sent number.
  std::set<std::string, std::less<>> deleted_;
  std::set<long long> deletedNumbers_;
  std::map<long long, std::set<std::string>> formerCalls_;
  std::vector<std::string> recorded_;
  std::map<long long, std::string> recordedNumbers_;  // number -> its line
  std::set<std::string, std::less<>> forgiven_;
  std::set<long long> earlierNumbers_;  // the journal's before this run
  bool missing_ = false;
  int counterBefore_ = 1;
  size_t recordedBefore_ = 0;
};

}  // namespace fuzz
