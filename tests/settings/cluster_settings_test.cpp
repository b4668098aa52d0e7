// SPDX-License-Identifier: GPL-3.0-or-later
// [cluster] in the settings file and --cluster: good values in force, a bad
// one reported and its feature off.
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace {

// Feeds a table of file values and --cluster options through settings::parseSettings and compares
// the cluster endpoint, login, spot age and the exact problem texts. Each row starts from fresh
// options, so no row depends on another.
TEST(ClusterSettings, FileCommandLineAndBadValues) {
  // For option, nullopt means --cluster was not given, while an empty string means it was given
  // empty and overrides the file.
  struct Case {
    settings::Values file;
    std::optional<std::string> option;
    std::optional<radio::Endpoint> cluster;
    std::string login;
    int maxAge;
    std::vector<std::string> problems;
  };
  // An address without a port gets 7300, blanks around it are trimmed and the login is put in
  // upper case. A bad login turns off the link even when the address is good, whereas a bad age
  // falls back to 30 minutes.
  const std::vector<Case> cases = {
      {{}, std::nullopt, std::nullopt, "", 30, {}},
      {{{"cluster/address", "dxc.example.org:7373"}}, std::nullopt, radio::Endpoint{"dxc.example.org", 7373}, "", 30, {}},
      {{{"cluster/address", " localhost "}, {"cluster/login", "q3aaa/p"}, {"cluster/max_age", "10"}},
       std::nullopt,
       radio::Endpoint{"localhost", 7300},
       "Q3AAA/P",
       10,
       {}},
      // The command line wins; empty turns the link off.
      {{{"cluster/address", "a.example:1"}}, "127.0.0.1:7000", radio::Endpoint{"127.0.0.1", 7000}, "", 30, {}},
      {{{"cluster/address", "a.example:1"}}, "", std::nullopt, "", 30, {}},
      {{{"cluster/address", "a.example:x"}},
       std::nullopt,
       std::nullopt,
       "",
       30,
       {"f: cluster/address \"a.example:x\": not HOST:PORT; the cluster link stays off"}},
      {{}, "host:", std::nullopt, "", 30, {"--cluster \"host:\": not HOST:PORT; the cluster link stays off"}},
      {{{"cluster/address", "a.example"}, {"cluster/login", "Q3 AAA"}},
       std::nullopt,
       std::nullopt,
       "",
       30,
       {"f: cluster/login \"Q3 AAA\": not a callsign; the cluster link stays off"}},
      {{{"cluster/max_age", "0"}, {"cluster/colour", "red"}},
       std::nullopt,
       std::nullopt,
       "",
       30,
       {"f: unknown setting cluster/colour, ignored",
        "f: cluster/max_age \"0\": not a whole number of minutes from 1 to 1440; spots are kept 30 minutes"}},
      {{{"cluster/max_age", "+5"}},
       std::nullopt,
       std::nullopt,
       "",
       30,
       {"f: cluster/max_age \"+5\": not a whole number of minutes from 1 to 1440; spots are kept 30 minutes"}},
  };
  for (const Case& c : cases) {
    settings::CommandLine options;
    options.cluster = c.option;
    settings::Loaded loaded = settings::parseSettings(c.file, options, "f");
    // Names the failing row by its first file value; an empty map has no first entry to read,
    // hence the dash.
    SCOPED_TRACE(c.file.empty() ? std::string("-") : c.file.begin()->second);
    EXPECT_EQ(loaded.settings.radio.cluster, c.cluster);
    EXPECT_EQ(loaded.settings.radio.clusterLogin, c.login);
    EXPECT_EQ(loaded.settings.radio.clusterMaxAge, c.maxAge);
    // Compares order as well as wording: the unknown setting is reported before the bad age.
    EXPECT_EQ(loaded.problems, c.problems);
  }
}

}  // namespace
