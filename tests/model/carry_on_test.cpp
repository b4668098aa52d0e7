// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying on with today's log after a crash or a restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "qso/exchange.h"

using namespace testing_support;

namespace {

// Sets up what a crash or restart leaves on disk, a report and a repeat journal in a folder of the
// day, then starts the program and checks which log it takes up and which number and suffix it
// sends next. That state comes from typing contacts and destroying the program, or from writing
// the files directly. The next number lies past the highest found in the report, its journal and
// the day's other logs. A running program holds its log, so a test must drop it before another
// program can continue the same folder.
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
    // Each Enter moves on one box; the one after the last 599 reaches Button1 and the final one
    // presses it, which records the contact. The three contacts take 001 to 003.
    for (const char* call : {"q1bcd", "q1bc", "r2defg"}) type(std::string(call) + "\r599\r5\rxyz\r599\r\r");
    // The program is destroyed without any window being closed, so the log is neither finished nor
    // held when the next start finds it.
    program.reset();
    // The dialogs object outlives the program, so messages of the first run would otherwise be
    // counted with those of the next.
    dialogs.shown.clear();
  }
  void restart(bool answer) {
    start();
    // The answer has to be in place before the click, because the question is asked while Button1
    // is being handled.
    dialogs.answer = answer;
    app().click(f1().Button1);
  }
};

TEST_F(CarryOnTest, YesGoesOnWithTheNumberTheSuffixAndTheJournalOfTheLog) {
  crashAfterThreeContacts();
  std::string before = report();
  restart(true);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0], cp("Continue today's log Q3AAA_04.03.2012? 3 contacts, the last R2DEFG with sent "
                                     "number 003; the next number is 004.\rПродолжить сегодняшний отчёт?"));
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA"));
  EXPECT_EQ(f2().Edit9.text(), "004");
  // The sent suffix is what follows the first digit of the last call worked: R2DEFG gives DEFG,
  // and in the cases below UA9XYZ1 gives XYZ1.
  EXPECT_EQ(f2().Edit10.text(), "DEFG");
  EXPECT_EQ(focused(), &f2().Call);
  // The first contact's station again, same band and tour: a repeat.
  app().selectItem(f2().ListBox1, 1);
  type("q1bcd\r");
  EXPECT_TRUE(f2().Edit14.visible());
  type("599\r7\rabc\r599\r\r");
  // A contact is appended as a CR and then the line, so the report has no line break at its end.
  // The typed 7 and abc are stored as 007 and ABC.
  EXPECT_EQ(report(), before + "\r" + line("004", "DEFG", "Q1BCD", "007", "ABC"));
  EXPECT_FALSE(std::filesystem::exists(logFolder("Q3AAA") + "_2"));
}

TEST_F(CarryOnTest, NoStartsANewLogAsBefore) {
  crashAfterThreeContacts();
  restart(false);
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA") + "_2");
  // The station's numbers of the day go on from the first log.
  EXPECT_EQ(f2().Edit9.text(), "004");
  // Only the number carries over. The suffix chain belongs to one log, so a new log begins with
  // QRP again although the last call was R2DEFG.
  EXPECT_EQ(f2().Edit10.text(), "QRP");
  EXPECT_EQ(readFile(logFolder("Q3AAA") + "_2/Q3AAA.cbr"), kExampleHeader);
}

// A line as the composer makes it from these boxes.
std::string composed(const std::string& sentRst, const std::string& number, const std::string& call,
                     const std::string& rxRst, const std::string& sentSuffix = "QRP") {
  // Unlike line(), this lets either RST be empty or malformed, while the received number and
  // suffix stay fixed at 005 and XYZ.
  return qso::composeLine({"14000", "2012-03-04", "0612", "Q3AAA", sentRst, number, sentSuffix, call, rxRst, "005", "XYZ"});
}

TEST_F(CarryOnTest, TheNextNumberFollowsTheHighestTheLogEverUsed) {
  struct Case {
    const char* what;
    std::string body;     // after the header
    // Each entry starts with a CR and ends with the number given to that contact, which is how a
    // number missing from the report can still be found.
    std::string journal;  // the repeat journal
    const char* question;  // empty: no question, a new log
    // The number is one past the highest of the numbers read, the journal's numbers and the count
    // of contact lines. With 001, 002 and one unreadable line the count of 3 wins, so 004 follows;
    // with 001 and 003 to 006 the highest number wins over the count of 5, so 007 follows.
    const char *number, *suffix;
  } cases[] = {
      {"CR lines", "\r" + line("001", "QRP", "Q1BCD") + "\r" + line("002", "BCD", "Q1BC"), "",
       "Continue today's log Q3AAA_04.03.2012? 2 contacts, the last Q1BC with sent number 002; the next number is 003.\r",
       "003", "BC"},
      {"CR LF after an editor save",
       "\r\n" + line("001", "QRP", "Q1BCD") + "\r\n" + line("002", "BCD", "Q1BC") + "\r\n", "",
       "Continue today's log Q3AAA_04.03.2012? 2 contacts, the last Q1BC with sent number 002; the next number is 003.\r",
       "003", "BC"},
      // A deleted line lowers the count of lines, and a line without its
      // received RST has a word less: neither may bring 006 round again.
      {"a line deleted and a received RST left empty",
       "\r" + line("001", "QRP", "Q1BCD") + "\r" + line("003", "BCD", "Q1BC") + "\r" + line("004", "BC", "Q2XYZ") + "\r" +
           line("005", "XYZ", "R1AA") + "\r" + composed("599", "006", "R2DEFG", ""),
       "", "Continue today's log Q3AAA_04.03.2012? 5 contacts, the last R2DEFG with sent number 006; the next number is 007.\r",
       "007", "DEFG"},
      // Five blanks before the number: the suffix must not be taken for it.
      {"a sent RST left empty", "\r" + composed("599", "023", "Q1BCD", "599") + "\r" + composed("", "024", "Q1BC", "599", "BCD"),
       "", "Continue today's log Q3AAA_04.03.2012? 2 contacts, the last Q1BC with sent number 024; the next number is 025.\r",
       "025", "BC"},
      {"an empty sent suffix", "\r" + composed("599", "001", "Q1BCD", "599", ""), "",
       "Continue today's log Q3AAA_04.03.2012? 1 contact, the last Q1BCD with sent number 001; the next number is 002.\r",
       "002", "BCD"},
      {"a line edited out of shape and four digits",
       "\r" + line("999", "QRP", "Q1BCD") + "\rQSO: 14000 CW Q1BC edited\r" + line("1000", "BCD", "UA9XYZ1"), "",
       "Continue today's log Q3AAA_04.03.2012? 3 contacts, the last UA9XYZ1 with sent number 1000; the next number is "
       "1001.\rLine 11 could not be read.\r",
       "1001", "XYZ1"},
      // A sent RST pasted with a blank in it: the line cannot be read, but it
      // took a number no lower than its place among the lines.
      {"a line that cannot be read", "\r" + line("001", "QRP", "Q1BCD") + "\r" + line("002", "BCD", "Q1BC") + "\r" +
           composed("5 9", "003", "Q2XYZ", "599", "BC"),
       "", "Continue today's log Q3AAA_04.03.2012? 3 contacts, the last Q1BC with sent number 002; the next number is 004.\r"
           "Line 12 could not be read.\r",
       "004", "BC"},
      // Composed, perhaps keyed, and never recorded before the program died.
      {"a number only the journal holds", "\r" + line("001", "QRP", "Q1BCD"), "\rQ1BCD14Tur1 0612 001\rQ1BC14Tur1 0613 002",
       "Continue today's log Q3AAA_04.03.2012? 1 contact, the last Q1BCD with sent number 001; the next number is 003.\r",
       "003", "BCD"},
      {"the header only", "", "",
       "Continue today's log Q3AAA_04.03.2012? No contact in it; the next number is 001.\r", "001", "QRP"},
      {"no line reads", "\rQSO: mangled", "\rQ1BCD14Tur1 0612 001",
       "Continue today's log Q3AAA_04.03.2012? 1 contact, it could not be read; the next number is 002.\rLine 10 could not "
       "be read.\r",
       "002", "QRP"},
      // Past what one log holds: the counter stops there and never wraps.
      {"a number edited past the limit", "\r" + line("2147483647", "QRP", "Q1BCD"), "",
       "Continue today's log Q3AAA_04.03.2012? 1 contact, the last Q1BCD with sent number 9999; no number is left, "
       "they end at 9999.\r",
       "", "BCD"},
      // Not offered; the new log goes on from its numbers.
      {"finished", "\r" + line("001", "QRP", "Q1BCD") + "\r\nEND-OF-LOG:", "", "", "002", "QRP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The program of the previous case still holds its log, so it goes before the folders are
    // removed.
    program.reset();
    std::filesystem::remove_all(logFolder("Q3AAA"));
    std::filesystem::remove_all(logFolder("Q3AAA") + "_2");
    // The day's sequence lives outside the log folders. Without removing it, a case could start
    // from more than the two files it writes, for instance after the one that reaches 1001.
    std::filesystem::remove(daySequence("Q3AAA"));
    std::filesystem::create_directory(logFolder("Q3AAA"));
    writeFile(logFolder("Q3AAA") + "/Q3AAA.cbr", kExampleHeader + c.body);
    writeFile(logFolder("Q3AAA") + "/AGN_QSO.txt", c.journal);
    dialogs.questions.clear();
    // The answer is yes in every case, so a new log in the finished case can only mean that
    // nothing was offered.
    restart(true);
    // An empty question string marks the case in which no question may be asked.
    if (*c.question) {
      ASSERT_EQ(dialogs.questions.size(), 1u);
      EXPECT_EQ(dialogs.questions[0], c.question + cp("Продолжить сегодняшний отчёт?"));
      EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA"));
      // The header is not written again.
      EXPECT_EQ(report(), kExampleHeader + c.body);
    } else {
      EXPECT_TRUE(dialogs.questions.empty());
      EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA") + "_2");
    }
    // In the case past the limit the expected number is empty: the box shows nothing rather than
    // 9999 a second time.
    EXPECT_EQ(f2().Edit9.text(), c.number);
    EXPECT_EQ(f2().Edit10.text(), c.suffix);
  }
}

TEST_F(CarryOnTest, AComposedContactKeepsItsNumberAfterAKill) {
  generate();
  app().selectItem(f2().ListBox1, 1);
  type("q1bcd\r599\r5\rxyz\r599\r\r");
  // Composed and journaled (F2 may have sent its number), then killed.
  type("q1bc\r599\r6\rabc\r599\r");
  // With the focus on Button1 the second contact is composed but not recorded: one more Enter
  // would have put it into the report.
  ASSERT_EQ(focused(), &f2().Button1);
  program.reset();
  restart(true);
  // The report ends at 001, but the journal already holds 002 for the unrecorded contact, so 003
  // comes next.
  EXPECT_EQ(f2().Edit9.text(), "003");
}

TEST_F(CarryOnTest, TheCounterStopsAtTheLimitInsteadOfWrapping) {
  std::filesystem::create_directory(logFolder("Q3AAA"));
  // The last number allowed is already used, so the counter stands at 10000 from the start, one
  // past the limit, and this state means that no number is left.
  writeFile(logFolder("Q3AAA") + "/Q3AAA.cbr", kExampleHeader + "\r" + line("9999", "QRP", "Q1BCD"));
  writeFile(logFolder("Q3AAA") + "/AGN_QSO.txt", "");
  restart(true);
  std::string before = report();
  app().selectItem(f2().ListBox1, 1);
  type("q1bc\r599\r6\rabc\r599\r\r");
  EXPECT_EQ(dialogs.last(), "Serial numbers end at 9999 on one day: no contact can be numbered beyond.");
  // The refused contact leaves no trace in the report, and the counter checked next has not moved
  // on either.
  EXPECT_EQ(report(), before);
  EXPECT_EQ(p().QsoCounter, 10000);
  // Nothing to key either.
  EXPECT_EQ(f2().Edit9.text(), "");
  // Asking for a number directly fails as well, so a caller cannot get round the empty box.
  EXPECT_THROW(f2().takeNumber(), tk::Error);
}

TEST_F(CarryOnTest, AFinishedLogWrittenLastIsNotOfferedAndTheNewLogGoesOnFromTheDay) {
  // All three folders of the day exist, so the next free name is the one ending in _4.
  for (const char* suffix : {"", "_2", "_3"}) {
    std::string folder = logFolder("Q3AAA") + suffix;
    std::filesystem::create_directory(folder);
    writeFile(folder + "/AGN_QSO.txt", "");
  }
  writeFile(logFolder("Q3AAA") + "/Q3AAA.cbr", kExampleHeader + "\r" + line("005", "QRP", "Q1BCD"));
  writeFile(logFolder("Q3AAA") + "_2/Q3AAA.cbr", kExampleHeader + "\r" + line("002", "QRP", "Q1BCD"));
  writeFile(logFolder("Q3AAA") + "_3/Q3AAA.cbr", kExampleHeader + "\r\nEND-OF-LOG:");
  // The log written last is finished: the operator ended the day's work there.
  restart(true);
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA") + "_4");
  // The highest number of the whole day counts, not that of the newest log with contacts: 005 in
  // the first log beats 002 in the second, which gives 006.
  EXPECT_EQ(f2().Edit9.text(), "006");
}

TEST_F(CarryOnTest, ALogRemovedByHandLeavesAGapThatNoNewLogFills) {
  for (const char* suffix : {"_2", "_3"}) {
    std::string folder = logFolder("Q3AAA") + suffix;
    std::filesystem::create_directory(folder);
    writeFile(folder + "/AGN_QSO.txt", "");
    // The character after the underscore picks the number: _2 gets 007 and _3 gets 004, so the
    // newest log is not the one with the highest number.
    writeFile(folder + "/Q3AAA.cbr", kExampleHeader + "\r" + line(suffix[1] == '2' ? "007" : "004", "QRP", "Q1BCD"));
  }
  restart(false);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_TRUE(dialogs.questions[0].starts_with("Continue today's log Q3AAA_04.03.2012_3? ")) << dialogs.questions[0];
  // After the newest, not in the gap before it: the next start finds it newest.
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA") + "_4");
  program.reset();
  // The questions of both starts go into the same list; clearing it lets the size check below
  // count the second start alone.
  dialogs.questions.clear();
  restart(true);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_TRUE(dialogs.questions[0].starts_with("Continue today's log Q3AAA_04.03.2012_4? ")) << dialogs.questions[0];
}

TEST_F(CarryOnTest, ASecondProgramNeverWritesIntoTheLogTheFirstHolds) {
  generate();
  app().selectItem(f2().ListBox1, 1);
  type("q1bcd\r599\r5\rxyz\r599\r\r");
  std::string first = report();
  std::string journal = readFile(logFolder("Q3AAA") + "/AGN_QSO.txt");

  // The second program has its own dialogs but shares the clock, files and platform with the
  // first, so both see the same day and the same folders while their messages stay apart.
  RecordingDialogs dialogs2;
  Program second(tk::Services{dialogs2, clock, files, platform});
  second.app.click(second.Form1.Button1);
  EXPECT_TRUE(dialogs2.questions.empty());
  ASSERT_EQ(dialogs2.shown.size(), 1u);
  EXPECT_EQ(dialogs2.last(),
            "Another Ravnik is working on Q3AAA_04.03.2012; a second log of today goes on from number 002.");
  EXPECT_EQ(second.Form1.Edit6.text(), logFolder("Q3AAA") + "_2");
  EXPECT_EQ(second.Form2.Edit9.text(), "002");
  second.app.selectItem(second.Form2.ListBox1, 1);
  // The keys go straight to the second program, since type() drives the fixture's own one.
  for (char k : std::string("q1bc\r599\r6\rabc\r599\r\r")) second.app.keyPress(*second.app.focused(), k);
  EXPECT_EQ(report(), first);
  EXPECT_EQ(readFile(logFolder("Q3AAA") + "/AGN_QSO.txt"), journal);
  // The second log has its own suffix chain, starting with QRP, but shares the day's numbers: 001
  // went to the first log, so its first contact is 002.
  EXPECT_EQ(readFile(logFolder("Q3AAA") + "_2/Q3AAA.cbr"), kExampleHeader + "\r" + line("002", "QRP", "Q1BC", "006", "ABC"));

  // Nor by name, while either runs.
  RecordingDialogs dialogs3;
  Program third(tk::Services{dialogs3, clock, files, platform});
  tk::Text message;
  // A refusal returns false, puts the reason into message and opens no window, so the same program
  // can try again later.
  EXPECT_FALSE(third.Form1.continueLog(logFolder("Q3AAA"), message));
  EXPECT_EQ(message, "another Ravnik is working in it");
  EXPECT_FALSE(third.Form2.visible());
  // Once the first has gone (as after a crash) its log is free again.
  program.reset();
  EXPECT_TRUE(third.Form1.continueLog(logFolder("Q3AAA"), message));
  EXPECT_EQ(message, "Today's other log: Q3AAA_04.03.2012_2.\r");
  // The first log ends at 001, but the other log of the day has used 002, so the continued log
  // goes on with 003.
  EXPECT_EQ(third.Form2.Edit9.text(), "003");
}

TEST_F(CarryOnTest, ContinuingAFolderByNameAsksNothing) {
  crashAfterThreeContacts();
  start();
  tk::Text message;
  ASSERT_TRUE(f1().continueLog(logFolder("Q3AAA"), message));
  // On success the message carries remarks only, such as another log of the day; here there is
  // nothing to remark on.
  EXPECT_EQ(message, "");
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_TRUE(f2().visible());
  EXPECT_EQ(f1().Edit1.text(), "Q3AAA");
  EXPECT_EQ(f2().Edit9.text(), "004");
  start();
  EXPECT_FALSE(f1().continueLog(dir + "/NOWHERE_04.03.2012", message));
  // The report's name comes from the folder name up to the underscore, so NOWHERE_04.03.2012 is
  // searched for NOWHERE.cbr.
  EXPECT_EQ(message, "there is no report NOWHERE.cbr in it");
}

TEST_F(CarryOnTest, AFolderSpelledInSmallLettersIsCarriedOnByItsOwnNames) {
  std::string folder = dir + "/q3aaa_04.03.2012";
  std::filesystem::create_directory(folder);
  writeFile(folder + "/q3aaa.cbr", kExampleHeader + "\r" + line("001", "QRP", "Q1BCD"));
  writeFile(folder + "/agn_qso.txt", "\rQ1BCD14Tur1 0612 001");
  start();
  tk::Text message;
  ASSERT_TRUE(f1().continueLog(folder, message));
  app().selectItem(f2().ListBox1, 1);
  type("q1bcd\r");
  // The repeat warning shows that the journal was read under its small-letter name, as the call
  // was typed only once in this run.
  EXPECT_TRUE(f2().Edit14.visible());
  type("599\r7\rabc\r599\r\r");
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.last();
  EXPECT_EQ(readFile(folder + "/q3aaa.cbr"),
            kExampleHeader + "\r" + line("001", "QRP", "Q1BCD") + "\r" + line("002", "BCD", "Q1BCD", "007", "ABC"));
  // Where file names are case-sensitive, a write under the usual capitals would start a second
  // report beside the one being continued.
  EXPECT_FALSE(std::filesystem::exists(folder + "/Q3AAA.cbr"));
}

TEST_F(CarryOnTest, AMissingJournalIsMadeAgainAndSaidOnce) {
  crashAfterThreeContacts();
  std::filesystem::remove(logFolder("Q3AAA") + "/AGN_QSO.txt");
  restart(true);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_NE(dialogs.questions[0].find("Its repeat journal is missing: it starts again empty."), std::string::npos);
  // The journal is created again while the log is being taken up, before any contact is typed, and
  // the calls of the three recorded contacts are not put back into it.
  EXPECT_EQ(readFile(logFolder("Q3AAA") + "/AGN_QSO.txt"), "");
  app().selectItem(f2().ListBox1, 1);
  // A call not worked before the crash is used, so the warning for its second entry can only come
  // from the new journal.
  type("q2xyz\r599\r7\rabc\r599\r\r");
  type("q2xyz\r");
  // Journaled again: repeat warnings work for the rest of the run.
  EXPECT_TRUE(f2().Edit14.visible());
  EXPECT_EQ(dialogs.shown.size(), 1u) << dialogs.last();
}

}  // namespace
