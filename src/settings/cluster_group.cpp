// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster link's group of the settings file, and --cluster.
#include "settings/groups.h"
#include "toolkit/text.h"

namespace settings {

// Turns the cluster keys into the radio settings and back into text. An address given on the
// command line, even an empty one, replaces the file's, and a blank address leaves the link unset
// without a complaint. The address is parsed before the login because a bad login then takes it
// away again, while a bad age only leaves the value the settings already had.
void parseCluster(Reading& file, Settings& into) {
  radio::Settings& s = into.radio;
  const char* off = "the cluster link stays off";
  const std::string* address = file.options.cluster ? &*file.options.cluster : file.find("cluster/address");
  if (address && !tk::trim(*address).empty()) {
    s.cluster = radio::parseEndpoint(*address, radio::kClusterPort);
    if (!s.cluster) file.bad(file.options.cluster ? "--cluster" : "cluster/address", *address, "not HOST:PORT", off);
  }
  if (const std::string* v = file.find("cluster/login")) {
    std::string login = tk::upperAscii(tk::trim(*v));
    // An empty login passes, since the loop below then has nothing to reject; "ok1abc/p" is
    // checked and kept as "OK1ABC/P".
    bool ok = login.size() <= 16;
    for (char c : login) ok &= (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-';
    if (ok) {
      s.clusterLogin = login;
    } else {
      file.bad("cluster/login", *v, "not a callsign", off);
      s.cluster.reset();
    }
  }
  if (const std::string* v = file.find("cluster/max_age")) {
    int minutes = 0;
    std::string text = tk::trim(*v);
    // The digit check also turns away a text such as "+30", whatever tryToInt makes of it.
    if (tk::tryToInt(text, minutes) && minutes >= 1 && minutes <= 1440 &&
        text.find_first_not_of("0123456789") == std::string::npos)
      s.clusterMaxAge = minutes;
    else
      file.bad("cluster/max_age", *v, "not a whole number of minutes from 1 to 1440", "spots are kept 30 minutes");
  }
}

void writeCluster(const Settings& from, Values& into) {
  const radio::Settings& s = from.radio;
  into["cluster/address"] = addressText(s.cluster);
  into["cluster/login"] = s.clusterLogin;
  into["cluster/max_age"] = std::to_string(s.clusterMaxAge);
}

}  // namespace settings
