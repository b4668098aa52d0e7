// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <tuple>

#include "harness.h"
#include "qso/exchange.h"

using namespace testing_support;

namespace {

// Fixture for the QSO window (f2), driven by keystrokes and clicks as an operator would. Time is
// the test's own clock, so it stands still until a test sets it and ticks.
class QsoTest : public ProgramTest {
 protected:
  // Goes through the application, not the handler, so a stopped timer leaves the window unchanged;
  // the tests for the stopped clock rely on that.
  void tick() { app().tick(f2().Timer1); }
  // One contact typed as an operator does, closed on the record button.
  void contact(const std::string& call, const std::string& rst = "599", const std::string& nr = "5",
               const std::string& sfx = "xyz", const std::string& sentRst = "599") {
    // Needs the focus in Call. Enter closes one box and moves to the next, and the Enter after the
    // sent RST composes the line and moves on to the record button. With no band chosen, the first
    // key also brings up "Band?".
    type(call + "\r" + rst + "\r" + nr + "\r" + sfx + "\r" + sentRst + "\r");
    // A failed ASSERT leaves this helper but not the calling test. It does keep the Enter below
    // from reaching some other control.
    ASSERT_EQ(focused(), &f2().Button1);
    press(Enter);
  }
};

// UT is the local hour minus the offset, wrapped into one day, with the minutes untouched: 03:07
// at offset 4 gives -1, so 2307. "$A" is read as hexadecimal 10, so 16:00 becomes 0600. 24 and -24
// are still accepted and leave the hour as it was.
TEST_F(QsoTest, ClockTurnsLocalTimeAndOffsetIntoUt) {
  generate();
  struct Case {
    std::string offset;
    int hour, minute;
    std::string ut;
  } cases[] = {
      {"4", 10, 5, "0605"},  {"4", 3, 7, "2307"},  {"-3", 22, 15, "0115"}, {"", 10, 5, "1005"},
      {"4", 14, 7, "1007"},  {"4", 0, 0, "2000"},  {"0", 23, 59, "2359"},  {"-1", 23, 30, "0030"},
      {"12", 6, 45, "1845"}, {"$A", 16, 0, "0600"}, {"24", 10, 5, "1005"}, {"-24", 23, 59, "2359"},
  };
  // All rows run in one window, so a refused offset would show up as the previous row's. The empty
  // box follows -3: kept, that would give 1305, while 1005 shows that empty counts as 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    f2().Edit1.setText(c.offset);
    clock.time.hour = c.hour;
    clock.time.minute = c.minute;
    tick();
    EXPECT_EQ(f2().Edit3.text(), c.ut);
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

// The zone as the system tells it: POSIX TZ strings, which need no zone files.
class SystemZone {
 public:
  // Switches the zone for the whole process until the object goes out of scope. tzset makes the C
  // library take up the changed variable.
  explicit SystemZone(const char* tz) {
    // Copied before setenv, because the pointer from getenv may no longer be valid once the
    // variable is changed.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Puts back the former state, including a variable that was not set at all, so later tests see
  // the zone they started with.
  ~SystemZone() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was not set, which is not the same as TZ set to an empty string.
  std::optional<std::string> saved_;
};

// POSIX writes the sign the other way round: "XST-9" lies nine hours east of Greenwich and shows
// as 9. Part hours are cut towards zero, so 5:30 east becomes 5 and 3:30 west becomes -3.
TEST_F(QsoTest, TheOffsetBoxStartsAtTheSystemsOwnOffsetAndUtFollows) {
  struct Case {
    const char* tz;
    const char* offset;
  } cases[] = {
      {"XST-9", "9"},
      {"YST5", "-5"},
      {"UTC0", "0"},
      // Whole hours towards Greenwich; the README says what that means.
      {"IST-5:30", "5"},
      {"NST3:30", "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    // Declared before the clock and the program, so it is in force when they are built and is
    // undone after they are gone.
    SystemZone zone(c.tz);
    // The real clock, unlike in the rest of the fixture, since the point is what the system
    // reports for the zone.
    tk::SystemClock system;
    Program program(tk::Services{dialogs, system, files, platform});
    EXPECT_EQ(program.Form2.Edit1.text(), c.offset);
  }
  // The UT that follows, on the test's own clock: 10:12 local.
  for (auto [offset, box, ut] : {std::tuple{9 * 3600L, "9", "0112"}, std::tuple{-5 * 3600L, "-5", "1512"}}) {
    program.reset();
    // The offset is in seconds east of Greenwich. 10:12 minus 9 hours is 01:12, and 10:12 plus 5
    // hours is 15:12.
    clock.offset = offset;
    regenerate();
    EXPECT_EQ(f2().Edit1.text(), box);
    EXPECT_EQ(f2().Edit3.text(), ut);
  }
}

// The list of changes tells what has to be redrawn. A tick that touched the focus or the Call box
// could disturb a callsign being typed.
TEST_F(QsoTest, ATickChangesOnlyTheUtBoxAndOnlyWhenTheMinuteTurns) {
  generate();
  type("q1b");
  // Taking the changes also empties the list, so what the typing caused is not counted against the
  // ticks below.
  app().takeChanges();
  clock.time.second = 45;
  tick();
  EXPECT_TRUE(app().takeChanges().empty());
  clock.time.minute = 13;
  tick();
  tk::Application::Changes changes = app().takeChanges();
  ASSERT_EQ(changes.controls.size(), 1u);
  EXPECT_EQ(changes.controls[0].first, &f2().Edit3);
  EXPECT_FALSE(changes.focus || changes.activeForm);
}

// Such texts arise while an offset is being typed, so they must not bring up a dialog. With -3
// still in force, 22:16 becomes 01:16 of the next day.
TEST_F(QsoTest, OffsetThatIsNoWholeNumberKeepsTheLastGoodOneSilently) {
  generate();
  f2().Edit1.setText("-3");
  clock.time.hour = 22;
  clock.time.minute = 15;
  tick();
  EXPECT_EQ(f2().Edit3.text(), "0115");
  for (std::string bad : {"-", "3-", "--"}) {
    f2().Edit1.setText(bad);
    // The minute moves on from 15, so the box has to be rewritten with the old offset; a tick that
    // merely gave up would leave 0115.
    clock.time.minute = 16;
    tick();
    EXPECT_EQ(f2().Edit3.text(), "0116") << bad;
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

// The limit is 24 hours either way. The list has the first values past it, both ends of the 32-bit
// range and a number too large for 32 bits. The offset in force stays 4, so 10:20 gives 0620.
TEST_F(QsoTest, OffsetBeyondADayIsTreatedLikeNoWholeNumber) {
  generate();
  clock.time.minute = 20;
  for (std::string bad : {"-2147483648", "2147483647", "25", "-25", "$7FFFFFFF", "99999999999"}) {
    f2().Edit1.setText(bad);
    tick();
    EXPECT_EQ(f2().Edit3.text(), "0620") << bad;
  }
  // The UT box still holds a whole number for the tour label.
  type("q1bcd\r");
  // "Band?" alone means that the UT box was converted without an error when the keys came in.
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Band?"});
  EXPECT_EQ(focused(), &f2().Edit4);
}

TEST_F(QsoTest, ActivationFillsUtAtOnceDateAndFocusesCall) {
  generate();
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_EQ(f2().Edit3.text(), "0612");
  EXPECT_EQ(f2().Edit2.text(), "2012-03-04");
  EXPECT_TRUE(f2().Timer1.enabled);
  // A key typed before the first tick is no conversion error.
  type("q");
  // The band prompt does not swallow the key: it still reaches Call.
  EXPECT_TRUE(dialogs.texts() == std::vector<std::string>{"Band?"});
  EXPECT_EQ(f2().Call.text(), "q");
}

// Both the typed date and the stopped clock end with the return from the editor. 11:01 local at
// offset 4 gives 0701 without a tick.
TEST_F(QsoTest, ComingBackFromTheEditorResetsDateClockAndFocus) {
  generate();
  app().click(f2().Button3);  // post-contest: clock stopped
  EXPECT_FALSE(f2().Timer1.enabled);
  f2().Edit2.setText("2012-03-03");
  f2().Edit4.setFocus();
  app().click(f2().Button2);
  clock.time = {2012, 3, 5, 11, 1, 0};
  app().click(f3().Button3);
  EXPECT_EQ(app().activeForm(), &f2());
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_TRUE(f2().Timer1.enabled);
  EXPECT_EQ(f2().Edit2.text(), "2012-03-05");
  EXPECT_EQ(f2().Edit3.text(), "0701");
}

TEST_F(QsoTest, OffsetBoxTakesOnlyDigitsAndMinusAndStopsTheClockWhileFocused) {
  generate();
  app().focusByUser(f2().Edit1, true);
  EXPECT_FALSE(f2().Timer1.enabled);
  // Puts the caret behind the "4" with nothing selected, so the keys add to the text.
  f2().Edit1.setSelection(1, 0);
  type("a 5-\x08");
  // The letter, the blank and the backspace are all dropped; a working backspace would have left
  // "45".
  EXPECT_EQ(f2().Edit1.text(), "45-");
  clock.time.minute = 40;
  tick();  // stopped: nothing changes
  EXPECT_EQ(f2().Edit3.text(), "0612");
  f2().Edit1.setText("3");
  // Enter takes the focus to Call, and leaving the box starts the clock again. The next tick then
  // uses the new offset: 10:40 minus 3 hours is 0740.
  press(Enter);
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_EQ(f2().Edit1.text(), "3");
  EXPECT_TRUE(f2().Timer1.enabled);
  tick();
  EXPECT_EQ(f2().Edit3.text(), "0740");
}

TEST_F(QsoTest, PostContestModeStopsTheClockAfterItsMessage) {
  generate();
  bool runningWhileOpen = false;
  // Runs while the message is on screen, to catch the state of the timer before the operator has
  // closed it.
  dialogs.whileOpen = [&] { runningWhileOpen = f2().Timer1.enabled; };
  app().click(f2().Button3);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, cp("Вы входите в режим составления отчёта\rпосле теста.Записываете дату, один "
                                      "раз.\r Время и другие данные.Для выхода достаточно выйти в редактор."));
  EXPECT_EQ(dialogs.shown[0].kind, tk::MsgKind::Custom);
  EXPECT_TRUE(runningWhileOpen);
  EXPECT_FALSE(f2().Timer1.enabled);
  // Typed UT stays; leaving the offset box brings the clock back.
  app().focusByUser(f2().Edit3, false);
  type("0730 ");
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_EQ(f2().Edit3.text(), "0730 ");
  tick();
  EXPECT_EQ(f2().Edit3.text(), "0730 ");
  // Entering the offset box and leaving it again is enough to restart the clock; the next tick
  // then overwrites the typed 0730 with the current UT.
  app().focusByUser(f2().Edit1, false);
  app().focusByUser(f2().Call, false);
  tick();
  EXPECT_EQ(f2().Edit3.text(), "0612");
}

TEST_F(QsoTest, UtBoxWithoutANumberDropsTheKeyWithAConversionError) {
  generate();
  app().click(f2().Button3);
  // Drops the message of the post-contest button, so the list below holds what the key press
  // caused.
  dialogs.shown.clear();
  f2().Edit3.setText("  ");
  // The leading blank makes the trimming visible, which happens before the UT box is converted.
  f2().Call.setText(" q1");
  f2().Call.setSelection(3, 0);
  press('b');
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Band?", "'  ' is not a valid integer value."}));
  EXPECT_EQ(f2().Call.text(), "q1");  // trimmed before the error, the key is gone
  // Enter meets the same conversion error, so its step is broken off and the focus does not move
  // on.
  press(Enter);
  EXPECT_EQ(focused(), &f2().Call);
}

// Five Enters give six prompts, as the first asks for both band and callsign. None of them holds
// the operator back: a missing band becomes 14000, a missing callsign becomes the station's own,
// and the other boxes stay empty.
TEST_F(QsoTest, PromptsComeInOrderWithTheirKinds) {
  generate();
  type("\r\r\r\r\r");
  std::vector<std::pair<std::string, tk::MsgKind>> expected = {
      {"Band?", tk::MsgKind::Custom},    {"Call??", tk::MsgKind::Information}, {"RST?", tk::MsgKind::Custom},
      {"NR QSO?", tk::MsgKind::Custom}, {"Suffics?", tk::MsgKind::Custom},    {"RST?", tk::MsgKind::Custom},
  };
  ASSERT_EQ(dialogs.shown.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(dialogs.shown[i].text, expected[i].first);
    EXPECT_EQ(dialogs.shown[i].kind, expected[i].second);
    EXPECT_EQ(dialogs.shown[i].caption, expected[i].second == tk::MsgKind::Information ? "Information" : "ravnik");
  }
  EXPECT_EQ(f2().ListBox1.itemIndex(), 1);
  EXPECT_EQ(f2().Call.text(), "Q3AAA");
  EXPECT_EQ(f2().Edit7.text(), "Q3AAA");
  // The empty reports leave their three columns blank, so the fields behind the sent one keep
  // their places.
  EXPECT_EQ(f2().Edit11.text(), "QSO: 14000 CW 2012-03-04 0612 Q3AAA     001 QRP    Q3AAA           ");
  EXPECT_EQ(focused(), &f2().Button1);
}

// Space does the work of Enter, but its blank still goes into the box. Where the step replaced the
// text, as with q1bcd turned to capitals or 5 turned to 005, the blank lands in front; where the
// text was kept, as with 599, it lands behind.
TEST_F(QsoTest, SpaceLeavesItsBlankWhereTheTextWasKeptOrBeforeAReplacedText) {
  generate();
  // Choosing the band beforehand keeps the "Band?" prompt out of the way.
  f2().ListBox1.setItemIndex(0);
  struct Step {
    std::string keys;
    tk::Edit* box;
    std::string text;
  } steps[] = {
      {"q1bcd ", &f2().Call, " Q1BCD"}, {"599 ", &f2().Edit4, "599 "}, {"5 ", &f2().Edit5, " 005"},
      {"xyz ", &f2().Edit6, " XYZ"},    {"599 ", &f2().Edit8, "599 "},
  };
  for (const Step& s : steps) {
    type(s.keys);
    EXPECT_EQ(s.box->text(), s.text) << s.keys;
  }
  // Composed from trimmed received fields; the callsign keeps its blank.
  EXPECT_EQ(f2().Edit11.text(), "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP     Q1BCD        599 005 XYZ");
  f2().Call.setText("");
  f2().Call.setFocus();
  // Already in capitals, so the text is not replaced this time and the blank stays behind it.
  type("Q1BCD ");
  EXPECT_EQ(f2().Call.text(), "Q1BCD ");
}

// The filling goes by length, up to three characters, without looking for digits, hence "0ab".
// Four characters stay as they are, and an empty box stays empty yet still lets the focus go on.
TEST_F(QsoTest, ReceivedNumberIsCompletedWithLeadingZeros) {
  generate();
  f2().ListBox1.setItemIndex(1);
  struct Case {
    std::string typed, shown;
  } cases[] = {{"7", "007"}, {"42", "042"}, {"123", "123"}, {"1234", "1234"}, {"ab", "0ab"}, {"", ""}};
  for (const Case& c : cases) {
    f2().Edit5.setText("");
    f2().Edit5.setFocus();
    type(c.typed + "\r");
    EXPECT_EQ(f2().Edit5.text(), c.shown) << c.typed;
    EXPECT_EQ(focused(), &f2().Edit6);
  }
  // Tab runs none of the steps.
  f2().Edit5.setText("");
  f2().Edit5.setFocus();
  type("5");
  app().tab();
  EXPECT_EQ(f2().Edit5.text(), "5");
  EXPECT_EQ(focused(), &f2().Edit6);
}

TEST_F(QsoTest, FirstContactOfTheExampleMakesA273ByteReport) {
  generate();
  contact("q1bcd");
  // The CR stands before the contact, not after it, so the report ends without one. Other tests
  // find the newest line by taking what follows the last CR.
  std::string expected = kExampleHeader + "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ";
  EXPECT_EQ(report(), expected);
  // The header's 193 bytes, one CR and the 79 of the line.
  EXPECT_EQ(report().size(), 273u);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Band?"});
  // Ready for the next contact.
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_EQ(f2().Edit9.text(), "002");
  // The suffix to send next is that of the station just worked.
  EXPECT_EQ(f2().Edit10.text(), "BCD");
  for (tk::Edit* box : {&f2().Call, &f2().Edit4, &f2().Edit5, &f2().Edit6, &f2().Edit7, &f2().Edit8, &f2().Edit11})
    EXPECT_EQ(box->text(), "") << box->name();
  EXPECT_FALSE(f2().Button1.visible());
  EXPECT_FALSE(f2().Edit14.visible());
  EXPECT_EQ(p().QsoCounter, 2);
}

// The suffix sent in a contact is that of the station before it, and the first one sends QRP. It
// starts after the callsign's last digit and keeps a portable ending: Q4GH/P in contact 004 makes
// 005 send GH/P.
TEST_F(QsoTest, TwelveContactsCarryTheSuffixChainAndTheSerialNumbers) {
  generate();
  const std::vector<std::string> calls = {"q1ab",  "q2bcd", "qq/q3ef", "q4gh/p", "q5ijk", "q6lm",
                                          "q7nop", "q8qr",  "q9st",    "q0uvw",  "q1xy",  "q2zab"};
  std::string expected = kExampleHeader;
  std::string sentSuffix = "QRP";
  for (size_t i = 0; i < calls.size(); ++i) {
    contact(calls[i]);
    char number[24];
    snprintf(number, sizeof number, "%03zu", i + 1);
    // The callsign goes in as typed, in small letters; the composer turns it to capitals itself.
    qso::LineFields f{"14000", "2012-03-04", "0612", "Q3AAA", "599", number, sentSuffix, calls[i], "599", "005", "XYZ"};
    expected += "\r" + qso::composeLine(f);
    sentSuffix = qso::SuffixOf(tk::upperAscii(calls[i]));
  }
  EXPECT_EQ(report(), expected);
  // Written out by hand, so these hold even if the composer and the expected text built with it
  // were wrong in the same way.
  EXPECT_NE(report().find("599 012 XY     Q2ZAB"), std::string::npos);
  EXPECT_NE(report().find("599 004 EF     Q4GH/P"), std::string::npos);
  EXPECT_NE(report().find("599 005 GH/P   Q5IJK"), std::string::npos);
  EXPECT_EQ(f2().Edit9.text(), "013");
  EXPECT_EQ(f2().Edit10.text(), "ZAB");
}

TEST_F(QsoTest, RecordingWithTheReportDeletedKeepsTheContactUntilTheFileIsBack) {
  generate();
  type("q1bcd\r599\r5\rxyz\r599\r");
  std::string saved = report();
  std::filesystem::remove(reportPath());
  // Nor can it be written again (report_restore_test.cpp has the rest).
  files.failOn(tk::FileSystem::Op::Create, ENOENT, ".saving");
  press(Enter);
  EXPECT_EQ(dialogs.texts().back(), "File not found.");
  // The suffix box already shows the next one, while the composed line still carries QRP. Pressing
  // the button again writes that line as it stands, so the contact keeps the suffix that was sent.
  EXPECT_EQ(f2().Edit10.text(), "BCD");
  EXPECT_EQ(f2().Call.text(), "Q1BCD");
  EXPECT_EQ(f2().Edit11.text(), "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ");
  EXPECT_TRUE(f2().Button1.visible());
  // The number and the counter move on after a successful write, so the retry does not skip 001.
  EXPECT_EQ(f2().Edit9.text(), "001");
  EXPECT_EQ(p().QsoCounter, 1);
  writeFile(reportPath(), saved);
  app().click(f2().Button1);
  EXPECT_EQ(report(), saved + "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ");
  EXPECT_EQ(f2().Edit10.text(), "BCD");
  EXPECT_EQ(f2().Edit9.text(), "002");
}

// Covers the three points before the line is safely on disk: opening for append, writing and
// flushing. After a failure the report must hold the bare header again, with no part of a line, or
// the retry would add to a broken one.
TEST_F(QsoTest, FailedWriteOrFlushLeavesTheReportAsItWasAndTheContactReady) {
  struct Case {
    tk::FileSystem::Op op;
    int err;
    std::string message;
  } cases[] = {
      {tk::FileSystem::Op::Write, ENOSPC, "Disk full."},
      {tk::FileSystem::Op::Sync, EIO, "I/O error 5."},
      {tk::FileSystem::Op::Append, EACCES, "File access denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    regenerate();
    type("q1bcd\r599\r5\rxyz\r599\r");
    files.failOn(c.op, c.err, ".cbr");
    press(Enter);
    EXPECT_EQ(dialogs.texts().back(), c.message);
    EXPECT_EQ(report(), kExampleHeader);
    EXPECT_EQ(f2().Call.text(), "Q1BCD");
    EXPECT_EQ(f2().Edit9.text(), "001");
    // The fault strikes once and the focus is still on the record button, so this Enter is the
    // operator's retry.
    press(Enter);
    EXPECT_EQ(report().size(), 273u);
    EXPECT_EQ(f2().Edit9.text(), "002");
  }
}

// Once the line is flushed, an error is reported but the window still moves on. Leaving the
// contact ready would invite a second press and a duplicate line with the same number.
TEST_F(QsoTest, ContactOnDiskCountsAsRecordedWhateverFailsAfterIt) {
  const std::string first = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ";
  struct Case {
    tk::FileSystem::Op op;
    int err;
    std::string part, message;
  } cases[] = {
      {tk::FileSystem::Op::Close, EIO, ".cbr", "I/O error 5."},
      // The journal read when the focus comes back into Call.
      {tk::FileSystem::Op::Read, EACCES, "AGN_QSO", "File access denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    regenerate();
    type("q1bcd\r599\r5\rxyz\r599\r");
    files.failOn(c.op, c.err, c.part);
    press(Enter);
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Band?", c.message}));
    EXPECT_EQ(report(), kExampleHeader + "\r" + first);
    EXPECT_EQ(f2().Edit9.text(), "002");
    EXPECT_EQ(f2().Edit10.text(), "BCD");
    EXPECT_EQ(f2().Call.text(), "");
    EXPECT_EQ(f2().Edit11.text(), "");
    EXPECT_FALSE(f2().Button1.visible());
    EXPECT_EQ(focused(), &f2().Call);
    // Pressed again, the button records nothing more.
    app().click(f2().Button1);
    // Its line follows the first directly and carries 002, which shows that the extra click
    // neither wrote anything nor used up a number.
    contact("q1bce");
    EXPECT_EQ(report(), kExampleHeader + "\r" + first +
                            "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 BCD    Q1BCE         599 005 XYZ");
  }
}

// CR separates both the report lines and the journal records, so one inside a callsign would break
// either file.
TEST_F(QsoTest, PastedControlCharactersNeverSplitTheLineOrTheJournalRecord) {
  generate();
  // The literal is split so that the "e" is not read as part of the hexadecimal escape. The length
  // is given because the text contains a NUL, at which the constructor would otherwise stop.
  const std::string pasted("q1\r\nbc\td\x01" "e\0f", 12);
  f2().Call.takeScreenEdit(pasted, static_cast<int>(pasted.size()), 0);
  // CR, LF, tab and the control character each turn into a blank, while the NUL disappears.
  EXPECT_EQ(f2().Call.text(), "q1  bc d ef");
  // Types nothing into Call, so the first Enter works on the pasted text.
  contact("");
  EXPECT_EQ(report(),
            kExampleHeader + "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1  BC D EF     599 005 XYZ");
  EXPECT_EQ(readFile(logFolder("Q3AAA") + "/AGN_QSO.txt"), "\rQ1  BC D EF14Tur1 0612 001");
}

TEST_F(QsoTest, NoBandAtCompositionIsAListIndexError) {
  generate();
  type("q1bcd\r599\r5\rxyz\r");
  // A marker: the error comes before the composed line is assigned, so this text has to survive.
  f2().Edit11.setText("earlier");
  app().selectItem(f2().ListBox1, -1);
  type("599\r");
  EXPECT_EQ(dialogs.texts().back(), "List index out of bounds (-1)");
  EXPECT_EQ(f2().Edit11.text(), "earlier");
  // The failed step does not move the focus, so the operator can choose a band and press Enter
  // again.
  EXPECT_EQ(focused(), &f2().Edit8);
  EXPECT_EQ(f2().Edit8.text(), "599");
}

// The visible button alone does not mean there is something to record. With no composed line the
// click changes nothing: no write, no new number, no message.
TEST_F(QsoTest, KeyInTheSentSuffixShowsTheRecordButtonButAnEmptyLineRecordsNothing) {
  generate();
  app().focusByUser(f2().Edit10, true);
  f2().Edit10.setSelection(3, 0);  // clicked behind the text
  type("X");
  EXPECT_TRUE(f2().Button1.visible());
  EXPECT_EQ(f2().Edit10.text(), "QRPX");
  app().click(f2().Button1);
  EXPECT_EQ(report(), kExampleHeader);
  EXPECT_EQ(f2().Edit9.text(), "001");
  EXPECT_EQ(f2().Edit10.text(), "QRPX");
  EXPECT_TRUE(f2().Button1.visible());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(QsoTest, SentNumbersPastNineHundredNinetyNineAreUnpadded) {
  generate();
  // The counter and the number box are separate, so both are set to keep them in step.
  p().QsoCounter = 999;
  f2().Edit9.setText("999");
  contact("q1bcd");
  EXPECT_EQ(f2().Edit9.text(), "1000");
  contact("q1bce");
  EXPECT_EQ(f2().Edit9.text(), "1001");
  // The fourth digit is not taken from the blanks behind it, so the rest of the line moves one
  // column to the right.
  EXPECT_TRUE(report().ends_with("599 1000 BCD    Q1BCE         599 005 XYZ")) << report();
}

}  // namespace

namespace {

// The system's UT in a zone, as the clock service gives both.
class UtClockTest : public QsoTest {
 protected:
  // Takes UT, not local time; the clock derives the local time from the zone, given in seconds
  // east of Greenwich.
  void at(tk::DateTime ut, long zone) {
    clock.setUtc(ut, zone);
    tick();
  }
};

// The box shows whole hours, but UT does not come from them: at 11:40 in UTC+5:30 subtracting the
// displayed 5 would give 0640, while 0610 is right.
TEST_F(UtClockTest, UtAndDateComeFromTheSystemsUtInEveryZone) {
  struct Case {
    const char* zone;
    long offset;
    tk::DateTime ut;
    const char *box, *time, *date, *tour;
  } cases[] = {
      // UTC-8 at 22:05 local on 3 March is 06:05 UT on 4 March.
      {"UTC-8", -8 * 3600L, {2012, 3, 4, 6, 5, 0}, "-8", "0605", "2012-03-04", "Tur1"},
      // India at 11:40 local.
      {"UTC+5:30", 5 * 3600L + 1800, {2012, 3, 4, 6, 10, 0}, "5", "0610", "2012-03-04", "Tur1"},
      {"UTC+5:45", 5 * 3600L + 2700, {2012, 3, 4, 6, 59, 0}, "5", "0659", "2012-03-04", "Tur2"},
      {"UTC-3:30", -3 * 3600L - 1800, {2012, 3, 4, 8, 0, 0}, "-3", "0800", "2012-03-04", "Tur4"},
      {"UTC+14", 14 * 3600L, {2012, 3, 4, 7, 0, 0}, "14", "0700", "2012-03-04", "Tur3"},
      {"UTC-12 over a month's end", -12 * 3600L, {2012, 3, 1, 6, 30, 0}, "-12", "0630", "2012-03-01", "Tur2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    // The old program goes before the clock changes, so the next one reads the zone at its start.
    program.reset();
    clock.setUtc(c.ut, c.offset);
    // The folder is named after the local date, which several rows share; without this a row would
    // meet the log of an earlier one. For UTC-12 that date is 29 February, though UT is already in
    // March.
    std::filesystem::remove_all(dir + "/Q3AAA_" + clock.shortDate(clock.time));
    dialogs.shown.clear();
    generate();
    tick();
    EXPECT_EQ(f2().Edit1.text(), c.box);
    EXPECT_EQ(f2().Edit3.text(), c.time);
    EXPECT_EQ(f2().Edit2.text(), c.date);
    EXPECT_EQ(f2().tourLabel(), c.tour);
  }
}

TEST_F(UtClockTest, TheLineCarriesTheUtDateOfTheContact) {
  clock.setUtc({2012, 3, 4, 6, 5, 0}, -8 * 3600L);
  generate();
  app().selectItem(f2().ListBox1, 1);
  contact("q1bcd");
  // The folder keeps the local date, as the operator knows the day.
  std::string file = readFile(logFolder("Q3AAA", "03.03.2012") + "/Q3AAA.cbr");
  EXPECT_EQ(file.substr(file.rfind('\r') + 1),
            "QSO: 14000 CW 2012-03-04 0605 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ");
}

// In spring local time jumps from 01:59 to 03:00 and in autumn it falls from 02:59 back to 02:00.
// UT runs on from 0059 to 0100 both times, because the offset box changes along with the zone.
TEST_F(UtClockTest, ASummerTimeChangeWhileRunningKeepsUtAndTheBoxShowsTheNewOffset) {
  // Central Europe: +1 until 01:00 UT, +2 from then on.
  clock.setUtc({2012, 3, 25, 0, 59, 0}, 3600);
  generate();
  at({2012, 3, 25, 0, 59, 0}, 3600);
  EXPECT_EQ(f2().Edit3.text(), "0059");
  EXPECT_EQ(f2().Edit1.text(), "1");
  at({2012, 3, 25, 1, 0, 0}, 7200);
  EXPECT_EQ(f2().Edit3.text(), "0100");
  EXPECT_EQ(f2().Edit1.text(), "2");
  at({2012, 3, 25, 6, 12, 0}, 7200);
  EXPECT_EQ(f2().Edit3.text(), "0612");
  EXPECT_EQ(f2().tourLabel(), "Tur1");
  // And back in autumn.
  at({2012, 10, 28, 0, 59, 0}, 7200);
  at({2012, 10, 28, 1, 0, 0}, 3600);
  EXPECT_EQ(f2().Edit3.text(), "0100");
  EXPECT_EQ(f2().Edit1.text(), "1");
  EXPECT_TRUE(dialogs.shown.empty());
}

// Local time is four hours ahead, so it is already 03:58 on 4 March at the start while the box
// shows the 3rd. The date is rewritten when the UT day changes, not on each tick, which is what
// lets a typed one last.
TEST_F(UtClockTest, TheDateTurnsAtMidnightUtAndATypedDateStaysUntilThen) {
  clock.setUtc({2012, 3, 3, 23, 58, 0}, 4 * 3600L);
  generate();
  EXPECT_EQ(f2().Edit2.text(), "2012-03-03");
  // Typed by hand while the clock runs: the next tick of the same day keeps it.
  f2().Edit2.setText("2012-03-01");
  at({2012, 3, 3, 23, 59, 59}, 4 * 3600L);
  EXPECT_EQ(f2().Edit2.text(), "2012-03-01");
  at({2012, 3, 4, 0, 0, 0}, 4 * 3600L);
  EXPECT_EQ(f2().Edit2.text(), "2012-03-04");
  EXPECT_EQ(f2().Edit3.text(), "0000");
  // Local midnight (20:00 UT here) changes nothing.
  at({2012, 3, 4, 19, 59, 0}, 4 * 3600L);
  at({2012, 3, 4, 20, 0, 0}, 4 * 3600L);
  EXPECT_EQ(f2().Edit2.text(), "2012-03-04");
}

TEST_F(UtClockTest, ATypedOffsetTakesOverAndItsDateFollowsIt) {
  clock.setUtc({2012, 3, 4, 6, 12, 0}, 5 * 3600L + 1800);
  generate();
  EXPECT_EQ(f2().Edit3.text(), "0612");
  // Local 11:42 minus a typed 12 hours: 23:42 of the day before.
  f2().Edit1.setText("12");
  tick();
  EXPECT_EQ(f2().Edit3.text(), "2342");
  EXPECT_EQ(f2().Edit2.text(), "2012-03-03");
  EXPECT_FALSE(f2().offsetFollowsZone());
  // A zone change leaves a typed offset alone.
  at({2012, 3, 4, 6, 13, 0}, 3600);
  EXPECT_EQ(f2().Edit1.text(), "12");
  // 06:13 UT is 07:13 local in the new zone, and minus the typed 12 hours that is 19:13 of the day
  // before.
  EXPECT_EQ(f2().Edit3.text(), "1913");
  // Typing back the zone's own hours hands UT to the system again.
  f2().Edit1.setText("1");
  at({2012, 3, 4, 6, 14, 0}, 3600);
  // Compared by whole hours: the typed 1 equals the zone's 3600 seconds, so the box counts as
  // following the zone again and the date returns to the UT day.
  EXPECT_TRUE(f2().offsetFollowsZone());
  EXPECT_EQ(f2().Edit3.text(), "0614");
  EXPECT_EQ(f2().Edit2.text(), "2012-03-04");
}

}  // namespace
