// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's table on Qt's offscreen platform: F11, keys in the
// table, the editor's selection, sorting and filtering through the proxy,
// and every edit reaching the model's row behind the proxy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "../model/harness.h"
#include "logtable/log_window.h"
#include "qso/exchange.h"
#include "view/log_table.h"
#include "view/program_view.h"

using namespace testing_support;
using namespace logtable;

namespace {

class LogTableTest : public ProgramTest {
 protected:
  // Records three contacts before the view exists: 001 Q1BCD, 002 Q1BC and 003 R2DEFG, in rows 0
  // to 2. The tests count on these numbers and rows. The typed 5 and xyz are stored as 005 and
  // XYZ.
  void SetUp() override {
    generate();
    app().selectItem(f2().ListBox1, 1);
    for (const char* call : {"q1bcd", "q1bc", "r2defg"}) type(std::string(call) + "\r599\r5\rxyz\r599\r\r");
    view = std::make_unique<view::ProgramView>(p());
    QApplication::processEvents();
  }
  // Ends the view while the program it was built on is still there.
  void TearDown() override { view.reset(); }
  view::LogTable& table() { return *view->logTable(); }
  QWidget* callBox() { return view->widget(&f2().Call); }
  // Presses F11 in the Call box, as an operator would, and lets the event loop run so that the
  // window is shown and laid out. It returns void because ASSERT_TRUE needs that.
  void open() {
    QTest::keyClick(callBox(), Qt::Key_F11);
    QTest::qWait(50);
    ASSERT_TRUE(p().logWindow.visible());
  }
  // The editor of a cell is a child of the table's viewport, not of the table itself, hence the
  // recursive search. Null when no cell is being edited.
  QLineEdit* cellEditor() { return table().table()->findChild<QLineEdit*>(QString(), Qt::FindChildrenRecursively); }
  // Lines are separated by \r with none after the last. In a report without any \r, rfind gives
  // npos, npos + 1 wraps to 0, and the whole text is returned.
  std::string lastLine() { return report().substr(report().rfind('\r') + 1); }
  std::unique_ptr<view::ProgramView> view;
};

TEST_F(LogTableTest, F11OpensBesideTheQsoWindowOnTheNewestCallsign) {
  open();
  QWidget* window = view->window(&p().logWindow);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Log");
  QRect log = window->frameGeometry(), qso = view->window(&f2())->frameGeometry();
  EXPECT_FALSE(log.intersects(qso)) << log.x() << "," << log.y() << " " << log.width() << "x" << log.height() << " over "
                                    << qso.x() << "," << qso.y() << " " << qso.width() << "x" << qso.height();
  QModelIndex current = table().table()->currentIndex();
  EXPECT_EQ(current.row(), 2);
  EXPECT_EQ(current.column(), Call);
  EXPECT_EQ(current.data().toString(), "R2DEFG");
  EXPECT_EQ(table().table()->horizontalHeader()->count(), kColumns);
  // Every column shows, the sent suffix too, without scrolling.
  EXPECT_EQ(table().table()->horizontalScrollBar()->maximum(), 0);
  // Esc closes it; the QSO window never stopped being the model's active one.
  QTest::keyClick(table().table(), Qt::Key_Escape);
  QTest::qWait(20);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(app().activeForm(), &f2());
  EXPECT_EQ(focused(), &f2().Call);
}

TEST_F(LogTableTest, F2SelectsTheWholeCellAndEnterCommits) {
  open();
  QTest::keyClick(table().table(), Qt::Key_F2);
  QLineEdit* editor = cellEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->selectedText(), "R2DEFG");
  // With the whole cell selected the typing replaces R2DEFG. Without the selection it would be
  // added to the old callsign.
  QTest::keyClicks(editor, "s5xyz");
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::qWait(20);
  // Only the callsign differs from the line first recorded, and it is stored in capitals. The sent
  // suffix BC stays as it was: it comes from Q1BC, the contact before.
  qso::LineFields f{"14000", "2012-03-04", "0612", "Q3AAA", "599", "003", "BC", "S5XYZ", "599", "005", "XYZ"};
  EXPECT_EQ(lastLine(), qso::composeLine(f));
  EXPECT_EQ(table().table()->currentIndex().data().toString(), "S5XYZ");
  EXPECT_EQ(f2().Edit10.text(), "XYZ");
}

TEST_F(LogTableTest, AnInvalidValueIsRefusedWithAMessage) {
  QString refused;
  // Set before the edit, so the refusal is caught here as text.
  table().model()->onRefused = [&](const QString& text) { refused = text; };
  open();
  std::string before = report();
  // From the callsign, where the table opens, one step right is the RST, which holds 599.
  QTest::keyClick(table().table(), Qt::Key_Right);
  QTest::keyClick(table().table(), Qt::Key_F2);
  ASSERT_NE(cellEditor(), nullptr);
  QTest::keyClicks(cellEditor(), "59");
  QTest::keyClick(cellEditor(), Qt::Key_Return);
  QTest::qWait(20);
  EXPECT_EQ(refused, "RST \"59\": three digits. Nothing written.");
  // A refusal must leave both sides alone: the report byte for byte, and the cell back at its old
  // value.
  EXPECT_EQ(report(), before);
  EXPECT_EQ(table().table()->currentIndex().data().toString(), "599");
}

TEST_F(LogTableTest, LettersJumpToTheNextCallsignStartingWithThem) {
  open();
  std::string before = report();
  // Goes to the first column of the first row. Three steps right then reach the callsign, with
  // Q1BCD as the starting point of the search.
  QTest::keyClick(table().table(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(table().table(), Qt::Key_Right, Qt::NoModifier);
  QTest::keyClick(table().table(), Qt::Key_Right, Qt::NoModifier);
  QTest::keyClick(table().table(), Qt::Key_Right, Qt::NoModifier);
  ASSERT_EQ(table().table()->currentIndex().column(), Call);
  // The search passes Q1BC in the next row and stops at R2DEFG in the last.
  QTest::keyClicks(table().table(), "r");
  EXPECT_EQ(table().table()->currentIndex().data().toString(), "R2DEFG");
  // No editor opened: the letters searched.
  EXPECT_EQ(cellEditor(), nullptr);
  EXPECT_EQ(report(), before);
}

TEST_F(LogTableTest, SortedAndFilteredEditsReachTheRightContact) {
  open();
  // Descending by sent number the rows are 003, 002, 001, the reverse of the model's order.
  table().table()->sortByColumn(SentNumber, Qt::DescendingOrder);
  QModelIndex top = table().proxy()->index(0, Call);
  EXPECT_EQ(top.data().toString(), "R2DEFG");
  // Lower case finds the callsigns in capitals. Q1BC and Q1BCD stay, still in descending order.
  table().filter()->setText("q1");
  ASSERT_EQ(table().proxy()->rowCount(), 2);
  // The first shown row is now Q1BC, the second contact.
  QModelIndex first = table().proxy()->index(0, RxNumber);
  EXPECT_EQ(table().proxy()->index(0, Call).data().toString(), "Q1BC");
  table().table()->setCurrentIndex(first);
  QTest::keyClick(table().table(), Qt::Key_F2);
  ASSERT_NE(cellEditor(), nullptr);
  QTest::keyClicks(cellEditor(), "17");
  QTest::keyClick(cellEditor(), Qt::Key_Return);
  QTest::qWait(20);
  qso::LineFields f{"14000", "2012-03-04", "0612", "Q3AAA", "599", "002", "BCD", "Q1BC", "599", "017", "XYZ"};
  // The \r on both sides demands a whole line inside the report, between contacts 001 and 003,
  // with 17 stored as 017.
  EXPECT_NE(report().find("\r" + qso::composeLine(f) + "\r"), std::string::npos);
}

TEST_F(LogTableTest, DeleteAsksNamingTheContactAndNoKeepsIt) {
  open();
  QString asked;
  bool answer = false;
  // Answers in place of a question on the screen, which would wait for a user. It captures answer
  // by reference, so setting that to true below changes the next reply.
  table().table()->ask = [&](const QString& q) {
    asked = q;
    return answer;
  };
  std::string before = report();
  QTest::keyClick(table().table(), Qt::Key_Delete);
  EXPECT_EQ(asked, "Delete the contact 003 with R2DEFG at 0612? Its number 003 is not sent again.");
  EXPECT_EQ(report(), before);
  answer = true;
  QTest::keyClick(table().table(), Qt::Key_Up);
  QTest::keyClick(table().table(), Qt::Key_Delete);
  EXPECT_EQ(asked, "Delete the contact 002 with Q1BC at 0612? Its number 002 is not sent again.");
  EXPECT_EQ(table().proxy()->rowCount(), 2);
  // The spaces make this match the number as a field of its own. The other contacts keep 001 and
  // 003, so nothing is renumbered.
  EXPECT_EQ(report().find(" 002 "), std::string::npos);
  // The current cell moves to the contact that took the deleted one's place.
  EXPECT_EQ(table().table()->currentIndex().data().toString(), "R2DEFG");
}

TEST_F(LogTableTest, AContactRecordedWhileOpenShowsAtOnceAndKeepsTheCurrentCell) {
  open();
  // Leaves the newest row, where open() put the current cell, so that Q1BC must be kept by the
  // table while a row is added below it.
  QTest::keyClick(table().table(), Qt::Key_Up);
  ASSERT_EQ(table().table()->currentIndex().data().toString(), "Q1BC");
  // Typed in the QSO window while the table is open.
  type("s5abc\r599\r9\rqrp\r599\r\r");
  QApplication::processEvents();
  // Nothing asks the view to refresh: recording the contact and running the event loop must be
  // enough for the fourth row to appear, at the end.
  EXPECT_EQ(table().proxy()->rowCount(), 4);
  EXPECT_EQ(table().proxy()->index(3, Call).data().toString(), "S5ABC");
  EXPECT_EQ(table().table()->currentIndex().data().toString(), "Q1BC");
}

}  // namespace
