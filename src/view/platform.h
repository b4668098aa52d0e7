// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Run-time services of the real program on Linux.
#include <thread>

#include "toolkit/services.h"

namespace view {

class ProgramView;

// Message boxes with QMessageBox; each runs a nested event loop, so the
// clock goes on ticking while one is open.
class QtDialogs : public tk::Dialogs {
 public:
  void setView(ProgramView* view) { view_ = view; }
  void show(const tk::Text& text, tk::MsgKind kind, const tk::Text& caption) override;
  bool ask(const tk::Text& text, const tk::Text& caption) override;
  std::string chooseFile(const tk::Text& caption, const std::string& start) override;

 private:
  ProgramView* view_ = nullptr;
};

class QtPlatform : public tk::Platform {
 public:
  tk::Path executablePath() override;
  tk::Path documentsFolder() override;
  tk::Path dataFolder() override;
  tk::Path installFolder() override;
  // Locks the XKB group named US English, when the keyboard has one.
  void activateUsEnglishLayout() override;
  void giveBackFreedMemory() override;
  void packMemory() override;

 private:
  std::jthread packing_;
};

}  // namespace view
