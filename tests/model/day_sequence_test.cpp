// SPDX-License-Identifier: GPL-3.0-or-later
// One sequence of serial numbers per station and day: across the day's logs,
// two copies of the program at once, numbers keyed and never composed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "harness.h"
#include "qso/exchange.h"

using namespace testing_support;

namespace {

std::string line(const std::string& number, const std::string& call) {
  qso::LineFields f{"14000", "2012-03-04", "0612", "Q3AAA", "599", number, "QRP", call, "599", "005", "XYZ"};
  return qso::composeLine(f);
}

// The sent numbers of a report's "QSO:" lines.
std::vector<long long> sentNumbers(const std::string& report) {
  std::vector<long long> numbers;
  for (std::string_view l : qso::reportLines(report))
    if (std::optional<qso::SentPart> sent = qso::readSent(l, "Q3AAA")) numbers.push_back(sent->number);
  return numbers;
}

class DaySequenceTest : public ProgramTest {
 protected:
  // Another copy of the program on the same folders.
  struct Copy {
    RecordingDialogs dialogs;
    std::unique_ptr<Program> program;
  };
  std::unique_ptr<Copy> copy(bool answer = true) {
    auto c = std::make_unique<Copy>();
    c->dialogs.answer = answer;
    c->program = std::make_unique<Program>(tk::Services{c->dialogs, clock, files, platform});
    return c;
  }
  static void keys(Program& p, const std::string& typed) {
    for (char k : typed) p.app.keyPress(*p.app.focused(), k);
  }
  static void contact(Program& p, const std::string& call) {
    p.app.selectItem(p.Form2.ListBox1, 1);
    keys(p, call + "\r599\r5\rxyz\r599\r\r");
  }
};

TEST_F(DaySequenceTest, TwoCopiesAndARestartNeverSendANumberTwice) {
  auto a = copy();
  a->program->app.click(a->program->Form1.Button1);
  contact(*a->program, "q1bcd");

  // The second copy learns why it makes a log of its own, and goes on from the first.
  auto b = copy();
  b->program->app.click(b->program->Form1.Button1);
  EXPECT_TRUE(b->dialogs.questions.empty());
  EXPECT_EQ(b->dialogs.last(),
            "Another Ravnik is working on Q3AAA_04.03.2012; a second log of today goes on from number 002.");
  EXPECT_EQ(b->program->Form2.Edit9.text(), "002");
  contact(*b->program, "q2xyz");

  // A's box follows at the next tick.
  EXPECT_EQ(a->program->Form2.Edit9.text(), "002");
  a->program->app.tick(a->program->Form2.Timer1);
  EXPECT_EQ(a->program->Form2.Edit9.text(), "003");

  // A is killed and carried on by name.
  a.reset();
  auto a2 = copy();
  tk::Text message;
  ASSERT_TRUE(a2->program->Form1.continueLog(logFolder("Q3AAA"), message));
  EXPECT_EQ(message, "Today's other log: Q3AAA_04.03.2012_2.\r");
  contact(*a2->program, "r1aa");
  a2.reset();
  b.reset();
  // Contacts are minutes apart, further than the file system's clock can tell here.
  for (const char* name : {"/Q3AAA.cbr", "/AGN_QSO.txt"}) {
    std::filesystem::path file = logFolder("Q3AAA") + "_2" + name;
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::minutes(2));
  }

  // A normal start offers the log written last, not the newest folder.
  auto c = copy();
  c->program->app.click(c->program->Form1.Button1);
  ASSERT_EQ(c->dialogs.questions.size(), 1u);
  EXPECT_EQ(c->dialogs.questions[0],
            "Continue today's log Q3AAA_04.03.2012? 2 contacts, the last R1AA with sent number 003; the next number is "
            "004.\rToday's other log: Q3AAA_04.03.2012_2.\r" +
                tk::fromUtf8("Продолжить сегодняшний отчёт?"));
  contact(*c->program, "q1bc");
  c.reset();

  std::vector<long long> first = sentNumbers(readFile(reportPath()));
  std::vector<long long> second = sentNumbers(readFile(logFolder("Q3AAA") + "_2/Q3AAA.cbr"));
  EXPECT_EQ(first, (std::vector<long long>{1, 3, 4}));
  EXPECT_EQ(second, (std::vector<long long>{2}));
}

TEST_F(DaySequenceTest, TwoCopiesComposingAtOnceTakeTwoNumbers) {
  auto a = copy();
  a->program->app.click(a->program->Form1.Button1);
  auto b = copy();
  b->program->app.click(b->program->Form1.Button1);
  // Both show 001; the first to compose takes it, the other the next.
  EXPECT_EQ(a->program->Form2.Edit9.text(), "001");
  EXPECT_EQ(b->program->Form2.Edit9.text(), "001");
  contact(*b->program, "q2xyz");
  contact(*a->program, "q1bcd");
  EXPECT_EQ(sentNumbers(readFile(logFolder("Q3AAA") + "_2/Q3AAA.cbr")), (std::vector<long long>{1}));
  EXPECT_EQ(sentNumbers(readFile(reportPath())), (std::vector<long long>{2}));
  // The journal holds the number the line went out with.
  EXPECT_EQ(readFile(logFolder("Q3AAA") + "/AGN_QSO.txt"), "\rQ1BCD14Tur1 0612 002");
  // Keyed again for the same contact, a number stays the same.
  contact(*a->program, "r1aa");
  keys(*a->program, "q2xyz\r");
  EXPECT_EQ(a->program->Form2.takeNumber(), 4);
  EXPECT_EQ(a->program->Form2.takeNumber(), 4);
  EXPECT_EQ(b->program->Form2.takeNumber(), 5);
}

// F2, Enter Sends Message or a macro with {nr} take the number before the
// keyer has the text: killed before composing, the number stays used.
TEST_F(DaySequenceTest, ANumberKeyedBeforeComposingIsNotSentAgainAfterAKill) {
  generate();
  app().selectItem(f2().ListBox1, 1);
  type("q1bcd\r");
  EXPECT_EQ(f2().takeNumber(), 1);
  EXPECT_EQ(readFile(daySequence("Q3AAA")), "0000000001\n");
  EXPECT_EQ(readFile(logFolder("Q3AAA") + "/AGN_QSO.txt"), "");
  program.reset();
  start();
  dialogs.answer = true;
  app().click(f1().Button1);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0], "Continue today's log Q3AAA_04.03.2012? No contact in it; the next number is 002.\r" +
                                      tk::fromUtf8("Продолжить сегодняшний отчёт?"));
  EXPECT_EQ(f2().Edit9.text(), "002");
}

// The sequence file is only a guard: lost or damaged, the logs themselves
// still count, and a file that is no number is written over.
TEST_F(DaySequenceTest, ALostOrDamagedSequenceFileNeverLowersTheNumber) {
  for (const char* damage : {"", "garbage\n", "0000000000\n"}) {
    SCOPED_TRACE(damage);
    regenerate();
    app().selectItem(f2().ListBox1, 1);
    type("q1bcd\r599\r5\rxyz\r599\r\r");
    type("q1bc\r599\r5\rxyz\r599\r\r");
    program.reset();
    if (*damage)
      writeFile(daySequence("Q3AAA"), damage);
    else
      std::filesystem::remove(daySequence("Q3AAA"));
    start();
    dialogs.answer = true;
    app().click(f1().Button1);
    EXPECT_EQ(f2().Edit9.text(), "003");
    app().selectItem(f2().ListBox1, 1);
    type("r1aa\r599\r5\rxyz\r599\r\r");
    EXPECT_EQ(sentNumbers(report()), (std::vector<long long>{1, 2, 3}));
    EXPECT_EQ(readFile(daySequence("Q3AAA")), "0000000003\n");
  }
}

// Without a journal, a "QSO:" line the fixed columns cannot read still
// counts by its words, and is named either way.
TEST_F(DaySequenceTest, UnreadableLinesCountByTheirWords) {
  struct Case {
    const char* what;
    std::string line;
    const char* next;
  };
  const std::string good = line("005", "Q2XYZ");
  std::string blanks = good, tab = line("011", "Q2XYZ"), lower = line("012", "Q2XYZ");
  blanks.replace(blanks.find("Q3AAA    "), 9, "Q3AAA       ");
  tab.replace(tab.find("Q3AAA    "), 9, "Q3AAA\t");
  lower.replace(0, 4, "qso:");
  const Case cases[] = {
      {"three blanks too many", blanks, "006"},
      {"blanks become a tab", tab, "012"},
      {"typed in small letters", lower, "013"},
      // No lower than its place among the lines.
      {"no number in its words", "QSO: 14000 CW 2012-03-04 0612 Q3AAA 599 QRP", "005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program.reset();
    std::filesystem::remove_all(logFolder("Q3AAA"));
    std::filesystem::remove_all(logFolder("Q3AAA") + "_2");
    std::filesystem::remove(daySequence("Q3AAA"));
    std::filesystem::create_directory(logFolder("Q3AAA"));
    writeFile(reportPath(), kExampleHeader + "\r" + line("001", "Q1BCD") + "\r" + line("004", "Q1BC") + "\r" + c.line);
    dialogs.questions.clear();
    start();
    dialogs.answer = true;
    app().click(f1().Button1);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_NE(dialogs.questions[0].find("Line 12 could not be read.\r"), std::string::npos) << dialogs.questions[0];
    EXPECT_EQ(f2().Edit9.text(), c.next);
  }
}

// A save cut short leaves its temporary file: the next start removes it
// (a link without touching what it points to) and says so.
TEST_F(DaySequenceTest, LeftoverTemporaryFilesAreRemovedAndNamed) {
  generate();
  program.reset();
  writeFile(logFolder("Q3AAA") + "/Q3AAA.cbr.saving", "half a report");
  writeFile(dir + "/precious.txt", "keep me");
  std::filesystem::create_symlink(dir + "/precious.txt", logFolder("Q3AAA") + "/Q3AAA.adi.saving");
  start();
  dialogs.answer = true;
  app().click(f1().Button1);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_NE(dialogs.questions[0].find("A save was cut short: Q3AAA.cbr.saving is removed.\r"), std::string::npos);
  EXPECT_NE(dialogs.questions[0].find("A save was cut short: Q3AAA.adi.saving is removed.\r"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(logFolder("Q3AAA") + "/Q3AAA.adi.saving")));
  EXPECT_FALSE(std::filesystem::exists(logFolder("Q3AAA") + "/Q3AAA.cbr.saving"));
  EXPECT_EQ(readFile(dir + "/precious.txt"), "keep me");
}

// Killed in the finish's ADIF export: the finished log is never carried on,
// but the next start clears what the export left, and says so.
TEST_F(DaySequenceTest, ALeftoverOfTheFinishIsRemovedAndNamed) {
  generate();
  program.reset();
  writeFile(reportPath(), kExampleHeader + "\r" + line("001", "Q1BCD") + "\r\nEND-OF-LOG:");
  writeFile(logFolder("Q3AAA") + "/Q3AAA.adi.saving", "half an export");
  start();
  app().click(f1().Button1);
  EXPECT_TRUE(dialogs.questions.empty());
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_EQ(dialogs.shown[0].text, "A save was cut short in Q3AAA_04.03.2012: Q3AAA.adi.saving is removed.");
  EXPECT_FALSE(std::filesystem::exists(logFolder("Q3AAA") + "/Q3AAA.adi.saving"));
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA") + "_2");
  EXPECT_EQ(f2().Edit9.text(), "002");
}

}  // namespace
