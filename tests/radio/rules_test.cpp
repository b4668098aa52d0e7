// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/rules.h"

#include <gtest/gtest.h>

namespace radio {
namespace {

// Both ends of a band belong to it: 7300000 Hz still gives "7000", while 7300001 gives the empty
// string that stands for no band. The pairs one hertz apart catch a comparison that is off by one
// or a frequency rounded to kHz before it is compared.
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

// The whole line has to be a number: "140250x" gives nothing rather than the digits before the x.
// A carriage return at the end and a decimal fraction are accepted. Zero and negative values are
// no frequency, so a caller that gets a value has one above zero.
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
  // Hertz are shown as kHz with two decimals: 7010500 / 1000 reads 7010.50.
  EXPECT_EQ(rigStatus(7'010'500), "Rig 7010.50 kHz");
  EXPECT_EQ(rigStatus(10'110'000), "Rig 10110.00 kHz: outside the contest bands");
  // The path picks the wording and the reach adds the trouble, if there is one. With no rig
  // address the reach is ignored, so both of its values give the same ending.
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
  // Speeds are brought into 4 to 60 before the command is written: 99 goes out as 60 and 1 as 4,
  // rather than being refused.
  EXPECT_EQ(rigSpeedCommand(99), "L KEYSPD 60\n");
  EXPECT_EQ(rigSpeedCommand(1), "L KEYSPD 4\n");
  EXPECT_EQ(rigStopCommand(), "\\stop_morse\n");
  // The lengths lie on both sides of the limit. 200 letters and a blank fit in one command, so the
  // two words part at the blank; 300 letters do not fit and have no blank, so that word is cut at
  // the limit itself.
  const std::string word200(200, 'E');
  const std::string word300(300, 'T');
  // Each element is one complete command, "b ", the text and a line end. A text with nothing to
  // key gives an empty list, not a bare "b". Letters come out in capitals, a line end turns into a
  // blank, and characters that are no Morse drop out, which makes "\stop_morse" the plain word
  // STOPMORSE.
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

// A code of 0 is a value and differs from no report at all, so callers must test whether the
// optional is filled, not whether the code is zero. A frequency line is no report, which lets the
// two kinds of reply be told apart. Blanks and a carriage return after the code are ignored, but
// "0x" is refused whole, and the word must be in capitals.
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

// Only 0 and 9 change, to T and N, wherever they stand: 1090 becomes 1TNT. The length stays the
// same.
TEST(RadioRules, CutNumbers) {
  EXPECT_EQ(cutNumbers("599"), "5NN");
  EXPECT_EQ(cutNumbers("001"), "TT1");
  EXPECT_EQ(cutNumbers("1090"), "1TNT");
  EXPECT_EQ(cutNumbers("12345678"), "12345678");
}

TEST(RadioRules, MessagesFromTheBoxesAsTheyRead) {
  Settings plain;
  // The texts count from 0 and the keys from 1, so messages[5] is what F6 sends.
  plain.messages[5] = "{call} QRZ?";
  plain.messages[6] = "";
  plain.messages[7] = "de {mycall} {mycall} k";
  Settings cut = plain;
  cut.cutNumbers = true;
  Settings other = plain;
  other.rst = "579";
  other.messages[0] = "cq test {mycall}";
  // An empty report box, the third, falls back to the RST of the settings: 599 by default, 579
  // with the settings named other.
  const Boxes first{"Q3AAA", "q1bcd", "", "001", "QRP"};
  const Boxes typed{"Q3AAA", "Q1BCD ", " 559", "1000", "BCD"};
  // A name with nothing to fill it takes its blank along: "{call} QRZ?" becomes "QRZ?" and the
  // exchange ends at 1009, with no blank left at either end.
  const Boxes empty{"Q3AAA", "", "", "1009", ""};
  const Boxes pasted{"Q3AAA", "q1+b-c~d^", "", "001", "QRP"};
  // Every key's text is the operator's, with the exchange's names.
  Settings own = cut;
  own.messages[1] = "{rst} {nr}";
  own.messages[2] = "TU {call} {suffix} {mycall}";
  own.messages[4] = "{call} {call}";
  Settings speedy = plain;
  // The characters are dropped and the words around them stay: "++QRZ?--" leaves "QRZ?" and "~k"
  // leaves "K".
  speedy.messages[5] = "{call} ++QRZ?-- qrl, 5nn = ~k";
  const struct {
    int fkey;
    // References let many rows share a few settings and boxes. The objects named in the table have
    // to be locals declared before it, as here, so that they outlive it.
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
  // The literal is split because a hex escape takes in every hex digit that follows; unsplit, the
  // 2 and the 24 would become part of the escape. The request is the escape byte, the digit 2 and
  // the speed without padding, so 6 WPM gives "26" after the escape.
  EXPECT_EQ(speedRequest(24), "\x1b" "224");
  EXPECT_EQ(speedRequest(6), "\x1b" "26");
  EXPECT_EQ(stopRequest(), "\x1b" "4");
  EXPECT_EQ(replyRequest("7"), "\x1b" "h7");
}

// Characters are either dropped, which joins their neighbours, or turned into a blank, which keeps
// words apart. Each control character gives its own blank, so "\r\n" leaves two. Case is left as
// it is here; the capitals of a message are made elsewhere.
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

// The parts put together give the text again, with no blank lost or added. With a limit of 6, "AB
// CD EF" breaks after its last blank within six characters. "ABCDEF GH" has none there, so it is
// cut at six and the blank opens the next part.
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
  // The words are numbered so that a part lost, repeated or out of place changes the joined text.
  // Their lengths vary, with "/P" on each seventh, so the blanks fall at different distances from
  // the limit.
  for (int i = 0; big.size() < 72 * 1024; ++i) big += "W" + std::to_string(i) + (i % 7 ? " " : "/P ");
  std::vector<std::string> parts = keyerParts(big, kKeyerTextLimit);
  std::string joined;
  for (const std::string& part : parts) {
    EXPECT_LE(part.size(), kKeyerTextLimit);
    EXPECT_FALSE(part.empty());
    joined += part;
  }
  EXPECT_EQ(joined, big);
  // Follows from the limit: n parts hold at most n times kKeyerTextLimit characters.
  EXPECT_GE(parts.size(), big.size() / kKeyerTextLimit);
}

}  // namespace
}  // namespace radio
