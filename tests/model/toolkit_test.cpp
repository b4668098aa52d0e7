// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "harness.h"
#include "toolkit/application.h"

using namespace testing_support;

namespace {

// Checks the toolkit by itself: how keys, focus and activation travel through forms and controls,
// what is recorded for a view to push, and how text and files are converted and read. ToolkitTest
// puts two forms on one Application with fake services; only Main is shown at first, so showing
// Other is what moves the active form. Tests of the change record empty it with takeChanges()
// before the step they look at, since setting up leaves entries too. The text and file tests need
// no Application and call the functions directly, and those that create files delete their
// temporary folder at the end.
class TestForm : public tk::Form {
 public:
  TestForm(tk::Application& app, std::string name) : tk::Form(app, std::move(name)) {}
  // Adds a control to the form and gives it its place in the tab order; in ToolkitTest that makes
  // Tab go from A to B to Go.
  template <class T>
  T& make(std::string name, int tab) {
    T& c = add<T>(std::move(name));
    c.tabOrder = tab;
    return c;
  }
};

// Members are built in the order they are declared: the services, the application that uses them,
// the forms on it, and last the references to their controls. They are destroyed in reverse, so
// that order must be kept when one is added.
class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest()
      : platform("/opt/bin"),
        app(tk::Services{dialogs, clock, files, platform}),
        main(app, "Main"),
        other(app, "Other"),
        a(main.make<tk::Edit>("A", 0)),
        b(main.make<tk::Edit>("B", 1)),
        button(main.make<tk::Button>("Go", 2)),
        c(other.make<tk::Edit>("C", 0)) {
    main.show();
  }
  RecordingDialogs dialogs;
  FakeClock clock;
  FaultyFiles files;
  FakePlatform platform;
  tk::Application app;
  TestForm main, other;
  tk::Edit& a;
  tk::Edit& b;
  tk::Button& button;
  tk::Edit& c;
};

// The character belongs to the box it was typed in. The handler sees the text before the insertion
// and moves the focus to b, yet the space still ends up in a.
TEST_F(ToolkitTest, KeyHandlerRunsFirstAndCharacterReachesTheTypedBoxAfterFocusMoved) {
  a.setText("Q1");
  a.setSelection(2, 0);
  std::string seen;
  a.onKeyPress = [&](char& k) {
    seen = a.text();
    if (k == ' ') b.setFocus();
  };
  app.keyPress(a, ' ');
  EXPECT_EQ(seen, "Q1");
  EXPECT_EQ(a.text(), "Q1 ");
  EXPECT_EQ(b.text(), "");
  EXPECT_EQ(app.focused(), &b);
}

TEST_F(ToolkitTest, HandlerMayReplaceOrDropTheCharacter) {
  // The handler gets the key by reference: setting it to 0 drops it, as for x, and another value
  // is typed in its place, so z arrives as Y.
  a.onKeyPress = [](char& k) { k = k == 'x' ? 0 : 'Y'; };
  app.keyPress(a, 'x');
  app.keyPress(a, 'z');
  EXPECT_EQ(a.text(), "Y");
}

// A message that ends in a letter gets a full stop when shown; one that already ends in a bracket,
// comma or full stop is left as it is.
TEST_F(ToolkitTest, FailingHandlerDropsTheCharacterAndShowsTheErrorWithFullStopRule) {
  struct Case {
    std::string thrown, shown;
  } cases[] = {
      {"'  ' is not a valid integer value", "'  ' is not a valid integer value."},
      {"List index out of bounds (-1)", "List index out of bounds (-1)"},
      {"Stream write error", "Stream write error."},
      {"Already stopped.", "Already stopped."},
      {"ends with a comma,", "ends with a comma,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thrown);
    dialogs.shown.clear();
    a.setText("Q1");
    a.setSelection(2, 0);
    // Changes the text before it throws, to show that the error undoes nothing and only stops the
    // Z from being typed.
    a.onKeyPress = [&](char&) {
      a.setText("changed");
      throw tk::Error(c.thrown);
    };
    app.keyPress(a, 'Z');
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, c.shown);
    EXPECT_EQ(dialogs.shown[0].kind, tk::MsgKind::Error);
    EXPECT_EQ(dialogs.shown[0].caption, "ravnik");
    // What ran before the error stays; the character is gone.
    EXPECT_EQ(a.text(), "changed");
  }
}

// Setting the same text leaves the caret at 2, so the next space lands at the end. Capitals count
// as a different text and send the caret to 0, where the space then goes in front.
TEST_F(ToolkitTest, SetTextPutsTheCaretAtTheStartOnlyWhenTheTextChanges) {
  app.keyPress(a, 'q');
  app.keyPress(a, '1');
  EXPECT_EQ(a.selStart(), 2);
  a.setText("q1");
  EXPECT_EQ(a.selStart(), 2);
  app.keyPress(a, ' ');
  EXPECT_EQ(a.text(), "q1 ");
  a.setText("Q1");
  EXPECT_EQ(a.selStart(), 0);
  app.keyPress(a, ' ');
  EXPECT_EQ(a.text(), " Q1");
}

TEST_F(ToolkitTest, TypingReplacesTheSelectionAndBackspaceDeletes) {
  b.setText("599");
  app.tab();  // keyboard entry selects the whole text
  ASSERT_EQ(app.focused(), &b);
  EXPECT_EQ(b.selLength(), 3);
  // The whole of 599 is selected, so the 5 replaces it; nothing is selected any more when the 7
  // comes, which is added behind.
  app.keyPress(b, '5');
  app.keyPress(b, '7');
  app.keyPress(b, 13);  // Enter adds nothing to a single-line box
  EXPECT_EQ(b.text(), "57");
  app.keyPress(b, 8);
  EXPECT_EQ(b.text(), "5");
  // With the caret at the start there is nothing before it for Backspace to delete.
  b.setSelection(0, 0);
  app.keyPress(b, 8);
  EXPECT_EQ(b.text(), "5");
  b.setReadOnly(true);
  app.keyPress(b, '9');
  EXPECT_EQ(b.text(), "5");
}

TEST_F(ToolkitTest, KeyboardEntrySelectsAllButMouseEntryDoesNot) {
  b.setText("hello");
  b.setSelection(2, 0);
  app.focusByUser(b, /*byMouse=*/true);
  EXPECT_EQ(b.selLength(), 0);
  // The focus has to leave b first, or the keyboard entry that follows would be no entry at all.
  app.focusByUser(a, true);
  app.focusByUser(b, false);
  EXPECT_EQ(b.selStart(), 0);
  EXPECT_EQ(b.selLength(), 5);
}

// The handlers are nested, not queued: b.setFocus() runs b's entry handler, whose own move to the
// button runs b's exit and the button's entry before either call returns. The inner move stands,
// and the outer one does not pull the focus back to b.
TEST_F(ToolkitTest, ExitThenEntryHandlersRunInsideTheMoveAndAnEntryHandlerThatMovesOnWins) {
  std::vector<std::string> log;
  a.onExit = [&] { log.push_back("exit A"); };
  b.onEnter = [&] {
    log.push_back("enter B");
    button.setFocus();
  };
  b.onExit = [&] { log.push_back("exit B"); };
  button.onEnter = [&] { log.push_back("enter Go"); };
  a.setFocus();
  // Drops whatever the first move onto a logged, so that only the chain started by b.setFocus() is
  // compared.
  log.clear();
  b.setFocus();
  log.push_back("returned");
  EXPECT_EQ(log, (std::vector<std::string>{"exit A", "enter B", "exit B", "enter Go", "returned"}));
  EXPECT_EQ(app.focused(), &button);
}

TEST_F(ToolkitTest, HiddenControlsNeverTakeTheFocus) {
  a.setFocus();
  b.setVisible(false);
  b.setFocus();
  EXPECT_EQ(app.focused(), &a);
  // Tab steps over the hidden b, from a straight to the button.
  app.tab();
  EXPECT_EQ(app.focused(), &button);
}

// Activation counts changes between the program's own forms. Other goes from 0 to 1 when shown,
// stays at 1 when the user returns to it, and reaches 2 only after Main has been active in
// between.
TEST_F(ToolkitTest, ActivationFiresOnlyWhenTheActiveFormChangesBetweenOurForms) {
  int mainActivations = 0, otherActivations = 0;
  main.onActivate = [&] { ++mainActivations; };
  other.onActivate = [&] { ++otherActivations; };
  other.show();  // showing activates at once
  EXPECT_EQ(otherActivations, 1);
  EXPECT_EQ(app.activeForm(), &other);
  app.activateByUser(other);  // back from a message box or another program
  EXPECT_EQ(otherActivations, 1);
  app.activateByUser(main);
  EXPECT_EQ(mainActivations, 1);
  app.activateByUser(other);
  EXPECT_EQ(otherActivations, 2);
  other.hide();  // hiding the active form activates the next visible one
  EXPECT_EQ(mainActivations, 2);
  EXPECT_EQ(app.activeForm(), &main);
}

TEST_F(ToolkitTest, ShowingInactiveLeavesTheActiveFormAndTheFocusWhereTheyAre) {
  int otherActivations = 0;
  other.onActivate = [&] { ++otherActivations; };
  b.setFocus();
  app.takeChanges();
  other.showInactive();
  EXPECT_TRUE(other.visible());
  EXPECT_EQ(app.activeForm(), &main);
  EXPECT_EQ(app.focused(), &b);
  EXPECT_EQ(otherActivations, 0);
  // The view is told to show the window, and of nothing else.
  tk::Application::Changes changes = app.takeChanges();
  EXPECT_FALSE(changes.activeForm);
  EXPECT_FALSE(changes.focus);
  ASSERT_EQ(changes.forms.size(), 1u);
  EXPECT_EQ(changes.forms[0].first, &other);
  // The exact value is compared, so an extra flag would fail here, not just a missing one.
  EXPECT_EQ(changes.forms[0].second, unsigned(tk::kVisibleChanged));
  // A tool window stays inactive when clicked; any other form becomes active.
  other.neverActive = true;
  app.activateByUser(other);
  EXPECT_EQ(app.activeForm(), &main);
  EXPECT_EQ(app.focused(), &b);
  other.neverActive = false;
  app.activateByUser(other);
  EXPECT_EQ(app.activeForm(), &other);
  EXPECT_EQ(otherActivations, 1);
  // Showing a visible form inactive again changes nothing.
  app.activateByUser(main);
  app.takeChanges();
  other.showInactive();
  EXPECT_TRUE(app.takeChanges().empty());
}

// The result tells whether the handler took the key. A form without a handler gives false, and so
// does a handler that throws, whose error is shown instead of reaching the caller.
TEST_F(ToolkitTest, FunctionKeysGoToTheFormsHandlerAsOneEvent) {
  std::vector<int> keys;
  main.onFunctionKey = [&](int n) {
    // Noted before the throw, so the 5 is in the list although its handling failed.
    keys.push_back(n);
    if (n == 5) throw tk::Error("Broken");
    return n == 12;
  };
  EXPECT_TRUE(app.functionKey(main, 12));
  EXPECT_FALSE(app.functionKey(main, 3));
  EXPECT_FALSE(app.functionKey(other, 12));  // no handler
  EXPECT_FALSE(app.functionKey(main, 5));
  EXPECT_EQ(keys, (std::vector<int>{12, 3, 5}));
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Broken."});
}

// The handler is tied to the text, not to the call that set it: typing, screen edits and appending
// count, while the same text set again, Enter and a moved caret do not. Pasted text is cleaned
// before the handler runs, so it sees "q x" and not the tab.
TEST_F(ToolkitTest, ChangeHandlerRunsOnceForEachRealChangeOfTheText) {
  std::vector<std::string> seen;
  a.onChange = [&] { seen.push_back(a.text()); };
  a.setText("q1");
  a.setText("q1");
  a.setSelection(2, 0);
  app.keyPress(a, 'b');
  app.keyPress(a, Enter);  // types nothing into a single-line box
  app.keyPress(a, Backspace);
  a.takeScreenEdit("q", 1, 0);
  a.takeScreenEdit("q", 0, 1);  // only the selection moved
  a.takeScreenEdit(std::string("q	x", 3), 3, 0);  // cleaned: "q x"
  a.appendText("1");
  EXPECT_EQ(seen, (std::vector<std::string>{"q1", "q1b", "q1", "q", "q x", "q x1"}));
}

// Each form remembers its own focused control. Coming back to Main gives b the focus again, but
// the count stays at 1 because b was never left by a focus move.
TEST_F(ToolkitTest, ActivationComesBackToTheFocusedControlWithoutEntryHandlers) {
  int entries = 0;
  b.onEnter = [&] { ++entries; };
  b.setFocus();
  other.show();
  EXPECT_EQ(app.focused(), &c);
  app.activateByUser(main);
  EXPECT_EQ(app.focused(), &b);
  EXPECT_EQ(entries, 1);
}

TEST_F(ToolkitTest, ClickRunsTheHandlerOfAHiddenButton) {
  int clicks = 0;
  button.onClick = [&] { ++clicks; };
  button.setVisible(false);
  button.click();
  app.click(button);
  EXPECT_EQ(clicks, 2);
}

// The key handler runs first for each key, and only then do Enter and Space click; the x reaches
// the handler and goes no further.
TEST_F(ToolkitTest, EnterOrSpaceOnAFocusedButtonClicksItAfterItsKeyHandler) {
  std::vector<std::string> log;
  button.onKeyPress = [&](char& k) {
    log.push_back("key");
    if (k == 'n') k = 0;
  };
  button.onClick = [&] { log.push_back("click"); };
  app.keyPress(button, 13);
  app.keyPress(button, ' ');
  app.keyPress(button, 'x');
  EXPECT_EQ(log, (std::vector<std::string>{"key", "click", "key", "click", "key"}));
}

// Closing the main form only marks the program as ended. The handler that closed it runs on to its
// last line, so steps after main.close() still take effect.
TEST_F(ToolkitTest, ClosingTheMainFormTerminatesOnlyAfterTheChainHasRun) {
  other.show();
  bool hiddenAfterTermination = false;
  tk::Button& quit = other.make<tk::Button>("Quit", 1);
  quit.onClick = [&] {
    main.close();
    EXPECT_TRUE(app.terminated());
    other.close();  // not the main form: hidden as usual
    hiddenAfterTermination = !other.visible();
  };
  app.click(quit);
  EXPECT_TRUE(hiddenAfterTermination);
  EXPECT_TRUE(app.terminated());
}

// The inner click() lets the error pass, so the line after it in the outer handler is skipped. It
// is caught once, at app.click(), which is why a single message appears.
TEST_F(ToolkitTest, ErrorsOfNestedHandlersEndTheOuterHandlerToo) {
  int after = 0;
  button.onClick = [&] { throw tk::IoError(ENOENT, "File not found"); };
  tk::Button& outer = main.make<tk::Button>("Outer", 3);
  outer.onClick = [&] {
    button.click();
    ++after;
  };
  app.click(outer);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"File not found."});
}

TEST_F(ToolkitTest, TimersTickOnlyWhenEnabled) {
  int ticks = 0;
  tk::Timer t(main, "Timer1");
  t.onTimer = [&] { ++ticks; };
  app.tick(t);
  t.enabled = false;
  app.tick(t);
  EXPECT_EQ(ticks, 1);
}

// A plain message carries the program's name as its caption, while messageDlg() takes the caption
// from the kind of message.
TEST_F(ToolkitTest, MessageBoxesCarryTheirKindAndCaption) {
  app.showMessage("RST?");
  app.messageDlg("Call??", tk::MsgKind::Information);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].caption, "ravnik");
  EXPECT_EQ(dialogs.shown[0].kind, tk::MsgKind::Custom);
  EXPECT_EQ(dialogs.shown[1].caption, "Information");
}

// Without a line break the result is the length of the text, 18 for the record without one. A NUL
// does not end the search, and the bytes 0x8D and 0x8A, which are CR and LF with the top bit set,
// are not taken for breaks.
TEST(TextTest, TheFirstLineBreakIsACarriageReturnOrALineFeed) {
  struct Case {
    std::string text;
    size_t at;
  } cases[] = {
      {"", 0},        {"Q1BC7Tur1 0612 001", 18},      {"\rQ1BC", 0},     {"Q1BC\r\n", 4}, {"Q1BC\nR1AA\r", 4},
      {"Q1 BC\r", 5}, {std::string("Q1\0BC\n", 6), 5}, {"\x8d\x8a\n", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(tk::lineBreak(c.text), c.at) << c.text;
}

// Leading spaces are allowed, but trailing ones and a leading tab are not. Leading zeros do not
// mean octal: 0615 is 615. A $, x or 0x starts a hexadecimal number, which may fill all 32 bits,
// so $FFFFFFFF is -1, while the decimal 2147483648 is refused as too large.
TEST(TextTest, StrictIntegerConversion) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0615", true, 615}, {"  12", true, 12},  {"-3", true, -3},      {"+7", true, 7},
      {"$1F", true, 31},   {"x10", true, 16},   {"X10", true, 16},     {"0x10", true, 16},
      {"-$10", true, -16}, {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483648LL}, {"2147483648", false, 0}, {"", false, 0},
      {"  ", false, 0},    {"12 ", false, 0},   {"-", false, 0},       {"4-", false, 0},
      {"1a", false, 0},    {"$", false, 0},     {"0x", false, 0},      {"\t5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int v = 0;
    EXPECT_EQ(tk::tryToInt(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    } else {
      try {
        tk::toInt(c.text);
        // Reached only if toInt() does not throw; without it a missing error would pass unnoticed.
        ADD_FAILURE() << "no error";
      } catch (const tk::ConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
      }
    }
  }
}

// What the view is told to push, for one control.
unsigned changesOf(tk::Application& app, const tk::Control& c) {
  unsigned what = 0;
  // Reading the changes empties the record, so the flags of other controls are gone after this
  // call. Entries for the wanted control are joined into one set.
  for (auto& [control, flags] : app.takeChanges().controls)
    if (control == &c) what |= flags;
  return what;
}

TEST_F(ToolkitTest, OnlyRealChangesAreRecordedForTheView) {
  a.setText("599");
  app.takeChanges();
  a.setText("599");
  a.setVisible(true);
  EXPECT_TRUE(app.takeChanges().empty());
  a.setText("579");
  // A new text resets the caret, so the selection is recorded along with it.
  EXPECT_EQ(changesOf(app, a), tk::kTextChanged | tk::kSelectionChanged);
  a.setSelection(1, 1);
  EXPECT_EQ(changesOf(app, a), unsigned(tk::kSelectionChanged));
  a.setVisible(false);
  a.setReadOnly(true);
  EXPECT_EQ(changesOf(app, a), tk::kVisibleChanged | tk::kReadOnlyChanged);
  // The focus and the active form are recorded when they move, not read.
  app.setFocus(b);
  EXPECT_TRUE(app.takeChanges().focus);
  other.show();
  tk::Application::Changes changes = app.takeChanges();
  EXPECT_TRUE(changes.activeForm);
  ASSERT_EQ(changes.forms.size(), 1u);
  EXPECT_EQ(changes.forms[0].second, unsigned(tk::kVisibleChanged));
}

// An append is recorded as one, from where the first unshown append began;
// a text set meanwhile makes it a change of the whole.
TEST_F(ToolkitTest, AppendsAreRecordedFromWhereTheyBegan) {
  // The appended part is given by the offset where it starts. With ab in the box the first append
  // starts at 2 and a second one keeps that 2; after the text was set to x it starts at 1. A typed
  // character adds the flag for the whole text but leaves the offset alone.
  struct Case {
    const char* what;
    std::function<void()> change;
    unsigned changes;
    size_t appendedFrom;
  } cases[] = {
      {"one append", [&] { a.appendText("cd"); }, tk::kTextAppended | tk::kSelectionChanged, 2},
      {"two appends", [&] { a.appendText("c"), a.appendText("d"); }, tk::kTextAppended | tk::kSelectionChanged, 2},
      {"nothing appended", [&] { a.appendText(""); }, 0, std::string::npos},
      {"set, then appended", [&] { a.setText("x"), a.appendText("y"); },
       tk::kTextChanged | tk::kTextAppended | tk::kSelectionChanged, 1},
      {"appended, then a character typed", [&] { a.appendText("c"), app.keyPress(a, 'z'); },
       tk::kTextChanged | tk::kTextAppended | tk::kSelectionChanged, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.setText("ab");
    a.setSelection(1, 0);
    app.takeChanges();
    // Discards any offset left by the case before, as takeChanges() does not stand in for it here.
    a.takeAppended();
    c.change();
    EXPECT_EQ(changesOf(app, a), c.changes);
    EXPECT_EQ(a.takeAppended(), c.appendedFrom);
    // Taking the offset clears it, so a second call finds no append.
    EXPECT_EQ(a.takeAppended(), std::string::npos);
  }
}

// Items put in and taken out are recorded one by one, in order, and the
// selection stays on its item; a list set anew in between is a change of
// the whole, and so are more edits than a view would follow.
TEST_F(ToolkitTest, ListEditsAreRecordedInOrderUntilTheListIsSetAnew) {
  using E = tk::ListBox::ItemEdit;
  tk::ListBox& list = main.make<tk::ListBox>("List", 3);
  // Every case starts from B, D, F with D selected at index 1. An insertion at 0 moves D to 2 and
  // so records an index change; one at 2 leaves D where it is and records the edit alone. Removing
  // D itself leaves no selection, index -1.
  struct Case {
    const char* what;
    std::function<void()> change;
    unsigned changes;
    std::vector<E> edits;
    std::vector<std::string> items;
    int index;
  } cases[] = {
      {"one in before the selection", [&] { list.insertItem(0, "A"); }, tk::kItemsEdited | tk::kIndexChanged,
       {{0, true, "A"}}, {"A", "B", "D", "F"}, 2},
      {"one in after it", [&] { list.insertItem(2, "E"); }, unsigned(tk::kItemsEdited), {{2, true, "E"}},
       {"B", "D", "E", "F"}, 1},
      {"in and out", [&] { list.insertItem(3, "G"), list.removeItem(0); }, tk::kItemsEdited | tk::kIndexChanged,
       {{3, true, "G"}, {0, false, "B"}}, {"D", "F", "G"}, 0},
      {"the selected one out", [&] { list.removeItem(1); }, tk::kItemsEdited | tk::kIndexChanged,
       {{1, false, "D"}}, {"B", "F"}, -1},
      {"out of range", [&] { list.removeItem(3); }, 0, {}, {"B", "D", "F"}, 1},
      {"edited, then set anew", [&] { list.insertItem(0, "A"), list.setItems({"X"}); },
       tk::kItemsEdited | tk::kItemsChanged | tk::kIndexChanged, {}, {"X"}, -1},
      {"set anew, then edited", [&] { list.setItems({"X"}), list.insertItem(1, "Y"); },
       tk::kItemsChanged | tk::kIndexChanged, {}, {"X", "Y"}, -1},
      {"more edits than a view follows",
       [&] {
         // Each of the 300 insertions at the front pushes D one place down, from 1 to 301. The
         // edits are given up as too many to follow, but the index still has to be right.
         for (int i = 0; i < 300; ++i) list.insertItem(0, "A" + std::to_string(i));
       },
       tk::kItemsEdited | tk::kItemsChanged | tk::kIndexChanged, {}, {}, 301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.setItems({"B", "D", "F"});
    list.setItemIndex(1);
    app.takeChanges();
    list.takeEdits();
    c.change();
    EXPECT_EQ(changesOf(app, list), c.changes);
    std::vector<E> edits = list.takeEdits();
    EXPECT_EQ(edits.size(), c.edits.size());
    // Stops at the shorter list, so a wrong number of edits fails in the line above instead of
    // reading past the end.
    for (size_t i = 0; i < std::min(edits.size(), c.edits.size()); ++i) EXPECT_TRUE(edits[i] == c.edits[i]) << i;
    // An empty list in the case means that the items are not compared; after the 300 insertions
    // there would be 303 to write out.
    if (!c.items.empty()) {
      EXPECT_EQ(list.items(), c.items);
    }
    EXPECT_EQ(list.itemIndex(), c.index);
    EXPECT_TRUE(list.takeEdits().empty());
  }
}

// What the user typed on the screen is already there and must not be pushed back, unless cleaning
// made the model differ from the widget. In the pasted text CR, LF, tab and 0x01 each become a
// space and the NUL vanishes, so 11 bytes turn into 10.
TEST_F(ToolkitTest, TheScreensOwnEditIsNotEchoedButPastedControlCharactersAreCleaned) {
  struct Case {
    std::string before, after;  // what the box held, what the widget holds after the edit
    std::string model;          // what the model keeps
    bool pushed;                // the widget must be told
  } cases[] = {
      {"599", "579", "579", false},
      // Bytes that were there stay, whatever they are; only the insertion is cleaned.
      {std::string("a\0b\x01", 4), std::string("a\0bX\x01", 5), std::string("a\0bX\x01", 5), false},
      {"Q1", std::string("Q1B\r\nC\tD\0E\x01", 11), "Q1B  C DE ", true},
      {"", std::string("\0\0", 2), "", true},
  };
  for (const Case& c : cases) {
    a.setText(c.before);
    app.takeChanges();
    a.takeScreenEdit(c.after, static_cast<int>(c.after.size()), 0);
    EXPECT_EQ(a.text(), c.model) << c.after;
    // In the last case the model goes from empty to empty, yet the widget must be told, because it
    // still holds the two NULs.
    EXPECT_EQ(changesOf(app, a) != 0, c.pushed) << c.after;
  }
}

TEST_F(ToolkitTest, AMemoFetchesTheScreensTextOnlyWhenItIsRead) {
  tk::Memo& memo = other.make<tk::Memo>("Memo", 1);
  app.takeChanges();
  int fetched = 0;
  // Plays the part of the view, which hands over text and selection when asked; the text keeps its
  // control characters, since a memo does not clean them as a single-line box does.
  memo.fetchScreen = [&](tk::Edit& m) {
    ++fetched;
    m.takeScreenEdit(std::string("line\r\n\x01\0", 8), 2, 1);
  };
  // A hundred keystrokes only mark the memo's text as out of date. The first read fetches it, and
  // the selection read after that needs no second fetch.
  for (int key = 0; key < 100; ++key) memo.screenChanged();
  EXPECT_EQ(fetched, 0);
  EXPECT_EQ(memo.text(), std::string("line\r\n\x01\0", 8));
  EXPECT_EQ(memo.selStart(), 2);
  EXPECT_EQ(memo.selLength(), 1);
  EXPECT_EQ(fetched, 1);
  // Taking over what the screen already shows leaves nothing to push back.
  EXPECT_TRUE(app.takeChanges().empty());
}

TEST_F(ToolkitTest, AMemoLentToTheScreenIsFetchedWholeOnlyWhenItsTextIsRead) {
  tk::Memo& memo = other.make<tk::Memo>("Memo", 1);
  // Twelve bytes: the eleven that are written out and the literal's own closing NUL.
  const std::string text("line\r\n\x01\0end", 12);
  memo.setText(text);
  std::string screen = text;
  int fetched = 0, compared = 0;
  memo.fetchScreen = [&](tk::Edit& m) {
    ++fetched;
    EXPECT_TRUE(m.lent());
    m.takeScreenEdit(screen, m.selStart(), m.selLength());
  };
  // Lets the memo ask whether the screen holds a given text without having that text copied back.
  memo.screenHolds = [&](std::string_view t) {
    ++compared;
    return t == screen;
  };
  memo.lendToScreen();
  ASSERT_TRUE(memo.lent());
  app.takeChanges();
  // The caret is the model's: set and read without the text.
  memo.selectAll();
  EXPECT_EQ(memo.selLength(), 12);
  // The length is cut to what is left after the caret, 12 - 3 = 9, so the size is known even while
  // the text is lent.
  memo.setSelection(3, 100);
  EXPECT_EQ(memo.selStart(), 3);
  EXPECT_EQ(memo.selLength(), 9);
  app.takeChanges();
  // The same text set again is compared where it is and changes nothing.
  memo.setText(text);
  EXPECT_EQ(compared, 1);
  EXPECT_TRUE(app.takeChanges().empty());
  EXPECT_EQ(memo.selStart(), 3);
  EXPECT_TRUE(memo.lent());
  // Another text, of the same size or not, replaces it.
  for (const std::string& other : {std::string("line\r\n\x01\0END", 12), std::string("other")}) {
    memo.lendToScreen();
    // The first text has the same twelve bytes in length and differs only in its letters, so
    // comparing sizes would not be enough to notice it.
    memo.setText(other);
    EXPECT_FALSE(memo.lent());
    EXPECT_EQ(memo.text(), other);
    EXPECT_EQ(memo.selStart(), 0);
    screen = other;
  }
  // The texts read in the loop came from setText(), which ends the loan and gives the memo its own
  // text again, so the screen was not asked.
  EXPECT_EQ(fetched, 0);
  // Edited on the screen while lent: the next read takes the screen's text.
  memo.lendToScreen();
  screen = "line\r\nedited";
  memo.screenChanged();
  EXPECT_EQ(memo.text(), screen);
  EXPECT_EQ(fetched, 1);
  EXPECT_FALSE(memo.lent());
  // A text someone watches is never lent.
  memo.onChange = [] {};
  memo.lendToScreen();
  EXPECT_FALSE(memo.lent());
}

TEST(TextTest, TrimAndCaseConversions) {
  // Trimming takes control characters such as 0x01 from the ends as well as spaces, and leaves the
  // space in the middle.
  EXPECT_EQ(tk::trim(std::string("\x01 \tq1 bc \r\n ")), "q1 bc");
  EXPECT_EQ(tk::trim("   "), "");
  std::string mixed = cp("q1bcd/пр ёж");
  // upperAscii() changes only a to z, while upperLocale() also changes the Cyrillic letters of the
  // code page.
  EXPECT_EQ(tk::upperAscii(mixed), cp("Q1BCD/пр ёж"));
  EXPECT_EQ(tk::upperLocale(mixed), cp("Q1BCD/ПР ЁЖ"));
  EXPECT_EQ(tk::toUtf8(cp("Повтор")), "Повтор");
  // The euro sign is byte 0x88 in the code page and the check mark has none. The expected literal
  // is split because the b would otherwise be read as part of the hexadecimal escape.
  EXPECT_EQ(tk::fromUtf8("a€b✓"), std::string("a\x88") + "b?");
  // µ has no capital in the code page: it stays.
  EXPECT_EQ(tk::upperLocale("\xB5q\xE0"), "\xB5Q\xC0");
}

TEST(TextTest, EveryByteSurvivesTheWayToUnicodeAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Every code page byte becomes exactly one UTF-16 unit, so the buffer needs no more units than
  // there are bytes.
  std::u16string wide(all.size(), u'\0');
  tk::toUtf16(all, wide.data());
  EXPECT_EQ(tk::fromUtf16(wide), all);
  EXPECT_EQ(tk::fromUtf8(tk::toUtf8(all)), all);
  EXPECT_EQ(wide[0xA0], u'\u00A0');  // no-break space
  EXPECT_EQ(wide[0x98], u'\u0098');  // the byte the code page leaves out
  EXPECT_EQ(wide[0xC0], u'А');
  EXPECT_EQ(wide[0xB9], u'№');
  EXPECT_EQ(tk::toUtf8("\x98\xA0"), "\u0098\u00A0");
  // What the code page cannot hold is one '?', a surrogate pair included.
  EXPECT_EQ(tk::fromUtf16(u"é😀x"), "??x");
  // Broken UTF-8 gives one question mark per byte, unlike a whole character that does not fit:
  // 0xFF gives one and the cut-off sequence E2 82 gives two.
  EXPECT_EQ(tk::fromUtf8("\xFF" "a\xE2\x82"), "?a??");
}

// CR LF, a lone CR and a lone LF each make one widget line, so the seven characters of the second
// case are five breaks. The way back writes CR LF for all of them and does not restore the kind of
// break. A NUL is shown as U+2400 and turns into a NUL again.
TEST(TextTest, MemoTextBecomesOneWidgetLinePerLineBreakAndComesBackAsCrLf) {
  struct Case {
    std::string memo;
    std::u16string widget;
    std::string back;
  } cases[] = {
      {"a\r\nb\rc\nd", u"a\nb\nc\nd", "a\r\nb\r\nc\r\nd"},
      {"\r\n\r\r\n\n\r", u"\n\n\n\n\n", "\r\n\r\n\r\n\r\n\r\n"},
      {"\n\r", u"\n\n", "\r\n\r\n"},  // LF CR is two breaks, not one
      {std::string("x\0y\xC0\x98\xA0", 6), u"x\u2400y\u0410\u0098\u00A0", std::string("x\0y\xC0\x98\xA0", 6)},
      {"", u"", ""},
      {"END-OF-LOG:\r\n", u"END-OF-LOG:\n", "END-OF-LOG:\r\n"},
  };
  for (const Case& c : cases) {
    // One unit longer than the text and filled with a marker, so that writing past the returned
    // length shows up.
    std::u16string out(c.memo.size() + 1, u'#');
    size_t n = tk::toUtf16Lines(c.memo, out.data());
    EXPECT_EQ(out.substr(0, n), c.widget) << c.memo;
    EXPECT_EQ(out[n], u'#');  // nothing written past what it returns
    // The widget's paragraph separators give CR LF back.
    std::u16string paragraphs = c.widget;
    std::replace(paragraphs.begin(), paragraphs.end(), u'\n', u'\u2029');
    EXPECT_EQ(tk::fromUtf16(paragraphs, true), c.back) << c.memo;
  }
}

// A byte that is no part of valid UTF-8 becomes the lone surrogate 0xDC00 plus its value, so 0xE9
// is U+DCE9. Overlong forms, encoded surrogates and values past U+10FFFF are escaped byte by byte,
// or they could not be turned back into the same bytes.
TEST(TextTest, CommandLineBytesComeBackAsThemselvesThroughUtf16) {
  struct Case {
    std::string name, bytes;
    std::u16string utf16;
  } cases[] = {
      {"ASCII", "--adif=/log/Q3AAA.cbr", u"--adif=/log/Q3AAA.cbr"},
      {"UTF-8 of two, three and four bytes", "caf\xC3\xA9 \xD0\x96 \xE2\x82\xAC \xF0\x9F\x98\x80", u"caf\u00E9 \u0416 \u20AC \U0001F600"},
      {"Latin-1", "/tmp/caf\xE9/R.cbr", u"/tmp/caf\xDCE9/R.cbr"},
      {"cut short", "\xC3", u"\xDCC3"},
      {"cut short before ASCII", "\xE2\x82" "A", u"\xDCE2\xDC82" "A"},
      {"overlong", "\xC0\xAF\xE0\x80\xAF", u"\xDCC0\xDCAF\xDCE0\xDC80\xDCAF"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"a four-byte character, then an escaped byte", "\xF0\x9F\x98\x80\xFF", u"\U0001F600\xDCFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tk::escapedUtf16(c.bytes), c.utf16) << c.name;
    EXPECT_EQ(tk::escapedBytes(c.utf16), c.bytes) << c.name;
  }
  std::string every;
  // Starts at 1, because a command-line argument ends at its first NUL and cannot contain one.
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  EXPECT_EQ(tk::escapedBytes(tk::escapedUtf16(every)), every);
}

// ENOENT has two texts, depending on whether the folder was missing or just the file. Errors
// without a text of their own are shown by number, such as 5 for EIO.
TEST(FilesTest, IoErrorTextsFromErrno) {
  struct Case {
    int err;
    bool folderMissing;
    const char* text;
  } cases[] = {
      {ENOENT, false, "File not found"},   {ENOENT, true, "Invalid filename"},
      {ENOTDIR, false, "Invalid filename"}, {EMFILE, false, "Too many open files"},
      {EACCES, false, "File access denied"}, {EPERM, false, "File access denied"},
      {EROFS, false, "File access denied"}, {ENOSPC, false, "Disk full"},
      {EIO, false, "I/O error 5"},          {EISDIR, false, "I/O error 21"},
      {EINVAL, false, "Invalid filename"},
  };
  for (const Case& c : cases) EXPECT_EQ(tk::ioErrorText(c.err, c.folderMissing), c.text) << c.err;
}

TEST(FilesTest, PathsKeepTheSystemsBytesAndConvertTheProgramsText) {
  const tk::Path home = tk::Path::native("/home/Jos\xC3\xA9/\xE6\x96\x87\xE6\x9B\xB8");  // José/文書
  // The division binds first, so _2 is added to the end of the last name and does not become a
  // name of its own.
  const tk::Path report = home / cp("Журнал") + "_2";
  EXPECT_EQ(report.native(), "/home/José/文書/Журнал_2");
  // The é and the two Chinese characters have no place in the code page and each become one
  // question mark, so this text is for showing and cannot be used to open the file. The literal is
  // split so that its characters do not form the trigraph for a backslash.
  EXPECT_EQ(report.text(), "/home/Jos?/?" "?/" + cp("Журнал") + "_2");
  EXPECT_EQ(report.folder(), home);
  EXPECT_EQ(tk::Path(cp("Q3AAA/Журнал")).native(), "Q3AAA/Журнал");
  // Bytes that are no UTF-8 at all stay as they are too.
  EXPECT_EQ((tk::Path::native("/srv/\xE9t\xE9") / "AGN_QSO.txt").native(), "/srv/\xE9t\xE9/AGN_QSO.txt");
}

TEST(FilesTest, MissingFileAndMissingFolderAreToldApart) {
  std::string dir = makeTempDir();
  tk::FileSystem fs;
  // Turns the outcome into text, so that a call which does not throw is compared like the others.
  auto message = [&](const std::string& path) {
    try {
      fs.append(path);
    } catch (const tk::IoError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message(dir + "/none.cbr"), "File not found");
  EXPECT_EQ(message(dir + "/gone/none.cbr"), "Invalid filename");
  std::filesystem::remove_all(dir);
}

// A file written in pieces is their bytes in order; a piece that cannot be
// written leaves the old file whole and no temporary file beside it.
TEST(FilesTest, AFileWrittenBesideInPiecesIsWholeOrNotAtAll) {
  std::string dir = makeTempDir();
  FaultyFiles fs;
  tk::Path path = tk::Path::native(dir + "/Q3AAA.adi");
  fs.writeBeside(path, {"head\r\n", "", "records"});
  EXPECT_EQ(readFile(path.native()), "head\r\nrecords");
  fs.failOn(tk::FileSystem::Op::Write, ENOSPC, ".adi", 2);
  EXPECT_THROW(fs.writeBeside(path, {"new head\r\n", "new records"}), tk::IoError);
  EXPECT_EQ(readFile(path.native()), "head\r\nrecords");
  EXPECT_FALSE(std::filesystem::exists(dir + "/Q3AAA.adi.saving"));
  std::filesystem::remove_all(dir);
}

TEST(FilesTest, AFolderIsHeldByOneHolderUntilItLetsGo) {
  std::string dir = makeTempDir();
  tk::FileSystem fs;
  tk::Path folder = tk::Path::native(dir);
  // An empty result means that someone else holds the folder; a folder that does not exist throws
  // instead, as checked further down.
  std::optional<tk::FolderLock> first = fs.lockFolder(folder);
  ASSERT_TRUE(first && first->held());
  EXPECT_FALSE(fs.lockFolder(folder).has_value());
  // Moved on, it is still held; gone, the folder is free.
  tk::FolderLock moved = std::move(*first);
  EXPECT_FALSE(fs.lockFolder(folder).has_value());
  // Assigning an empty lock releases the one held before.
  moved = tk::FolderLock();
  EXPECT_TRUE(fs.lockFolder(folder).has_value());
  EXPECT_THROW(fs.lockFolder(tk::Path::native(dir + "/none")), tk::IoError);
  // The lock leaves nothing in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

// The name is matched without regard to case, so Q3AAA.cbr finds q3aaa.cbr. When both spellings
// exist the exact one wins, as the last check shows.
TEST(FilesTest, AFileIsFoundByItsSpellingOnDisk) {
  std::string dir = makeTempDir();
  tk::FileSystem fs;
  tk::Path folder = tk::Path::native(dir);
  { std::ofstream(dir + "/q3aaa.cbr") << "x"; }
  { std::ofstream(dir + "/Agn_Qso.txt") << "x"; }
  std::filesystem::create_directory(dir + "/Q3AAB.cbr");
  EXPECT_EQ(fs.spelledOnDisk(folder, "Q3AAA.cbr").native(), dir + "/q3aaa.cbr");
  EXPECT_EQ(fs.spelledOnDisk(folder, "AGN_QSO.txt").native(), dir + "/Agn_Qso.txt");
  // A folder of that name is no file; nothing found keeps the name asked for.
  EXPECT_EQ(fs.spelledOnDisk(folder, "Q3AAB.cbr").native(), dir + "/Q3AAB.cbr");
  EXPECT_EQ(fs.spelledOnDisk(folder, "R1AA.cbr").native(), dir + "/R1AA.cbr");
  { std::ofstream(dir + "/Q3AAA.cbr") << "x"; }
  EXPECT_EQ(fs.spelledOnDisk(folder, "Q3AAA.cbr").native(), dir + "/Q3AAA.cbr");
  std::filesystem::remove_all(dir);
}

TEST(FilesTest, AFileTheUserNamesIsReadOnlyWhenRegularAndWithinItsBound) {
  std::string dir = makeTempDir();
  tk::FileSystem fs;
  // Gives the number of bytes read or the error text, so that one table can hold both kinds of
  // outcome.
  auto result = [&](const std::string& path, std::size_t limit) {
    try {
      return "read " + std::to_string(fs.readRegular(tk::Path::native(path), limit).size());
    } catch (const tk::IoError& e) {
      return std::string(e.what());
    }
  };
  { std::ofstream(dir + "/calls.txt") << "Q1BCD\nQ2XYZ\n"; }
  // Opening a pipe that has no writer would normally wait for one, so its type has to be found out
  // without blocking.
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  // The file has 12 bytes, so a limit of 12 still admits it and 11 does not. The message gives the
  // limit in whole megabytes, which makes 11 bytes 0 MB.
  struct Case {
    std::string path;
    std::size_t limit;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {dir + "/calls.txt", 64 << 20, "read 12"},
           {dir + "/calls.txt", 12, "read 12"},
           {dir + "/calls.txt", 11, "larger than 0 MB"},
           // Neither may block or read without end.
           {dir + "/fifo", 64 << 20, "not a regular file"},
           {"/dev/zero", 64 << 20, "not a regular file"},
           {dir, 64 << 20, "not a regular file"},
           {dir + "/none.txt", 64 << 20, "File not found"},
       })
    EXPECT_EQ(result(c.path, c.limit), c.expected) << c.path;
  // A file that grows while it is read is read one byte past the bound, no further.
  EXPECT_EQ(fs.read(tk::Path::native(dir + "/calls.txt")).readFrom(3, 4), "CD\nQ");
  std::filesystem::remove_all(dir);
}

}  // namespace

// Only Space toggles, and what counts is the key as the handler leaves it: n is turned into a
// space and checks the box, while Enter, x and Backspace change nothing.
TEST_F(ToolkitTest, SpaceTogglesACheckBoxAfterItsKeyHandlerAndNothingElseDoes) {
  tk::CheckBox& box = main.make<tk::CheckBox>("Box", 3);
  std::string seen;
  box.onKeyPress = [&](char& k) {
    seen += k;
    if (k == 'n') k = ' ';  // a handler may turn a key into Space
  };
  app.takeChanges();
  const struct {
    char key;
    bool checked;
  } steps[] = {{' ', true}, {13, true}, {'x', true}, {' ', false}, {'n', true}, {8, true}};
  for (auto step : steps) {
    app.keyPress(box, step.key);
    EXPECT_EQ(box.checked(), step.checked) << int(step.key);
  }
  EXPECT_EQ(seen, std::string(" \rx n\b"));
  // Each change is pushed to the view; the same state again is none.
  tk::Application::Changes changes = app.takeChanges();
  ASSERT_FALSE(changes.controls.empty());
  // A check box reports its state under the same flag as a list's index.
  EXPECT_EQ(changes.controls.front().second & tk::kIndexChanged, tk::kIndexChanged);
  // The n step left the box checked, so setting it again records nothing.
  app.check(box, true);
  EXPECT_TRUE(app.takeChanges().controls.empty());
  app.check(box, false);
  EXPECT_FALSE(box.checked());
}

// The first Esc is taken by the handler and gives true; the second throws, which shows the message
// and gives false. The other form has no handler, so the count stays at 2.
TEST_F(ToolkitTest, EscGoesToTheFormsHandlerAsOneEvent) {
  int escapes = 0;
  main.onEscape = [&] {
    if (++escapes == 2) throw tk::Error("Broken");
    return true;
  };
  EXPECT_TRUE(app.escapeKey(main));
  EXPECT_FALSE(app.escapeKey(main));
  EXPECT_FALSE(app.escapeKey(other));  // no handler
  EXPECT_EQ(escapes, 2);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Broken."});
}
