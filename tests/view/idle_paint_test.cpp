// SPDX-License-Identifier: GPL-3.0-or-later
// Idle ticks repaint only what they changed: every paint event of a window
// costs the X server too, each second, for as long as the program runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QTest>

#include "../model/harness.h"
#include "journal/repeat.h"
#include "logtable/log_window.h"
#include "tour/tour_window.h"
#include "view/caret_rest.h"
#include "view/program_view.h"

using namespace testing_support;

namespace {

// Paint events per widget, by object name, while it lives.
class PaintCounter : public QObject {
 public:
  PaintCounter() { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && watched->isWidgetType()) {
      // A scroll area's viewport, a list's items: counted as their control.
      auto* named = static_cast<QWidget*>(watched);
      while (named->parentWidget() && !named->parentWidget()->isWindow()) named = named->parentWidget();
      ++paints[named->window()->objectName() + "." + named->objectName()];
    }
    return false;
  }
  // The controls painted, "Form.Control", apart from window backgrounds.
  std::string controls() const {
    std::string r;
    for (auto it = paints.cbegin(); it != paints.cend(); ++it) {
      QStringList parts = it.key().split('.');
      if (parts[0] == parts[1]) continue;
      r += (r.empty() ? "" : " ") + it.key().toStdString();
    }
    return r;
  }
  QMap<QString, int> paints;
};

class IdlePaintTest : public ProgramTest {
 protected:
  void SetUp() override {
    // A caret blinking in the focused box is no tick's doing.
    QApplication::setCursorFlashTime(0);
    start();
    view = std::make_unique<view::ProgramView>(p());
    app().click(f1().Button1);
    app().selectItem(f2().ListBox1, 1);
    settle(view->window(&f2()));
  }
  void TearDown() override { view.reset(); }

  // Until the window shows and has painted what it shows.
  void settle(QWidget* window) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QTest::qWait(50);
  }

  // A tick of the QSO window's clock (and of the tour window's, when open)
  // at this local time, followed by whatever painting it asked for.
  void tickAt(int minute, int second) {
    clock.time.minute = minute;
    clock.time.second = second;
    app().tick(f2().Timer1);
    if (p().tourWindow.visible()) app().tick(p().tourWindow.tick);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  std::unique_ptr<view::ProgramView> view;
};

TEST_F(IdlePaintTest, TenTicksInsideAMinuteRepaintNothingInTheQsoWindow) {
  tickAt(12, 10);
  PaintCounter counter;
  for (int s = 11; s <= 20; ++s) tickAt(12, s);
  // Not even the window's background.
  EXPECT_TRUE(counter.paints.isEmpty()) << counter.paints.keys().join(", ").toStdString();
}

TEST_F(IdlePaintTest, TheMinuteRepaintsTheUtBoxAlone) {
  tickAt(12, 58);
  PaintCounter counter;
  tickAt(12, 59);
  for (int s = 0; s < 3; ++s) tickAt(13, s);
  EXPECT_EQ(counter.controls(), "Form2.Edit3");
  EXPECT_EQ(counter.paints.value("Form2.Edit3"), 1);
  EXPECT_EQ(f2().Edit3.text(), "0613");
}

TEST_F(IdlePaintTest, TheTourWindowRepaintsOnlyItsClockBetweenContacts) {
  clock.setUtc({2012, 3, 4, 6, 40, 10}, 4 * 3600);  // tour 2
  tickAt(40, 10);
  QTest::keyClick(dynamic_cast<QLineEdit*>(view->widget(&f2().Call)), Qt::Key_F12);
  ASSERT_TRUE(p().tourWindow.visible());
  settle(view->window(&p().tourWindow));
  PaintCounter counter;
  for (int s = 11; s <= 20; ++s) tickAt(40, s);
  EXPECT_EQ(counter.controls(), "TourWindow.timeLeft");
  EXPECT_EQ(counter.paints.value("TourWindow.timeLeft"), 10);
  EXPECT_EQ(p().tourWindow.timeLeft.caption(), "Tour 2: 19:40 left");
}

// A contact changes the not-yet list by a row or two: the rows of the other
// callsigns stay the widget's own, not made again for every contact.
TEST_F(IdlePaintTest, TheNotYetListOnTheScreenFollowsAContactByItsRows) {
  std::string journal;
  for (int i = 0; i < 200; ++i)
    journal += journal::record("Q1" + std::to_string(1000 + i), "14", "Tur1", "0612", std::to_string(i + 1));
  f2().Edit12.setText(journal);
  clock.setUtc({2012, 3, 4, 6, 40, 10}, 4 * 3600);
  tickAt(40, 10);
  p().tourWindow.toggle();
  view->sync();
  auto* list = dynamic_cast<QListWidget*>(view->widget(&p().tourWindow.notYetList));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 200);
  QListWidgetItem* kept = list->item(150);
  ASSERT_EQ(kept->text(), "Q11150");
  kept->setData(Qt::UserRole, 42);
  // Worked again in this tour, and a newcomer of the first tour.
  f2().Edit12.appendText(journal::record("Q11007", "14", "Tur2", "0640", "201"));
  f2().Edit12.appendText(journal::record("Q10999", "14", "Tur1", "0640", "202"));
  view->sync();
  ASSERT_EQ(list->count(), 200);
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  QStringList expected;
  for (const std::string& call : p().tourWindow.log().notYetByScan(1, 1)) expected << QString::fromStdString(call);
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(rows.first(), "Q10999");
  EXPECT_FALSE(rows.contains("Q11007"));
  EXPECT_EQ(list->item(150)->data(Qt::UserRole), 42);
}

TEST_F(IdlePaintTest, TheOpenEditorIsNotRepaintedByTicks) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "QSO: line " + std::to_string(i) + "\r\n";
  writeFile(reportPath(), text);
  app().click(f2().Button2);
  settle(view->window(&f3()));
  PaintCounter counter;
  for (int s = 11; s <= 20; ++s) tickAt(12, s);
  EXPECT_TRUE(counter.paints.isEmpty()) << counter.paints.keys().join(", ").toStdString();
}

// The caret in Call blinks while the operator works, rests lit when nothing
// comes, and blinks again at the next key.
TEST_F(IdlePaintTest, TheCaretRestsWithoutInputAndBlinksAgainAtAKey) {
  QApplication::setCursorFlashTime(400);
  auto* call = dynamic_cast<QLineEdit*>(view->widget(&f2().Call));
  ASSERT_NE(call, nullptr);
  view::CaretRest caret(std::chrono::milliseconds(600));
  call->activateWindow();
  call->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return call->hasFocus(); }));
  auto blinksIn = [&](int ms) {
    PaintCounter counter;
    QTest::qWait(ms);
    return counter.paints.value("Form2.Call");
  };
  EXPECT_GE(blinksIn(500), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return caret.resting(); }, 2000));
  QTest::qWait(50);
  EXPECT_EQ(blinksIn(800), 0);
  QTest::keyClick(call, Qt::Key_Right);
  EXPECT_FALSE(caret.resting());
  EXPECT_GE(blinksIn(500), 2);
  // Resting again, the desktop's blink comes back with the program's end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return caret.resting(); }, 2000));
  EXPECT_EQ(QApplication::cursorFlashTime(), 0);
}

// The model's timers of one interval ride on one system timer: each that is
// on ticks once a beat, one that is off never.
TEST_F(IdlePaintTest, TimersOfOneIntervalTickTogetherAndOnlyWhenOn) {
  // Half a beat after the clock's timer started.
  QTest::qWait(500);
  p().tourWindow.toggle();
  view->sync();
  QElapsedTimer since;
  since.start();
  std::vector<std::pair<char, qint64>> ticks;
  auto counted = [&](tk::Timer& t, char name) {
    t.onTimer = [&ticks, &since, name, earlier = std::move(t.onTimer)] {
      ticks.emplace_back(name, since.elapsed());
      if (earlier) earlier();
    };
  };
  counted(f2().Timer1, 'q');
  counted(p().tourWindow.tick, 't');
  counted(p().logWindow.tick, 'l');
  ASSERT_TRUE(f2().Timer1.enabled && p().tourWindow.tick.enabled && !p().logWindow.tick.enabled);
  QTest::qWait(2300);
  ASSERT_GE(ticks.size(), 4u);
  ASSERT_LE(ticks.size(), 6u);
  // In pairs, each pair from one wake-up.
  for (size_t i = 0; i + 1 < ticks.size(); i += 2) {
    std::string pair{ticks[i].first, ticks[i + 1].first};
    EXPECT_TRUE(pair == "qt" || pair == "tq") << pair;
    EXPECT_LT(ticks[i + 1].second - ticks[i].second, 50);
  }
  // Off, the tour window's tick stops; the clock goes on alone.
  p().tourWindow.toggle();
  view->sync();
  ticks.clear();
  QTest::qWait(1200);
  ASSERT_FALSE(ticks.empty());
  for (auto [name, ms] : ticks) EXPECT_EQ(name, 'q') << ms;
}

TEST(CaretRest, ADesktopThatDoesNotBlinkIsLeftAsItIs) {
  QApplication::setCursorFlashTime(0);
  view::CaretRest caret(std::chrono::milliseconds(10));
  QTest::qWait(100);
  EXPECT_FALSE(caret.resting());
  EXPECT_EQ(QApplication::cursorFlashTime(), 0);
}

}  // namespace
