// SPDX-License-Identifier: GPL-3.0-or-later
// Spots: the spot lines of cluster programs and skimmer servers, the telnet
// stream, the mark of each spot by the tour rule, and the band map's jumps
// through the real QSO window.
#include <gtest/gtest.h>

#include "cluster/band_map.h"
#include "cluster/spots.h"
#include "harness.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

const std::string kIac = "\xff";

TEST(SpotLine, RealLinesOddSpacingOtherBandsAndGarbage) {
  struct Case {
    std::string line;
    bool spot = false;
    std::string call = {}, spotter = {};
    long long hz = 0;
    std::string time = {}, comment = {};
  };
  const std::vector<Case> cases = {
      // DX Spider and AR-Cluster, as their users' pages show them.
      {"DX de S53M:       7064.6  KL7SB        rtty, ufb sig                  0302Z", true, "KL7SB", "S53M", 7064600,
       "0302Z", "rtty, ufb sig"},
      {"DX de K1TTT:     14025.0  3Y0J         CW QSX 1500                    1230Z", true, "3Y0J", "K1TTT", 14025000,
       "1230Z", "CW QSX 1500"},
      // CC Cluster: the time followed by the spotter's zone.
      {"DX de F8DGY-#:     7018.3 RW1M         CW  23dB Q:9* Z:20           16 2259Z 14", true, "RW1M", "F8DGY-#",
       7018300, "2259Z", "CW  23dB Q:9* Z:20           16"},
      // Skimmer servers (reverse beacon): two decimals, a lower-case portable
      // call, the bells some send after a spot.
      {"DX de OK4YL-#:   7025.10  G0BQV          CW     7 dB  23 WPM  CQ      2055Z", true, "G0BQV", "OK4YL-#", 7025100,
       "2055Z", "CW     7 dB  23 WPM  CQ"},
      {"DX de KM3T-2-#:  14025.0  ea8/in3fob/p   CW    12 dB  25 WPM  CQ      0000Z", true, "EA8/IN3FOB/P", "KM3T-2-#",
       14025000, "0000Z", "CW    12 dB  25 WPM  CQ"},
      {"DX de W3OA-#:    14080.0  K1ABC          RTTY  -3 dB  45 BPS  CQ      1259Z\a\a\r", true, "K1ABC", "W3OA-#",
       14080000, "1259Z", "RTTY  -3 dB  45 BPS  CQ"},
      {"DX de DK9IP-#:   14100.0  4U1UN          CW    20 dB  22 WPM  NCDXF B 1803Z", true, "4U1UN", "DK9IP-#", 14100000,
       "1803Z", "CW    20 dB  22 WPM  NCDXF B"},
      // Odd spacing: tabs, no blank after the colon, leading blanks, no comment.
      {"  dx de Q1AB:\t7012.5\tq2xyz\t0612z", true, "Q2XYZ", "Q1AB", 7012500, "0612Z", ""},
      {"DX de Q1AB:7000.0 Q2XYZ 0612Z", true, "Q2XYZ", "Q1AB", 7000000, "0612Z", ""},
      {"DX de Q1AB:   7300.0   Q2XYZ      599     0612Z", true, "Q2XYZ", "Q1AB", 7300000, "0612Z", "599"},
      {"DX de Q1AB:  14350.000  Q2XYZ  0612Z FN42", true, "Q2XYZ", "Q1AB", 14350000, "0612Z", ""},
      // Other bands and the band edges' outside.
      {"DX de S53M:       3586.4  KE0L         WW RTTY                        0306Z", false},
      {"DX de CT7AUT:    28074.0  VK2JJM       ft8 tnx 73                     0305Z", false},
      {"DX de Q1AB:   6999.9  Q2XYZ  0612Z", false},
      {"DX de Q1AB:   7300.1  Q2XYZ  0612Z", false},
      {"DX de Q1AB:  13999.9  Q2XYZ  0612Z", false},
      {"DX de Q1AB:  14350.1  Q2XYZ  0612Z", false},
      // Not spots: announcements, WWV, talk, the prompt, garbage.
      {"To ALL de G4ABC: contest this weekend, 7012 up", false},
      {"WWV de W0MU <18>:   SFI=70, A=4, K=1, No Storms -> No Storms", false},
      {"Q1AB de Q2XYZ: qrv 7012.5 0612Z?", false},
      {"Q3AAA de GB7DJK 17-Dec-2026 0612Z dxspider >", false},
      {"login: ", false},
      {"DX de Q1AB: 7012.5 Q2XYZ", false},            // no time
      {"DX de Q1AB: 7012.5 Q2XYZ 2460Z", false},      // no time of day
      {"DX de Q1AB: 7O12.5 Q2XYZ 0612Z", false},      // a letter in the frequency
      {"DX de Q1AB: 7012.5555 Q2XYZ 0612Z", false},   // finer than a hertz
      {"DX de Q1AB: 7012.5 Q2-XYZ 0612Z", false},     // no callsign
      {"DX de Q1AB: 7012.5 QQQQ 0612Z", false},       // no digit
      {"DX de Q1AB: 7012.5 /Q2X 0612Z", false},
      {"DX de : 7012.5 Q2XYZ 0612Z", false},          // no spotter
      {"DX de Q1 AB: 7012.5 Q2XYZ 0612Z", false},
      {"DXde Q1AB: 7012.5 Q2XYZ 0612Z", false},
      {"", false},
      {std::string("DX de Q1AB: 7012.5 Q2XYZ\0 0612Z", 31), false},
      {"DX de Q1AB: 7012.5 Q2XYZ " + std::string(10240, 'x') + " 0612Z", false},  // 10 kB
      {"DX de Q1AB: 7012.5 Q2XYZ " + std::string(10240, ' ') + " 0612Z", false},
      {"\xff\xfb\x01\xff\xfd\x18", false},
  };
  for (const Case& c : cases) {
    std::optional<cluster::Spot> s = cluster::parseSpot(c.line);
    ASSERT_EQ(s.has_value(), c.spot) << c.line;
    if (!s) continue;
    EXPECT_EQ(s->call, c.call) << c.line;
    EXPECT_EQ(s->spotter, c.spotter) << c.line;
    EXPECT_EQ(s->hz, c.hz) << c.line;
    EXPECT_EQ(s->band, c.hz < 10000000 ? 0 : 1) << c.line;
    EXPECT_EQ(s->time, c.time) << c.line;
    EXPECT_EQ(s->comment, c.comment) << c.line;
  }
}

TEST(Telnet, OptionsAreRefusedAndNeverShown) {
  cluster::Telnet t;
  std::vector<std::string> lines;
  // DO ECHO, WILL SUPPRESS-GO-AHEAD, DONT and WONT (no answer), a
  // subnegotiation, a doubled IAC (the byte itself).
  std::string in = kIac + "\xfd\x01" + kIac + "\xfb\x03" + "Wel" + kIac + "\xfe\x05" + kIac + "\xfc\x06" + "come" + kIac +
                   "\xfa\x18\x01" + kIac + "\xf0" + "\r\n" + "a" + kIac + kIac + "b\n";
  std::string reply = t.feed(in, lines);
  EXPECT_EQ(reply, kIac + "\xfc\x01" + kIac + "\xfe\x03");
  EXPECT_EQ(lines, (std::vector<std::string>{"Welcome", "a\xff" "b"}));
  // Cut anywhere, even inside a command: the same.
  cluster::Telnet pieces;
  std::vector<std::string> pieceLines;
  std::string pieceReply;
  for (char ch : in) pieceReply += pieces.feed(std::string(1, ch), pieceLines);
  EXPECT_EQ(pieceReply, reply);
  EXPECT_EQ(pieceLines, lines);
}

TEST(Telnet, PromptWaitsInThePartialLineAndLongLinesAreCut) {
  cluster::Telnet t;
  std::vector<std::string> lines;
  EXPECT_EQ(t.feed("Hello\r\nPlease enter your call: ", lines), "");
  EXPECT_EQ(lines, std::vector<std::string>{"Hello"});
  EXPECT_EQ(t.partial(), "Please enter your call: ");
  EXPECT_TRUE(cluster::isLoginPrompt(t.partial()));
  lines.clear();
  t.feed(std::string(10240, 'x') + "\nDX de Q1AB: 7012.5 Q2XYZ 0612Z\n", lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), cluster::Telnet::kMaxLine);
  EXPECT_TRUE(cluster::parseSpot(lines[1]));
  for (const char* prompt : {"login:", "login: ", "Please enter your call:", "Your callsign :\t", "call:"})
    EXPECT_TRUE(cluster::isLoginPrompt(prompt)) << prompt;
  for (const char* other : {"", "   ", "Hello", "login", "Q3AAA de GB7DJK >", ": x"})
    EXPECT_FALSE(cluster::isLoginPrompt(other)) << other;
}

TEST(SpotStatus, ThreeStatesFromAJournalAcrossToursAndBands) {
  tour::Log log;
  // Q1AA: 7000 in Tur1 and Tur2. Q1BB: 7000 in Tur1 only. Q1CC: 14000 in
  // Tur1. Q1DD: 7000 in Tur3. Q1EE: deleted in Tur1.
  log.follow(
      "\rQ1AA7Tur1 0612 001\rQ1BB7Tur1 0614 002\rQ1CC14Tur1 0620 003\rQ1AA7Tur2 0640 004\rQ1DD7Tur3 0701 005");
  using cluster::Status;
  struct Case {
    int band, tour;
    const char* call;
    Status status;
  };
  const Case cases[] = {
      {0, 0, "Q1AA", Status::Worked},    {0, 1, "Q1AA", Status::Worked},    {0, 2, "Q1AA", Status::WorkAgain},
      {0, 3, "Q1AA", Status::WorkAgain}, {1, 1, "Q1AA", Status::New},       {0, 0, "Q1BB", Status::Worked},
      {0, 1, "Q1BB", Status::WorkAgain}, {0, 3, "Q1BB", Status::WorkAgain}, {1, 0, "Q1CC", Status::Worked},
      {1, 1, "Q1CC", Status::WorkAgain}, {0, 1, "Q1CC", Status::New},       {0, 1, "Q1DD", Status::New},
      {0, 2, "Q1DD", Status::Worked},    {0, 3, "Q1DD", Status::WorkAgain}, {0, 2, "Q1ZZ", Status::New},
      // Outside the tours: worked at all on the band is worked.
      {0, -1, "Q1BB", Status::Worked},   {1, -1, "Q1BB", Status::New},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cluster::statusOf(log, c.band, c.tour, c.call), c.status) << c.call << " band " << c.band << " tour " << c.tour;
}

TEST(SpotList, NewestReplacesOlderSortedByFrequencyOldOnesDropped) {
  cluster::SpotList list;
  auto spot = [](const char* call, long long hz) {
    return cluster::Spot{call, "Q9SK-#", hz, cluster::bandOfHz(hz), "", "0612Z"};
  };
  list.add(spot("Q1AA", 7015000), 100);
  list.add(spot("Q1BB", 7005000), 110);
  list.add(spot("Q1CC", 14020000), 120);
  list.add(spot("Q1AA", 7001000), 200);  // moved down: one spot, the new one
  list.add(spot("Q1DD", 7005000), 210);  // the same frequency: after the older
  auto calls = [&](int band) {
    std::string r;
    for (const cluster::Held& h : list.band(band)) r += h.spot.call + "@" + std::to_string(h.spot.hz / 100) + " ";
    return r;
  };
  EXPECT_EQ(calls(0), "Q1AA@70010 Q1BB@70050 Q1DD@70050 ");
  EXPECT_EQ(calls(1), "Q1CC@140200 ");
  unsigned long v = list.version();
  EXPECT_FALSE(list.dropOlder(1900, 1800));
  EXPECT_EQ(list.version(), v);
  EXPECT_TRUE(list.dropOlder(1925, 1800));  // Q1BB (110) and Q1CC (120)
  EXPECT_EQ(calls(0), "Q1AA@70010 Q1DD@70050 ");
  EXPECT_EQ(calls(1), "");
  EXPECT_NE(list.version(), v);
  // A flood keeps a bounded list, the oldest going first.
  for (size_t i = 0; i < cluster::SpotList::kMaxPerBand + 10; ++i)
    list.add(spot(("Q2" + std::to_string(i) + "A").c_str(), 7100000 + static_cast<long long>(i)), 2000 + static_cast<long long>(i));
  EXPECT_EQ(list.band(0).size(), cluster::SpotList::kMaxPerBand);
  EXPECT_EQ(list.band(0).front().spot.call, "Q210A");
}

class BandMapTest : public ProgramTest {
 protected:
  BandMap& map() { return p().bandMap; }
  void spot(const char* call, long long hz) {
    map().addSpot(*cluster::parseSpot("DX de Q9SK-#: " + std::to_string(hz / 1000) + "." + std::to_string(hz % 1000 / 100) +
                                      " " + call + " CW 20 dB 25 WPM CQ 0612Z"));
  }
  void contact(const std::string& call) {
    type(call + "\r599\r5\rxyz\r599\r");
    ASSERT_EQ(focused(), &f2().Button1);
    press(Enter);
    ASSERT_EQ(focused(), &f2().Call);
  }
  std::vector<std::string> rows() {
    std::vector<std::string> r;
    for (const BandMap::Row& row : map().rows())
      r.push_back(std::to_string(row.hz) + " " + (row.rig() ? "rig" : row.call) + " " +
                  std::to_string(static_cast<int>(row.status)));
    return r;
  }
  std::vector<long long> tuned;
  void setUpMap() {
    generate();
    map().onTune = [this](long long hz) { tuned.push_back(hz); };
    app().selectItem(f2().ListBox1, 0);  // 7000
  }
};

TEST_F(BandMapTest, F10ShowsItWithoutTakingTheKeyboard) {
  setUpMap();
  type("q1");
  EXPECT_TRUE(app().functionKey(f2(), 10));
  EXPECT_TRUE(map().visible());
  EXPECT_TRUE(map().neverActive);
  EXPECT_EQ(map().caption(), "Band map");
  EXPECT_EQ(app().activeForm(), &f2());
  EXPECT_EQ(focused(), &f2().Call);
  type("bc");
  EXPECT_EQ(f2().Call.text(), "q1bc");
  // Beside the QSO window, not over it.
  EXPECT_GE(map().geometry.left, f2().geometry.left + f2().geometry.width);
  EXPECT_TRUE(app().functionKey(f2(), 10));
  EXPECT_FALSE(map().visible());
}

// The walk of the end-to-end test, headless: rig at 7010.0, a station worked
// on 7000 in this tour at 7011.0.
TEST_F(BandMapTest, CtrlUpAndDownSkipTheStationsWorkedInThisTour) {
  setUpMap();
  contact("q1wkd");
  spot("Q1LOW", 7005000);
  spot("Q1WKD", 7011000);
  spot("Q1NEW", 7012500);
  spot("Q1TOP", 7015000);
  spot("Q1TWN", 14000000);
  map().setRigFrequency(7010000);
  EXPECT_EQ(rows(), (std::vector<std::string>{"7005000 Q1LOW 0", "7010000 rig 0", "7011000 Q1WKD 2", "7012500 Q1NEW 0",
                                              "7015000 Q1TOP 0"}));
  EXPECT_TRUE(map().jump(1));
  EXPECT_EQ(tuned, std::vector<long long>{7012500});
  EXPECT_EQ(f2().Call.text(), "Q1NEW");
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_EQ(f2().Call.selStart(), 5);
  // The rig's poll in flight still tells the old frequency: the next jump
  // goes on from the spot.
  map().setRigFrequency(7010000);
  contact("");  // Enter works the contact with the callsign put there
  EXPECT_NE(report().find("Q1NEW         599 005 XYZ"), std::string::npos) << report();
  map().setRigFrequency(7012500);
  EXPECT_TRUE(map().jump(1));
  EXPECT_EQ(f2().Call.text(), "Q1TOP");
  EXPECT_FALSE(map().jump(1));  // nothing above
  map().setRigFrequency(7015000);
  EXPECT_TRUE(map().jump(-1));
  EXPECT_EQ(tuned, (std::vector<long long>{7012500, 7015000, 7005000}));
  EXPECT_EQ(f2().Call.text(), "Q1LOW");
  // 14000: only its own spot.
  app().selectItem(f2().ListBox1, 1);
  map().setRigFrequency(14025000);
  EXPECT_TRUE(map().jump(-1));
  EXPECT_EQ(f2().Call.text(), "Q1TWN");
}

TEST_F(BandMapTest, AContactUnderWayKeepsItsCallsignAndNoRigFillsOnlyCall) {
  setUpMap();
  spot("Q1NEW", 7012500);
  spot("Q1TOP", 7015000);
  type("q1bcd\r");
  ASSERT_EQ(focused(), &f2().Edit4);
  map().setRigFrequency(7010000);
  EXPECT_TRUE(map().jump(1));
  EXPECT_EQ(tuned, std::vector<long long>{7012500});
  EXPECT_EQ(f2().Call.text(), "Q1BCD");
  EXPECT_EQ(focused(), &f2().Edit4);
  // No rig link: Call alone, from the last spot gone to.
  map().setRigFrequency(std::nullopt);
  app().setFocus(f2().Call);
  f2().Call.setText("");
  f2().Edit4.setText("");
  EXPECT_TRUE(map().jump(1));
  EXPECT_EQ(f2().Call.text(), "Q1TOP");
  EXPECT_EQ(tuned, std::vector<long long>{7012500});
  EXPECT_TRUE(map().jump(-1));
  EXPECT_EQ(f2().Call.text(), "Q1NEW");
}

TEST_F(BandMapTest, MarksFollowTheToursAndOldSpotsGo) {
  setUpMap();
  contact("q1agn");  // 06:12, Tur1
  spot("Q1AGN", 7020000);
  spot("Q1NEW", 7021000);
  EXPECT_EQ(rows(), (std::vector<std::string>{"7020000 Q1AGN 2", "7021000 Q1NEW 0"}));
  // Tur2: worked in an earlier tour, not yet in this one.
  clock.time.hour = 10;
  clock.time.minute = 35;
  app().tick(f2().Timer1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"7020000 Q1AGN 1", "7021000 Q1NEW 0"}));
  // Half an hour after they came (at 10:12:30): dropped.
  clock.time.minute = 42;
  clock.time.second = 31;
  app().tick(map().tick);
  EXPECT_TRUE(map().rows().empty());
  EXPECT_TRUE(map().spots().band(0).empty());
  // A shorter age from the settings.
  spot("Q1NEW", 7021000);
  clock.time.minute = 48;
  map().setMaxAge(5 * 60);
  EXPECT_TRUE(map().spots().band(0).empty());
}

// Without spots and hidden, nothing wakes the program to age them.
TEST_F(BandMapTest, ItsTickRunsOnlyWhileItShowsOrHoldsSpots) {
  setUpMap();
  EXPECT_FALSE(map().tick.enabled);
  spot("Q1NEW", 7021000);
  EXPECT_TRUE(map().tick.enabled);
  app().tick(map().tick);
  EXPECT_TRUE(map().tick.enabled);
  clock.time.minute = 50;
  app().tick(map().tick);
  EXPECT_TRUE(map().spots().band(0).empty());
  EXPECT_FALSE(map().tick.enabled);
  // Shown, its ages move on; hidden again, the tick goes with the next one.
  EXPECT_TRUE(app().functionKey(f2(), 10));
  EXPECT_TRUE(map().tick.enabled);
  app().tick(map().tick);
  EXPECT_TRUE(map().tick.enabled);
  EXPECT_TRUE(app().functionKey(f2(), 10));
  app().tick(map().tick);
  EXPECT_FALSE(map().tick.enabled);
}

TEST_F(BandMapTest, ADoubleClickGoesToThatSpot) {
  setUpMap();
  spot("Q1LOW", 7005000);
  spot("Q1TOP", 7015000);
  map().setRigFrequency(7010000);
  EXPECT_FALSE(map().goTo(1));  // the rig's own mark
  EXPECT_TRUE(map().goTo(2));
  EXPECT_EQ(tuned, std::vector<long long>{7015000});
  EXPECT_EQ(f2().Call.text(), "Q1TOP");
  EXPECT_FALSE(map().goTo(9));
}

}  // namespace
