// SPDX-License-Identifier: GPL-3.0-or-later
// The log window: rows read from the report, corrections and deletes written
// back exactly, the journal and the QSO window following.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "logtable/log_window.h"
#include "qso/exchange.h"
#include "tour/tour_window.h"

using namespace testing_support;
using namespace logtable;

namespace {

std::string line(const std::string& band, const std::string& number, const std::string& sentSuffix,
                 const std::string& call, const std::string& rxRst = "599", const std::string& rxNumber = "005",
                 const std::string& rxSuffix = "XYZ", const std::string& sentRst = "599") {
  qso::LineFields f{band, "2012-03-04", "0612", "Q3AAA", sentRst, number, sentSuffix, call, rxRst, rxNumber, rxSuffix};
  return qso::composeLine(f);
}

std::string crlf(const std::string& s) {
  std::string r;
  for (char c : s) r += c == '\r' ? std::string("\r\n") : std::string(1, c);
  return r;
}

struct CountingWatcher : LogWindow::Watcher {
  int resets = 0, appended = 0, removed = 0, changed = 0;
  void endReset() override { ++resets; }
  void beginAppend(size_t first, size_t last) override { appended += static_cast<int>(last - first + 1); }
  void endRemove() override { ++removed; }
  void rowChanged(size_t) override { ++changed; }
};

class LogWindowTest : public ProgramTest {
 protected:
  // Three contacts on 14000 in the first tour: Q1BCD 001, Q1BC 002, R2DEFG 003.
  void threeContacts(int band = 1) {
    generate();
    app().selectItem(f2().ListBox1, band);
    for (const char* call : {"q1bcd", "q1bc", "r2defg"}) type(std::string(call) + "\r599\r5\rxyz\r599\r\r");
  }
  LogWindow& log() { return p().logWindow; }
  void open() {
    ASSERT_TRUE(app().functionKey(f2(), 11));
    ASSERT_TRUE(log().visible());
  }
  std::string journal() { return readFile(logFolder("Q3AAA") + "/AGN_QSO.txt"); }
  std::string bak() { return readFile(reportPath() + ".bak"); }
};

TEST_F(LogWindowTest, RowsAreTheReportsContactsInTheirColumns) {
  threeContacts();
  open();
  ASSERT_EQ(log().rows().size(), 3u);
  const auto& r = log().rows()[2];
  std::array<std::string, kColumns> want = {"003", "0612", "14000", "R2DEFG", "599", "005", "XYZ", "599", "BC"};
  EXPECT_EQ(r.cells, want);
  EXPECT_EQ(r.line, 12);
  EXPECT_TRUE(r.composed);
  // F11 again, and Esc, close it; the focus stayed in the QSO window all along.
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_TRUE(app().functionKey(f2(), 11));
  EXPECT_FALSE(log().visible());
  open();
  EXPECT_TRUE(app().escapeKey(log()));
  EXPECT_FALSE(log().visible());
  EXPECT_EQ(app().activeForm(), &f2());
  EXPECT_EQ(focused(), &f2().Call);
}

// Each editable column of the newest line: the line is the composer's for
// the new value, every other byte stays, the old report is the .bak.
TEST_F(LogWindowTest, EachEditableColumnRewritesOnlyItsLine) {
  struct Case {
    Column column;
    std::string typed;
    std::string shown;
    std::string line;
  };
  const Case cases[] = {
      {Call, "q1xyz", "Q1XYZ", line("14000", "003", "BC", "Q1XYZ")},
      {Call, "Q1BCD/P", "Q1BCD/P", line("14000", "003", "BC", "Q1BCD/P")},
      {RxRst, "579", "579", line("14000", "003", "BC", "R2DEFG", "579")},
      {RxNumber, "17", "017", line("14000", "003", "BC", "R2DEFG", "599", "017")},
      {RxNumber, "1234", "1234", line("14000", "003", "BC", "R2DEFG", "599", "1234")},
      {RxSuffix, "abc", "ABC", line("14000", "003", "BC", "R2DEFG", "599", "005", "ABC")},
      {SentRst, "589", "589", line("14000", "003", "BC", "R2DEFG", "599", "005", "XYZ", "589")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    threeContacts();
    open();
    std::string before = report();
    size_t at = before.rfind('\r') + 1;
    EXPECT_EQ(log().edit(2, c.column, c.typed), "");
    EXPECT_EQ(report(), before.substr(0, at) + c.line);
    EXPECT_EQ(bak(), before);
    EXPECT_EQ(log().rows()[2].cells[c.column], c.shown);
    regenerate();
    program.reset();
    std::filesystem::remove_all(logFolder("Q3AAA"));
  }
}

TEST_F(LogWindowTest, CallsignEditIsExactAndTheJournalFollows) {
  threeContacts();
  open();
  std::string before = report();
  ASSERT_EQ(log().edit(1, Call, "q1xyz"), "");
  // Golden bytes of the corrected line, in the middle of the report.
  std::string fixed = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 BCD    Q1XYZ         599 005 XYZ";
  std::string old = line("14000", "002", "BCD", "Q1BC");
  ASSERT_NE(before.find(old), std::string::npos);
  std::string want = before;
  want.replace(want.find(old), old.size(), fixed);
  EXPECT_EQ(report(), want);
  EXPECT_EQ(journal(), "\rQ1BCD14Tur1 0612 001\rQ1XYZ14Tur1 0612 002\rR2DEFG14Tur1 0612 003");
  // The repeat warning follows: the corrected station is a repeat, the
  // busted one no more.
  type("q1xyz\r");
  EXPECT_TRUE(f2().Edit14.visible());
  f2().Call.setFocus();
  for (tk::Edit* box : {&f2().Call, &f2().Edit4}) box->setText("");
  f2().Call.setFocus();
  type("q1bc\r");
  EXPECT_FALSE(f2().Edit14.visible());
}

// The band changed between composing and recording: the journal holds the
// contact's number on both bands, and a corrected callsign reaches both, or
// the busted call stays a repeat on the first band.
TEST_F(LogWindowTest, ACallsignEditReachesTheRecordOfTheBandItWasFirstComposedOn) {
  generate();
  app().selectItem(f2().ListBox1, 1);
  type("q1bcd\r599\r5\rxyz\r599\r");
  ASSERT_EQ(journal(), "\rQ1BCD14Tur1 0612 001");
  app().selectItem(f2().ListBox1, 0);
  f2().Edit8.setFocus();
  type("\r\r");
  ASSERT_EQ(journal(), "\rQ1BCD14Tur1 0612 001\rQ1BCD7Tur1 0612 001");
  ASSERT_EQ(report().substr(report().rfind('\r') + 1), line("7000", "001", "QRP", "Q1BCD"));
  open();
  ASSERT_EQ(log().edit(0, Call, "q1xyz"), "");
  EXPECT_EQ(journal(), "\rQ1XYZ14Tur1 0612 001\rQ1XYZ7Tur1 0612 001");
  EXPECT_FALSE(journal::worked(journal(), "Q1BCD", "14", "Tur1"));
}

TEST_F(LogWindowTest, TheTourWindowFollowsAnEdit) {
  threeContacts();
  app().functionKey(f2(), 12);
  open();
  ASSERT_EQ(log().edit(0, Call, "Q9ZZZ"), "");
  std::string calls = p().tourWindow.log().calls();
  EXPECT_NE(calls.find("Q9ZZZ\n"), std::string::npos);
  EXPECT_EQ(calls.find("Q1BCD\n"), std::string::npos);
  ASSERT_EQ(log().remove(0), "");
  EXPECT_EQ(p().tourWindow.log().calls().find("Q9ZZZ\n"), std::string::npos);
  EXPECT_EQ(p().tourWindow.counts[1][0]->caption(), "2");
}

TEST_F(LogWindowTest, ABaseLineOn7000KeepsItsTwoBlankPrefix) {
  generate();
  app().selectItem(f2().ListBox1, 0);
  // An empty sent suffix: the 7000 base line.
  f2().Edit10.setText("");
  type("q1bcd\r599\r5\rxyz\r599\r\r");
  open();
  std::string before = report();
  ASSERT_EQ(log().rows()[0].cells[Band], "7000");
  ASSERT_EQ(log().edit(0, RxSuffix, "qrp"), "");
  EXPECT_EQ(report(), before.substr(0, before.rfind('\r') + 1) +
                          "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD         599 005 QRP");
}

TEST_F(LogWindowTest, AReportSavedFromTheEditorKeepsItsCrLf) {
  threeContacts();
  app().click(f2().Button2);
  app().click(f3().Button1);
  app().click(f3().Button3);
  // One more after the save: a lone CR before it.
  type("s5abc\r599\r9\rqrp\r599\r\r");
  std::string before = report();
  ASSERT_EQ(before, crlf(kExampleHeader + "\r" + line("14000", "001", "QRP", "Q1BCD") + "\r" +
                         line("14000", "002", "BCD", "Q1BC") + "\r" + line("14000", "003", "BC", "R2DEFG")) +
                        "\r" + line("14000", "004", "DEFG", "S5ABC", "599", "009", "QRP"));
  open();
  ASSERT_EQ(log().rows().size(), 4u);
  ASSERT_EQ(log().edit(1, RxNumber, "8"), "");
  std::string want = before;
  std::string old = line("14000", "002", "BCD", "Q1BC");
  want.replace(want.find(old), old.size(), line("14000", "002", "BCD", "Q1BC", "599", "008"));
  EXPECT_EQ(report(), want);
  ASSERT_EQ(log().remove(2), "");
  old = "\r\n" + line("14000", "003", "BC", "R2DEFG");
  want.erase(want.find(old), old.size());
  EXPECT_EQ(report(), want);
  EXPECT_EQ(log().rows()[2].cells[Call], "S5ABC");
  EXPECT_EQ(log().rows()[2].line, 12);
}

TEST_F(LogWindowTest, EndOfLogStaysWhereItIs) {
  threeContacts();
  std::string before = report() + "\r\nEND-OF-LOG:\r\n";
  writeFile(reportPath(), before);
  open();
  ASSERT_EQ(log().rows().size(), 3u);
  ASSERT_EQ(log().edit(0, Call, "Q1BCE"), "");
  std::string want = before;
  std::string old = line("14000", "001", "QRP", "Q1BCD");
  want.replace(want.find(old), old.size(), line("14000", "001", "QRP", "Q1BCE"));
  EXPECT_EQ(report(), want);
  ASSERT_EQ(log().remove(2), "");
  old = "\r" + line("14000", "003", "BC", "R2DEFG");
  want.erase(want.find(old), old.size());
  EXPECT_EQ(report(), want);
}

TEST_F(LogWindowTest, InvalidValuesAreRefusedAndNothingIsWritten) {
  struct Case {
    Column column;
    std::string typed;
    std::string why;
  };
  const Case cases[] = {
      {Call, "Q1-BC", "Callsign \"Q1-BC\": letters and digits, parts joined by \"/\". Nothing written."},
      {Call, "QBC", "Callsign \"QBC\": letters and digits, parts joined by \"/\". Nothing written."},
      {Call, "", "Callsign \"\": letters and digits, parts joined by \"/\". Nothing written."},
      {RxRst, "59", "RST \"59\": three digits. Nothing written."},
      {SentRst, "5a9", "RST \"5a9\": three digits. Nothing written."},
      {RxNumber, "0", "Number \"0\": a whole number from 1 to 9999. Nothing written."},
      {RxNumber, "10000", "Number \"10000\": a whole number from 1 to 9999. Nothing written."},
      {RxSuffix, "X Y", "Suffix \"X Y\": up to 8 letters, digits or \"/\". Nothing written."},
      {SentNumber, "004", "Sent nr went over the air and stays as it is. Nothing written."},
      {Ut, "0613", "UT went over the air and stays as it is. Nothing written."},
      {Band, "7000", "Band went over the air and stays as it is. Nothing written."},
      {SentSuffix, "ABC", "Sfx sent went over the air and stays as it is. Nothing written."},
  };
  threeContacts();
  open();
  std::string before = report(), journalBefore = journal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(log().edit(0, c.column, c.typed), c.why);
    EXPECT_EQ(report(), before);
    EXPECT_EQ(journal(), journalBefore);
    EXPECT_FALSE(std::filesystem::exists(reportPath() + ".bak"));
  }
  EXPECT_FALSE(editable(SentNumber) || editable(Ut) || editable(Band) || editable(SentSuffix));
}

TEST_F(LogWindowTest, DeleteKeepsTheNumberTakenForCarryingOn) {
  threeContacts();
  open();
  EXPECT_EQ(log().deleteQuestion(2), "Delete the contact 003 with R2DEFG at 0612? Its number 003 is not sent again.");
  ASSERT_EQ(log().remove(2), "");
  EXPECT_EQ(report(), kExampleHeader + "\r" + line("14000", "001", "QRP", "Q1BCD") + "\r" +
                          line("14000", "002", "BCD", "Q1BC"));
  EXPECT_EQ(journal(), "\rQ1BCD14Tur1 0612 001\rQ1BC14Tur1 0612 002\rdeleted 0612 003");
  EXPECT_EQ(f2().Edit9.text(), "004");
  // The deleted station is no repeat any more.
  type("r2defg\r");
  EXPECT_FALSE(f2().Edit14.visible());
  // The day's sequence holds it too; without that file the journal alone
  // still keeps it taken.
  std::string sequence = f1().sequencePath().text();
  ASSERT_FALSE(sequence.empty());
  for (bool keepSequence : {true, false}) {
    SCOPED_TRACE(keepSequence ? "with the day's sequence" : "without it");
    program.reset();
    if (!keepSequence) std::filesystem::remove(sequence);
    start();
    tk::Text message;
    ASSERT_TRUE(f1().continueLog(logFolder("Q3AAA"), message));
    EXPECT_EQ(f2().Edit9.text(), "004");
  }
}

TEST_F(LogWindowTest, CorrectingTheNewestCallsignCorrectsTheSuffixToSend) {
  threeContacts();
  open();
  ASSERT_EQ(f2().Edit10.text(), "DEFG");
  // An older contact: its suffix went out with the next one already.
  ASSERT_EQ(log().edit(1, Call, "Q1BCX"), "");
  EXPECT_EQ(f2().Edit10.text(), "DEFG");
  ASSERT_EQ(log().edit(2, Call, "R2DEF"), "");
  EXPECT_EQ(f2().Edit10.text(), "DEF");
  type("s5abc\r599\r9\rqrp\r599\r\r");
  EXPECT_EQ(report().substr(report().rfind('\r') + 1), line("14000", "004", "DEF", "S5ABC", "599", "009", "QRP"));
  // A suffix the operator typed over stays.
  f2().Edit10.setText("QRP");
  ASSERT_EQ(log().edit(3, Call, "S5ABD"), "");
  EXPECT_EQ(f2().Edit10.text(), "QRP");
}

TEST_F(LogWindowTest, TheEditorsUnsavedTextRefusesEditsAndAnEditReloadsIt) {
  threeContacts();
  app().click(f2().Button2);
  open();
  f3().Memo1.setText(f3().Memo1.text() + "\r\nmy note");
  std::string before = report();
  EXPECT_EQ(log().edit(0, Call, "Q1XYZ"), "Save or hide the report editor first.");
  EXPECT_EQ(log().remove(0), "Save or hide the report editor first.");
  EXPECT_EQ(report(), before);
  app().click(f3().Button1);
  app().click(f3().Button1);
  ASSERT_EQ(log().rows().size(), 3u);
  // The editor shows the report with the corrected line.
  EXPECT_EQ(log().edit(0, Call, "Q1XYZ"), "");
  EXPECT_EQ(f3().Memo1.text(), report());
  EXPECT_NE(report().find("Q1XYZ"), std::string::npos);
  // A save after that is the operator's own, over the corrected report.
  app().click(f3().Button1);
  EXPECT_TRUE(dialogs.shown.empty() || dialogs.shown.back().kind != tk::MsgKind::Error);
}

TEST_F(LogWindowTest, AContactRecordedWhileOpenAppearsAtOnce) {
  threeContacts();
  CountingWatcher w;
  log().watch(&w);
  open();
  type("s5abc\r599\r9\rqrp\r599\r\r");
  ASSERT_EQ(log().rows().size(), 4u);
  EXPECT_EQ(w.appended, 1);
  EXPECT_EQ(log().rows()[3].cells[Call], "S5ABC");
  ASSERT_EQ(log().edit(3, RxRst, "449"), "");
  EXPECT_EQ(w.changed, 1);
  ASSERT_EQ(log().remove(0), "");
  EXPECT_EQ(w.removed, 1);
  // The rows after the deleted one still point at their lines.
  type("t6abc\r599\r9\rqrp\r599\r\r");
  ASSERT_EQ(log().rows().size(), 4u);
  for (const auto& r : log().rows())
    EXPECT_EQ(log().report().substr(r.begin, 4), "QSO:");
  EXPECT_EQ(log().rows()[3].cells[Call], "T6ABC");
  log().watch(nullptr);
}

TEST_F(LogWindowTest, AFailedWriteLeavesTheReportAndSaysSo) {
  threeContacts();
  open();
  std::string before = report();
  files.failOn(tk::FileSystem::Op::Rename, ENOSPC);
  EXPECT_THROW(log().edit(0, Call, "Q1XYZ"), tk::Error);
  EXPECT_EQ(report(), before);
  EXPECT_EQ(log().rows()[0].cells[Call], "Q1BCD");
}

// A report the log window cannot write leaves the journal as it was too:
// the two never disagree.
TEST_F(LogWindowTest, AFailedReportWriteLeavesTheJournal) {
  threeContacts();
  open();
  const std::string report0 = report(), journal0 = journal();
  files.failOn(tk::FileSystem::Op::Rename, ENOSPC, ".cbr");
  EXPECT_THROW(log().edit(1, Call, "Q1XYZ"), tk::Error);
  EXPECT_EQ(report(), report0);
  EXPECT_EQ(journal(), journal0);
  files.failOn(tk::FileSystem::Op::Rename, ENOSPC, ".cbr");
  EXPECT_THROW(log().remove(1), tk::Error);
  EXPECT_EQ(report(), report0);
  EXPECT_EQ(journal(), journal0);
}

// A journal deleted behind the program's back is written again, from what
// this run knows, before a callsign edit or a delete changes it: the old
// callsign or the deleted contact does not come back with the next record,
// and no other record is lost.
struct MissingJournalCase {
  bool removing;
  std::string journal;
};

class MissingJournalTest : public LogWindowTest, public ::testing::WithParamInterface<MissingJournalCase> {};

TEST_P(MissingJournalTest, IsWrittenAgainBeforeTheEditChangesIt) {
  const MissingJournalCase& c = GetParam();
  threeContacts();
  open();
  std::filesystem::remove(logFolder("Q3AAA") + "/AGN_QSO.txt");
  ASSERT_EQ(c.removing ? log().remove(1) : log().edit(1, Call, "Q1XYZ"), "");
  EXPECT_EQ(journal(), c.journal);
  EXPECT_EQ(dialogs.shown.back().text, "The repeat journal was missing; it was written again with its 3 records");
  type("s5abc\r599\r9\rqrp\r599\r\r");
  EXPECT_EQ(journal(), c.journal + "\rS5ABC14Tur1 0612 004");
}

INSTANTIATE_TEST_SUITE_P(
    LogWindow, MissingJournalTest,
    ::testing::Values(
        MissingJournalCase{false, "\rQ1BCD14Tur1 0612 001\rQ1XYZ14Tur1 0612 002\rR2DEFG14Tur1 0612 003"},
        MissingJournalCase{true, "\rQ1BCD14Tur1 0612 001\rdeleted 0612 002\rR2DEFG14Tur1 0612 003"}),
    [](const ::testing::TestParamInfo<MissingJournalCase>& i) { return i.param.removing ? "Delete" : "CallsignEdit"; });

TEST_F(LogWindowTest, AReportThatGoesMissingIsWrittenAgainWithTheCorrection) {
  threeContacts();
  open();
  ASSERT_EQ(log().edit(0, Call, "Q1XYZ"), "");
  ASSERT_EQ(log().remove(2), "");
  std::string corrected = report();
  std::filesystem::remove(reportPath());
  type("s5abc\r599\r9\rqrp\r599\r\r");
  EXPECT_EQ(report(), corrected + "\r" + line("14000", "004", "DEFG", "S5ABC", "599", "009", "QRP"));
}

TEST_F(LogWindowTest, ADeleteOfAMissingReportWritesItAgainFirstAndKeepsEveryOtherContact) {
  threeContacts();
  open();
  log().watch(nullptr);
  // Recorded while the table was hidden: the table has not read it.
  app().functionKey(f2(), 11);
  type("s5abc\r599\r9\rqrp\r599\r\r");
  std::string before = report();
  std::filesystem::remove(reportPath());
  app().functionKey(f2(), 11);
  ASSERT_EQ(log().rows().size(), 3u);
  ASSERT_EQ(log().remove(1), "");
  std::string old = "\r" + line("14000", "002", "BCD", "Q1BC");
  std::string want = before;
  want.erase(want.find(old), old.size());
  EXPECT_EQ(report(), want);
  EXPECT_EQ(dialogs.shown.back().text, "The report was missing; it was written again with its 4 contacts");
}

TEST_F(LogWindowTest, ARowThatNoLongerHoldsTheLineShownIsLeftAlone) {
  threeContacts();
  open();
  // The editor's save takes the first contact out behind the table's back.
  std::string changed = report();
  std::string first = "\r" + line("14000", "001", "QRP", "Q1BCD");
  changed.erase(changed.find(first), first.size());
  writeFile(reportPath() + ".new", changed);
  std::filesystem::rename(reportPath() + ".new", reportPath());
  EXPECT_EQ(log().remove(0), "The report changed meanwhile: the table shows it now. Nothing deleted.");
  EXPECT_EQ(report(), changed);
  EXPECT_EQ(log().rows()[0].cells[Call], "Q1BC");
}

TEST(LogJournal, RecordsOfTheContactFollowAndNoOther) {
  std::string j = "\rQ1BC7Tur1 0612 001\rQ1BCD14Tur1 0612 002\rQ1BC14Tur2 0640 002\rQ1BC14Tur2 0640 002\rQQ1BC14 0801 003";
  EXPECT_EQ(renamedInJournal(j, "002", "Q1BC", "Q1XY"),
            "\rQ1BC7Tur1 0612 001\rQ1BCD14Tur1 0612 002\rQ1XY14Tur2 0640 002\rQ1XY14Tur2 0640 002\rQQ1BC14 0801 003");
  // Either band's record of the number: a callsign ending in a digit ("Q1BC1"
  // on 14) is not taken for the one without it.
  std::string bands = "\rQ1BC14 0612 004\rQ1BC7Tur2 0613 004\rQ1BC114 0613 004\rQ1BC17 0613 004\rQ1BC4 0613 004";
  EXPECT_EQ(renamedInJournal(bands, "4", "Q1BC", "Q1XY"),
            "\rQ1XY14 0612 004\rQ1XY7Tur2 0613 004\rQ1BC114 0613 004\rQ1BC17 0613 004\rQ1BC4 0613 004");
  EXPECT_EQ(renamedInJournal(bands, "4", "Q1BC1", "Q1XY"),
            "\rQ1BC14 0612 004\rQ1BC7Tur2 0613 004\rQ1XY14 0613 004\rQ1XY7 0613 004\rQ1BC4 0613 004");
  EXPECT_EQ(deletedInJournal(j, "002"),
            "\rQ1BC7Tur1 0612 001\rdeleted 0612 002\rdeleted 0640 002\rdeleted 0640 002\rQQ1BC14 0801 003");
  EXPECT_EQ(journal::highestNumber(deletedInJournal(j, "003")), 3);
  // A line changed by hand may carry the number without its zeros: the
  // records of the same number follow all the same.
  EXPECT_EQ(deletedInJournal(j, "2"), deletedInJournal(j, "002"));
  EXPECT_EQ(renamedInJournal(j, "0002", "Q1BC", "Q1XY"), renamedInJournal(j, "002", "Q1BC", "Q1XY"));
  EXPECT_EQ(deletedInJournal(j, "02x"), j);
  EXPECT_FALSE(journal::worked(deletedInJournal(j, "003"), "QQ1BC", "14", ""));
}

}  // namespace
