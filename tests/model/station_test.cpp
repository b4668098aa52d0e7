// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "harness.h"

using namespace testing_support;

namespace {

// Runs the program's first window as an operator would, by clicks and key presses, and checks the
// outcome on screen, on disk and in message boxes. Pressing Button1 turns the boxes of f1 into a
// dated folder holding a report and an empty AGN_QSO.txt; f1 then hides and f2 becomes the active
// window. File faults and a different date format are set before start(), so they are in place
// when Generate runs. Failures reach the tests as recorded dialogs, and do not keep the program
// from going on to f2.
class StationTest : public ProgramTest {};

TEST_F(StationTest, StartShowsOnlyTheStationWindowWithCallsignFocused) {
  start();
  EXPECT_TRUE(f1().visible());
  EXPECT_FALSE(f2().visible());
  EXPECT_FALSE(f3().visible());
  EXPECT_EQ(app().mainForm(), &f1());
  EXPECT_EQ(app().activeForm(), &f1());
  EXPECT_EQ(focused(), &f1().Edit1);
  // Five is the whole length of the default callsign q3aaa, so the first key typed replaces it
  // instead of adding to it.
  EXPECT_EQ(f1().Edit1.selLength(), 5);
}

TEST_F(StationTest, GenerateWithTheDefaultsWritesTheExampleHeader) {
  start();
  app().click(f1().Button1);
  EXPECT_TRUE(dialogs.shown.empty());
  std::string folder = logFolder("Q3AAA");
  std::string report = readFile(folder + "/Q3AAA.cbr");
  // The nine header lines hold 185 bytes and the eight carriage returns between them make 193.
  // There is no line end after the last line, so records added later have to begin with their own.
  EXPECT_EQ(report.size(), 193u);
  EXPECT_EQ(report, kExampleHeader);
  EXPECT_TRUE(std::filesystem::exists(folder + "/AGN_QSO.txt"));
  EXPECT_EQ(readFile(folder + "/AGN_QSO.txt"), "");
  // Generate writes the callsign back into its box in capitals, and the folder it chose into
  // Edit6.
  EXPECT_EQ(f1().Edit1.text(), "Q3AAA");
  EXPECT_EQ(f1().Edit6.text(), folder);
  EXPECT_FALSE(f1().visible());
  EXPECT_TRUE(f2().visible());
  EXPECT_EQ(app().activeForm(), &f2());
}

// The data must be handed over before Generate tidies the callsign: q9zz/p is kept as typed,
// although the log itself uses the capitals before the slash. The name leaves the box as code page
// bytes and arrives in the kept data as UTF-8.
TEST_F(StationTest, GenerateKeepsTheStationBoxesAsTheOperatorLeftThem) {
  start();
  StationData kept;
  int calls = 0;
  f1().keepStation = [&](const StationData& d) {
    kept = d;
    ++calls;
  };
  f1().Edit1.setText("q9zz/p");
  f1().Edit2.setText(cp("Иван"));
  app().click(f1().Button1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(kept, (StationData{{"callsign", "q9zz/p"},
                                       {"location", "aa00aa"},
                                       {"name", "Иван"},
                                       {"address", "PO Box 0, Sample Town"},
                                       {"soapbox1", " E-mail: none"},
                                       {"soapbox2", " 5 W, wire antenna"}}));
}

// Each kept value is judged alone. In the damaged case the callsign is taken, while a name with a
// line break and an address of 300 characters leave the defaults in their boxes, and the unknown
// key is ignored. An empty soapbox2 is a real value and clears its box, unlike a missing one.
TEST_F(StationTest, KeptStationDataFillTheBoxesOneByOne) {
  struct Case {
    const char* what;
    StationData kept;
    std::vector<std::string> boxes;  // Edit1, Edit3, Edit2, Edit7, Edit8, Edit4
  } cases[] = {
      {"nothing kept", {}, {"q3aaa", "aa00aa", "A. Sample", "PO Box 0, Sample Town", " E-mail: none", " 5 W, wire antenna"}},
      {"all kept",
       {{"callsign", "Q9ZZ"}, {"location", "KO85"}, {"name", "Иван"}, {"address", "Box 1, Town"},
        {"soapbox1", "a"}, {"soapbox2", ""}},
       {"Q9ZZ", "KO85", cp("Иван"), "Box 1, Town", "a", ""}},
      // A damaged or partial section: each box on its own.
      {"partial and damaged",
       {{"callsign", "Q9ZZ"}, {"name", "line\nbreak"}, {"address", std::string(300, 'x')}, {"unknown", "x"}},
       {"Q9ZZ", "aa00aa", "A. Sample", "PO Box 0, Sample Town", " E-mail: none", " 5 W, wire antenna"}},
      // Outside code page 1251: shown with "?" as a pasted text would be.
      {"foreign letters", {{"name", "Ærø 漢"}}, {"q3aaa", "aa00aa", "?r? ?", "PO Box 0, Sample Town", " E-mail: none", " 5 W, wire antenna"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    f1().showKept(c.kept);
    std::vector<std::string> boxes;
    // This is the order in which Enter walks the boxes, which is not the order of their numbers;
    // the expected lists depend on it.
    for (tk::Edit* e : {&f1().Edit1, &f1().Edit3, &f1().Edit2, &f1().Edit7, &f1().Edit8, &f1().Edit4})
      boxes.push_back(e->text());
    EXPECT_EQ(boxes, c.boxes);
    // The callsign box is still selected whole for the first key.
    EXPECT_EQ(focused(), &f1().Edit1);
    // The length is taken from the box because it differs by case: 5 for q3aaa, 4 for Q9ZZ.
    EXPECT_EQ(f1().Edit1.selLength(), static_cast<int>(f1().Edit1.text().size()));
  }
}

TEST_F(StationTest, CarryingOnByNameKeepsNoStationData) {
  generate();
  // The first program ends here, but its log folder stays on disk for the second one to continue.
  program.reset();
  start();
  int calls = 0;
  f1().keepStation = [&](const StationData&) { ++calls; };
  tk::Text message;
  // An assertion, because a call count of zero would also be seen if the log had not been
  // continued at all.
  ASSERT_TRUE(f1().continueLog(logFolder("Q3AAA"), message));
  EXPECT_EQ(calls, 0);
}

// The callsign is cut at its first slash and put in capitals, so q3aaa/p gives Q3AAA and qq/q3aaa
// gives QQ. If nothing but spaces is left, as with /x, the untitled name takes its place. The
// location is put in capitals only in its ASCII letters, while name and address stay as typed.
TEST_F(StationTest, GenerateCases) {
  const std::string untitled = cp("Без названия");
  struct Case {
    std::string call, location, name, address;
    // The folder name keeps outer spaces that the final callsign loses: "  q3aaa " makes the
    // folder part "  Q3AAA " but the report Q3AAA.cbr.
    std::string folderCall;  // callsign part of the folder name
    std::string finalCall;
    std::string headerTail;  // from the CALLSIGN line on
  } cases[] = {
      {"q3aaa/p", "aa00aa", "A. Sample", "PO Box 0, Sample Town", "Q3AAA", "Q3AAA",
       "CALLSIGN: Q3AAA\rLOCATION: AA00AA\rNAME:  A. Sample\rADDRESS:PO Box 0, Sample Town"},
      {"", "aa00aa", "A. Sample", "PO Box 0, Sample Town", untitled, untitled,
       "CALLSIGN: " + untitled + "\rLOCATION: AA00AA"},
      {"/x", "aa00aa", "A. Sample", "PO Box 0, Sample Town", untitled, untitled, "CALLSIGN: " + untitled},
      {"qq/q3aaa", "aa00aa", "A. Sample", "PO Box 0, Sample Town", "QQ", "QQ", "CALLSIGN: QQ\r"},
      {"  q3aaa ", "aa00aa", "A. Sample", "PO Box 0, Sample Town", "  Q3AAA ", "Q3AAA", "CALLSIGN: Q3AAA\r"},
      {"   ", "aa00aa", "A. Sample", "PO Box 0, Sample Town", untitled, untitled, "CALLSIGN: " + untitled},
      {cp("r3ж"), "ko85ut", "A. Sample", "PO Box 0, Sample Town", cp("R3Ж"), cp("R3Ж"),
       "CALLSIGN: " + cp("R3Ж") + "\rLOCATION: KO85UT\r"},
      {"q3aaa", cp("ab12cd москва"), "a. sample", "po box", "Q3AAA", "Q3AAA",
       "CALLSIGN: Q3AAA\rLOCATION: AB12CD " + cp("москва") + "\rNAME:  a. sample\rADDRESS:po box\r"},
      {"q3aaa", "aa00aa", "", "", "Q3AAA", "Q3AAA", "LOCATION: AA00AA\rNAME:  \rADDRESS:\rSOAPBOX: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("callsign '" + tk::toUtf8(c.call) + "'");
    // Generate hides f1, so every case needs a program of its own, and the dialogs of the case
    // before must not count against it.
    program.reset();
    dialogs.shown.clear();
    start();
    f1().Edit1.setText(c.call);
    f1().Edit3.setText(c.location);
    f1().Edit2.setText(c.name);
    f1().Edit7.setText(c.address);
    app().click(f1().Button1);
    EXPECT_TRUE(dialogs.shown.empty());
    std::string folder = logFolder(c.folderCall);
    EXPECT_EQ(f1().Edit6.text(), folder);
    EXPECT_EQ(f1().Edit1.text(), c.finalCall);
    std::string report = readFile(folder + "/" + c.finalCall + ".cbr");
    EXPECT_NE(report.find(c.headerTail), std::string::npos) << tk::toUtf8(report);
    EXPECT_TRUE(report.starts_with("START-OF-LOG: 2.0\rCONTEST:  KORVANE.\rCREATED-BY: Ravnik v.1.95\r"));
    // Eight returns separate nine lines. Empty boxes still produce their lines, so the count holds
    // for the case without name and address too.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\r'), 8);
    EXPECT_EQ(report.find('\n'), std::string::npos);
    // Several cases give the same callsign, and a folder that already holds files would send the
    // next one to a numbered folder such as _2. The folder name is code page text, so it is
    // converted for the standard library.
    std::filesystem::remove_all(tk::toUtf8(folder));
  }
}

// With this format the date comes out as 04/03/2012, whose slashes would split the folder name
// into nested folders; the name has to carry 04-03-2012.
TEST_F(StationTest, SlashesOfTheDateFormatBecomeDashes) {
  clock.dateFormat = "%02d/%02d/%04d";
  start();
  app().click(f1().Button1);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(readFile(logFolder("Q3AAA", "04-03-2012") + "/Q3AAA.cbr"), kExampleHeader);
}

// The first folder has no number, the second is _2, and both hold files, so the new log goes to
// _3. Reading back all the old files shows that neither folder was written to.
TEST_F(StationTest, AnEarlierLogOfTheSameDayIsNeverTouchedWhenNotContinued) {
  std::string first = logFolder("Q3AAA");
  std::filesystem::create_directory(first);
  writeFile(first + "/Q3AAA.cbr", kExampleHeader + "\rQSO: earlier");
  writeFile(first + "/AGN_QSO.txt", "\rQ1BCD7Tur1 0612 001");
  std::string second = first + "_2";
  std::filesystem::create_directory(second);
  writeFile(second + "/AGN_QSO.txt", "\rQ1BC7Tur1 0615 002");

  start();
  // The newest log has no report to carry on with; the older is never offered.
  app().click(f1().Button1);
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(readFile(first + "/Q3AAA.cbr"), kExampleHeader + "\rQSO: earlier");
  EXPECT_EQ(readFile(first + "/AGN_QSO.txt"), "\rQ1BCD7Tur1 0612 001");
  EXPECT_EQ(readFile(second + "/AGN_QSO.txt"), "\rQ1BC7Tur1 0615 002");
  EXPECT_EQ(f1().Edit6.text(), first + "_3");
  EXPECT_EQ(readFile(first + "_3/Q3AAA.cbr"), kExampleHeader);
  EXPECT_EQ(readFile(first + "_3/AGN_QSO.txt"), "");
}

// Only a folder with something in it pushes the log on to a numbered name; an empty one is taken
// over without a suffix.
TEST_F(StationTest, AnExistingEmptyFolderIsUsed) {
  std::filesystem::create_directory(logFolder("Q3AAA"));
  start();
  app().click(f1().Button1);
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA"));
  EXPECT_EQ(report(), kExampleHeader);
}

TEST_F(StationTest, FolderThatCannotBeCreatedReportsInvalidFilenameAndGoesOnInTheQsoWindow) {
  files.failOn(tk::FileSystem::Op::CreateFolder, EACCES);
  start();
  app().click(f1().Button1);
  // An assertion, since the next lines index into the list.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Invalid filename.");
  EXPECT_EQ(dialogs.shown[0].kind, tk::MsgKind::Error);
  EXPECT_FALSE(std::filesystem::exists(logFolder("Q3AAA")));
  EXPECT_EQ(f1().Edit1.text(), "Q3AAA");
  // Edit6 names the folder that was wanted, even though it does not exist on disk.
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3AAA"));
  EXPECT_TRUE(f2().visible());
  EXPECT_FALSE(f1().visible());
  EXPECT_EQ(app().activeForm(), &f2());
}

TEST_F(StationTest, FailedHeaderWriteKeepsWhatWasCreatedBefore) {
  // The fault is narrowed to the .cbr file, which is created but cannot be filled; AGN_QSO.txt is
  // there all the same.
  files.failOn(tk::FileSystem::Op::Write, ENOSPC, ".cbr");
  start();
  app().click(f1().Button1);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Disk full."});
  std::string folder = logFolder("Q3AAA");
  EXPECT_TRUE(std::filesystem::exists(folder + "/AGN_QSO.txt"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/Q3AAA.cbr"));
  EXPECT_TRUE(f2().visible());
  EXPECT_FALSE(f1().visible());
}

TEST_F(StationTest, FoldersAreSyncedAfterTheLogFilesAreCreated) {
  start();
  app().click(f1().Button1);
  const std::string folder = logFolder("Q3AAA");
  auto at = [&](tk::FileSystem::Op op, const std::string& path) {
    // Gives the position of the first such operation, or the length of the list when it did not
    // happen.
    return std::find(files.seen.begin(), files.seen.end(), std::pair{op, path}) - files.seen.begin();
  };
  auto created = std::max(at(tk::FileSystem::Op::Create, folder + "/Q3AAA.cbr"),
                          at(tk::FileSystem::Op::Create, folder + "/AGN_QSO.txt"));
  // A missing creation would give the list's length, and the maximum carries that through, so this
  // one check covers both files.
  ASSERT_LT(created, std::ssize(files.seen));
  // The log folder holds the files' entries, its parent the log folder's.
  for (const std::string& synced : {folder, dir}) {
    auto sync = at(tk::FileSystem::Op::SyncFolder, synced);
    // Needed besides the next check: a sync that never happened has the list's length as its
    // position, which is also greater than created.
    EXPECT_LT(sync, std::ssize(files.seen)) << synced;
    EXPECT_GT(sync, created) << synced;
  }
}

// The sync comes last, so its failure is reported but takes nothing away: both files stay and the
// QSO window opens. The 5 is the value of EIO.
TEST_F(StationTest, FailedFolderSyncIsReportedAndTheLogIsThere) {
  files.failOn(tk::FileSystem::Op::SyncFolder, EIO);
  start();
  app().click(f1().Button1);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"I/O error 5."});
  EXPECT_EQ(report(), kExampleHeader);
  EXPECT_TRUE(std::filesystem::exists(logFolder("Q3AAA") + "/AGN_QSO.txt"));
  EXPECT_TRUE(f2().visible());
}

TEST_F(StationTest, PastedNulAndControlCharactersNeverReachTheLogPaths) {
  start();
  // The explicit length keeps the NUL inside the string. Of the seven characters the NUL is
  // dropped and the tab becomes a space, which leaves "q3a aa" and, in capitals, Q3A AA.
  const std::string pasted("q3\0a\taa", 7);
  f1().Edit1.takeScreenEdit(pasted, 7, 0);
  app().click(f1().Button1);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(f1().Edit6.text(), logFolder("Q3A AA"));
  EXPECT_TRUE(readFile(logFolder("Q3A AA") + "/Q3A AA.cbr").starts_with("START-OF-LOG: 2.0\rCONTEST:  KORVANE."));
}

TEST_F(StationTest, EnterChainFollowsTheStationData) {
  start();
  struct Step {
    tk::Control* from;
    char key;
    tk::Control* to;
  } steps[] = {
      {&f1().Edit1, Enter, &f1().Edit3}, {&f1().Edit3, Enter, &f1().Edit2}, {&f1().Edit2, Enter, &f1().Edit7},
      {&f1().Edit7, Enter, &f1().Edit8}, {&f1().Edit8, Enter, &f1().Edit4}, {&f1().Edit4, Enter, &f1().Button1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.from->name());
    // Every step starts from the box the step before led to, so a wrong focus ends the test here.
    ASSERT_EQ(focused(), s.from);
    press(s.key);
    EXPECT_EQ(focused(), s.to);
  }
  // Enter is delivered to the boxes and adds nothing to them.
  EXPECT_EQ(f1().Edit1.text(), "q3aaa");
  EXPECT_EQ(f1().Edit4.text(), " 5 W, wire antenna");
  // Enter on the focused button presses it.
  press(Enter);
  EXPECT_TRUE(f2().visible());
  EXPECT_EQ(report(), kExampleHeader);
}

TEST_F(StationTest, SpaceInTheSecondSoapboxBoxReplacesItsTextAndGoesToGenerate) {
  start();
  // Five Enters lead from Edit1 to Edit4. Arriving by keyboard selects the whole text, which is
  // why the Space below replaces it.
  type("\r\r\r\r\r");
  ASSERT_EQ(focused(), &f1().Edit4);
  press(Space);
  EXPECT_EQ(focused(), &f1().Button1);
  EXPECT_EQ(f1().Edit4.text(), " ");
  // The letters of further words reach the button and do nothing.
  type("wire");
  EXPECT_FALSE(f2().visible());
  press(Space);
  EXPECT_TRUE(f2().visible());
  // The last line is the label with its own space, followed by the single space that Edit4 now
  // holds.
  EXPECT_TRUE(report().ends_with("\rSOAPBOX:  E-mail: none\rSOAPBOX:  ")) << report();
}

TEST_F(StationTest, CyrillicLetterOnGenerateIsDiscardedAndSwitchesTheLayout) {
  start();
  f1().Button1.setFocus();
  // The limit is 152, or 0x98: 0x97 just below it passes through, and so do 0x80 and plain ASCII.
  int keys[] = {0x98, 0xC0, 0xE9, 0xFF, 0x80, 0x97, 'a', '1'};
  // Running totals: the four discarded letters each switch the layout once, and the later keys
  // leave the count at 4.
  int switches[] = {1, 2, 3, 4, 4, 4, 4, 4};
  for (size_t i = 0; i < std::size(keys); ++i) {
    char k = static_cast<char>(keys[i]);
    f1().Button1KeyPress(k);
    EXPECT_EQ(k, keys[i] >= 152 ? 0 : static_cast<char>(keys[i])) << keys[i];
    EXPECT_EQ(platform.layoutSwitches, switches[i]) << keys[i];
  }
  EXPECT_FALSE(f2().visible());
}

TEST_F(StationTest, CancelEndsTheProgramWithoutCreatingAnything) {
  start();
  app().click(f1().Button2);
  EXPECT_TRUE(app().terminated());
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
