// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/groups.h"

#include <algorithm>

namespace settings {

// Drives the parse and write functions of the groups from one table, whose order is the order of
// reading. parseSettings first holds the keys of the file against the table, then hands each parse
// a Reading, which looks up values and collects complaints in the Loaded result. valuesOf goes the
// other way and lets each group add its keys to one map. The table is built at the first call and
// shared by reference afterwards.
const std::vector<Group>& groups() {
  static const std::vector<Group> all = {
      {"rig", {"address"}, parseRig, writeRig},
      {"keyer",
       {"address", "wpm", "rst", "cut_numbers", "esm", "sidetone", "ptt_lead", "ptt_tail", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"},
       parseKeyer,
       writeKeyer},
      {"cluster", {"address", "login", "max_age"}, parseCluster, writeCluster},
      {"tour", {}, parseTour, writeTour},
      {"station", {}, parseStation, writeStation},
  };
  return all;
}

const std::string* Reading::find(const std::string& key) const {
  auto it = file_.find(key);
  return it == file_.end() ? nullptr : &it->second;
}

std::vector<std::pair<std::string, std::string>> Reading::group(const std::string& name) const {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string prefix = name + "/";
  // The map is sorted, so keys with the same prefix stand together: lower_bound finds the first,
  // and the loop can stop at the first key without it. For "station", the key "station/name" comes
  // out as "name".
  for (auto it = file_.lower_bound(prefix); it != file_.end() && it->first.starts_with(prefix); ++it)
    keys.emplace_back(it->first.substr(prefix.size()), it->second);
  return keys;
}

void Reading::bad(const std::string& where, const std::string& value, const char* what, const char* off) {
  // An option is named alone and gets only the problem line. A key of the file is shown after the
  // file's name and also recorded in `bad`, which Save looks at before it writes.
  bool option = where.starts_with("--");
  out_.problems.push_back((option ? where : fileName_ + ": " + where) + " \"" + value + "\": " + what + "; " + off);
  if (!option) out_.bad.push_back({where, value, what});
}

Loaded parseSettings(const Values& file, const CommandLine& options, const std::string& fileName) {
  Loaded out;
  // Groups of no part of the program are someone else's.
  for (const auto& [key, value] : file)
    for (const Group& g : groups()) {
      std::string prefix = std::string(g.name) + "/";
      if (g.keys.empty() || !key.starts_with(prefix)) continue;
      if (std::find(g.keys.begin(), g.keys.end(), key.substr(prefix.size())) == g.keys.end())
        out.problems.push_back(fileName + ": unknown setting " + key + ", ignored");
    }
  // Holds references to the arguments and to `out`, so it must not outlive this call.
  Reading reading(file, options, fileName, out);
  for (const Group& g : groups()) g.parse(reading, out.settings);
  return out;
}

Values valuesOf(const Settings& s) {
  Values v;
  for (const Group& g : groups()) g.write(s, v);
  return v;
}

void parseTour(Reading& file, Settings& into) {
  if (const std::string* v = file.find("tour/callsigns")) into.callsigns = *v;
}

void writeTour(const Settings& from, Values& into) { into["tour/callsigns"] = from.callsigns; }

void parseStation(Reading& file, Settings& into) {
  for (auto& [key, value] : file.group("station")) into.station[key] = value;
}

void writeStation(const Settings& from, Values& into) {
  for (const auto& [key, value] : from.station) into["station/" + key] = value;
}

}  // namespace settings
