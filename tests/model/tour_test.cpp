// SPDX-License-Identifier: GPL-3.0-or-later
// The tour window against a frozen clock: tours and time left, counts, rate,
// the stations still to work in this tour and the partial check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "harness.h"
#include "journal/repeat.h"
#include "tour/tour_log.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

// A writer on the far side of a FIFO: it opens once a reader does and gives
// one callsign. A reader that waits for a writer then reads instead of hanging
// the test; one that never opens the FIFO leaves it waiting until the end.
class FifoWriter {
 public:
  explicit FifoWriter(std::string path)
      : path_(std::move(path)), thread_([this] {
          sigset_t pipe;
          sigemptyset(&pipe);
          sigaddset(&pipe, SIGPIPE);
          pthread_sigmask(SIG_BLOCK, &pipe, nullptr);  // the reader may be gone already
          int fd = ::open(path_.c_str(), O_WRONLY);
          if (fd < 0) return;
          [[maybe_unused]] ssize_t n = ::write(fd, "Q1BCX\n", 6);
          ::close(fd);
        }) {}
  ~FifoWriter() {
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);  // lets a waiting writer go
    thread_.join();
    if (fd >= 0) ::close(fd);
  }

 private:
  std::string path_;
  std::thread thread_;
};

class TourTest : public ProgramTest {
 protected:
  TourWindow& tours() { return p().tourWindow; }
  void start() {
    generate();
    writeFile(dir + "/calls.txt", "# callsign list\nQ1ABC\nQ1XYZ ; a note\n  r1bcd \n\nQ1BCD\nK1AB\n");
    tours().callListPath = dir + "/calls.txt";
  }
  // Local time with the offset 4; both clocks tick.
  void at(int hour, int minute, int second = 0) {
    clock.time.hour = hour;
    clock.time.minute = minute;
    clock.time.second = second;
    app().tick(f2().Timer1);
    app().tick(tours().tick);
  }
  void band(int index) { app().selectItem(f2().ListBox1, index); }
  void contact(const std::string& call) {
    type(call + "\r599\r5\rxyz\r599\r");
    ASSERT_EQ(focused(), &f2().Button1);
    press(Enter);
    ASSERT_EQ(focused(), &f2().Call);
  }
  std::vector<std::string> counts() {
    std::vector<std::string> r;
    for (auto& row : tours().counts)
      for (tk::Label* l : row) r.push_back(l->caption());
    return r;
  }
};

TEST_F(TourTest, F12AndTheButtonShowAndHideItWhileCallKeepsTheKeyboard) {
  start();
  type("q1");
  app().takeChanges();
  EXPECT_TRUE(app().functionKey(f2(), 12));
  EXPECT_TRUE(tours().visible());
  EXPECT_EQ(app().activeForm(), &f2());
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_FALSE(app().takeChanges().focus);
  type("bc");
  EXPECT_EQ(f2().Call.text(), "q1bc");
  EXPECT_FALSE(app().functionKey(f2(), 7));
  EXPECT_FALSE(app().functionKey(f3(), 12));
  app().click(f2().toursButton);
  EXPECT_FALSE(tours().visible());
  EXPECT_EQ(focused(), &f2().Call);
  app().click(f2().toursButton);
  EXPECT_TRUE(tours().visible());
  EXPECT_TRUE(app().functionKey(f2(), 12));
  EXPECT_FALSE(tours().visible());
  // The button is no tab stop: Tab goes round the window as before.
  for (tk::Control* c : f2().tabOrder()) EXPECT_NE(c, &f2().toursButton);
}

TEST_F(TourTest, AFrozenClockWalksThroughTheTours) {
  start();
  app().functionKey(f2(), 12);
  struct Step {
    int hour, minute, second;
    int band;  // band list index: 0 for 7000, 1 for 14000
    std::vector<std::string> record;
    std::string tour;  // the heading
    std::vector<std::string> counts;  // 7000 Tur1..Tur4, then 14000
    std::vector<std::string> notYet;
  } steps[] = {
      {10, 12, 30, 1, {"Q1AA", "Q1BB"}, "Tour 1: 17:30 left", {"0", "0", "0", "0", "2", "0", "0", "0"}, {}},
      {10, 13, 0, 0, {"Q1CC", "Q1BB"}, "Tour 1: 17:00 left", {"2", "0", "0", "0", "2", "0", "0", "0"}, {}},
      {10, 29, 59, 1, {}, "Tour 1: 0:01 left", {"2", "0", "0", "0", "2", "0", "0", "0"}, {}},
      // The second tour begins at 06:30:00.
      {10, 30, 0, 1, {}, "Tour 2: 30:00 left", {"2", "0", "0", "0", "2", "0", "0", "0"}, {"Q1AA", "Q1BB"}},
      {10, 30, 0, 0, {}, "Tour 2: 30:00 left", {"2", "0", "0", "0", "2", "0", "0", "0"}, {"Q1BB", "Q1CC"}},
      {10, 31, 0, 1, {"Q1AA"}, "Tour 2: 29:00 left", {"2", "0", "0", "0", "2", "1", "0", "0"}, {"Q1BB"}},
      {10, 59, 30, 1, {}, "Tour 2: 0:30 left", {"2", "0", "0", "0", "2", "1", "0", "0"}, {"Q1BB"}},
      // Tour 3: everything of tours 1 and 2 not yet worked again.
      {11, 0, 0, 1, {"Q1DD"}, "Tour 3: 30:00 left", {"2", "0", "0", "0", "2", "1", "1", "0"}, {"Q1AA", "Q1BB"}},
      {11, 45, 10, 1, {}, "Tour 4: 14:50 left", {"2", "0", "0", "0", "2", "1", "1", "0"}, {"Q1AA", "Q1BB", "Q1DD"}},
      // 08:00 itself still belongs to the fourth tour, with nothing left.
      {12, 0, 0, 1, {"Q1BB"}, "Tour 4: 0:00 left", {"2", "0", "0", "0", "2", "1", "1", "1"}, {"Q1AA", "Q1DD"}},
      {12, 1, 0, 1, {}, "No tour now", {"2", "0", "0", "0", "2", "1", "1", "1"}, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.hour - 4) + ":" + std::to_string(s.minute) + ":" + std::to_string(s.second));
    at(s.hour, s.minute, s.second);
    band(s.band);
    for (const std::string& call : s.record) contact(call);
    at(s.hour, s.minute, s.second);
    EXPECT_EQ(tours().timeLeft.caption(), s.tour);
    EXPECT_EQ(counts(), s.counts);
    EXPECT_EQ(tours().notYetList.items(), s.notYet);
  }
}

// A contact moves a callsign or two in or out of the list shown: the list
// follows by those edits, which a view applying them one by one turns into
// the list a full recount gives; only a band change or a tour boundary sets
// it anew.
TEST_F(TourTest, TheNotYetListFollowsContactsByEditsThatGiveTheFullRecount) {
  start();
  std::mt19937 rng(11);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto call = [&] { return "Q1" + std::string(1, static_cast<char>('A' + pick(12))); };
  std::string journal;
  int number = 0;
  for (int i = 0; i < 40; ++i)
    journal += journal::record(call(), pick(2) ? "14" : "7", "Tur1", "0612", std::to_string(++number));
  f2().Edit12.setText(journal);
  at(10, 40);  // 06:40 UT, the second tour
  band(1);
  app().functionKey(f2(), 12);
  std::vector<std::string> mirror = tours().notYetList.items();
  ASSERT_FALSE(mirror.empty());
  int wholes = 0;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    if (i == 150) band(0);
    if (i == 250) at(11, 0);  // the third tour
    // Now and then a number journaled again: the contact composed anew.
    std::string nr = std::to_string(pick(5) ? ++number : 1 + pick(number));
    f2().Edit12.appendText(journal::record(call(), pick(2) ? "14" : "7", pick(3) ? "Tur2" : "Tur1", "0641", nr));
    app().tick(tours().tick);
    unsigned what = 0;
    for (auto& [control, changed] : app().takeChanges().controls)
      if (control == &tours().notYetList) what = changed;
    std::vector<tk::ListBox::ItemEdit> edits = tours().notYetList.takeEdits();
    if (what & tk::kItemsChanged) {
      ++wholes;
      mirror = tours().notYetList.items();
    } else {
      for (const auto& e : edits)
        if (e.inserted)
          mirror.insert(mirror.begin() + static_cast<long>(e.at), e.item);
        else
          mirror.erase(mirror.begin() + static_cast<long>(e.at));
    }
    int shownBand = i < 150 ? 1 : 0, shownTour = i < 250 ? 1 : 2;
    ASSERT_EQ(mirror, tours().log().notYetByScan(shownBand, shownTour));
    ASSERT_EQ(tours().notYetList.items(), mirror);
  }
  // Set anew at the band change and at the tour boundary alone.
  EXPECT_EQ(wholes, 2);
}

TEST_F(TourTest, ContactsAreCountedAsSoonAsTheyAreRecorded) {
  start();
  app().functionKey(f2(), 12);
  band(1);
  contact("Q1AA");
  // No tick between: the journal read on the way back into Call is enough.
  EXPECT_EQ(tours().counts[1][0]->caption(), "1");
  // A contact composed twice for one serial number counts once.
  type("q1bb\r599\r5\rxyz\r599\r");
  app().focusByUser(f2().Edit11, true);
  press(Enter);
  EXPECT_EQ(tours().counts[1][0]->caption(), "2");
  EXPECT_EQ(tours().log().contacts(), 2u);
}

TEST_F(TourTest, HiddenItHoldsNoLogAndShownAgainItReadsTheWholeJournal) {
  start();
  app().functionKey(f2(), 12);
  band(1);
  at(10, 10);
  contact("Q1AA");
  contact("Q1BB");
  at(10, 40);
  contact("Q1AA");
  const std::vector<std::string> shownCounts = counts(), shownNotYet = tours().notYetList.items();
  const std::string shownRate = tours().rateText.caption();
  app().functionKey(f2(), 12);
  EXPECT_EQ(tours().log().contacts(), 0u);
  EXPECT_EQ(tours().log().calls(), "");
  EXPECT_EQ(platform.memoryGivenBack, 1);
  const int packs = platform.memoryPacked;
  app().functionKey(f2(), 12);
  // What it read again is packed as soon as it is built.
  EXPECT_EQ(platform.memoryPacked, packs + 1);
  EXPECT_EQ(counts(), shownCounts);
  EXPECT_EQ(tours().notYetList.items(), shownNotYet);
  EXPECT_EQ(tours().notYetList.items(), std::vector<std::string>{"Q1BB"});
  EXPECT_EQ(tours().rateText.caption(), shownRate);
  // A contact recorded while it was hidden.
  app().functionKey(f2(), 12);
  contact("Q1CC");
  type("q1c");
  app().functionKey(f2(), 12);
  EXPECT_EQ(tours().log().contacts(), 4u);
  EXPECT_EQ(counts(), (std::vector<std::string>{"0", "0", "0", "0", "2", "2", "0", "0"}));
  EXPECT_EQ(tours().partialList.items(), std::vector<std::string>{"Q1CC"});
}

TEST_F(TourTest, RateOverTheLastTenContactsAndTheLastHalfHour) {
  start();
  app().functionKey(f2(), 12);
  band(1);
  for (int i = 0; i < 10; ++i) {
    at(10, 2 * i);  // UT 0600, 0602, ... 0618
    contact("Q1A" + std::string(1, char('A' + i)));
  }
  struct Case {
    int hour, minute;
    std::string rate;
  } cases[] = {
      {10, 20, "Rate: 30/h last 10 QSO, 20/h last 30 min"},
      {10, 40, "Rate: 15/h last 10 QSO, 8/h last 30 min"},
      {10, 18, "Rate: 33/h last 10 QSO, 20/h last 30 min"},
      {11, 30, "Rate: 6/h last 10 QSO, 0/h last 30 min"},
  };
  for (const Case& c : cases) {
    at(c.hour, c.minute);
    EXPECT_EQ(tours().rateText.caption(), c.rate) << c.hour << ":" << c.minute;
  }
}

TEST_F(TourTest, PartialCheckShowsThisLogFirstAndReadsNoFilePerKey) {
  start();
  band(1);
  contact("Q1BCD");
  contact("Q2BCX");
  app().functionKey(f2(), 12);
  EXPECT_EQ(tours().callListText.caption(), "Callsign list: 5 calls, calls.txt");
  files.seen.clear();
  struct Case {
    std::string typed;
    std::vector<std::string> matches;
  } cases[] = {
      {"b", {}},  // one character matches too much to help
      {"bc", {"Q1BCD", "Q2BCX", "Q1ABC", "R1BCD"}},
      {"bcd", {"Q1BCD", "R1BCD"}},
      {"bcdx", {}},
  };
  for (const Case& c : cases) {
    f2().Call.setText("");
    type(c.typed);
    EXPECT_EQ(tours().partialList.items(), c.matches) << c.typed;
  }
  press(Backspace);
  EXPECT_EQ(tours().partialList.items(), (std::vector<std::string>{"Q1BCD", "R1BCD"}));
  EXPECT_TRUE(files.seen.empty());
  EXPECT_EQ(focused(), &f2().Call);
  // Hidden and shown again: the list is not read a second time.
  app().functionKey(f2(), 12);
  app().functionKey(f2(), 12);
  EXPECT_TRUE(files.seen.empty());
}

TEST_F(TourTest, WithoutACallsignListTheLogAloneIsChecked) {
  start();
  tours().callListPath = dir + "/none.txt";
  band(1);
  contact("Q1BCD");
  app().functionKey(f2(), 12);
  EXPECT_EQ(tours().callListText.caption(), "No callsign list: File not found");
  type("1b");
  EXPECT_EQ(tours().partialList.items(), std::vector<std::string>{"Q1BCD"});
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(TourTest, ACallsignListThatIsNoRegularFileOrTooLargeNeverHoldsUpF12) {
  constexpr off_t kBound = 64 << 20;
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  FifoWriter writer(dir + "/fifo");
  std::filesystem::create_directory(dir + "/folder");
  // Sparse: no disk for the zeros before the last line.
  writeFile(dir + "/bound.txt", "");
  ASSERT_EQ(::truncate((dir + "/bound.txt").c_str(), kBound - 6), 0);
  appendFile(dir + "/bound.txt", "Q1BCX\n");
  writeFile(dir + "/over.txt", "Q1BCX\n");
  ASSERT_EQ(::truncate((dir + "/over.txt").c_str(), kBound + 1), 0);
  struct Case {
    std::string path, status;
    std::vector<std::string> matches;  // of "1B"
  } cases[] = {
      {dir + "/fifo", "No callsign list: not a regular file", {"Q1BCD"}},
      {"/dev/zero", "No callsign list: not a regular file", {"Q1BCD"}},
      {dir + "/folder", "No callsign list: not a regular file", {"Q1BCD"}},
      {dir + "/over.txt", "No callsign list: larger than 64 MB", {"Q1BCD"}},
      {dir + "/bound.txt", "Callsign list: 1 calls, bound.txt", {"Q1BCD", "Q1BCX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    regenerate();
    tours().callListPath = tk::Path::native(c.path);
    band(1);
    contact("Q1BCD");
    EXPECT_TRUE(app().functionKey(f2(), 12));
    EXPECT_TRUE(tours().visible());
    EXPECT_EQ(tours().callListText.caption(), c.status);
    type("1b");
    EXPECT_EQ(tours().partialList.items(), c.matches);
    EXPECT_EQ(focused(), &f2().Call);
    EXPECT_TRUE(dialogs.shown.empty());
  }
}

TEST(TourRules, TimeLeftAndTheToursOfUt) {
  struct Case {
    int ut, second, tour, left;
  } cases[] = {
      {559, 0, -1, -1},  {600, 0, 0, 1800}, {629, 59, 0, 1},   {630, 0, 1, 1800}, {659, 30, 1, 30},
      {700, 0, 2, 1800}, {729, 0, 2, 60},   {730, 0, 3, 1800}, {759, 0, 3, 60},   {800, 0, 3, 0},
      {800, 45, 3, 0},   {801, 0, -1, -1},  {660, 0, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tour::tourOf(c.ut), c.tour) << c.ut;
    EXPECT_EQ(tour::secondsLeft(c.ut, c.second), c.left) << c.ut << ":" << c.second;
  }
}

TEST(TourRules, JournalRecordsReadBack) {
  struct Case {
    std::string record;
    bool ok;
    std::string call;
    int band, tour, minute;
    std::string number;
  } cases[] = {
      {"Q1BCD7Tur1 0612 001", true, "Q1BCD", 0, 0, 372, "001"},
      {"Q1BCDE14Tur2 0641 003", true, "Q1BCDE", 1, 1, 401, "003"},
      {"Q1BC714Tur4 0800 1234", true, "Q1BC7", 1, 3, 480, "1234"},
      {"Q1BC7 0559 004", true, "Q1BC", 0, -1, 359, "004"},
      {"Q1BC7Tur1  612 005", true, "Q1BC", 0, 0, 372, "005"},  // typed in post-contest mode
      {"Q1BC7Tur1 0x264 006", true, "Q1BC", 0, 0, 372, "006"},
      {"Q1BC7 2400 007", true, "Q1BC", 0, -1, -1, "007"},
      {"Edit12", false, "", 0, 0, 0, ""},
      {"Q1BC9Tur1 0612 001", false, "", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    std::optional<tour::Contact> r = tour::parseRecord(c.record);
    ASSERT_EQ(r.has_value(), c.ok) << c.record;
    if (!r) continue;
    EXPECT_EQ(r->call, c.call);
    EXPECT_EQ(r->band, c.band);
    EXPECT_EQ(r->tour, c.tour);
    EXPECT_EQ(r->minute, c.minute);
    EXPECT_EQ(r->number, c.number);
  }
}

TEST(TourRules, TheLogFollowsAGrowingOrReplacedJournal) {
  tour::Log log;
  std::string journal = "Edit12";
  EXPECT_FALSE(log.follow(journal));
  journal = "\rQ1AA14Tur1 0612 001";
  EXPECT_TRUE(log.follow(journal));
  journal += "\rQ1BB14Tur1 0613 002\rQ1AA14Tur2 0631 003";
  EXPECT_TRUE(log.follow(journal));
  EXPECT_FALSE(log.follow(journal));
  EXPECT_EQ(log.contacts(), 3u);
  EXPECT_EQ(log.calls(), "Q1AA\nQ1BB\n");
  EXPECT_EQ(log.notYet(1, 1), std::vector<std::string>{"Q1BB"});
  // Replaced from outside (an editor): read again whole.
  journal = "\rQ1CC14Tur1 0612 001\nQ1DD7Tur2 0640 002";
  EXPECT_TRUE(log.follow(journal));
  EXPECT_EQ(log.contacts(), 2u);
  EXPECT_EQ(log.count(1, 0), 1);
  EXPECT_EQ(log.count(0, 1), 1);
  EXPECT_EQ(log.notYet(1, 1), std::vector<std::string>{"Q1CC"});
  EXPECT_EQ(log.calls(), "Q1CC\nQ1DD\n");
}

TEST(TourRules, CallListAndPartialMatches) {
  EXPECT_EQ(tour::callList("# head\r\nq1abc\r\nQ1XYZ # note\n;only a note\n\n  K1AB  \nTWO WORDS\n"), "Q1ABC\nQ1XYZ\nK1AB\n");
  std::string log = "Q1ABC\nR1ABD\n", list = "K1AB\nQ1ABC\nZ9ABX\nAB1A";
  EXPECT_EQ(tour::partialMatches("AB", log, list, 10),
            (std::vector<std::string>{"Q1ABC", "R1ABD", "K1AB", "Z9ABX", "AB1A"}));
  EXPECT_EQ(tour::partialMatches("AB", log, list, 3), (std::vector<std::string>{"Q1ABC", "R1ABD", "K1AB"}));
  EXPECT_EQ(tour::partialMatches("1A", log, list, 10),
            (std::vector<std::string>{"Q1ABC", "R1ABD", "K1AB", "AB1A"}));
  EXPECT_EQ(tour::partialMatches("Z9", log, list, 10), std::vector<std::string>{"Z9ABX"});
  EXPECT_TRUE(tour::partialMatches("", log, list, 10).empty());
}

TEST(TourRules, KeptFiguresAnswerAsAScanOfTheContacts) {
  // Five stations on two bands through the tours and outside them, some
  // numbers journaled again (the contact composed anew, perhaps on another
  // band or in another tour), read a few records at a time.
  std::mt19937 rng(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const char* bands[] = {"7", "14"};
  const char* tours[] = {"Tur1", "Tur2", "Tur3", "Tur4", ""};
  const char* uts[] = {"0600", "0612", "0631", "0659", "0705", "0731", "0759", "2359", "0000", "x"};
  tour::Log log;
  std::string journal;
  for (int i = 0; i < 400; ++i) {
    journal += journal::record("Q1" + std::string(1, static_cast<char>('A' + pick(5))), bands[pick(2)], tours[pick(5)],
                               uts[pick(10)], std::to_string(1 + pick(i + 1)));
    if (pick(3)) continue;
    log.follow(journal);
    SCOPED_TRACE(journal);
    for (int b = 0; b < tour::kBands; ++b)
      for (int t = 0; t < tour::kTours; ++t) {
        EXPECT_EQ(log.count(b, t), log.countByScan(b, t));
        EXPECT_EQ(log.notYet(b, t), log.notYetByScan(b, t));
      }
    for (int now : {-5, 0, 10, 29, 30, 372, 401, 1439, 1440, 1469, 6039})
      EXPECT_EQ(log.rateWithin(30, now), log.rateWithinByScan(30, now)) << now;
  }
  // Read whole, and its second half at once after the first: many records
  // in one go make the lists after them.
  log.follow(journal);
  tour::Log whole, halves;
  whole.follow(journal);
  halves.follow(journal.substr(0, journal.find('\r', journal.size() / 2)));
  halves.follow(journal);
  for (const tour::Log* l : {&whole, &halves})
    for (int b = 0; b < tour::kBands; ++b)
      for (int t = 0; t < tour::kTours; ++t) {
        EXPECT_EQ(l->notYet(b, t), l->notYetByScan(b, t));
        EXPECT_EQ(l->notYet(b, t), log.notYet(b, t));
        EXPECT_EQ(l->count(b, t), log.count(b, t));
      }
}

TEST(TourRules, ASentNumberIsItsTextNotItsValue) {
  // "1", "01" and "001" are three contacts; a number journaled again, of
  // more digits than fit a machine word or with letters in it, moves its
  // contact all the same.
  tour::Log log;
  log.follow(
      "\rQ1AA14Tur1 0612 001\rQ1BB14Tur1 0613 1\rQ1CC14Tur1 0614 01"
      "\rQ1DD14Tur1 0615 12345678901234567890\rQ1EE14Tur1 0616 12345678901234567890"
      "\rQ1FF14Tur1 0617 12A\rQ1GG14Tur1 0618 12A\rQ1HH14Tur1 0619 000000000000001");
  EXPECT_EQ(log.contacts(), 6u);
  EXPECT_EQ(log.count(1, 0), 6);
  for (const char* call : {"Q1AA", "Q1BB", "Q1CC", "Q1EE", "Q1GG", "Q1HH"}) {
    ASSERT_NE(log.tours(1, call), nullptr) << call;
    EXPECT_EQ(*log.tours(1, call), (std::array<int, tour::kTours>{1, 0, 0, 0})) << call;
  }
  for (const char* call : {"Q1DD", "Q1FF"}) EXPECT_EQ(log.tours(1, call), nullptr) << call;
  EXPECT_EQ(log.tours(0, "Q1AA"), nullptr);
  EXPECT_EQ(log.tours(1, "Q1ZZ"), nullptr);
  EXPECT_EQ(log.calls(), "Q1AA\nQ1BB\nQ1CC\nQ1DD\nQ1EE\nQ1FF\nQ1GG\nQ1HH\n");
}

TEST(TourRules, ANumberJournaledAgainMovesItsContact) {
  tour::Log log;
  std::string journal = "\rQ1AA14Tur1 0612 001\rQ1BB14Tur1 0613 002\rQ1AA14Tur2 0631 003";
  log.follow(journal);
  EXPECT_EQ(log.notYet(1, 1), std::vector<std::string>{"Q1BB"});
  EXPECT_EQ(log.rateWithin(30, 6 * 60 + 41), 6);
  // Number 002 composed again in the second tour, 003 on the other band.
  journal += "\rQ1BB14Tur2 0641 002\rQ1AA7Tur2 0642 003";
  log.follow(journal);
  EXPECT_EQ(log.notYet(1, 1), std::vector<std::string>{"Q1AA"});
  EXPECT_EQ(log.notYet(1, 2), (std::vector<std::string>{"Q1AA", "Q1BB"}));
  EXPECT_TRUE(log.notYet(0, 1).empty());
  EXPECT_EQ(log.notYet(0, 2), std::vector<std::string>{"Q1AA"});
  EXPECT_EQ(log.count(1, 0), 1);
  EXPECT_EQ(log.count(1, 1), 1);
  EXPECT_EQ(log.count(0, 1), 1);
  // 003 now at 06:42, after 06:41: not within the last half hour.
  EXPECT_EQ(log.rateWithin(30, 6 * 60 + 41), 4);
  EXPECT_EQ(log.rateWithin(30, 6 * 60 + 42), 4);
}

TEST(TourRules, TheIndexedPartialCheckAnswersAsTheScan) {
  // The list holds one callsign twice, one of the log, one with a piece
  // twice, and ends without a line feed.
  std::string log = "Q1ABC\nR1ABD\nQ1AA\n", list = "K1AB\nQ1ABC\nZ9ABX\nAB1A\nK1AB\nQ1AAB\nK1ABAB\nQQ1AB/P\nAB";
  tour::CallIndex logIndex(log), listIndex(list);
  EXPECT_EQ(tour::partialMatches("AB", logIndex, listIndex, 10),
            (std::vector<std::string>{"Q1ABC", "R1ABD", "K1AB", "Z9ABX", "AB1A", "K1AB", "Q1AAB", "K1ABAB", "QQ1AB/P",
                                      "AB"}));
  for (std::string typed : {"A", "AB", "1A", "1AB", "Q1AB", "Q1AA", "AB/", "1AB/P", "QQ1AB/P", "ABX", "ABAB", "BA",
                            "ZZ", "B\nK", "Q1ABCD", ""})
    for (size_t limit : {0, 1, 2, 3, 5, 40}) {
      SCOPED_TRACE(typed + " limit " + std::to_string(limit));
      EXPECT_EQ(tour::partialMatches(typed, logIndex, listIndex, limit), tour::partialMatches(typed, log, list, limit));
    }
  // Callsigns added one by one answer as the list read whole.
  tour::CallIndex grown;
  for (const char* call : {"Q1ABC", "R1ABD", "Q1AA"}) grown.add(call);
  EXPECT_EQ(grown.lines(), 3u);
  EXPECT_EQ(tour::partialMatches("1A", grown, listIndex, 40), tour::partialMatches("1A", log, list, 40));
}

}  // namespace
