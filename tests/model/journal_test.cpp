// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "harness.h"
#include "journal/repeat.h"

using namespace testing_support;

namespace {

// Tests the repeat journal AGN_QSO.txt at three levels: contacts typed into a running program,
// marks taken on real files, and the journal functions called on plain text. In the program, a
// typed contact appends its record on the way to Button1, and Enter there records the contact and
// returns the focus to Call. Entering Call reads the journal into Edit12, and the key that ends
// the callsign checks it against that text and sets Edit14. A test that changes the file therefore
// enters Call again before looking at either box. A record needs a band, so band() comes before
// contact().
const std::string kExampleJournal = "\rQ1BCD7Tur1 0612 001\rQ1BC7Tur1 0615 002\rQ1BCDE14Tur2 0641 003";

// Apart from the two that locate and read the journal, the helpers go through the program pointer,
// which is null until generate() has run.
class JournalTest : public ProgramTest {
 protected:
  std::string journalPath() { return logFolder("Q3AAA") + "/AGN_QSO.txt"; }
  // A file that cannot be opened also reads as "", so an empty result does not prove that the
  // journal exists.
  std::string journal() { return readFile(journalPath()); }
  // Sets the local time (offset 4) and lets the clock tick.
  void at(int hour, int minute) {
    // The date stays as it was because logFolder() expects 04.03.2012 in the folder name. UT is
    // four hours behind: 10:41 local becomes 0641, which belongs to Tur2.
    clock.time.hour = hour;
    clock.time.minute = minute;
    app().tick(f2().Timer1);
  }
  void band(int index) { app().selectItem(f2().ListBox1, index); }
  // Back into Call, which reads the journal again.
  void enterCall() {
    // Leaves Call first, so that the next line is a real entry even when Call already had the
    // focus.
    app().focusByUser(f2().Edit4, false);
    app().focusByUser(f2().Call, false);
  }
  // Types the callsign and four more fields, each ended by Enter. The assertion makes sure that
  // the last Enter goes to the button; if it fails, it ends this helper but not the calling test.
  void contact(const std::string& call) {
    type(call + "\r599\r5\rxyz\r599\r");
    ASSERT_EQ(focused(), &f2().Button1);
    press(Enter);
  }
};

TEST_F(JournalTest, ThreeContactsOfTheExampleMakeA61ByteJournal) {
  generate();
  band(0);
  at(10, 12);
  contact("q1bcd");
  at(10, 15);
  contact("Q1BC");
  band(1);
  at(10, 41);
  contact("Q1BCDE");
  EXPECT_EQ(journal(), kExampleJournal);
  // The records take 20, 19 and 22 bytes, each counted with its leading carriage return and
  // without any terminator at the end.
  EXPECT_EQ(journal().size(), 61u);
  // Recording put the focus back into Call, which read the whole journal.
  EXPECT_EQ(f2().Edit12.text(), kExampleJournal);
  EXPECT_TRUE(dialogs.shown.empty());
}

// Callsign, band and tour must all belong to one record. A plain search of the text would go wrong
// on these rows: Q1BC7Tur1 is also the tail of QQ1BC7Tur1, and an empty callsign leaves 7Tur1,
// which occurs inside a record.
TEST_F(JournalTest, RepeatCheckMatchesWholeRecordsOfTheSameBandAndTour) {
  struct Case {
    std::string journal, call;
    int band, hour, minute;
    // Both keys end the callsign and run the check, but Space puts the indicator in parentheses.
    char key;
    std::string indicator;  // empty: not flagged
    // Callsign in capitals, then band and tour. For q1bc on band 7, 10:20 local is 0620 UT, giving
    // Q1BC7Tur1; at 12:30 no tour applies, and just Q1BC7 is left.
    std::string repeatKey;
  } cases[] = {
      {kExampleJournal, "Q1BC", 0, 10, 20, Enter, "Agn QSO(Повтор)", "Q1BC7Tur1"},
      {kExampleJournal, "Q1BC", 0, 10, 20, Space, "(Agn QSO(Повтор))", "Q1BC7Tur1"},
      {kExampleJournal, "q1bc", 0, 10, 20, Enter, "Agn QSO(Повтор)", "Q1BC7Tur1"},
      {kExampleJournal, "Q1BCD", 1, 10, 50, Enter, "", "Q1BCD14Tur2"},
      {kExampleJournal, "Q1BC", 1, 10, 20, Enter, "", "Q1BC14Tur1"},
      {kExampleJournal, "Q1BC", 0, 10, 40, Enter, "", "Q1BC7Tur2"},
      {kExampleJournal, "Q1BCDE", 1, 10, 59, Space, "(Agn QSO(Повтор))", "Q1BCDE14Tur2"},
      // Outside every tour the callsign matches on its band in any tour.
      {kExampleJournal, "Q1BC", 0, 12, 30, Enter, "Agn QSO(Повтор)", "Q1BC7"},
      {kExampleJournal, "Q1BC", 1, 12, 30, Enter, "", "Q1BC14"},
      {"\rQ1BC7 0830 004", "Q1BC", 0, 12, 31, Enter, "Agn QSO(Повтор)", "Q1BC7"},
      {"\rQ1BC7 0830 004", "Q1BC", 0, 10, 20, Enter, "", "Q1BC7Tur1"},
      // A station never worked is never flagged.
      {"\rQQ1BC7Tur1 0612 001", "Q1BC", 0, 10, 20, Enter, "", "Q1BC7Tur1"},
      {"\rQ1BC7Tur1 0612 001", "Q1B", 0, 10, 20, Enter, "", "Q1B7Tur1"},
      {"\rQ1BCD7Tur1 0612 001\rQ1BC7Tur1 0615 002", "001Q1BC", 0, 10, 20, Enter, "", "001Q1BC7Tur1"},
      {"\rQ1BC7Tur1 0612 001", "", 0, 10, 20, Enter, "", "7Tur1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call + " key " + std::to_string(c.key) + " at " + std::to_string(c.hour) + ":" +
                 std::to_string(c.minute));
    regenerate();
    // Has to follow regenerate(), which deletes the folder and makes it again, and precede
    // enterCall(), which loads this text into the box.
    writeFile(journalPath(), c.journal);
    band(c.band);
    at(c.hour, c.minute);
    enterCall();
    type(c.call);
    press(c.key);
    EXPECT_EQ(f2().Edit13.text(), c.repeatKey);
    EXPECT_EQ(f2().Edit14.visible(), !c.indicator.empty());
    // The expected text is UTF-8 in this source, so cp() converts it to the program's own encoding
    // before the comparison.
    EXPECT_EQ(f2().Edit14.text(), cp(c.indicator.c_str()));
  }
}

TEST_F(JournalTest, ContactJournaledButNeverRecordedIsFlaggedLater) {
  generate();
  band(0);
  type("q1bcd\r599\r5\rxyz\r599\r");
  ASSERT_EQ(focused(), &f2().Button1);
  // The record is in the file although Button1 was never pressed, which is why the callsign counts
  // as worked below.
  EXPECT_EQ(journal(), "\rQ1BCD7Tur1 0612 001");
  // Not recorded: the operator clears the callsign and starts again.
  f2().Call.setText("");
  enterCall();
  type("Q1BCD\r");
  EXPECT_TRUE(f2().Edit14.visible());
  EXPECT_EQ(f2().Edit14.text(), cp("Agn QSO(Повтор)"));
  // Entering Call again hides and empties the indicator.
  enterCall();
  EXPECT_FALSE(f2().Edit14.visible());
  EXPECT_EQ(f2().Edit14.text(), "");
}

// The typed contact enters Edit11 once, the click enters it again, and of the two keys sent there
// just one adds a record. The number stays 001 throughout because nothing was recorded.
TEST_F(JournalTest, EachEntryIntoTheLineBoxAndEachEnterThereAppendsARecord) {
  generate();
  band(1);
  type("q1bcd\r599\r5\rxyz\r599\r");
  app().focusByUser(f2().Edit11, true);
  EXPECT_EQ(focused(), &f2().Button1);
  app().keyPress(f2().Edit11, Space);
  app().keyPress(f2().Edit11, 'x');
  EXPECT_EQ(journal(), "\rQ1BCD14Tur1 0612 001\rQ1BCD14Tur1 0612 001\rQ1BCD14Tur1 0612 001");
}

// Deleted behind the program's back: the box keeps what was read, and the
// next record writes the journal again from it before it is appended.
TEST_F(JournalTest, DeletedJournalIsSkippedWhenReadAndWrittenAgainWhenAppended) {
  generate();
  band(0);
  contact("q1bcd");
  ASSERT_EQ(f2().Edit12.text(), "\rQ1BCD7Tur1 0612 001");
  std::filesystem::remove(journalPath());
  enterCall();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(f2().Edit12.text(), "\rQ1BCD7Tur1 0612 001");
  // The file is gone, yet the repeat is found, because the check uses the text still held in the
  // box.
  type("q1bcd\r");
  EXPECT_TRUE(f2().Edit14.visible());
  type("599\r5\rxyz\r599\r");
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{"The repeat journal was missing; it was written again with its 1 record"});
  EXPECT_EQ(focused(), &f2().Button1);
  // The first record comes from the box and the second is the new one. The message counts 1
  // because it speaks of what was restored, before the append.
  EXPECT_EQ(readFile(journalPath()), "\rQ1BCD7Tur1 0612 001\rQ1BCD7Tur1 0612 002");
  press(Enter);
  EXPECT_EQ(f2().Edit9.text(), "003");
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(JournalTest, AppendFailuresAppendNothing) {
  generate();
  // A mouse click into the line box before any band was chosen.
  app().focusByUser(f2().Edit11, true);
  // With no band chosen the list index is -1, so composing the record fails; the focus still moves
  // on to Button1.
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"List index out of bounds (-1)"});
  EXPECT_TRUE(f2().Button1.visible());
  EXPECT_EQ(focused(), &f2().Button1);
  band(0);
  app().click(f2().Button3);  // stopped clock, UT typed by hand
  f2().Edit3.setText("06 15");
  app().keyPress(f2().Edit11, Enter);
  EXPECT_EQ(dialogs.texts().back(), "'06 15' is not a valid integer value.");
  f2().Edit3.setText("0615");
  // Counts from here: the next write to the journal fails, whatever was written to it earlier.
  files.failOn(tk::FileSystem::Op::Write, ENOSPC, "AGN_QSO");
  app().keyPress(f2().Edit11, Enter);
  EXPECT_EQ(dialogs.texts().back(), "Disk full.");
  EXPECT_EQ(journal(), "");
}

TEST_F(JournalTest, ARecordThatFailedWhenComposedIsWrittenWhenTheContactIsRecorded) {
  generate();
  band(1);
  // Fails a single write. The fault's counter goes from 1 to 0 on the first match and below zero
  // afterwards, so the second attempt, made when the contact is recorded, gets through.
  files.failOn(tk::FileSystem::Op::Write, ENOSPC, "AGN_QSO");
  type("q1bcd\r599\r5\rxyz\r599\r");
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Disk full."});
  EXPECT_EQ(journal(), "");
  press(Enter);
  // The number went out: carrying on must find it even without the report's line.
  EXPECT_EQ(journal(), "\rQ1BCD14Tur1 0612 001");
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(f2().Edit9.text(), "002");
  // Journaled when composed: nothing more at the record.
  type("q1bc\r599\r6\rxyz\r599\r\r");
  EXPECT_EQ(journal(), "\rQ1BCD14Tur1 0612 001\rQ1BC14Tur1 0612 002");
}

TEST_F(JournalTest, NothingIsReadBeforeTheLogFolderIsKnown) {
  generate();
  // An empty folder name would give exactly this path, so its absence from the operations shows
  // that nothing touched the journal too early.
  for (auto& [op, path] : files.seen) EXPECT_NE(path, "/AGN_QSO.txt");
  EXPECT_EQ(f2().Edit12.text(), "Edit12");
}

TEST_F(JournalTest, LineFeedsOfAForeignJournalEndRecordsLikeCarriageReturns) {
  generate();
  // Saved by another editor: the record before the line feed still counts,
  // also when the journal ends with one.
  writeFile(journalPath(), "\rQ1BC7Tur1 0612 001\n\rQ1BCD7Tur1 0612 002\n");
  band(0);
  enterCall();
  type("Q1BC\r");
  EXPECT_TRUE(f2().Edit14.visible());
  // Q1BCD was worked in Tur1, so asking for Tur2 must fail; the next line asks for the right tour,
  // with a line feed closing the text.
  EXPECT_FALSE(journal::worked("Q1BC7Tur1 0612 001\nQ1BCD7Tur1 0612 002", "Q1BCD", "7", "Tur2"));
  EXPECT_TRUE(journal::worked("Q1BC7Tur1 0612 001\nQ1BCD7Tur1 0612 002\n", "Q1BCD", "7", "Tur1"));
}

// The cases build on each other: each change starts from the file the one before it left, so their
// order matters.
TEST_F(JournalTest, TheBoxFollowsTheJournalWhateverHappenedToTheFile) {
  generate();
  band(0);
  contact("Q1BCD");
  ASSERT_EQ(f2().Edit12.text(), journal());
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"appended by the program", [&] { contact("Q1BC"); }},
      {"appended from outside", [&] { appendFile(journalPath(), "\rR1AA7Tur1 0612 009"); }},
      {"edited before its end, same size",
       [&] {
         std::string j = journal();
         j[1] = 'X';
         // The size stays the same, so the file's times have to give the change away. A quick
         // rewrite could land on the same timestamp, hence the explicit second below.
         auto saved = std::filesystem::last_write_time(journalPath());
         writeFile(journalPath(), j);
         // An editor saves a while later than the program appended.
         std::filesystem::last_write_time(journalPath(), saved + std::chrono::seconds(1));
       }},
      {"edited before its end and grown",
       [&] {
         std::string j = journal();
         j[2] = 'Y';
         writeFile(journalPath(), j + "\rR2AA7Tur1 0612 010");
       }},
      {"shrunk", [&] { writeFile(journalPath(), "\rQ1BCD7Tur1 0612 001"); }},
      {"replaced by another file",
       [&] {
         // Renaming puts a different file under the old name instead of rewriting the old one in
         // place.
         writeFile(journalPath() + ".new", "\rZ9ZZ7Tur1 0612 011\rZ8ZZ7Tur1 0612 012");
         std::filesystem::rename(journalPath() + ".new", journalPath());
       }},
  };
  for (const Case& c : cases) {
    c.change();
    enterCall();
    EXPECT_EQ(f2().Edit12.text(), journal()) << c.what;
  }
  // The repeat check sees what an outside edit added.
  appendFile(journalPath(), "\rR3AA7Tur1 0612 013");
  enterCall();
  type("R3AA\r");
  EXPECT_TRUE(f2().Edit14.visible());
}

// Numbers compare by value, not as text, so 1000 beats a later 999. The time before the number
// does not count: 0613 002 yields 2.
TEST(JournalNumbers, TheHighestNumberOfAnyRecordCounts) {
  struct Case {
    const char* journal;
    long long highest;
  } cases[] = {
      {"", 0},
      {"\rQ1BCD14Tur1 0612 001\rQ1BC14Tur1 0613 002", 2},
      // Out of order, line feeds of a foreign editor, a record without a tour.
      {"\r\nQ1BCD14Tur1 0612 012\r\nQ1BC7 0555 003\n", 12},
      {"\rQ1BCD14Tur1 0612 1000\rbroken\rQ2XYZ14Tur1 0612 0x1F\rR1AA7Tur2 0631 999", 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(journal::highestNumber(c.journal), c.highest) << c.journal;
}

// readSince() returns true when bytes holds the whole file and false when it holds just the
// addition, which may be empty. The mark carries the position from call to call, so the same one
// is passed each time.
TEST(FileMarkTest, OnlyWhatWasAppendedIsReadAgain) {
  std::string dir = makeTempDir();
  std::string path = dir + "/AGN_QSO.txt";
  writeFile(path, "\rQ1BCD7Tur1 0612 001");
  tk::FileSystem fs;
  tk::FileMark mark;
  std::string bytes;
  EXPECT_TRUE(fs.readSince(path, mark, bytes));
  EXPECT_EQ(bytes, "\rQ1BCD7Tur1 0612 001");
  EXPECT_FALSE(fs.readSince(path, mark, bytes));
  EXPECT_EQ(bytes, "");
  appendFile(path, "\rQ1BC7Tur1 0615 002");
  EXPECT_FALSE(fs.readSince(path, mark, bytes));
  EXPECT_EQ(bytes, "\rQ1BC7Tur1 0615 002");
  // The file drops from 39 bytes to 2, so the old position is of no use and the whole file is read
  // again.
  writeFile(path, "\rQ");
  EXPECT_TRUE(fs.readSince(path, mark, bytes));
  EXPECT_EQ(bytes, "\rQ");
  std::filesystem::remove_all(dir);
}

TEST(FileMarkTest, AFileIsUntouchedUntilAnythingWritesToItOnceTheClockMoved) {
  std::string dir = makeTempDir();
  std::string path = dir + "/R1.cbr";
  const std::string bytes = "START-OF-LOG: 2.0\r\nQSO: 1\r\n";
  tk::FileSystem fs;
  // A later write: a second on, whatever the file system's time resolution.
  auto later = [&] { std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1)); };
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"appended", [&] { appendFile(path, "QSO: 2\r\n"); }},
      {"same size, rewritten in place", [&] { writeFile(path, "START-OF-LOG: 2.0\r\nQSO: 7\r\n"); later(); }},
      {"same bytes, touched", [&] { later(); }},
      {"replaced by another file of the same bytes and time", [&] {
         // Copies the old time to the new file, so contents, size and modification time all agree
         // and the mark must notice that it is another file.
         auto time = std::filesystem::last_write_time(path);
         writeFile(path + ".new", bytes);
         std::filesystem::last_write_time(path + ".new", time);
         std::filesystem::rename(path + ".new", path);
       }},
      {"removed", [&] { std::filesystem::remove(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Creates the file anew each round, so a case does not depend on what the previous one did to
    // it.
    tk::File file = fs.create(path);
    file.write(bytes);
    tk::FileMark mark = file.mark(bytes);
    file.close();
    EXPECT_TRUE(fs.untouchedSince(path, mark));
    c.change();
    EXPECT_FALSE(fs.untouchedSince(path, mark));
  }
  // The last case removed the file, so this asks about a missing file with a mark that was never
  // taken.
  EXPECT_FALSE(fs.untouchedSince(path, tk::FileMark{}));
  std::filesystem::remove_all(dir);
}

TEST(RepeatMatch, RecordsAreMatchedWhole) {
  const std::string j = "\rQQ1BC7Tur1 0612 001\rQ1BC14Tur1 0613 002\rR1AA7 0830 003";
  EXPECT_FALSE(journal::worked(j, "Q1BC", "7", "Tur1"));
  EXPECT_TRUE(journal::worked(j, "QQ1BC", "7", "Tur1"));
  EXPECT_TRUE(journal::worked(j, "Q1BC", "14", "Tur1"));
  // An empty tour matches a record of any tour, but a record without a tour, like that of R1AA,
  // does not match a query that names one.
  EXPECT_TRUE(journal::worked(j, "Q1BC", "14", ""));
  EXPECT_FALSE(journal::worked(j, "Q1BC", "14", "Tur2"));
  EXPECT_TRUE(journal::worked(j, "R1AA", "7", ""));
  EXPECT_FALSE(journal::worked(j, "R1AA", "7", "Tur4"));
  // The box's initial text would split into callsign Edit and band 12, yet it is no record.
  EXPECT_FALSE(journal::worked("Edit12", "Edit", "12", ""));
  EXPECT_FALSE(journal::worked("", "", "7", ""));
  EXPECT_EQ(journal::record("Q1BCD", "7", "Tur1", "0612", "001"), "\rQ1BCD7Tur1 0612 001");
}

TEST(RepeatMatch, TheIndexAnswersAsTheScanHoweverTheJournalWasRead) {
  // CR and LF, records outside the tours, empty records, a record without a
  // blank, a callsign with a blank and one that ends in a tour label.
  const std::string j =
      "Edit12\rQQ1BC7Tur1 0612 001\rQ1BC14Tur1 0613 002\n\rR1AA7 0830 003\r\rQ1 X7Tur2 0631 004\rQ1BCTur37Tur3 "
      "0701 005\r 0702 006\rQ1BC7Tur2  631 007\rNOBLANK";
  // No expected answers are listed: the plain scan is the reference, and the index has to agree
  // with it on each query.
  struct Query {
    std::string call, band, tour;
  } queries[] = {
      {"Q1BC", "7", "Tur1"},
      {"QQ1BC", "7", "Tur1"},
      {"Q1BC", "14", "Tur1"},
      {"Q1BC", "14", ""},
      {"Q1BC", "14", "Tur2"},
      {"R1AA", "7", ""},
      {"R1AA", "7", "Tur4"},
      {"Edit", "12", ""},
      {"", "7", ""},
      {"Q1 X", "7", "Tur2"},
      {"Q1 X", "7", ""},
      {"Q1", "", ""},
      {"Q1BCTur3", "7", "Tur3"},
      {"Q1BC", "7", ""},
      {"Q1BC", "7", "Tur2"},
      {"", "", ""},
      {"NOBLANK", "", ""},
      {"Q1BC7Tur2", "", " 631"},
  };
  // The index is given the text again with each query, and it must be the same text that was fed
  // to it.
  auto same = [&](const journal::Index& index, std::string_view text, const std::string& how) {
    for (const Query& q : queries)
      EXPECT_EQ(index.worked(text, q.call, q.band, q.tour), journal::worked(text, q.call, q.band, q.tour))
          << how << ": '" << q.call << "' '" << q.band << "' '" << q.tour << "'";
  };
  // Read whole, and in two pieces split at every byte.
  for (size_t split = 0; split <= j.size(); ++split) {
    journal::Index index;
    index.reset(j.substr(0, split));
    same(index, j.substr(0, split), "the first " + std::to_string(split) + " bytes");
    index.append(j.substr(split));
    EXPECT_EQ(index.size(), j.size());
    same(index, j, "split at " + std::to_string(split));
  }
  // Byte by byte, then replaced by a shorter text.
  journal::Index index;
  // The view points at the loop variable, so it is good just for the duration of this call.
  for (char ch : j) index.append(std::string_view(&ch, 1));
  same(index, j, "byte by byte");
  // Found here and no longer found after the reset, which shows that reset() drops the earlier
  // records.
  EXPECT_TRUE(index.worked(j, "Q1BC", "14", ""));
  index.reset("\rR1AA7 0830 003");
  same(index, "\rR1AA7 0830 003", "replaced");
  EXPECT_FALSE(index.worked("\rR1AA7 0830 003", "Q1BC", "14", ""));
}

}  // namespace
