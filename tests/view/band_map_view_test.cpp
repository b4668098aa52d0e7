// SPDX-License-Identifier: GPL-3.0-or-later
// The band map on Qt's offscreen platform: F10 and Ctrl+Up / Ctrl+Down
// typed into the real Call box, the table's rows and marks, a double-click,
// and a flood of spots drawn a few times a second, not once a spot.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "../model/harness.h"
#include "journal/repeat.h"
#include "cluster/band_map.h"
#include "view/band_map_view.h"
#include "view/program_view.h"

using namespace testing_support;

namespace {

class BandMapViewTest : public ProgramTest {
 protected:
  void SetUp() override {
    generate();
    app().selectItem(f2().ListBox1, 0);
    type("q1wkd\r599\r5\rxyz\r599\r\r");
    view = std::make_unique<view::ProgramView>(p());
    p().bandMap.onTune = [this](long long hz) { tuned.push_back(hz); };
    QApplication::processEvents();
  }
  void TearDown() override { view.reset(); }
  void spot(const std::string& khz, const std::string& call) {
    p().bandMap.addSpot(*cluster::parseSpot("DX de Q9SK-#: " + khz + " " + call + " CW 9 dB 22 WPM CQ 0612Z"));
  }
  QWidget* callBox() { return view->widget(&f2().Call); }
  view::BandMapTable& table() { return *view->bandMapTable(); }
  QString cell(int row, int column) { return table().model()->index(row, column).data().toString(); }
  std::unique_ptr<view::ProgramView> view;
  std::vector<long long> tuned;
};

TEST_F(BandMapViewTest, F10AndCtrlUpDownFromTheCallBox) {
  spot("7005.0", "Q1LOW");
  spot("7011.0", "Q1WKD");
  spot("7012.5", "Q1NEW");
  p().bandMap.setRigFrequency(7010000);
  QTest::keyClick(callBox(), Qt::Key_F10);
  ASSERT_TRUE(p().bandMap.visible());
  QWidget* window = view->window(&p().bandMap);
  EXPECT_EQ(window->windowTitle(), "Band map");
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  QRect map = window->frameGeometry(), qso = view->window(&f2())->frameGeometry();
  // Beside it where the screen has room (the offscreen screen may be small).
  if (window->screen()->availableGeometry().right() >= qso.right() + map.width()) {
    EXPECT_FALSE(map.intersects(qso)) << map.x() << "," << map.y() << " " << map.width() << "x" << map.height() << " beside "
                                    << qso.x() << "," << qso.y() << " " << qso.width() << "x" << qso.height();
  }
  table().look();
  ASSERT_EQ(table().model()->rowCount(), 4);
  EXPECT_EQ(cell(0, 0), "7005.0");
  EXPECT_EQ(cell(0, 1), "Q1LOW");
  EXPECT_EQ(cell(1, 1), "<< rig");
  EXPECT_EQ(cell(2, 1), "Q1WKD");
  // Worked this tour: grey, as disabled text is.
  EXPECT_EQ(table().model()->index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
            QPalette().color(QPalette::Disabled, QPalette::Text));
  EXPECT_FALSE(table().model()->index(3, 1).data(Qt::ForegroundRole).isValid());
  QTest::keyClick(callBox(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(tuned, std::vector<long long>{7012500});
  EXPECT_EQ(f2().Call.text(), "Q1NEW");
  EXPECT_EQ(static_cast<QLineEdit*>(callBox())->text(), "Q1NEW");
  QTest::keyClick(callBox(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(tuned, (std::vector<long long>{7012500, 7005000}));
  EXPECT_EQ(static_cast<QLineEdit*>(callBox())->text(), "Q1LOW");
  // A plain Up is still the box's own.
  QTest::keyClick(callBox(), Qt::Key_Up);
  EXPECT_EQ(tuned.size(), 2u);
  // A double-click on Q1NEW's row.
  table().look();
  QApplication::processEvents();
  ASSERT_EQ(cell(3, 1), "Q1NEW");
  QRect rect = table().visualRect(table().model()->index(3, 1));
  ASSERT_TRUE(table().viewport()->rect().contains(rect.center())) << rect.x() << "," << rect.y();
  // A double-click as the window system sends it: a click, then the
  // second press as a double-click.
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(tuned.back(), 7005000);  // one click does nothing
  QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(tuned.back(), 7012500);
  EXPECT_EQ(static_cast<QLineEdit*>(callBox())->text(), "Q1NEW");
}

// A double-click from another window, the journal unreadable: the error box
// says so and the program goes on (it used to reach Qt as an exception).
// Hidden again, nothing polls the map.
TEST_F(BandMapViewTest, ADoubleClickThatFailsIsShownAndTheHiddenMapIsNotPolled) {
  spot("7012.5", "Q1NEW");
  QTest::keyClick(callBox(), Qt::Key_F10);
  ASSERT_TRUE(p().bandMap.visible());
  EXPECT_TRUE(table().looking());
  app().click(f2().Button2);
  ASSERT_EQ(app().activeForm(), &f3());
  // Another copy recorded a contact, so the journal is read again.
  std::ofstream(logFolder("Q3AAA") + "/AGN_QSO.txt", std::ios::app | std::ios::binary)
      << journal::record("Q1OTH", "7", "Tur1", "0612", "2");
  files.failOn(tk::FileSystem::Op::Read, EMFILE, "AGN_QSO");
  dialogs.shown.clear();
  table().look();
  QApplication::processEvents();
  QRect rect = table().visualRect(table().model()->index(0, 1));
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, rect.center());
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_NE(dialogs.shown[0].text.find("Too many open files"), std::string::npos) << dialogs.shown[0].text;
  app().functionKey(f2(), 10);
  view->sync();
  ASSERT_FALSE(p().bandMap.visible());
  EXPECT_FALSE(table().looking());
}

TEST_F(BandMapViewTest, AFloodIsDrawnAFewTimesASecond) {
  QTest::keyClick(callBox(), Qt::Key_F10);
  int resets = 0;
  QObject::connect(table().model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  QElapsedTimer t;
  t.start();
  int n = 0;
  while (t.elapsed() < 1000) {
    spot(std::to_string(7000 + n % 300) + ".0", "Q2A" + std::to_string(n));
    ++n;
    QTest::qWait(2);
  }
  EXPECT_GT(n, 100);
  EXPECT_GE(resets, 1);
  EXPECT_LE(resets, 6);
  table().look();
  EXPECT_EQ(table().model()->rowCount(), n);
}

}  // namespace
