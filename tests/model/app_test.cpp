// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "cluster/band_map.h"
#include "harness.h"
#include "logtable/log_window.h"
#include "settings/settings_window.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

// Starts the whole program and drives its windows by clicks and close requests, checking which are
// visible, which is active and whether the program has terminated. The first test looks at the
// state straight after start(); the others go through generate() first, which leaves the QSO
// window in front and the station window hidden. Closing the QSO window ends the program, while
// closing the editor returns to it.
class ShellTest : public ProgramTest {};

TEST_F(ShellTest, WindowsAreCreatedInOrderWithTheirCaptions) {
  start();
  // The tour, settings and log windows and the band map come after the
  // three, hidden: the main window stays.
  ASSERT_EQ(app().forms().size(), 7u);
  // Addresses are compared, so the list must hold these very objects in this order; the first one
  // is also the main form.
  EXPECT_EQ(app().forms()[0], &f1());
  EXPECT_EQ(app().forms()[1], &f2());
  EXPECT_EQ(app().forms()[2], &f3());
  EXPECT_EQ(app().forms()[3], &p().tourWindow);
  EXPECT_EQ(app().forms()[4], &p().settingsWindow);
  EXPECT_EQ(app().forms()[5], &p().logWindow);
  EXPECT_EQ(app().forms()[6], &p().bandMap);
  EXPECT_EQ(app().mainForm(), &f1());
  EXPECT_FALSE(p().tourWindow.visible());
  EXPECT_FALSE(p().settingsWindow.visible());
  EXPECT_FALSE(p().logWindow.visible());
  EXPECT_FALSE(p().bandMap.visible());
  EXPECT_EQ(p().logWindow.caption(), "Log");
  EXPECT_EQ(p().bandMap.caption(), "Band map");
  EXPECT_EQ(f1().caption(), "Cabrillo");
  EXPECT_EQ(f2().caption(), "QSO");
  EXPECT_EQ(f3().caption(), cp("Завершение работы в тесте, проверка и завершение отчёта."));
  EXPECT_FALSE(f2().Button4.visible());
}

TEST_F(ShellTest, EditorIsShownAndHiddenFromTheQsoWindow) {
  generate();
  app().click(f2().Button2);
  EXPECT_TRUE(f3().visible());
  // The editor opens beside the QSO window and does not replace it, so hiding the editor leaves a
  // window to return to.
  EXPECT_TRUE(f2().visible());
  EXPECT_EQ(app().activeForm(), &f3());
  app().click(f3().Button3);
  EXPECT_FALSE(f3().visible());
  EXPECT_EQ(app().activeForm(), &f2());
  EXPECT_FALSE(app().terminated());
}

TEST_F(ShellTest, AnyCloseOfTheQsoWindowEndsTheProgram) {
  generate();
  app().click(f2().Button2);
  // The editor is still open here: it must not keep the program alive once the QSO window goes.
  app().closeRequest(f2());
  EXPECT_TRUE(app().terminated());
  EXPECT_FALSE(f2().visible());
}

TEST_F(ShellTest, ClosingTheEditorOnlyHidesIt) {
  generate();
  app().click(f2().Button2);
  app().closeRequest(f3());
  EXPECT_FALSE(f3().visible());
  EXPECT_FALSE(app().terminated());
}

TEST_F(ShellTest, SaveAndExitRunsTheExitChain) {
  generate();
  app().click(f2().Button2);
  app().click(f3().Button2);
  EXPECT_TRUE(app().terminated());
  EXPECT_FALSE(f2().visible());
  EXPECT_FALSE(f3().visible());
}

TEST_F(ShellTest, StationWindowCannotBeReachedAfterGenerate) {
  generate();
  // The request is ignored: the station window stays hidden and the QSO window keeps the
  // activation.
  app().activateByUser(f1());
  EXPECT_FALSE(f1().visible());
  EXPECT_EQ(app().activeForm(), &f2());
}

}  // namespace
