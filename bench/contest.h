// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A generated log at contest size, for the benchmarks.
#include <memory>
#include <string>

#include "../tests/model/fakes.h"
#include "app/program.h"
#include "journal/repeat.h"
#include "qso/qso_window.h"
#include "station/station_window.h"

namespace bench {

// A callsign of its own for every number, so no contact is a repeat.
inline std::string freshCall(long n) {
  std::string call = "Q1";
  for (int i = 0; i < 4; ++i, n /= 26) call += static_cast<char>('A' + n % 26);
  return call;
}

// The journal and report of `contacts` earlier contacts, QSO window ready in Call.
class Contest {
 public:
  explicit Contest(int contacts) : dir_(testing_support::makeTempDir()), platform_(dir_) {
    program_ = std::make_unique<Program>(tk::Services{dialogs_, clock_, files_, platform_});
    app().click(program_->Form1.Button1);
    std::string journal, report = testing_support::readFile(reportPath());
    for (int i = 0; i < contacts; ++i) {
      journal += journal::record(freshCall(i + 1'000'000), "14", "Tur1", "0612", "001");
      report += "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    " + freshCall(i) + "        599 005 XYZ";
    }
    testing_support::writeFile(journalPath(), journal);
    testing_support::writeFile(reportPath(), report);
    app().selectItem(form().ListBox1, 1);
    app().focusByUser(form().Edit4, false);
    app().focusByUser(form().Call, false);
  }
  ~Contest() {
    program_.reset();
    std::filesystem::remove_all(dir_);
  }
  Program& program() { return *program_; }
  tk::Application& app() { return program_->app; }
  TForm2& form() { return program_->Form2; }
  std::string reportPath() { return program_->Form1.reportPath().text(); }
  std::string journalPath() { return program_->Form1.journalPath().text(); }
  void type(const std::string& keys) {
    for (char ch : keys) app().keyPress(*app().focused(), ch);
  }

 private:
  std::string dir_;
  testing_support::RecordingDialogs dialogs_;
  testing_support::FakeClock clock_;
  tk::FileSystem files_;
  testing_support::FakePlatform platform_;
  std::unique_ptr<Program> program_;
};

}  // namespace bench
