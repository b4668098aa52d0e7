// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/rules.h"

#include <gtest/gtest.h>

namespace radio {
namespace {

TEST(RadioRules, BandOfFrequencyKeepsEveryEdgeOfBothBands) {
  const struct {
    long long hz;
    const char* band;
  } cases[] = {
      {6'999'999, ""},      {7'000'000, "7000"},   {7'010'000, "7000"},   {7'300'000, "7000"},
      {7'300'001, ""},      {10'100'000, ""},      {13'999'999, ""},      {14'000'000, "14000"},
      {14'025'000, "14000"}, {14'350'000, "14000"}, {14'350'001, ""},      {0, ""},
      {145'000'000, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(bandOf(c.hz), c.band) << c.hz;
}

TEST(RadioRules, RigAnswersGiveTheFrequencyOrNothing) {
  const struct {
    const char* line;
    std::optional<long long> hz;
  } cases[] = {
      {"14025000", 14'025'000},  {"7010000\r", 7'010'000}, {"14025000.000000", 14'025'000},
      {"RPRT -11", std::nullopt}, {"", std::nullopt},       {"abc", std::nullopt},
      {"140250x", std::nullopt},  {"-5", std::nullopt},     {"0", std::nullopt},
      // Up to 10 GHz; beyond is garbage, as an error report is.
      {"10000000000", 10'000'000'000}, {"10000000001", std::nullopt}, {"1e20", std::nullopt},
      {"1e300", std::nullopt},         {"inf", std::nullopt},         {"nan", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseFrequency(c.line), c.hz) << c.line;
}

TEST(RadioRules, StatusTexts) {
  EXPECT_EQ(rigStatus(std::nullopt), "no rig link");
  EXPECT_EQ(rigStatus(14'025'000), "Rig 14025.00 kHz");
  EXPECT_EQ(rigStatus(7'010'500), "Rig 7010.50 kHz");
  EXPECT_EQ(rigStatus(10'110'000), "Rig 10110.00 kHz: outside the contest bands");
  const struct {
    int wpm;
    KeyerPath path;
    KeyerReach reach;
    const char* text;
  } keyer[] = {
      {24, KeyerPath::Cwdaemon, KeyerReach::Reached, "CW 24 WPM"},
      {30, KeyerPath::Cwdaemon, KeyerReach::NotReached, "CW 30 WPM, cwdaemon not reached"},
      {24, KeyerPath::Rig, KeyerReach::Reached, "CW 24 WPM via rig"},
      {4, KeyerPath::Rig, KeyerReach::NotReached, "CW 4 WPM via rig, rig not reached"},
      {60, KeyerPath::Rig, KeyerReach::Refused, "CW 60 WPM via rig, the rig keys no CW"},
      // Nothing to reach: the address is what is missing.
      {24, KeyerPath::RigWithoutAddress, KeyerReach::Reached, "CW 24 WPM via rig, no rig address set"},
      {26, KeyerPath::RigWithoutAddress, KeyerReach::NotReached, "CW 26 WPM via rig, no rig address set"},
  };
  for (const auto& c : keyer) EXPECT_EQ(keyerStatus(c.wpm, c.path, c.reach), c.text) << c.text;
  EXPECT_STREQ(kKeyingOff, "CW off: no keyer set, F9 opens the settings");
}

TEST(RadioRules, RigKeyingCommandsAreRigctldLinesOfMorseOnly) {
  EXPECT_EQ(rigSpeedCommand(24), "L KEYSPD 24\n");
  EXPECT_EQ(rigSpeedCommand(60), "L KEYSPD 60\n");
  EXPECT_EQ(rigSpeedCommand(99), "L KEYSPD 60\n");
  EXPECT_EQ(rigSpeedCommand(1), "L KEYSPD 4\n");
  EXPECT_EQ(rigStopCommand(), "\\stop_morse\n");
  const std::string word200(200, 'E');
  const std::string word300(300, 'T');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> commands;
  } cases[] = {
      {"a message", "CQ KORVANE Q3AAA TEST", {"b CQ KORVANE Q3AAA TEST\n"}},
      {"nothing", "", {}},
      {"only blanks", " \t ", {}},
      // A line end would end the command and start another; a backslash
      // would name one.
      {"line end", "TU\nF 7000000", {"b TU F 7000000\n"}},
      {"backslash", "\\stop_morse QRZ", {"b STOPMORSE QRZ\n"}},
      {"lower case, cwdaemon's commands", "q1+b-c~d^ 5nn", {"b Q1BCD 5NN\n"}},
      {"exactly the limit", std::string(kRigMorseLimit, 'E'), {"b " + std::string(kRigMorseLimit, 'E') + "\n"}},
      // Longer: in order, each within the limit, the word space kept.
      {"two words", word200 + " " + word200, {"b " + word200 + " \n", "b " + word200 + "\n"}},
      {"one long word", word300, {"b " + word300.substr(0, kRigMorseLimit) + "\n", "b " + word300.substr(kRigMorseLimit) + "\n"}},
  };
  for (const auto& c : cases) EXPECT_EQ(rigMorseCommands(c.text), c.commands) << c.name;
}

TEST(RadioRules, RigctldReports) {
  const struct {
    const char* line;
    std::optional<int> code;
  } cases[] = {
      {"RPRT 0", 0},        {"RPRT -11", -11},        {"RPRT -1\r", -1},      {"RPRT 0 ", 0},
      {"14025000", std::nullopt}, {"RPRT", std::nullopt}, {"RPRT x", std::nullopt}, {"RPRT 0x", std::nullopt},
      {"", std::nullopt},   {"rprt 0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseReport(c.line), c.code) << c.line;
}

TEST(RadioRules, Endpoints) {
  const struct {
    const char* text;
    std::optional<Endpoint> endpoint;
  } cases[] = {
      {"localhost:4533", Endpoint{"localhost", 4533}},
      {"127.0.0.1", Endpoint{"127.0.0.1", 4532}},
      {" radio.lan:1 ", Endpoint{"radio.lan", 1}},
      {"[::1]:4600", Endpoint{"::1", 4600}},
      {"localhost:65535", Endpoint{"localhost", 65535}},
      {"localhost:65536", std::nullopt},
      {"localhost:0", std::nullopt},
      {"localhost:", std::nullopt},
      {"localhost:abc", std::nullopt},
      {":4532", std::nullopt},
      {"", std::nullopt},
      {"two words:4532", std::nullopt},
      {"user@host:4532", std::nullopt},
      {"host:4532/path", std::nullopt},
      {"::1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseEndpoint(c.text, 4532), c.endpoint) << c.text;
}

TEST(RadioRules, NothingConfiguredMeansNoRigNoKeyerAndTheDefaults) {
  Loaded l = parseSettings({}, {}, "f.conf");
  EXPECT_TRUE(l.problems.empty());
  EXPECT_FALSE(l.settings.rig);
  EXPECT_FALSE(l.settings.keyer);
  EXPECT_EQ(l.settings.wpm, 24);
  EXPECT_EQ(l.settings.rst, "599");
  EXPECT_FALSE(l.settings.cutNumbers);
  EXPECT_EQ(l.settings.messages[0], "CQ KORVANE {mycall} {mycall} TEST");
}

TEST(RadioRules, SettingsFromTheFileAndTheCommandLineOverIt) {
  Values file = {{"rig/address", "radio:4000"},     {"keyer/address", "localhost"}, {"keyer/wpm", "30"},
                 {"keyer/rst", " 579 "},            {"keyer/cut_numbers", "yes"},   {"keyer/f1", "CQ {mycall} TEST"},
                 {"keyer/f7", "{call} QRZ?"}};
  Loaded l = parseSettings(file, {}, "f.conf");
  EXPECT_TRUE(l.problems.empty()) << l.problems.front();
  EXPECT_EQ(l.settings.rig, (Endpoint{"radio", 4000}));
  EXPECT_EQ(l.settings.keyer, (Endpoint{"localhost", 6789}));
  EXPECT_EQ(l.settings.wpm, 30);
  EXPECT_EQ(l.settings.rst, "579");
  EXPECT_TRUE(l.settings.cutNumbers);
  EXPECT_EQ(l.settings.messages[0], "CQ {mycall} TEST");
  EXPECT_EQ(l.settings.messages[6], "{call} QRZ?");

  l = parseSettings(file, {"127.0.0.1:4600", "127.0.0.2:7000"}, "f.conf");
  EXPECT_EQ(l.settings.rig, (Endpoint{"127.0.0.1", 4600}));
  EXPECT_EQ(l.settings.keyer, (Endpoint{"127.0.0.2", 7000}));
  // An empty option turns off what the file sets.
  l = parseSettings(file, {"", std::nullopt}, "f.conf");
  EXPECT_FALSE(l.settings.rig);
  EXPECT_TRUE(l.settings.keyer);
}

TEST(RadioRules, KeyingThroughTheRigAndEnterSendsMessage) {
  const struct {
    Values file;
    CommandLine options;
    bool rig;
    std::optional<Endpoint> keyer;
    bool esm;
  } cases[] = {
      {{{"keyer/address", "rig"}}, {}, true, std::nullopt, false},
      {{{"keyer/address", " RIG "}, {"keyer/esm", "true"}}, {}, true, std::nullopt, true},
      {{{"keyer/address", "localhost"}}, {std::nullopt, "rig"}, true, std::nullopt, false},
      // A host of that name, with its port.
      {{{"keyer/address", "rig:6789"}}, {}, false, Endpoint{"rig", 6789}, false},
      {{{"keyer/address", "rig"}}, {std::nullopt, ""}, false, std::nullopt, false},
      {{{"keyer/esm", "false"}}, {}, false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    Loaded l = parseSettings(c.file, c.options, "f.conf");
    EXPECT_TRUE(l.problems.empty()) << l.problems.front();
    EXPECT_EQ(l.settings.keyerRig, c.rig);
    EXPECT_EQ(l.settings.keyer, c.keyer);
    EXPECT_EQ(l.settings.esm, c.esm);
  }
  // A bad text turns the rig keying off like any keyer.
  Loaded l = parseSettings({{"keyer/address", "rig"}, {"keyer/f3", "TU {nmae}"}}, {}, "f.conf");
  EXPECT_FALSE(l.settings.keyerRig);
  EXPECT_EQ(l.problems.size(), 1u);
}

TEST(RadioRules, ABadValueTurnsItsFeatureOffAndSaysWhy) {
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
    if (*c.key) file[c.key] = c.value;
    Loaded l = parseSettings(file, c.options, "f.conf");
    EXPECT_EQ(l.settings.rig.has_value(), c.rig) << c.problem;
    EXPECT_EQ(l.settings.keyer.has_value(), c.keyer) << c.problem;
    EXPECT_EQ(l.problems, std::vector<std::string>{c.problem});
  }
}

TEST(RadioRules, OtherSectionsOfTheFileAreNotOurs) {
  Loaded l = parseSettings({{"tour/callsigns", "/tmp/MASTER.SCP"}, {"x", "1"}}, {}, "f.conf");
  EXPECT_TRUE(l.problems.empty()) << l.problems.front();
  // The tour window's callsign list comes along.
  EXPECT_EQ(l.settings.callsigns, "/tmp/MASTER.SCP");
}

TEST(RadioRules, CutNumbers) {
  EXPECT_EQ(cutNumbers("599"), "5NN");
  EXPECT_EQ(cutNumbers("001"), "TT1");
  EXPECT_EQ(cutNumbers("1090"), "1TNT");
  EXPECT_EQ(cutNumbers("12345678"), "12345678");
}

TEST(RadioRules, MessagesFromTheBoxesAsTheyRead) {
  Settings plain;
  plain.messages[5] = "{call} QRZ?";
  plain.messages[6] = "";
  plain.messages[7] = "de {mycall} {mycall} k";
  Settings cut = plain;
  cut.cutNumbers = true;
  Settings other = plain;
  other.rst = "579";
  other.messages[0] = "cq test {mycall}";
  const Boxes first{"Q3AAA", "q1bcd", "", "001", "QRP"};
  const Boxes typed{"Q3AAA", "Q1BCD ", " 559", "1000", "BCD"};
  const Boxes empty{"Q3AAA", "", "", "1009", ""};
  const Boxes pasted{"Q3AAA", "q1+b-c~d^", "", "001", "QRP"};
  // Every key's text is the operator's, with the exchange's names.
  Settings own = cut;
  own.messages[1] = "{rst} {nr}";
  own.messages[2] = "TU {call} {suffix} {mycall}";
  own.messages[4] = "{call} {call}";
  Settings speedy = plain;
  speedy.messages[5] = "{call} ++QRZ?-- qrl, 5nn = ~k";
  const struct {
    int fkey;
    const Settings& settings;
    const Boxes& boxes;
    const char* text;
  } cases[] = {
      {1, plain, first, "CQ KORVANE Q3AAA Q3AAA TEST"},
      {1, other, first, "CQ TEST Q3AAA"},
      {2, plain, first, "599 001 QRP"},  // first contact: settings RST, "QRP"
      {2, cut, first, "5NN TT1 QRP"},
      {2, other, first, "579 001 QRP"},
      {2, plain, typed, "559 1000 BCD"},  // the typed RST, four digits from 1000 on
      {2, cut, typed, "55N 1TTT BCD"},
      {2, plain, empty, "599 1009"},
      {2, cut, empty, "5NN 1TTN"},
      {3, plain, first, "TU"},
      {4, plain, first, "Q3AAA"},
      {5, plain, first, "Q1BCD"},
      {5, plain, typed, "Q1BCD"},
      {5, plain, empty, ""},  // nothing to send
      {2, own, typed, "55N 1TTT"},
      {3, own, first, "TU Q1BCD QRP Q3AAA"},
      {5, own, typed, "Q1BCD Q1BCD"},
      {6, plain, first, "Q1BCD QRZ?"},
      {6, plain, empty, "QRZ?"},
      {7, plain, first, ""},
      {8, plain, first, "DE Q3AAA Q3AAA K"},
      // cwdaemon's command characters never leave a pasted callsign or a text.
      {5, plain, pasted, "Q1BCD"},
      {6, plain, pasted, "Q1BCD QRZ?"},
      {8, plain, pasted, "DE Q3AAA Q3AAA K"},
      {6, speedy, first, "Q1BCD QRZ? QRL, 5NN = K"},
  };
  for (const auto& c : cases) EXPECT_EQ(message(c.fkey, c.settings, c.boxes), c.text) << "F" << c.fkey;
}

TEST(RadioRules, DaemonRequests) {
  EXPECT_EQ(speedRequest(24), "\x1b" "224");
  EXPECT_EQ(speedRequest(6), "\x1b" "26");
  EXPECT_EQ(stopRequest(), "\x1b" "4");
  EXPECT_EQ(replyRequest("7"), "\x1b" "h7");
}

TEST(RadioRules, KeyerTextHoldsOnlyWhatCwdaemonKeysAsMorse) {
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {
      {"Q1BCD/P 599 QRL? 73.,=", "Q1BCD/P 599 QRL? 73.,="},
      {"q1bcd", "q1bcd"},
      // Speed up and down, half spaces, the reply caret.
      {"++TEST--", "TEST"},
      {"D~L~2", "DL2"},
      {"Q1^BCD", "Q1BCD"},
      // Prosign and other characters cwdaemon would take otherwise.
      {"73*<(!&>\"':;@#$%_[]{}|", "73"},
      // An escape inside a text would start a request: it is a blank, as
      // tabs and line ends are.
      {"TU\x1b" "4QRZ", "TU 4QRZ"},
      {"A\tB\r\nC", "A B  C"},
      // Code page 1251 letters are no Morse of cwdaemon's.
      {"\xd0\xe0 DA", " DA"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(keyerText(c.text), c.kept) << c.text;
}

TEST(RadioRules, ALongTextGoesInPartsCwdaemonTakesWhole) {
  const std::string word250(250, 'E');
  const std::string word300(300, 'T');
  const struct {
    const char* name;
    std::string text;
    size_t limit;
    std::vector<std::string> parts;
  } cases[] = {
      {"short", "CQ TEST", 255, {"CQ TEST"}},
      {"exactly the limit", std::string(255, 'E'), 255, {std::string(255, 'E')}},
      {"empty", "", 255, {}},
      // A part ends after a blank, so the word space is keyed between parts.
      {"at a blank", "AB CD EF", 6, {"AB CD ", "EF"}},
      {"blank at the limit", "ABCDE FG", 6, {"ABCDE ", "FG"}},
      {"word at the limit", "ABCDEF GH", 6, {"ABCDEF", " GH"}},
      {"a word longer than a part", "ABCDEFGHIJKLMN OP", 6, {"ABCDEF", "GHIJKL", "MN OP"}},
      {"two long words", word250 + " " + word250, 255, {word250 + " ", word250}},
      {"one longer word", word300, 255, {word300.substr(0, 255), word300.substr(255)}},
  };
  for (const auto& c : cases) EXPECT_EQ(keyerParts(c.text, c.limit), c.parts) << c.name;

  // A pasted 72 kB text: every part within the limit, together the text.
  std::string big;
  for (int i = 0; big.size() < 72 * 1024; ++i) big += "W" + std::to_string(i) + (i % 7 ? " " : "/P ");
  std::vector<std::string> parts = keyerParts(big, kKeyerTextLimit);
  std::string joined;
  for (const std::string& part : parts) {
    EXPECT_LE(part.size(), kKeyerTextLimit);
    EXPECT_FALSE(part.empty());
    joined += part;
  }
  EXPECT_EQ(joined, big);
  EXPECT_GE(parts.size(), big.size() / kKeyerTextLimit);
}

}  // namespace
}  // namespace radio
