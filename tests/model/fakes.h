// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fake services for a whole program: a settable clock, recording message
// boxes, a temporary executable folder and a file system that can fail.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/application.h"

namespace testing_support {

constexpr char Enter = 13;
constexpr char Space = 32;
constexpr char Backspace = 8;

struct Prompt {
  std::string text;
  tk::MsgKind kind;
  std::string caption;
};

class RecordingDialogs : public tk::Dialogs {
 public:
  void show(const tk::Text& text, tk::MsgKind kind, const tk::Text& caption) override {
    shown.push_back({text, kind, caption});
    // Runs "while the box is open", like a tick in the nested loop.
    if (whileOpen) {
      auto f = std::move(whileOpen);
      whileOpen = nullptr;
      f();
    }
  }
  bool ask(const tk::Text& text, const tk::Text& caption) override {
    shown.push_back({text, tk::MsgKind::Custom, caption});
    questions.push_back(text);
    return answer;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (auto& p : shown) t.push_back(p.text);
    return t;
  }
  // The text of the last box, "" when none was shown.
  std::string last() const { return shown.empty() ? std::string() : shown.back().text; }
  std::string chooseFile(const tk::Text& caption, const std::string& start) override {
    chooserOpened.push_back({caption, start});
    return chosenFile;
  }
  std::vector<Prompt> shown;
  std::vector<std::string> questions;
  bool answer = true;  // Yes, the default button
  // The file chooser: what it was opened with, what the operator picks
  // (empty: Cancel).
  std::vector<std::pair<std::string, std::string>> chooserOpened;
  std::string chosenFile;
  std::function<void()> whileOpen;
};

// Local time and the zone's offset are set; UT follows from both, as on a
// system.
class FakeClock : public tk::Clock {
 public:
  tk::DateTime now() override { return time; }
  tk::DateTime utc() override { return tk::shifted(time, -offset); }
  // The moment `ut` in a zone `zoneOffset` seconds ahead of UT.
  void setUtc(const tk::DateTime& ut, long zoneOffset) {
    offset = zoneOffset;
    time = tk::shifted(ut, zoneOffset);
  }
  tk::Text shortDate(const tk::DateTime& t) override {
    char buf[32];
    snprintf(buf, sizeof buf, dateFormat.c_str(), t.day, t.month, t.year);
    return buf;
  }
  long utcOffset() override { return offset; }
  tk::DateTime time{2012, 3, 4, 10, 12, 30};
  long offset = 4 * 3600;
  std::string dateFormat = "%02d.%02d.%04d";
};

class FaultyFiles : public tk::FileSystem {
 public:
  // Fails the n-th (from 1) operation of this kind whose path contains `part`.
  void failOn(Op op, int err, std::string part = "", int nth = 1) { faults.push_back({op, err, part, nth}); }
  struct Fault {
    Op op;
    int err;
    std::string part;
    int nth;
  };
  std::vector<Fault> faults;
  // Every operation asked for, in order.
  std::vector<std::pair<Op, std::string>> seen;

 protected:
  int fault(Op op, const tk::Text& path) override {
    seen.emplace_back(op, path);
    for (auto& f : faults)
      if (f.op == op && path.find(f.part) != std::string::npos && --f.nth == 0) return f.err;
    return 0;
  }
};

// Folders are file-system bytes (UTF-8), as the system gives them.
class FakePlatform : public tk::Platform {
 public:
  explicit FakePlatform(std::string dir) : exeDir(std::move(dir)) {}
  tk::Path executablePath() override { return tk::Path::native(exeDir + "/ravnik"); }
  tk::Path documentsFolder() override { return tk::Path::native(documents); }
  tk::Path dataFolder() override { return tk::Path::native(data); }
  tk::Path installFolder() override { return tk::Path::native(installed); }
  void activateUsEnglishLayout() override { ++layoutSwitches; }
  void giveBackFreedMemory() override { ++memoryGivenBack; }
  void packMemory() override { ++memoryPacked; }
  std::string exeDir;
  std::string documents;
  std::string data;
  std::string installed = "/usr/local/bin";
  int layoutSwitches = 0;
  int memoryGivenBack = 0;
  int memoryPacked = 0;
};

inline std::string makeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ravnik-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  return tmpl;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(tk::toUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(tk::toUtf8(path), std::ios::binary);
  out << bytes;
}

inline void appendFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(tk::toUtf8(path), std::ios::binary | std::ios::app);
  out << bytes;
}

inline std::string cp(const char* utf8) { return tk::fromUtf8(utf8); }

}  // namespace testing_support
