// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's values read by the rules of each group, the command
// line over them.
#include "settings/settings.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "settings/groups.h"

namespace settings {
namespace {

// Empty maps are no problem in themselves. The addresses stay unset, which is what keeps rig and
// keyer off, while speed, report and texts take their defaults. messages counts from 0, so
// messages[0] is the text of keyer/f1.
TEST(SettingsParse, NothingConfiguredMeansNoRigNoKeyerAndTheDefaults) {
  Loaded l = parseSettings({}, {}, "f.conf");
  EXPECT_TRUE(l.problems.empty());
  EXPECT_FALSE(l.settings.radio.rig);
  EXPECT_FALSE(l.settings.radio.keyer);
  EXPECT_EQ(l.settings.radio.wpm, 24);
  EXPECT_EQ(l.settings.radio.rst, "599");
  EXPECT_FALSE(l.settings.radio.cutNumbers);
  EXPECT_EQ(l.settings.radio.messages[0], "CQ KORVANE {mycall} {mycall} TEST");
}

TEST(SettingsParse, SettingsFromTheFileAndTheCommandLineOverIt) {
  // Several rules at once: "localhost" has no port and gets 6789, " 579 " loses its spaces, "yes"
  // counts as true, and f7 lands in messages[6].
  Values file = {{"rig/address", "radio:4000"},     {"keyer/address", "localhost"}, {"keyer/wpm", "30"},
                 {"keyer/rst", " 579 "},            {"keyer/cut_numbers", "yes"},   {"keyer/f1", "CQ {mycall} TEST"},
                 {"keyer/f7", "{call} QRZ?"}};
  Loaded l = parseSettings(file, {}, "f.conf");
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(l.problems.empty()) << l.problems.front();
  EXPECT_EQ(l.settings.radio.rig, (radio::Endpoint{"radio", 4000}));
  EXPECT_EQ(l.settings.radio.keyer, (radio::Endpoint{"localhost", 6789}));
  EXPECT_EQ(l.settings.radio.wpm, 30);
  EXPECT_EQ(l.settings.radio.rst, "579");
  EXPECT_TRUE(l.settings.radio.cutNumbers);
  EXPECT_EQ(l.settings.radio.messages[0], "CQ {mycall} TEST");
  EXPECT_EQ(l.settings.radio.messages[6], "{call} QRZ?");

  l = parseSettings(file, {"127.0.0.1:4600", "127.0.0.2:7000"}, "f.conf");
  EXPECT_EQ(l.settings.radio.rig, (radio::Endpoint{"127.0.0.1", 4600}));
  EXPECT_EQ(l.settings.radio.keyer, (radio::Endpoint{"127.0.0.2", 7000}));
  // An empty option turns off what the file sets.
  l = parseSettings(file, {"", std::nullopt}, "f.conf");
  // An option given as "" differs from one not given: nullopt leaves the keyer with the file's
  // localhost.
  EXPECT_FALSE(l.settings.radio.rig);
  EXPECT_TRUE(l.settings.radio.keyer);
}

// A keyer is either an endpoint in keyer or the rig, with keyerRig set and keyer empty, never
// both. The word is matched without its surrounding spaces and in either case, but only as the
// whole value, so "rig:6789" is a host and a port.
TEST(SettingsParse, KeyingThroughTheRigAndEnterSendsMessage) {
  const struct {
    Values file;
    CommandLine options;
    // Expects keyerRig, not a rig address. No case sets one, and keying through the rig is still
    // accepted without a problem.
    bool rig;
    std::optional<radio::Endpoint> keyer;
    bool esm;
  } cases[] = {
      {{{"keyer/address", "rig"}}, {}, true, std::nullopt, false},
      {{{"keyer/address", " RIG "}, {"keyer/esm", "true"}}, {}, true, std::nullopt, true},
      {{{"keyer/address", "localhost"}}, {std::nullopt, "rig"}, true, std::nullopt, false},
      // A host of that name, with its port.
      {{{"keyer/address", "rig:6789"}}, {}, false, radio::Endpoint{"rig", 6789}, false},
      {{{"keyer/address", "rig"}}, {std::nullopt, ""}, false, std::nullopt, false},
      {{{"keyer/esm", "false"}}, {}, false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    Loaded l = parseSettings(c.file, c.options, "f.conf");
    EXPECT_TRUE(l.problems.empty()) << l.problems.front();
    EXPECT_EQ(l.settings.radio.keyerRig, c.rig);
    EXPECT_EQ(l.settings.radio.keyer, c.keyer);
    EXPECT_EQ(l.settings.radio.esm, c.esm);
  }
  // A bad text turns the rig keying off like any keyer.
  Loaded l = parseSettings({{"keyer/address", "rig"}, {"keyer/f3", "TU {nmae}"}}, {}, "f.conf");
  // Both forms of keying hang on the keyer group being good. The single problem is the one for f3;
  // turning the keying off adds none of its own.
  EXPECT_FALSE(l.settings.radio.keyerRig);
  EXPECT_EQ(l.problems.size(), 1u);
}

// Rig and keyer both start on, so each case shows what one bad value takes down: a bad address its
// own link, a bad speed, report, cut number setting or text all CW keying, a bad esm or an unknown
// key neither. 3 and 61 are the nearest values outside 4 to 60, and 70000 is above the highest
// port, 65535.
TEST(SettingsParse, ABadValueTurnsItsFeatureOffAndSaysWhy) {
  const Values good = {{"rig/address", "localhost"}, {"keyer/address", "localhost"}};
  const struct {
    const char* key;
    const char* value;
    CommandLine options;
    bool rig, keyer;
    const char* problem;
  } cases[] = {
      {"rig/address", "localhost:x", {}, false, true,
       "f.conf: rig/address \"localhost:x\": not HOST:PORT; the rig link stays off"},
      {"keyer/address", "a:70000", {}, true, false,
       "f.conf: keyer/address \"a:70000\": not HOST:PORT; CW keying stays off"},
      {"", "", {"host:port", std::nullopt}, false, true, "--rig \"host:port\": not HOST:PORT; the rig link stays off"},
      {"", "", {std::nullopt, "h:"}, true, false, "--keyer \"h:\": not HOST:PORT; CW keying stays off"},
      {"keyer/wpm", "fast", {}, true, false,
       "f.conf: keyer/wpm \"fast\": not a whole number from 4 to 60; CW keying stays off"},
      {"keyer/wpm", "3", {}, true, false,
       "f.conf: keyer/wpm \"3\": not a whole number from 4 to 60; CW keying stays off"},
      {"keyer/wpm", "61", {}, true, false,
       "f.conf: keyer/wpm \"61\": not a whole number from 4 to 60; CW keying stays off"},
      {"keyer/rst", "5NN", {}, true, false,
       "f.conf: keyer/rst \"5NN\": not a CW report such as 599; CW keying stays off"},
      {"keyer/rst", "699", {}, true, false,
       "f.conf: keyer/rst \"699\": not a CW report such as 599; CW keying stays off"},
      {"keyer/cut_numbers", "maybe", {}, true, false,
       "f.conf: keyer/cut_numbers \"maybe\": neither true nor false; CW keying stays off"},
      {"keyer/f6", "{name} TU", {}, true, false,
       "f.conf: keyer/f6 \"{name} TU\": holds a name in braces other than {mycall}, {call}, {rst}, {nr} and {suffix}; "
       "CW keying stays off"},
      {"keyer/f1", "CQ {mycall", {}, true, false,
       "f.conf: keyer/f1 \"CQ {mycall\": holds a name in braces other than {mycall}, {call}, {rst}, {nr} and "
       "{suffix}; CW keying stays off"},
      {"keyer/esm", "often", {}, true, true, "f.conf: keyer/esm \"often\": neither true nor false; Enter sends nothing"},
      {"rig/adress", "localhost", {}, true, true, "f.conf: unknown setting rig/adress, ignored"},
      {"keyer/speed", "30", {}, true, true, "f.conf: unknown setting keyer/speed, ignored"},
  };
  for (const auto& c : cases) {
    Values file = good;
    // An empty key marks a case about the command line only. The file then holds good addresses,
    // and the link must still stay off: a bad option does not fall back to the file.
    if (*c.key) file[c.key] = c.value;
    Loaded l = parseSettings(file, c.options, "f.conf");
    EXPECT_EQ(l.settings.radio.rig.has_value(), c.rig) << c.problem;
    EXPECT_EQ(l.settings.radio.keyer.has_value(), c.keyer) << c.problem;
    // The whole list is compared, so a second message for the same value fails too.
    EXPECT_EQ(l.problems, std::vector<std::string>{c.problem});
  }
}

TEST(SettingsParse, GroupsOfNoPartOfTheProgramAreLeftAlone) {
  // The key "x" has no slash and so no group. It passes in silence, unlike an unknown key within a
  // group such as keyer/speed above.
  Loaded l = parseSettings({{"tour/callsigns", "/tmp/MASTER.SCP"}, {"x", "1"}}, {}, "f.conf");
  EXPECT_TRUE(l.problems.empty()) << l.problems.front();
  // The tour window's callsign list comes along.
  EXPECT_EQ(l.settings.callsigns, "/tmp/MASTER.SCP");
}

TEST(SettingsParse, EveryGroupReadsBackWhatItWrites) {
  // The values differ from the defaults, so a lost one shows. Some are awkward as well: "::1" has
  // colons of its own before the port, the list's path has a comma, and soapbox1 starts with a
  // space that must survive.
  Settings s;
  s.radio.rig = radio::Endpoint{"::1", 4600};
  s.radio.keyer = radio::Endpoint{"keyer.local", 6790};
  s.radio.wpm = 33;
  s.radio.rst = "579";
  s.radio.cutNumbers = true;
  s.radio.esm = true;
  s.radio.messages[7] = "{call} AGN?";
  s.callsigns = "/srv/calls, 2024.txt";
  s.station = {{"callsign", "Q3AAA"}, {"soapbox1", " 5 W"}};
  Values written = valuesOf(s);
  Loaded l = parseSettings(written, {}, "f.conf");
  EXPECT_TRUE(l.problems.empty()) << l.problems.front();
  // Equal maps are not enough: a field that valuesOf left out would be missing from both. The
  // fields are therefore compared one by one below.
  EXPECT_EQ(valuesOf(l.settings), written);
  EXPECT_EQ(l.settings.radio.rig, s.radio.rig);
  EXPECT_EQ(l.settings.radio.keyer, s.radio.keyer);
  EXPECT_EQ(l.settings.radio.wpm, 33);
  EXPECT_EQ(l.settings.radio.rst, "579");
  EXPECT_TRUE(l.settings.radio.cutNumbers);
  EXPECT_TRUE(l.settings.radio.esm);
  EXPECT_EQ(l.settings.radio.messages, s.radio.messages);
  EXPECT_EQ(l.settings.callsigns, s.callsigns);
  EXPECT_EQ(l.settings.station, s.station);
  // Each key written belongs to a group, one it knows when it lists its keys.
  for (const auto& [key, value] : written) {
    auto slash = key.find('/');
    // The iterators of several calls are used together, so groups() has to hand out the same
    // container each time.
    auto g = std::find_if(groups().begin(), groups().end(), [&](const Group& g) { return key.substr(0, slash) == g.name; });
    // Must be an ASSERT: g is dereferenced next, which end() does not allow.
    ASSERT_NE(g, groups().end()) << key;
    if (!g->keys.empty())
      EXPECT_NE(std::find(g->keys.begin(), g->keys.end(), key.substr(slash + 1)), g->keys.end()) << key;
  }
}

}  // namespace
}  // namespace settings
