// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the ADIF export: from the command line for any report, and beside
// the report when the operator finishes the log.
#include <ctime>
#include <iosfwd>
#include <string>
#include <string_view>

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

// After the report was saved as `saved`: <CALL>.adi beside it. A failure
// shows the error box and goes no further.
void exportBesideReport(Program& program, const tk::Text& saved);

}  // namespace adif
