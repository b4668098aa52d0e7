// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the ADIF export: from the command line for any report, and beside
// the report when the operator finishes the log.
#include <ctime>
#include <future>
#include <iosfwd>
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
// on a thread of its own from the start, while the report is written and
// synced, and written once the report is saved. `saved` must stay as it is
// until then; a destroyed export waits for its thread.
class BesideReport {
 public:
  BesideReport(Program& program, std::string_view saved);
  BesideReport(const BesideReport&) = delete;
  BesideReport& operator=(const BesideReport&) = delete;
  // Until the export is built, after which `saved` is no longer read.
  void wait() const;
  // Writes the file; a failure shows the error box and goes no further.
  void write();

 private:
  Program& program_;
  tk::Path path_;
  std::future<Parts> parts_;
};

}  // namespace adif
