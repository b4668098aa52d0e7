// Carrying on with today's log after a crash or a restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "qso/exchange.h"

using namespace testing_support;

namespace {

std::string line(const std::string& number, const std::string& sentSuffix, const std::string& call,
                 const std::string& rxNumber = "005", const std::string& rxSuffix = "XYZ") {
  qso::LineFields f{"14000", "2012-03-04", "0612", "Q3AAA", "599", number, sentSuffix, call, "599", rxNumber, rxSuffix};
  return qso::composeLine(f);
}

class CarryOnTest : public ProgramTest {
 protected:
  // Three contacts recorded, then the program is gone as after SIGKILL.
  void crashAfterThreeContacts() {
    generate();
    app().selectItem(f2().ListBox1, 1);
    for (const char* call : {"q1bcd", "q1bc", "r2defg"}) type(std::string(call) + "\r599\r5\rxyz\r599\r\r");
    program.reset();
    dialogs.shown.clear();
  }
  void restart(bool answer) {
    start();
    dialogs.answer = answer;
    app().click(f1().Button1);
  }
};

TEST_F(CarryOnTest, YesGoesOnWithTheNumberTheSuffixAndTheJournalOfTheLog) {
  crashAfterThreeContacts();
  std::string before = report();
  restart(true);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0], cp("Continue today's log? 3 contacts, last sent number 003\rПродолжить сегодняшний отчёт?"));
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA"));
  EXPECT_EQ(f2().Edit9.text(), "004");
  EXPECT_EQ(f2().Edit10.text(), "DEFG");
  EXPECT_EQ(focused(), &f2().Call);
  // The first contact's station again, same band and tour: a repeat.
  app().selectItem(f2().ListBox1, 1);
  type("q1bcd\r");
  EXPECT_TRUE(f2().Edit14.visible());
  type("599\r7\rabc\r599\r\r");
  EXPECT_EQ(report(), before + "\r" + line("004", "DEFG", "Q1BCD", "007", "ABC"));
  EXPECT_FALSE(std::filesystem::exists(logFolder("Q3AAA") + "_2"));
}

TEST_F(CarryOnTest, NoStartsANewLogAsBefore) {
  crashAfterThreeContacts();
  restart(false);
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA") + "_2");
  EXPECT_EQ(f2().Edit9.text(), "001");
  EXPECT_EQ(f2().Edit10.text(), "QRP");
  EXPECT_EQ(readFile(logFolder("Q3AAA") + "_2/Q3AAA.cbr"), kExampleHeader);
}

TEST_F(CarryOnTest, WhatTheReportHoldsDecidesTheQuestionAndTheNextNumber) {
  struct Case {
    const char* what;
    std::string body;  // after the header
    const char* question;  // empty: no question, a new log
    const char *number, *suffix;
  } cases[] = {
      {"CR lines", "\r" + line("001", "QRP", "Q1BCD") + "\r" + line("002", "BCD", "Q1BC"),
       "Continue today's log? 2 contacts, last sent number 002", "003", "BC"},
      {"CR LF after an editor save",
       "\r\n" + line("001", "QRP", "Q1BCD") + "\r\n" + line("002", "BCD", "Q1BC") + "\r\n",
       "Continue today's log? 2 contacts, last sent number 002", "003", "BC"},
      {"a line edited out of shape and four digits",
       "\r" + line("999", "QRP", "Q1BCD") + "\rQSO: 14000 CW Q1BC edited\r" + line("1000", "BCD", "UA9XYZ1"),
       "Continue today's log? 2 contacts, last sent number 1000", "1001", "XYZ1"},
      {"the header only", "", "Continue today's log? No contact could be read from it; numbers start at 001.",
       "001", "QRP"},
      // Recorded without a sent RST: its words no longer read as a contact.
      {"a contact that does not read back",
       "\r" + qso::composeLine({"14000", "2012-03-04", "0612", "Q3AAA", "", "001", "QRP", "Q1BCD", "599", "005", "XYZ"}),
       "Continue today's log? 0 contacts, last sent number 001", "002", "QRP"},
      {"finished", "\r" + line("001", "QRP", "Q1BCD") + "\r\nEND-OF-LOG:", "", "001", "QRP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program.reset();
    std::filesystem::remove_all(logFolder("Q3AAA"));
    std::filesystem::remove_all(logFolder("Q3AAA") + "_2");
    std::filesystem::create_directory(logFolder("Q3AAA"));
    writeFile(logFolder("Q3AAA") + "/Q3AAA.cbr", kExampleHeader + c.body);
    writeFile(logFolder("Q3AAA") + "/AGN_QSO.txt", "");
    dialogs.questions.clear();
    restart(true);
    if (*c.question) {
      ASSERT_EQ(dialogs.questions.size(), 1u);
      EXPECT_TRUE(dialogs.questions[0].starts_with(c.question)) << dialogs.questions[0];
      EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA"));
      // The header is not written again.
      EXPECT_EQ(report(), kExampleHeader + c.body);
    } else {
      EXPECT_TRUE(dialogs.questions.empty());
      EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA") + "_2");
    }
    EXPECT_EQ(f2().Edit9.text(), c.number);
    EXPECT_EQ(f2().Edit10.text(), c.suffix);
  }
}

TEST_F(CarryOnTest, TheNewestOpenLogIsOffered) {
  for (const char* suffix : {"", "_2", "_3"}) {
    std::string folder = logFolder("Q3AAA") + suffix;
    std::filesystem::create_directory(folder);
    writeFile(folder + "/AGN_QSO.txt", "");
  }
  writeFile(logFolder("Q3AAA") + "/Q3AAA.cbr", kExampleHeader + "\r" + line("005", "QRP", "Q1BCD"));
  writeFile(logFolder("Q3AAA") + "_2/Q3AAA.cbr", kExampleHeader + "\r" + line("002", "QRP", "Q1BCD"));
  writeFile(logFolder("Q3AAA") + "_3/Q3AAA.cbr", kExampleHeader + "\r\nEND-OF-LOG:");
  restart(true);
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA") + "_2");
  EXPECT_EQ(f2().Edit9.text(), "003");
}

TEST_F(CarryOnTest, ContinuingAFolderByNameAsksNothing) {
  crashAfterThreeContacts();
  start();
  ASSERT_TRUE(f1().continueLog(logFolder("Q3AAA")));
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_TRUE(f2().visible());
  EXPECT_EQ(f1().Edit1.text(), "Q3AAA");
  EXPECT_EQ(f2().Edit9.text(), "004");
  EXPECT_FALSE(f1().continueLog(dir + "/NOWHERE_04.03.2012"));
}

}  // namespace
