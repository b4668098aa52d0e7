// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings: what the settings file holds, read by the same rules at the
// start and at the settings window's Save. Each part of the program has its
// group of the file; settings/groups.h lists them.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "radio/rules.h"
#include "station/station_data.h"

namespace settings {

// Values as the settings file holds them, "group/key" -> text.
using Values = std::map<std::string, std::string>;

struct CommandLine {
  std::optional<std::string> rig, keyer;  // --rig, --keyer
  std::optional<std::string> cluster = {};  // --cluster
};

struct Settings {
  radio::Settings radio;  // [rig] and [keyer]
  std::string callsigns;  // [tour] callsigns: the tour window's callsign list; empty for the default
  StationData station;    // [station]: the station window's boxes as "Generate " kept them
};

struct Loaded {
  Settings settings;
  // One line per unknown key or bad value, saying what stays off.
  std::vector<std::string> problems;
  // The bad values of the file, each with why it is bad.
  struct Bad {
    std::string key, value, why;
  };
  std::vector<Bad> bad;
};

// The values of the file named `fileName` with the command line over them.
// A bad value turns its feature off; an unknown key of a group that knows
// all its keys is only reported; groups of no part of the program are left
// alone.
Loaded parseSettings(const Values& file, const CommandLine& options, const std::string& fileName);

// The settings as the file would hold them: what the window shows and Save
// writes.
Values valuesOf(const Settings& s);

}  // namespace settings
