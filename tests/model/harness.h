// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole program against fake services; helpers type like an operator.
#include <gtest/gtest.h>

#include <memory>

#include "app/program.h"
#include "editor/editor_window.h"
#include "fakes.h"
#include "qso/qso_window.h"
#include "station/station_window.h"

namespace testing_support {

// The report header of the default station data.
inline const std::string kExampleHeader =
    "START-OF-LOG: 2.0\rCONTEST:  KORVANE.\rCREATED-BY: Ravnik v.1.95\rCALLSIGN: Q3AAA\r"
    "LOCATION: AA00AA\rNAME:  A. Sample\rADDRESS:PO Box 0, Sample Town\rSOAPBOX:  E-mail: none\r"
    "SOAPBOX:  5 W, wire antenna";

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() : dir(makeTempDir()), platform(dir) {}
  ~ProgramTest() override {
    program.reset();
    std::filesystem::remove_all(dir);
  }

  Program& start() {
    program = std::make_unique<Program>(tk::Services{dialogs, clock, files, platform});
    return *program;
  }
  // "Generate " with the default station data; the clock says 10:12 local,
  // so with the offset 4 the UT is 0612, in the first tour.
  void generate() {
    start();
    app().click(f1().Button1);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text;
  }
  // A fresh program and log for the next case of a table.
  void regenerate() {
    program.reset();
    std::filesystem::remove_all(logFolder("Q3AAA"));
    // The day's numbers with it: the case starts the day afresh.
    std::filesystem::remove(daySequence("Q3AAA"));
    dialogs.shown.clear();
    generate();
  }
  std::string reportPath() { return logFolder("Q3AAA") + "/Q3AAA.cbr"; }
  std::string report() { return readFile(reportPath()); }
  Program& p() { return *program; }
  tk::Application& app() { return program->app; }
  TForm1& f1() { return program->Form1; }
  TForm2& f2() { return program->Form2; }
  TForm3& f3() { return program->Form3; }

  // Types into whatever has the focus, as an operator does.
  void type(const std::string& keys) {
    for (char ch : keys) press(ch);
  }
  void press(char ch) {
    tk::Control* c = app().focused();
    ASSERT_NE(c, nullptr) << "no control has the focus";
    app().keyPress(*c, ch);
  }
  tk::Control* focused() { return app().focused(); }

  // Log folder made by "Generate " with the default date.
  std::string logFolder(const std::string& call, const std::string& date = "04.03.2012") {
    return dir + "/" + call + "_" + date;
  }

  // The file that holds the highest serial number of that log's day.
  std::string daySequence(const std::string& call, const std::string& date = "04.03.2012") {
    return dir + "/." + call + "_" + date + ".serial";
  }

  std::string dir;
  RecordingDialogs dialogs;
  FakeClock clock;
  FaultyFiles files;
  FakePlatform platform;
  std::unique_ptr<Program> program;
};

}  // namespace testing_support
