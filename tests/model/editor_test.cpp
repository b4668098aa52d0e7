// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "harness.h"

using namespace testing_support;

namespace {

// The report line that firstContact() must produce. The typed q1bcd and xyz come out in capitals,
// the number 5 as 005, and the blanks pad fixed columns, so the line is 79 bytes long. Size checks
// further down count on that length.
const std::string kFirstQso = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ";

// Builds expected text without the program's own crlfLines(), so that a mistake there cannot hide
// itself. It takes text whose breaks are lone CRs: "a\rb" becomes "a\r\nb", but a CR LF passed in
// would come out as CR LF LF. A NUL byte is copied like any other character.
std::string crlf(std::string s) {
  std::string r;
  for (char c : s) r += c == '\r' ? std::string("\r\n") : std::string(1, c);
  return r;
}

// Tests on this fixture drive the program through its forms. A contact keyed into f2() is appended
// to the report file, openEditor() loads that file into Memo1, Button1 saves it, Button2 saves it
// with the end line and terminates, and Button3 goes back to f2(). File and memo are checked
// separately because their line breaks differ: a contact is appended after a lone CR, while the
// memo and a saved report have CR LF.
class EditorTest : public ProgramTest {
 protected:
  // Each "\r" in the typed text is an Enter that ends one field. The separate Enter at the end is
  // what records the contact, so without it the report would stay as it was.
  void firstContact() {
    type("q1bcd\r599\r5\rxyz\r599\r");
    press(Enter);
  }
  void openEditor() { app().click(f2().Button2); }
  // A second station with a different callsign and number. Its line has the same 79 bytes as
  // kFirstQso because the columns are fixed, which lets a test predict the report's size without
  // spelling the line out.
  void firstContactAgain() {
    type("q1bc\r599\r6\rabc\r599\r");
    press(Enter);
  }
  // "Save new  text" or "Сохранить отчёт и выйти".
  tk::Button& saveButton(bool andExit) { return andExit ? f3().Button2 : f3().Button1; }
  // The start of the message when the editor itself refuses to save. Errors from the file system
  // begin with "Cannot create file" or "Stream write error." instead, so a test can tell a refusal
  // from a failed attempt.
  std::string cannotSave(const std::string& why) { return "Cannot save file \"" + reportPath() + "\". " + why; }
};

// Runs a test once for each way to save, false for Button1 and true for Button2. Both must keep
// the same guards, since either one can overwrite the report.
const bool kSaveAndExit[] = {false, true};

TEST_F(EditorTest, LoneCrCrLfAndMixedFilesLoadAsTheSameLines) {
  generate();
  const std::string expected = "one\r\ntwo\r\n\r\nthree";
  // The files have the same four lines, one of them empty. In "one\ntwo\r\n\rthree" the breaks are
  // LF, CR LF and CR: the pair counts once, and the CR after it makes the empty line.
  for (std::string file : {"one\rtwo\r\rthree", "one\r\ntwo\r\n\r\nthree", "one\ntwo\r\n\rthree", "one\r\ntwo\n\nthree"}) {
    writeFile(reportPath(), file);
    openEditor();
    EXPECT_EQ(f3().Memo1.text(), expected);
    // Leaves the editor, so that the next openEditor() has to load the file written for the next
    // case.
    app().click(f3().Button3);
  }
}

TEST_F(EditorTest, FinishedExampleIsExactly295Bytes) {
  generate();
  firstContact();
  openEditor();
  EXPECT_EQ(f3().Memo1.text(), crlf(kExampleHeader + "\r" + kFirstQso));
  app().click(f3().Button2);
  EXPECT_EQ(report(), crlf(kExampleHeader + "\r" + kFirstQso + "\rEND-OF-LOG:"));
  // The header takes 201 bytes with CR LF breaks, then come 2 for a break, 79 for the contact, 2
  // for a break and 11 for "END-OF-LOG:", with no break after it: 201 + 2 + 79 + 2 + 11 = 295.
  EXPECT_EQ(report().size(), 295u);
  EXPECT_TRUE(app().terminated());
  EXPECT_FALSE(f2().visible());
  EXPECT_FALSE(f3().visible());
}

// The end line copies the ending of the text before it. Text without a final break gets one in
// front of the end line and none after; text with a final break gets one after the end line too.
// Empty text needs no break in front and is treated like the second kind.
TEST_F(EditorTest, EndOfLogEndingsFollowTheEndOfTheText) {
  struct Case {
    std::string memo, file;
  } cases[] = {
      {"QSO: a", "QSO: a\r\nEND-OF-LOG:"},
      {"QSO: a\r\n", "QSO: a\r\nEND-OF-LOG:\r\n"},
      {"", "END-OF-LOG:\r\n"},
  };
  for (const Case& c : cases) {
    // The finish in the case before has terminated the program, so each case begins again. The
    // editor is then opened before setText(), because text in a memo that never loaded the report
    // is refused.
    regenerate();
    openEditor();
    f3().Memo1.setText(c.memo);
    app().click(f3().Button2);
    EXPECT_EQ(report(), c.file);
    EXPECT_TRUE(app().terminated());
  }
}

// The line is appended to the memo, and the view told so, whatever the
// report's end or the operator's edits; a finish that failed and is tried
// again never adds it twice.
TEST_F(EditorTest, EndOfLogIsAppendedOnceToTheReportAsLoadedOrEdited) {
  const std::string qsos = crlf(kExampleHeader + "\r" + kFirstQso);
  const std::string kEmailLine = "SOAPBOX:  E-mail: none\r\n";
  // Works on a copy and takes out the first match only. The line has to be there: erase() throws
  // when find() returns npos.
  auto without = [](std::string t, const std::string& line) { return t.erase(t.find(line), line.size()); };
  struct Case {
    const char* what;
    std::string file;
    std::function<void(tk::Memo&)> edit;
    // The operation that fails in a first finish. That attempt has already put the end line into
    // the memo, so the second finish must recognise it and add nothing.
    std::optional<tk::FileSystem::Op> failFirst;
    std::string saved;
  } cases[] = {
      {"no line break at the end", kExampleHeader + "\r" + kFirstQso, nullptr, {}, qsos + "\r\nEND-OF-LOG:"},
      {"a lone CR at the end", kExampleHeader + "\r" + kFirstQso + "\r", nullptr, {}, qsos + "\r\nEND-OF-LOG:\r\n"},
      {"CR LF at the end", qsos + "\r\n", nullptr, {}, qsos + "\r\nEND-OF-LOG:\r\n"},
      {"ended already", qsos + "\r\nEND-OF-LOG:\r", nullptr, {}, qsos + "\r\nEND-OF-LOG:\r\n"},
      {"a line typed at the end", qsos,
       [](tk::Memo& m) { m.takeScreenEdit(m.text() + "\r\nSOAPBOX: late", 0, 0); }, {},
       qsos + "\r\nSOAPBOX: late\r\nEND-OF-LOG:"},
      {"a line taken out in the middle", qsos,
       [&](tk::Memo& m) { m.takeScreenEdit(without(m.text(), kEmailLine), 0, 0); }, {},
       without(qsos, kEmailLine) + "\r\nEND-OF-LOG:"},
      {"a failed save tried again", qsos, nullptr, tk::FileSystem::Op::Write, qsos + "\r\nEND-OF-LOG:"},
      {"a failed save, a line break typed after the end line, tried again", qsos,
       [](tk::Memo& m) { m.takeScreenEdit(m.text() + "\r\n", 0, 0); }, tk::FileSystem::Op::Rename,
       qsos + "\r\nEND-OF-LOG:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    regenerate();
    writeFile(reportPath(), c.file);
    openEditor();
    if (c.failFirst) {
      files.failOn(*c.failFirst, EIO);
      app().click(f3().Button2);
      ASSERT_FALSE(app().terminated());
    }
    // The edit comes after the failed finish, so a line break typed at the end lands behind the
    // end line. The second finish must still see that the log is ended.
    if (c.edit) c.edit(f3().Memo1);
    // Empties the list of pending changes, which by now holds the load and the edit. What the loop
    // at the end finds then comes from the last finish alone.
    app().takeChanges();
    app().click(f3().Button2);
    EXPECT_EQ(report(), c.saved);
    EXPECT_EQ(f3().Memo1.text(), c.saved);
    EXPECT_TRUE(app().terminated());
    // Never the whole text set again: an append, or nothing.
    for (auto& [control, what] : app().takeChanges().controls)
      if (control == &f3().Memo1) EXPECT_FALSE(what & tk::kTextChanged);
  }
}

TEST_F(EditorTest, ContactAfterASaveFollowsASingleCr) {
  generate();
  openEditor();
  app().click(f3().Button1);
  EXPECT_EQ(report(), crlf(kExampleHeader));
  app().click(f3().Button3);
  EXPECT_EQ(focused(), &f2().Call);
  firstContact();
  // The save left CR LF breaks and none after the last line, and the contact is appended as a lone
  // CR and its line. The report therefore holds both kinds of break until the next save.
  EXPECT_EQ(report(), crlf(kExampleHeader) + "\r" + kFirstQso);
  // Loaded again, the lone CR is a line break like the others.
  openEditor();
  EXPECT_EQ(f3().Memo1.text(), crlf(kExampleHeader + "\r" + kFirstQso));
}

TEST_F(EditorTest, TheBackupHoldsTheReportAsItWasBeforeTheLastSave) {
  // The second save copies instead of linking, as on a file system without
  // hard links.
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copied" : "linked");
    regenerate();
    app().selectItem(f2().ListBox1, 1);
    firstContact();
    const std::string recorded = report();  // lone CRs, as the program writes
    openEditor();
    // Refuses the hard link for the first save of this pass, which must leave the same .bak by
    // copying.
    if (copy) files.failOn(tk::FileSystem::Op::Link, EXDEV);
    app().click(f3().Button1);
    EXPECT_EQ(readFile(reportPath() + ".bak"), recorded);
    f3().Memo1.setText(f3().Memo1.text() + "\r\nSOAPBOX: late");
    app().click(f3().Button1);
    // The first save changed the line breaks and nothing else, so the backup of the second one is
    // the CR LF form of the recorded text, without the late line.
    EXPECT_EQ(readFile(reportPath() + ".bak"), crlf(recorded));
    // A contact after the save goes into the report alone.
    app().click(f3().Button3);
    type("q1bc\r599\r6\rabc\r599\r");
    press(Enter);
    // A linked backup is the same file as the report until the save renames a new file into the
    // report's place. If the two still shared one file, the contact just appended would show up
    // here as well.
    EXPECT_EQ(readFile(reportPath() + ".bak"), crlf(recorded));
    EXPECT_NE(report(), crlf(recorded) + "\r\nSOAPBOX: late");
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text;
  }
}

// Coming back by activation loads the report again. The file did not change while the typo was in
// the memo, so the memo's own text has to be compared with it: an edit that was not saved differs
// and is replaced, a saved one matches and stays.
TEST_F(EditorTest, UnsavedEditIsReplacedWhenTheOperatorComesBackButASavedOneStays) {
  generate();
  openEditor();
  f3().Memo1.setText(crlf(kExampleHeader) + "\r\nSOAPBOX: typo");
  app().activateByUser(f2());
  app().activateByUser(f3());
  EXPECT_EQ(f3().Memo1.text(), crlf(kExampleHeader));
  f3().Memo1.setText(crlf(kExampleHeader) + "\r\nSOAPBOX: kept");
  app().click(f3().Button1);
  app().activateByUser(f2());
  app().activateByUser(f3());
  EXPECT_EQ(f3().Memo1.text(), crlf(kExampleHeader) + "\r\nSOAPBOX: kept");
}

// Opening the editor loads the report again, but text equal to the memo's must not be set anew, or
// the operator would lose the place in a long log.
TEST_F(EditorTest, UnchangedFileLeavesTheCaretWhereItWas) {
  generate();
  openEditor();
  f3().Memo1.setSelection(40, 3);
  app().click(f3().Button3);
  openEditor();
  EXPECT_EQ(f3().Memo1.selStart(), 40);
  EXPECT_EQ(f3().Memo1.selLength(), 3);
}

TEST_F(EditorTest, FailedLoadKeepsTheMemoAndIsReportedOnce) {
  generate();
  // A report that is there and cannot be read (a missing one is made again).
  files.failOn(tk::FileSystem::Op::Read, ENOENT, ".cbr");
  openEditor();
  // Comparing the whole list of messages, not just the last, is what proves the failure is
  // reported once.
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{"Cannot open file \"" + reportPath() + "\". No such file or directory."});
  EXPECT_EQ(f3().Memo1.text(), "Memo1");
  EXPECT_TRUE(f3().visible());
}

// The message depends on the step that failed: writing and syncing name no file, creating and
// renaming name the report. In each case the old report must survive whole, the program must keep
// running, and the end line stays in the memo for the next try.
TEST_F(EditorTest, FailedSaveLeavesBothWindowsTheEndLineAndTheOldReport) {
  struct Case {
    tk::FileSystem::Op op;
    int err;
    std::string message;
  } cases[] = {
      {tk::FileSystem::Op::Write, ENOSPC, "Stream write error."},
      {tk::FileSystem::Op::Sync, EIO, "Stream write error."},
      {tk::FileSystem::Op::Create, EACCES, "Cannot create file \"%s\". Permission denied."},
      {tk::FileSystem::Op::Rename, EXDEV, "Cannot create file \"%s\". Invalid cross-device link."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    regenerate();
    firstContact();
    std::string before = report();
    openEditor();
    files.failOn(c.op, c.err);
    app().click(f3().Button2);
    std::string message = c.message;
    // Only the create and rename messages have a "%s". It is filled with the report's own path,
    // although a save writes to a temporary file first.
    if (auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, reportPath());
    EXPECT_EQ(dialogs.texts().back(), message);
    EXPECT_EQ(report(), before);
    EXPECT_TRUE(f2().visible());
    EXPECT_TRUE(f3().visible());
    EXPECT_FALSE(app().terminated());
    EXPECT_TRUE(f3().Memo1.text().ends_with("\r\nEND-OF-LOG:"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(logFolder("Q3AAA")), {}), 2);
    // Once the disk is back, the finish ends the log once.
    app().click(f3().Button2);
    EXPECT_EQ(report(), crlf(kExampleHeader + "\r" + kFirstQso + "\rEND-OF-LOG:"));
    EXPECT_TRUE(app().terminated());
  }
}

TEST_F(EditorTest, TextAfterANulByteSurvivesASave) {
  generate();
  // The length 8 is given because the constructor would otherwise stop at the NUL and keep only
  // "QSO: a".
  std::string withNul = kExampleHeader + "\r" + std::string("QSO: a\0b", 8) + "\rQSO: c";
  writeFile(reportPath(), withNul);
  openEditor();
  EXPECT_EQ(f3().Memo1.text(), crlf(withNul));
  app().click(f3().Button1);
  EXPECT_EQ(report(), crlf(withNul));
}

// After a failed first load the memo still shows "Memo1", its text from before any load. Saving
// that would wipe out the recorded contact, so both buttons must refuse, and the refused finish
// must not add its end line either.
TEST_F(EditorTest, TextThatWasNeverLoadedNeverReplacesTheReport) {
  for (bool andExit : kSaveAndExit) {
    SCOPED_TRACE(andExit ? "save and exit" : "save");
    regenerate();
    firstContact();
    const std::string before = report();
    // The report cannot be read for a moment when the editor is first shown.
    files.failOn(tk::FileSystem::Op::Read, EACCES, ".cbr");
    openEditor();
    ASSERT_EQ(f3().Memo1.text(), "Memo1");
    app().click(saveButton(andExit));
    EXPECT_EQ(report(), before);
    EXPECT_EQ(dialogs.last(), cannotSave("The editor has not loaded it."));
    EXPECT_EQ(f3().Memo1.text(), "Memo1");
    EXPECT_FALSE(app().terminated());
  }
}

// The report on disk has grown by a contact that the memo lacks, so a plain save would lose it.
// The first click writes nothing and joins the contact to the edited text; the second click saves
// both.
TEST_F(EditorTest, ContactRecordedWhileTheEditorWasOpenIsAddedToTheTextBeforeAnySave) {
  const std::string edited = crlf(kExampleHeader) + "\r\nSOAPBOX: kept";
  for (bool andExit : kSaveAndExit) {
    SCOPED_TRACE(andExit ? "save and exit" : "save");
    regenerate();
    openEditor();
    f3().Memo1.setText(edited);
    app().activateByUser(f2());
    firstContact();
    // Back to the editor with a click that the platform reports as no
    // activation: the memo was not loaded again.
    app().click(saveButton(andExit));
    EXPECT_EQ(report(), kExampleHeader + "\r" + kFirstQso);
    EXPECT_EQ(dialogs.last(),
              cannotSave("Contacts were recorded since it was loaded; they are now at the end of the text. "
                         "Check it and save again."));
    // The operator's edit is kept, and a refused finish adds no end line yet. It comes with the
    // second click, after the contact.
    EXPECT_EQ(f3().Memo1.text(), edited + "\r\n" + kFirstQso);
    EXPECT_FALSE(app().terminated());
    app().click(saveButton(andExit));
    EXPECT_EQ(report(), edited + "\r\n" + kFirstQso + (andExit ? "\r\nEND-OF-LOG:" : ""));
    EXPECT_EQ(app().terminated(), andExit);
  }
}

// Unlike an added contact, a change made elsewhere cannot be joined to the memo, so the save is
// refused until the report is loaded again. The two cases differ in what gives the change away: a
// different size, or the same size with a later write time.
TEST_F(EditorTest, ReportRewrittenFromOutsideIsNeverSavedOver) {
  struct Case {
    const char* what;
    bool inPlace;  // same size and file, as a text editor that writes in place leaves it
  } cases[] = {{"rewritten shorter", false}, {"one letter changed in place", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    regenerate();
    openEditor();
    std::string other = "QSO: written by another program";
    if (c.inPlace) {
      other = report();
      // Swaps one letter for another, so the size stays equal and cannot reveal the change.
      other[other.find("Q3AAA")] = 'R';
      writeFile(reportPath(), other);
      // Written a moment later than the load, as a person would.
      std::filesystem::last_write_time(reportPath(),
                                       std::filesystem::last_write_time(reportPath()) + std::chrono::seconds(1));
    } else {
      writeFile(reportPath(), other);
    }
    // Refused each time it is tried.
    for (int attempt = 0; attempt < 2; ++attempt) {
      app().click(f3().Button1);
      EXPECT_EQ(report(), other);
      EXPECT_EQ(dialogs.last(), cannotSave("It was changed since it was loaded. Open the editor again to load it."));
    }
    EXPECT_EQ(f3().Memo1.text(), crlf(kExampleHeader));
    // Loaded again, it can be saved.
    app().click(f3().Button3);
    openEditor();
    app().click(f3().Button1);
    EXPECT_EQ(report(), crlf(other));
    // The two messages are the two refusals; loading again and saving after it say nothing.
    EXPECT_EQ(dialogs.shown.size(), 2u);
  }
}

// Here an earlier load succeeded and the report has not changed since, so the memo is still a true
// descendant of the file. A later failed load must not take away the right to save it, or the edit
// would be lost.
TEST_F(EditorTest, LaterFailedLoadKeepsTheTextOfTheEarlierOneSavable) {
  generate();
  openEditor();
  f3().Memo1.setText(crlf(kExampleHeader) + "\r\nSOAPBOX: kept");
  app().click(f3().Button3);
  files.failOn(tk::FileSystem::Op::Read, EMFILE, ".cbr");
  openEditor();
  EXPECT_EQ(dialogs.last(), "Cannot open file \"" + reportPath() + "\". Too many open files.");
  app().click(f3().Button1);
  EXPECT_EQ(report(), crlf(kExampleHeader) + "\r\nSOAPBOX: kept");
}

TEST_F(EditorTest, AReportMovedAwayIsWrittenAgainFromTheEditorsText) {
  for (bool andExit : kSaveAndExit) {
    SCOPED_TRACE(andExit ? "save and exit" : "save");
    regenerate();
    app().selectItem(f2().ListBox1, 1);
    firstContact();
    openEditor();
    // The report disappears after the load. There is nothing on disk to overwrite, so the save
    // goes ahead instead of being refused as an outside change.
    std::filesystem::rename(reportPath(), reportPath() + ".moved");
    app().click(saveButton(andExit));
    std::string text = crlf(kExampleHeader + "\r" + kFirstQso) + (andExit ? "\r\nEND-OF-LOG:" : "");
    EXPECT_EQ(report(), text);
    // Said once, not as a failure.
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The report \"" + reportPath() +
                                                        "\" was missing. It was written again from the editor's text."});
    EXPECT_EQ(dialogs.shown[0].kind, tk::MsgKind::Information);
    EXPECT_EQ(app().terminated(), andExit);
    // After a finish the program has terminated, so only a plain save can go on recording.
    if (andExit) continue;
    // From here on it is the report again: recording and saving go on.
    app().click(f3().Button3);
    firstContactAgain();
    openEditor();
    app().click(f3().Button1);
    EXPECT_EQ(dialogs.shown.size(), 1u) << dialogs.last();
    // The second contact adds one CR LF and a line as long as the first: 2 + 79 = 81 bytes.
    EXPECT_EQ(report().size(), text.size() + 2 + kFirstQso.size());
  }
}

TEST_F(EditorTest, FailedFolderSyncAfterTheRenameIsReportedAndTheFinishCanBeRetried) {
  generate();
  firstContact();
  openEditor();
  // Syncing the folder comes after the rename, so this failure is reported although the new report
  // already stands under its name. The second finish must accept that file as the editor's own
  // writing and not refuse it as changed from outside.
  files.failOn(tk::FileSystem::Op::SyncFolder, EIO);
  app().click(f3().Button2);
  EXPECT_EQ(dialogs.last(), "Cannot create file \"" + reportPath() + "\". Input/output error.");
  EXPECT_FALSE(app().terminated());
  // The new report is in place, but its folder entry may not be on disk yet.
  app().click(f3().Button2);
  EXPECT_EQ(report(), crlf(kExampleHeader + "\r" + kFirstQso + "\rEND-OF-LOG:"));
  EXPECT_TRUE(app().terminated());
}

// A finish that failed left its end line in the report; contacts recorded
// after it would follow that line, where the contest's robot reads no more.
TEST_F(EditorTest, ContactsRecordedAfterAFailedFinishGoBeforeTheOneEndLine) {
  for (bool saveBetween : {false, true}) {
    SCOPED_TRACE(saveBetween ? "saved in between" : "finished again at once");
    regenerate();
    firstContact();
    openEditor();
    files.failOn(tk::FileSystem::Op::SyncFolder, EIO);
    app().click(f3().Button2);
    ASSERT_FALSE(app().terminated());
    // This save writes the memo with the end line still in it. Both passes must end in the same
    // file, whether or not the end line went to disk a second time.
    if (saveBetween) app().click(f3().Button1);
    app().click(f3().Button3);
    firstContactAgain();
    openEditor();
    app().click(f3().Button2);
    EXPECT_TRUE(app().terminated());
    // The second contact takes sent number 002 and has to stand before the end line, which appears
    // once and last.
    const std::string second = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 BCD    Q1BC          599 006 ABC";
    EXPECT_EQ(report(), crlf(kExampleHeader + "\r" + kFirstQso + "\r" + second + "\rEND-OF-LOG:"));
  }
}

// Renaming over a file needs write permission on its folder, not on the file, so a save by rename
// would replace a read-only report without complaint. The refusal has to come from a check of the
// report itself, and it must leave the permissions as they were.
TEST_F(EditorTest, ReadOnlyReportIsRefusedLikeAFailedCreate) {
  namespace fs = std::filesystem;
  for (bool andExit : kSaveAndExit) {
    SCOPED_TRACE(andExit ? "save and exit" : "save");
    regenerate();
    firstContact();
    const std::string before = report();
    openEditor();
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(reportPath(), readOnly);
    app().click(saveButton(andExit));
    EXPECT_EQ(dialogs.last(), "Cannot create file \"" + reportPath() + "\". Permission denied.");
    EXPECT_EQ(report(), before);
    EXPECT_EQ(fs::status(reportPath()).permissions(), readOnly);
    EXPECT_FALSE(app().terminated());
    EXPECT_FALSE(fs::exists(reportPath() + ".saving"));
  }
}

TEST_F(EditorTest, SaveReplacesAStaleTemporaryFileAndSyncsTheFolderAfterTheRename) {
  generate();
  openEditor();
  // Left by a crash in the middle of an earlier save, and read-only.
  const std::string temp = reportPath() + ".saving";
  writeFile(temp, "half a report");
  // A read-only leftover cannot simply be opened for writing by an ordinary user, so the save has
  // to clear it away first.
  std::filesystem::permissions(temp, std::filesystem::perms::owner_read);
  // Forgets the operations of the start and the load, so that the positions found below belong to
  // this save.
  files.seen.clear();
  app().click(f3().Button1);
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text;
  EXPECT_EQ(report(), crlf(kExampleHeader));
  EXPECT_FALSE(std::filesystem::exists(temp));
  // Gives the position of the first matching operation, or the size of the list when there is
  // none.
  auto at = [&](tk::FileSystem::Op op, const std::string& path) {
    return std::find(files.seen.begin(), files.seen.end(), std::pair{op, path}) - files.seen.begin();
  };
  auto renamed = at(tk::FileSystem::Op::Rename, reportPath());
  ASSERT_LT(renamed, std::ssize(files.seen));
  // A missing sync would give the list's size and pass this check too, so the next one rules that
  // out. The order matters because a folder synced before the rename would not secure the new
  // entry.
  EXPECT_GT(at(tk::FileSystem::Op::SyncFolder, logFolder("Q3AAA")), renamed);
  EXPECT_LT(at(tk::FileSystem::Op::SyncFolder, logFolder("Q3AAA")), std::ssize(files.seen));
}

TEST(EditorText, LineBreaksBecomeCrLf) {
  // In "d\n\re" the LF and the CR are two breaks, since only CR followed by LF counts as one. A CR
  // LF already there is left as it is.
  EXPECT_EQ(crlfLines("a\rb\nc\r\nd\n\re\r"), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
  EXPECT_EQ(crlfLines(""), "");
  EXPECT_EQ(withEndOfLog("x\r\n"), "x\r\nEND-OF-LOG:\r\n");
}

// An end line counts only when it fills its line and nothing but line breaks follows. The last
// case shows that an end line with a contact after it is not moved here: a second one is added, so
// it has to be dealt with separately.
TEST(EditorText, EndOfLogIsAddedOnlyWhenTheTextDoesNotEndWithIt) {
  struct Case {
    std::string text, ended;
  } cases[] = {
      {"QSO: a\r\nEND-OF-LOG:", "QSO: a\r\nEND-OF-LOG:"},
      {"QSO: a\r\nEND-OF-LOG:\r\n", "QSO: a\r\nEND-OF-LOG:\r\n"},
      {"END-OF-LOG:\r\n", "END-OF-LOG:\r\n"},
      {"END-OF-LOG:", "END-OF-LOG:"},
      {"QSO: a\r\nEND-OF-LOG:\r\n\r\n", "QSO: a\r\nEND-OF-LOG:\r\n\r\n"},
      // Not a line of its own, or something follows it on its line.
      {"QSO: aEND-OF-LOG:", "QSO: aEND-OF-LOG:\r\nEND-OF-LOG:"},
      {"END-OF-LOG: x", "END-OF-LOG: x\r\nEND-OF-LOG:"},
      {"END-OF-LOG:\r\nQSO: a", "END-OF-LOG:\r\nQSO: a\r\nEND-OF-LOG:"},
  };
  for (const Case& c : cases) EXPECT_EQ(withEndOfLog(c.text), c.ended) << c.text;
}

// The pair is the start of the end line and the position just past its line break. In
// "a\r\nEND-OF-LOG:\r\nb" it starts at 3, and 3 + 11 + 2 gives 16; cutting that range leaves
// "a\r\nb". With a lone LF or CR the break adds 1 instead of 2, as in 0 + 11 + 1 = 12.
TEST(EditorText, AnEndLineWithTextAfterItIsFound) {
  using Line = std::optional<std::pair<size_t, size_t>>;
  const struct {
    std::string text;
    Line line;
  } cases[] = {
      {"a\r\nEND-OF-LOG:\r\nb", std::pair{3, 16}},
      {"END-OF-LOG:\nQSO: b\r\nEND-OF-LOG:", std::pair{0, 12}},
      {"a\rEND-OF-LOG:\rb", std::pair{2, 14}},
      // The last line, line breaks after it, or no line of its own.
      {"a\r\nEND-OF-LOG:", std::nullopt},
      {"a\r\nEND-OF-LOG:\r\n\r\n", std::nullopt},
      {"a END-OF-LOG:\r\nb", std::nullopt},
      {"END-OF-LOG: x\r\nb", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(earlierEndOfLog(c.text), c.line) << c.text;
}

}  // namespace
