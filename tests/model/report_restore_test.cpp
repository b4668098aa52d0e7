// SPDX-License-Identifier: GPL-3.0-or-later
// A report deleted, moved or left without its folder while the program runs:
// it is written again from what the program wrote and read, and no recorded
// contact is lost from the report that is sent.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

using namespace testing_support;

namespace {

std::string crlf(std::string s) {
  std::string r;
  for (char c : s) r += c == '\r' ? std::string("\r\n") : std::string(1, c);
  return r;
}

// The n-th contact of these tests, as the line composes it.
std::string line(int n) {
  const char* calls[] = {"Q1BCD", "Q2CDE", "Q3DEF", "Q4EFG", "Q5FGH"};
  const char* sent[] = {"QRP", "BCD", "CDE", "DEF", "EFG"};
  std::string call = calls[n - 1];
  std::string pad(14 - call.size(), ' ');
  std::string sfx = sent[n - 1];
  return "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 00" + std::to_string(n) + " " + sfx +
         std::string(7 - sfx.size(), ' ') + call + pad + "599 00" + std::to_string(n) + " XYZ";
}

std::string lines(int from, int to) {
  std::string r;
  for (int n = from; n <= to; ++n) r += "\r" + line(n);
  return r;
}

class RestoreTest : public ProgramTest {
 protected:
  void contact(int n) {
    const char* calls[] = {"q1bcd", "q2cde", "q3def", "q4efg", "q5fgh"};
    type(std::string(calls[n - 1]) + "\r599\r" + std::to_string(n) + "\rxyz\r599\r");
    ASSERT_EQ(focused(), &f2().Button1);
    press(Enter);
  }
  void start() {
    generate();
    app().selectItem(f2().ListBox1, 1);
  }
  void openEditor() { app().click(f2().Button2); }
  void finish() {
    openEditor();
    app().click(f3().Button2);
  }
  std::string folder() { return logFolder("Q3AAA"); }
};

// How the report goes missing.
enum class Loss { Deleted, Moved, FolderRenamed, FolderDeleted };

void lose(Loss how, const std::string& report, const std::string& folder) {
  switch (how) {
    case Loss::Deleted:
      std::filesystem::remove(report);
      break;
    case Loss::Moved:
      std::filesystem::rename(report, report + ".moved");
      break;
    case Loss::FolderRenamed:
      std::filesystem::rename(folder, folder + ".moved");
      break;
    case Loss::FolderDeleted:
      std::filesystem::remove_all(folder);
      break;
  }
}

const Loss kLosses[] = {Loss::Deleted, Loss::Moved, Loss::FolderRenamed, Loss::FolderDeleted};

TEST_F(RestoreTest, TheNextContactWritesTheReportAgainWithEveryContactAndSaysSoOnce) {
  for (bool editorSeenFirst : {false, true}) {
    for (Loss how : kLosses) {
      SCOPED_TRACE(std::to_string(static_cast<int>(how)) + (editorSeenFirst ? " editor opened after 001" : ""));
      program.reset();
      std::filesystem::remove_all(folder());
      std::filesystem::remove_all(folder() + ".moved");
      std::filesystem::remove(daySequence("Q3AAA"));
      dialogs.shown.clear();
      start();
      contact(1);
      if (editorSeenFirst) {
        openEditor();
        app().click(f3().Button3);
      }
      contact(2);
      contact(3);
      lose(how, reportPath(), folder());
      dialogs.shown.clear();
      contact(4);
      EXPECT_EQ(report(), kExampleHeader + lines(1, 4));
      // Without its folder the journal record of the fourth, when it is
      // composed, finds it gone first.
      bool withFolder = how == Loss::FolderRenamed || how == Loss::FolderDeleted;
      ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"The report was missing; it was written again with its " +
                                                          std::string(withFolder ? "3" : "4") + " contacts"});
      EXPECT_EQ(dialogs.shown[0].kind, tk::MsgKind::Information);
      // The contact is recorded: the window has moved on.
      EXPECT_EQ(f2().Edit9.text(), "005");
      EXPECT_EQ(f2().Call.text(), "");
      // A folder made again holds the journal as the window read it.
      std::string journal = readFile(folder() + "/AGN_QSO.txt");
      EXPECT_NE(journal.find("Q3DEF"), std::string::npos) << journal;
      // Once: the next contact is appended as ever.
      contact(5);
      EXPECT_EQ(report(), kExampleHeader + lines(1, 5));
      EXPECT_EQ(dialogs.shown.size(), 1u);
      finish();
      EXPECT_EQ(report(), crlf(kExampleHeader + lines(1, 5)) + "\r\nEND-OF-LOG:");
      EXPECT_TRUE(app().terminated());
    }
  }
}

TEST_F(RestoreTest, TheEditorWritesTheReportAgainBeforeItShowsIt) {
  start();
  contact(1);
  contact(2);
  std::filesystem::remove_all(folder());
  openEditor();
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The report was missing; it was written again with its 2 contacts"});
  EXPECT_EQ(f3().Memo1.text(), crlf(kExampleHeader + lines(1, 2)));
  EXPECT_EQ(report(), kExampleHeader + lines(1, 2));
}

// The editor loaded the report before contacts 2 and 3, then the report
// went: the finish adds the two before its end line, where the memo lacked
// them, and the save writes every contact.
TEST_F(RestoreTest, AFinishFromAnOlderTextKeepsTheContactsRecordedSince) {
  for (bool andExit : {false, true}) {
    for (Loss how : kLosses) {
      SCOPED_TRACE(std::to_string(static_cast<int>(how)) + (andExit ? " finish" : " save"));
      program.reset();
      std::filesystem::remove_all(folder());
      std::filesystem::remove_all(folder() + ".moved");
      std::filesystem::remove(daySequence("Q3AAA"));
      dialogs.shown.clear();
      start();
      contact(1);
      openEditor();
      // The operator's own correction of the header stays.
      f3().Memo1.setText(crlf(kExampleHeader + lines(1, 1)) + "\r\nSOAPBOX: kept");
      // Back to the QSO window by a click, the editor left open.
      app().activateByUser(f2());
      contact(2);
      contact(3);
      lose(how, reportPath(), folder());
      dialogs.shown.clear();
      app().click(andExit ? f3().Button2 : f3().Button1);
      std::string text = crlf(kExampleHeader + lines(1, 1)) + "\r\nSOAPBOX: kept" + crlf(lines(2, 3));
      EXPECT_EQ(report(), andExit ? text + "\r\nEND-OF-LOG:" : text);
      EXPECT_EQ(app().terminated(), andExit);
      EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The report \"" + reportPath() +
                                                          "\" was missing. It was written again from the editor's text."});
      if (andExit) continue;
      // The saved text is the report now: it goes on from there.
      std::filesystem::remove(reportPath());
      app().activateByUser(f2());
      contact(4);
      EXPECT_EQ(report(), text + lines(4, 4));
    }
  }
}

// Closed by the window manager with the report gone: it is written again
// before the program ends; a rewrite that fails is shown, and the program
// still ends.
TEST_F(RestoreTest, AWindowManagerCloseWritesAMissingReportAgain) {
  for (bool rewriteFails : {false, true}) {
    SCOPED_TRACE(rewriteFails ? "rewrite fails" : "rewrite");
    program.reset();
    std::filesystem::remove_all(folder());
    std::filesystem::remove(daySequence("Q3AAA"));
    files.faults.clear();
    dialogs.shown.clear();
    start();
    contact(1);
    contact(2);
    std::filesystem::remove(reportPath());
    if (rewriteFails) files.failOn(tk::FileSystem::Op::Create, ENOSPC, ".saving");
    dialogs.shown.clear();
    app().closeRequest(f2());
    EXPECT_TRUE(app().terminated());
    if (rewriteFails) {
      EXPECT_FALSE(std::filesystem::exists(reportPath()));
      EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Disk full."});
    } else {
      EXPECT_EQ(report(), kExampleHeader + lines(1, 2));
      EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The report was missing; it was written again with its 2 contacts"});
    }
  }
}

// A report that is there but cannot be appended to is never replaced.
TEST_F(RestoreTest, AReportThatIsThereIsNeverWrittenOver) {
  start();
  contact(1);
  files.failOn(tk::FileSystem::Op::Append, ENOENT, ".cbr");
  type("q2cde\r599\r2\rxyz\r599\r");
  press(Enter);
  EXPECT_EQ(dialogs.last(), "File not found.");
  EXPECT_EQ(report(), kExampleHeader + lines(1, 1));
  EXPECT_EQ(f2().Edit9.text(), "002");
  press(Enter);
  EXPECT_EQ(report(), kExampleHeader + lines(1, 2));
}

// Carried on after a restart: the lines read then are written again too.
TEST_F(RestoreTest, ALogCarriedOnIsWrittenAgainWithTheLinesItRead) {
  start();
  contact(1);
  contact(2);
  program.reset();
  ProgramTest::start();
  app().click(f1().Button1);  // Yes: carry on
  ASSERT_EQ(dialogs.questions.size(), 1u);
  app().selectItem(f2().ListBox1, 1);
  ASSERT_EQ(f2().Edit9.text(), "003");
  std::filesystem::remove(reportPath());
  dialogs.shown.clear();
  contact(3);
  EXPECT_EQ(report(), kExampleHeader + lines(1, 3));
  EXPECT_EQ(dialogs.last(), "The report was missing; it was written again with its 3 contacts");
}

// The journal alone deleted while the log goes on: made again at the next
// record from what this run read and wrote, said once, and the repeat
// warnings go on from it.
TEST_F(RestoreTest, AJournalDeletedWhileRunningIsWrittenAgainAtOnce) {
  start();
  contact(1);
  contact(2);
  contact(3);
  const std::string journalPath = folder() + "/AGN_QSO.txt";
  const std::string before = readFile(journalPath);
  std::filesystem::remove(journalPath);
  dialogs.shown.clear();
  contact(4);
  ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"The repeat journal was missing; it was written again with its 3 records"});
  EXPECT_EQ(dialogs.shown[0].kind, tk::MsgKind::Information);
  EXPECT_EQ(report(), kExampleHeader + lines(1, 4));
  const std::string after = readFile(journalPath);
  EXPECT_TRUE(after.starts_with(before)) << after;
  EXPECT_NE(after.find("Q4EFG", before.size()), std::string::npos) << after;
  // A repeat of the first contact is still caught.
  type("q1bcd\r");
  EXPECT_TRUE(f2().Edit14.visible());
  EXPECT_EQ(f2().Edit14.text(), cp("Agn QSO(Повтор)"));
  f2().Call.setText("");
  f2().Call.setFocus();
  dialogs.shown.clear();
  contact(5);
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text;
  EXPECT_NE(readFile(journalPath).find("Q5FGH"), std::string::npos);
}

}  // namespace

TEST(ReportRecordTest, CountsTheLinesThatStartWithQso) {
  const struct {
    const char* bytes;
    int contacts;
  } cases[] = {{"", 0},
               {"QSO:", 1},
               {"QSO: a\rQSO: b", 2},
               {"START\r\nQSO: a\r\n\r\nQSO: b\r\n", 2},
               {"X\n\rQSO: a\nQSO: b\r", 2},
               {" QSO: a\raQSO: b\rQSO", 0}};
  for (const auto& c : cases) {
    ReportRecord record;
    record.reset(c.bytes);
    EXPECT_EQ(record.contacts(), c.contacts) << c.bytes;
    record.appendLine("QSO: added");
    EXPECT_EQ(record.contacts(), c.contacts + 1) << c.bytes;
  }
}

TEST(ReportRecordTest, SharedBytesKeepWhatTheyWereWhenLinesFollowOrTheRecordIsReset) {
  ReportRecord record;
  record.reset("START\rQSO: a");
  std::shared_ptr<const std::string> shared = record.share();
  const size_t loaded = shared->size();
  for (int i = 0; i < 1000; ++i) record.appendLine("QSO: " + std::to_string(i));
  EXPECT_EQ(std::string_view(*shared).substr(0, loaded), "START\rQSO: a");
  EXPECT_EQ(record.linesAfter(loaded).size(), 1000u);
  record.reset("other");
  EXPECT_EQ(std::string_view(*shared).substr(0, loaded), "START\rQSO: a");
  EXPECT_EQ(record.bytes(), "other");
}
