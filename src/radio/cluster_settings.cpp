// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster link's settings: [cluster] in the settings file, --cluster on
// the command line.
#include <set>

#include "radio/rules.h"
#include "toolkit/text.h"

namespace radio {

// Reads the cluster link's address, login and spot age into `out.settings`, noting each problem
// and going on with the rest. The address on the command line wins over the one in the file. The
// login has to be read after the address, because a bad login takes back the address just parsed.
void parseClusterSettings(const Values& file, const CommandLine& options, const std::string& fileName, Loaded& out) {
  static const std::set<std::string> known{"cluster/address", "cluster/login", "cluster/max_age"};
  Settings& s = out.settings;
  const char* off = "the cluster link stays off";
  for (const auto& [key, value] : file)
    if (key.starts_with("cluster/") && !known.count(key))
      out.problems.push_back(fileName + ": unknown setting " + key + ", ignored");
  auto bad = [&](const std::string& where, const std::string& value, const char* what, const char* result) {
    bool option = where.starts_with("--");
    out.problems.push_back((option ? where : fileName + ": " + where) + " \"" + value + "\": " + what + "; " + result);
    // Only values from the settings file are listed in `out.bad`; a bad option appears in
    // `problems` alone.
    if (!option) out.bad.push_back({where, value, what});
  };
  auto find = [&](const char* key) -> const std::string* {
    auto it = file.find(key);
    return it == file.end() ? nullptr : &it->second;
  };
  // A blank --cluster still hides the file's address, so it leaves the link unset for this run.
  const std::string* address = options.cluster ? &*options.cluster : find("cluster/address");
  if (address && !tk::trim(*address).empty()) {
    s.cluster = parseEndpoint(*address, kClusterPort);
    if (!s.cluster) bad(options.cluster ? "--cluster" : "cluster/address", *address, "not HOST:PORT", off);
  }
  if (const std::string* v = find("cluster/login")) {
    std::string login = tk::upperAscii(tk::trim(*v));
    bool ok = login.size() <= 16;
    // Checked after upper-casing: "r1abc/p" passes as "R1ABC/P", "R1ABC_P" does not. An empty
    // login passes too.
    for (char c : login) ok &= (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-';
    if (ok) {
      s.clusterLogin = login;
    } else {
      bad("cluster/login", *v, "not a callsign", off);
      s.cluster.reset();
    }
  }
  if (const std::string* v = find("cluster/max_age")) {
    int minutes = 0;
    // The digit test refuses forms such as "+30", whatever tryToInt makes of them. A refused value
    // leaves clusterMaxAge untouched.
    if (tk::tryToInt(tk::trim(*v), minutes) && minutes >= 1 && minutes <= 1440 && tk::trim(*v).find_first_not_of("0123456789") == std::string::npos)
      s.clusterMaxAge = minutes;
    else
      bad("cluster/max_age", *v, "not a whole number of minutes from 1 to 1440", "spots are kept 30 minutes");
  }
}

}  // namespace radio
