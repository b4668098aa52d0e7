// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the ADIF export: from the command line for any report, and beside
// the report when the operator finishes the log.
#include <ctime>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "adif/adif.h"
#include "toolkit/files.h"

class Program;

namespace adif {

// The .adi beside a report: its ".cbr" replaced, or ".adi" added.
tk::Path pathFor(const tk::Path& reportPath);

// The rig's frequencies of the recorded contacts: ".frq" beside the report.
tk::Path frequencyPathFor(const tk::Path& reportPath);
// Adds a contact's frequency to that file.
void keepFrequency(tk::FileSystem& fs, const tk::Path& report, std::string_view sentNumber, long long hz);

// ADIF's CREATED_TIMESTAMP of a moment, in UTC.
std::string timestamp(std::time_t t);

// `ravnik --adif REPORT [OUT]`. Lines not exported go to `err`; 0 when every
// line was exported, else 1; 2, writing nothing, when OUT is the report.
int exportCommand(tk::FileSystem& fs, const tk::Path& report, const tk::Path& out, const std::string& created,
                  std::ostream& err);

// <CALL>.adi beside the report, from the report's final text `saved`: built
// on threads of its own from the start, written beside its name while the
// report is written and synced, and renamed into place only once the report
// is saved. `saved` (held by `holder`, if given) must stay as it is until it
// is written; a destroyed export waits for its threads and leaves no
// temporary file. Any of the report's line breaks make the same export.
class BesideReport {
 public:
  BesideReport(Program& program, std::string_view saved, std::shared_ptr<const void> holder = {});
  BesideReport(const BesideReport&) = delete;
  BesideReport& operator=(const BesideReport&) = delete;
  ~BesideReport();
  // Waits for the export, after which `saved` is no longer read, and writes
  // it to its temporary file, on its way to the disk. A failure is kept for
  // finish() to show.
  void writeTemporary();
  // Once the report is saved: the export synced and renamed into place.
  // A failure shows the error box and goes no further.
  void finish();

 private:
  void failed(const tk::IoError& error);
  Program& program_;
  tk::Path path_, temp_;
  std::optional<Build> build_;
  bool written_ = false;
  std::optional<tk::File> file_;
  std::string failure_;
  std::shared_ptr<const void> holder_;
};

}  // namespace adif
