// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window by keyboard alone: opened with F9 or the tour window's
// button, walked with Tab and Enter, closed with Esc or Cancel; what Save
// hands on and what it shows when that is refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "settings/settings_window.h"
#include "toolkit/keys.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

const SettingsWindow::Values kInForce = {
    {"station/callsign", "Q3AAA"}, {"station/location", "AA00AA"}, {"station/name", "Иван"},
    {"station/address", "Box 1"},  {"station/soapbox1", " E-mail: none"}, {"station/soapbox2", ""},
    {"rig/address", "localhost:4532"}, {"keyer/address", "127.0.0.1:6789"}, {"keyer/wpm", "24"},
    {"keyer/rst", "599"}, {"keyer/cut_numbers", "false"}, {"keyer/esm", "true"},
    {"keyer/f1", "CQ KORVANE {mycall} {mycall} TEST"}, {"keyer/f2", "{rst} {nr} {suffix}"}, {"keyer/f3", "TU"},
    {"keyer/f4", "{mycall}"}, {"keyer/f5", "{call}"}, {"keyer/f6", ""}, {"keyer/f7", ""}, {"keyer/f8", "73"},
    {"cluster/address", "dxc.example.org:7300"}, {"cluster/login", ""}, {"tour/callsigns", ""},
    {"editor/fixed_font", "false"}};

class SettingsWindowTest : public ProgramTest {
 protected:
  void SetUp() override {
    generate();
    w().inForce = [this] {
      ++opened;
      return inForce;
    };
    w().onSave = [this](const SettingsWindow::Values& v) {
      saved.push_back(v);
      return refusal;
    };
  }
  SettingsWindow& w() { return p().settingsWindow; }
  void f9() { ASSERT_TRUE(app().functionKey(f2(), 9)); }
  SettingsWindow::Values inForce = kInForce;
  std::optional<SettingsWindow::Refusal> refusal;
  std::vector<SettingsWindow::Values> saved;
  int opened = 0;
};

TEST_F(SettingsWindowTest, F9AndTheTourWindowsButtonOpenItWithTheSettingsInForce) {
  EXPECT_FALSE(w().visible());
  f9();
  EXPECT_TRUE(w().visible());
  EXPECT_EQ(app().activeForm(), &w());
  EXPECT_EQ(focused(), w().stationBoxes[0]);
  EXPECT_EQ(w().stationBoxes[0]->selLength(), 5);  // typing replaces it
  EXPECT_EQ(w().values(), kInForce);
  EXPECT_EQ(w().keyerChoice.itemIndex(), 1);
  EXPECT_TRUE(w().esm.checked());
  // F12 still belongs to the tour window, other F keys to nobody.
  EXPECT_FALSE(app().functionKey(f2(), 8));
  app().activateByUser(f2());
  EXPECT_TRUE(app().functionKey(f2(), 12));
  EXPECT_TRUE(p().tourWindow.visible());
  // Opened again while open: to the front, edits kept, nothing read again.
  w().speed.setText("30");
  app().click(p().tourWindow.settingsButton);
  EXPECT_EQ(app().activeForm(), &w());
  EXPECT_EQ(w().speed.text(), "30");
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(saved.empty());
}

TEST_F(SettingsWindowTest, EscAndCancelCloseItUnsavedAndTheQsoWindowHasTheKeyboardAgain) {
  for (bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "Cancel");
    app().setFocus(f2().Call);
    f9();
    type("Q9ZZ");
    if (esc) {
      EXPECT_TRUE(app().escapeKey(w()));
    } else {
      app().setFocus(w().cancelButton);
      press(tk::kSpace);
    }
    EXPECT_FALSE(w().visible());
    EXPECT_EQ(app().activeForm(), &f2());
    EXPECT_EQ(focused(), &f2().Call);
    // The next opening starts from the settings in force again.
    f9();
    EXPECT_EQ(w().stationBoxes[0]->text(), "Q3AAA");
    app().escapeKey(w());
  }
  EXPECT_TRUE(saved.empty());
  // Esc in the QSO window is not the settings window's.
  EXPECT_FALSE(app().escapeKey(f2()));
}

TEST_F(SettingsWindowTest, TabAndEnterWalkEveryFieldInTheOrderItReads) {
  f9();
  const std::vector<tk::Control*> expected = {
      w().stationBoxes[0], w().stationBoxes[1], w().stationBoxes[2], w().stationBoxes[3], w().stationBoxes[4],
      w().stationBoxes[5], &w().rigAddress,     &w().rigTry,         &w().keyerChoice,    &w().keyerAddress,
      &w().keyerTry,       &w().speed,          &w().rst,            &w().cutNumbers,     w().messages[0],
      w().messages[1],     w().messages[2],     w().messages[3],     w().messages[4],     w().messages[5],
      w().messages[6],     w().messages[7],     &w().esm,            &w().clusterAddress, &w().clusterLogin,
      &w().callsigns,      &w().callsignsPick,
      &w().fixedFont,      &w().saveButton,     &w().cancelButton};
  EXPECT_EQ(w().tabOrder(), expected);
  for (size_t i = 1; i < expected.size(); ++i) {
    app().tab();
    EXPECT_EQ(focused(), expected[i]) << i;
  }
  app().tab();
  EXPECT_EQ(focused(), expected[0]);
  // Enter moves on from every field, adding nothing to it, up to Save; the
  // buttons beside the boxes are Tab's alone.
  std::vector<tk::Control*> byEnter;
  for (tk::Control* c : expected)
    if (c != &w().rigTry && c != &w().keyerTry && c != &w().callsignsPick) byEnter.push_back(c);
  for (size_t i = 1; byEnter[i - 1] != &w().saveButton; ++i) {
    press(tk::kEnter);
    EXPECT_EQ(focused(), byEnter[i]) << i;
  }
  EXPECT_EQ(w().values(), kInForce);
  EXPECT_TRUE(saved.empty());
  // Enter on Save saves what the window holds.
  press(tk::kEnter);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], kInForce);
  EXPECT_FALSE(w().visible());
}

TEST_F(SettingsWindowTest, EveryFieldWritesItsKey) {
  const struct {
    const char* name;
    std::function<void(SettingsWindow&)> edit;
    SettingsWindow::Values changed;
  } cases[] = {
      {"station box", [](SettingsWindow& w) { w.stationBoxes[4]->setText("QRP 5 W"); }, {{"station/soapbox1", "QRP 5 W"}}},
      {"rig, blanks dropped", [](SettingsWindow& w) { w.rigAddress.setText(" rig.lan:4533 "); },
       {{"rig/address", "rig.lan:4533"}}},
      {"rig off", [](SettingsWindow& w) { w.rigAddress.setText(""); }, {{"rig/address", ""}}},
      {"no keyer", [](SettingsWindow& w) { w.keyerChoice.setItemIndex(0); }, {{"keyer/address", ""}}},
      {"keyer through the rig", [](SettingsWindow& w) { w.keyerChoice.setItemIndex(2); }, {{"keyer/address", "rig"}}},
      {"cwdaemon elsewhere", [](SettingsWindow& w) { w.keyerAddress.setText("[::1]:6790"); },
       {{"keyer/address", "[::1]:6790"}}},
      {"speed", [](SettingsWindow& w) { w.speed.setText("32"); }, {{"keyer/wpm", "32"}}},
      {"rst", [](SettingsWindow& w) { w.rst.setText("579"); }, {{"keyer/rst", "579"}}},
      {"cut numbers", [](SettingsWindow& w) { w.cutNumbers.setChecked(true); }, {{"keyer/cut_numbers", "true"}}},
      {"esm off", [](SettingsWindow& w) { w.esm.setChecked(false); }, {{"keyer/esm", "false"}}},
      {"F7, blanks kept", [](SettingsWindow& w) { w.messages[6]->setText(" AGN? "); }, {{"keyer/f7", " AGN? "}}},
      {"cluster, blanks dropped", [](SettingsWindow& w) { w.clusterAddress.setText(" dx.lan:7373 "); },
       {{"cluster/address", "dx.lan:7373"}}},
      {"cluster off", [](SettingsWindow& w) { w.clusterAddress.setText(""); }, {{"cluster/address", ""}}},
      {"cluster login", [](SettingsWindow& w) { w.clusterLogin.setText("Q3AAA/P"); }, {{"cluster/login", "Q3AAA/P"}}},
      {"callsign list", [](SettingsWindow& w) { w.callsigns.setText("/srv/calls.txt"); },
       {{"tour/callsigns", "/srv/calls.txt"}}},
      {"fixed-width editor font", [](SettingsWindow& w) { w.fixedFont.setChecked(true); },
       {{"editor/fixed_font", "true"}}},
  };
  f9();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w().load(kInForce);
    c.edit(w());
    SettingsWindow::Values expected = kInForce;
    for (const auto& [key, value] : c.changed) expected[key] = value;
    EXPECT_EQ(w().values(), expected);
  }
}

// The address box is for cwdaemon alone; "Try" of the keyer needs a keyer.
TEST_F(SettingsWindowTest, TheAddressBoxIsEnabledOnlyForTheKeyerThatHasOne) {
  const struct {
    int choice;
    bool address, tryKeyer;
  } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
  f9();
  for (const auto& c : cases) {
    app().selectItem(w().keyerChoice, c.choice);
    EXPECT_EQ(w().keyerAddress.enabled(), c.address) << c.choice;
    EXPECT_EQ(w().keyerTry.enabled(), c.tryKeyer) << c.choice;
    std::vector<tk::Control*> order = w().tabOrder();
    EXPECT_EQ(std::count(order.begin(), order.end(), &w().keyerAddress), c.address ? 1 : 0) << c.choice;
    // A click into a disabled box leaves the focus where it was.
    app().setFocus(w().keyerChoice);
    app().setFocus(w().keyerAddress, true);
    EXPECT_EQ(focused(), c.address ? static_cast<tk::Control*>(&w().keyerAddress) : &w().keyerChoice) << c.choice;
  }
  // Opened again with "the rig" in force, the box starts disabled.
  inForce["keyer/address"] = "rig";
  app().escapeKey(w());
  f9();
  EXPECT_FALSE(w().keyerAddress.enabled());
}

TEST_F(SettingsWindowTest, TheFilePickerSetsTheCallsignListAndCancelLeavesIt) {
  inForce["tour/callsigns"] = "/srv/old.txt";
  f9();
  dialogs.chosenFile = "";
  app().click(w().callsignsPick);
  ASSERT_EQ(dialogs.chooserOpened.size(), 1u);
  EXPECT_EQ(dialogs.chooserOpened[0].second, "/srv/old.txt");
  EXPECT_EQ(w().values().at("tour/callsigns"), "/srv/old.txt");
  // A name in letters the box cannot hold is written as chosen.
  dialogs.chosenFile = "/home/op/\xe6\x97\xa5/calls.txt";
  app().click(w().callsignsPick);
  EXPECT_EQ(w().values().at("tour/callsigns"), dialogs.chosenFile);
  app().click(w().saveButton);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].at("tour/callsigns"), dialogs.chosenFile);
}

TEST_F(SettingsWindowTest, TryHandsOnTheBoxesAsTheyReadAndShowsTheAnswer) {
  std::vector<std::pair<bool, SettingsWindow::Values>> tried;
  w().onTry = [&](bool rig, const SettingsWindow::Values& v) { tried.push_back({rig, v}); };
  f9();
  w().rigAddress.setText("127.0.0.1:4600");
  app().click(w().rigTry);
  app().click(w().keyerTry);
  ASSERT_EQ(tried.size(), 2u);
  EXPECT_TRUE(tried[0].first);
  EXPECT_EQ(tried[0].second.at("rig/address"), "127.0.0.1:4600");
  EXPECT_FALSE(tried[1].first);
  EXPECT_EQ(tried[1].second.at("keyer/address"), "127.0.0.1:6789");
  EXPECT_TRUE(saved.empty());
  w().showTried("Rig: Rig 14025.00 kHz.");
  EXPECT_EQ(w().tried.caption(), "Rig: Rig 14025.00 kHz.");
  // A new opening starts without an old answer.
  app().escapeKey(w());
  f9();
  EXPECT_EQ(w().tried.caption(), "");
}

TEST_F(SettingsWindowTest, AddressesOfTheCommandLineAreShownAsSuch) {
  w().commandLine = {{"rig/address", "--rig"}};
  f9();
  EXPECT_EQ(w().rigAddress.text(), "localhost:4532");
  EXPECT_EQ(w().commandLineNote.caption(),
            "From the command line: --rig localhost:4532. Written to the file only when changed here.");
  app().escapeKey(w());
  w().commandLine.clear();
  f9();
  EXPECT_EQ(w().commandLineNote.caption(), "");
}

// The box holds code page 1251: a path of other letters shows "?" there,
// and a save of anything else must not write that back.
TEST_F(SettingsWindowTest, ACallsignListPathOfOtherLettersSurvivesASaveOfSomethingElse) {
  inForce["tour/callsigns"] = "/home/op/\xe6\x97\xa5\xe6\x9c\xac/MASTER.SCP";  // 日本
  f9();
  EXPECT_EQ(w().callsigns.text(), "/home/op/??/MASTER.SCP");
  w().speed.setText("30");
  EXPECT_EQ(w().values().at("tour/callsigns"), inForce["tour/callsigns"]);
  // Typed over, the box's text is what the operator meant.
  w().callsigns.setText("/srv/calls.txt");
  EXPECT_EQ(w().values().at("tour/callsigns"), "/srv/calls.txt");
}

TEST_F(SettingsWindowTest, ARefusedSaveNamesTheValueKeepsTheWindowAndFocusesTheField) {
  f9();
  const struct {
    SettingsWindow::Refusal refusal;
    tk::Control* field;
    const char* shown;
  } cases[] = {
      {{"keyer/wpm", "61", "not a whole number from 4 to 60"}, &w().speed,
       "Speed \"61\": not a whole number from 4 to 60. Nothing saved."},
      {{"keyer/f3", "{her}", "holds a name in braces"}, w().messages[2],
       "F3 \"{her}\": holds a name in braces. Nothing saved."},
      {{"station/name", "Иван", "too long"}, w().stationBoxes[2], "Name \"Иван\": too long. Nothing saved."},
      {{"", "", "not a regular file"}, nullptr, "Nothing saved: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    refusal = c.refusal;
    app().setFocus(w().saveButton);
    press(tk::kEnter);
    EXPECT_TRUE(w().visible());
    EXPECT_EQ(w().problem.caption(), tk::fromUtf8(c.shown));
    EXPECT_EQ(focused(), c.field ? c.field : &w().saveButton);
  }
  // cwdaemon without an address is refused before anything is handed on.
  saved.clear();
  refusal.reset();
  w().keyerAddress.setText(" ");
  w().saveButton.click();
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(w().problem.caption(), "cwdaemon at \"\": cwdaemon needs its HOST:PORT. Nothing saved.");
  EXPECT_EQ(focused(), &w().keyerAddress);
  // Saved, the window closes; opened again, it shows no old problem.
  w().keyerChoice.setItemIndex(0);
  w().saveButton.click();
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_FALSE(w().visible());
  f9();
  EXPECT_EQ(w().problem.caption(), "");
}

}  // namespace
