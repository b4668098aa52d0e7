// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A generated log with the program's windows on screen (Qt's offscreen
// platform), for benchmarks through the view, and the bare Qt widgets they
// are read beside.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "contest.h"
#include "view/program_view.h"

namespace bench {

struct Shown {
  explicit Shown(int contacts) : contest(contacts), view(contest.program()) { QApplication::processEvents(); }
  QWidget* widgetOf(tk::Control& c) { return view.widget(&c); }
  // The journal replaced by `text`, read whole on the way back into Call.
  void replaceJournal(const std::string& text) {
    testing_support::writeFile(contest.journalPath(), text);
    contest.app().focusByUser(contest.form().Edit4, false);
    contest.app().focusByUser(contest.form().Call, false);
    QApplication::processEvents();
  }
  Contest contest;
  view::ProgramView view;
};

// A key typed into `w` and taken back, both painted.
inline void keyAndBack(QWidget* w, char key) {
  QTest::keyClick(w, key);
  QTest::keyClick(w, Qt::Key_Backspace);
  QApplication::processEvents();
}

// A bare line edit the size of Call, holding the keyboard.
struct BareCall {
  BareCall() {
    edit.resize(129, 28);
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
  }
  QLineEdit edit;
};

}  // namespace bench
