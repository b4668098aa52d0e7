// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The groups of the settings file, one per part of the program, each with
// its own reading and writing. A new part adds its functions here and its
// line to groups().
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace settings {

// What a group's parse reads, and where it says what is wrong.
class Reading {
 public:
  Reading(const Values& file, const CommandLine& options, const std::string& fileName, Loaded& out)
      : options(options), file_(file), fileName_(fileName), out_(out) {}
  const CommandLine& options;
  // The value of "group/key"; nothing when the file lacks it.
  const std::string* find(const std::string& key) const;
  // Every key of the file under "group/", without it.
  std::vector<std::pair<std::string, std::string>> group(const std::string& name) const;
  // `where` is an option ("--rig") or a key of the file; `off` says what
  // stays off for it.
  void bad(const std::string& where, const std::string& value, const char* what, const char* off);

 private:
  const Values& file_;
  const std::string& fileName_;
  Loaded& out_;
};

// A yes or no as the file may spell it (true/false, yes/no, on/off, 1/0);
// false when it is neither.
bool parseBool(std::string_view text, bool& out);

struct Group {
  const char* name;
  // The keys it knows, an unknown one is reported; none: every key under
  // the group is its own.
  std::vector<std::string> keys;
  void (*parse)(Reading& file, Settings& into);
  void (*write)(const Settings& from, Values& into);
};

// Every group, in the order they are read: a group's parse may use what an
// earlier one read.
const std::vector<Group>& groups();

// HOST:PORT as the file holds it, "[IPv6]:PORT"; empty for none.
std::string addressText(const std::optional<radio::Endpoint>& e);

// [rig]: rigctld's address.
void parseRig(Reading& file, Settings& into);
void writeRig(const Settings& from, Values& into);
// [keyer]: cwdaemon's address, "rig" or a Winkeyer's serial device, speed,
// report, F1 to F8, ESM, the Winkeyer's sidetone and PTT timing.
void parseKeyer(Reading& file, Settings& into);
void writeKeyer(const Settings& from, Values& into);
// [cluster]: the DX cluster's address (or --cluster), the login, the age at
// which a spot is dropped.
void parseCluster(Reading& file, Settings& into);
void writeCluster(const Settings& from, Values& into);
// [tour]: the tour window's callsign list.
void parseTour(Reading& file, Settings& into);
void writeTour(const Settings& from, Values& into);
// [editor]: the report editor's font.
void parseEditor(Reading& file, Settings& into);
void writeEditor(const Settings& from, Values& into);
// [station]: the station data "Generate " kept.
void parseStation(Reading& file, Settings& into);
void writeStation(const Settings& from, Values& into);

}  // namespace settings
