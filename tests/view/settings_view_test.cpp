// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window through the real Qt widgets, by keyboard alone: F9,
// Tab, Enter, the arrow keys and Space; saved, the QSO window keys the new
// text at the new speed without a restart.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTemporaryDir>

#include "../radio/daemons.h"
#include "settings/settings_link.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

class SettingsViewTest : public SettingsLinkTest {
 protected:
  void SetUp() override {
    SettingsLinkTest::SetUp();
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    openProgram();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window(&f2())));
  }
  void keys(Qt::Key k, int times) {
    for (int i = 0; i < times; ++i) key(k);
  }
  // With RAVNIK_SHOTS set, a picture of the window for a person to look at.
  void shot(tk::Form& form, const char* name) {
    QString folder = qEnvironmentVariable("RAVNIK_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    EXPECT_TRUE(view->window(&form)->grab().save(folder + "/" + name + ".png"));
  }
  QUdpSocket listener;
};

TEST_F(SettingsViewTest, WalkedByKeyboardAloneItSavesAndTheNextFKeyFollowsWithoutARestart) {
  EXPECT_FALSE(widget<QLabel>(f2().keyerStatus)->isVisible());
  key(Qt::Key_F9);
  view::FormWindow* window = view->window(&w());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(QApplication::focusWidget(), view->widget(w().stationBoxes[0]));
  shot(w(), "settings-window");
  // Enter through the station data, Tab on to the keyer list.
  keys(Qt::Key_Return, 6);
  EXPECT_EQ(QApplication::focusWidget(), view->widget(&w().rigAddress));
  keys(Qt::Key_Tab, 2);  // past "Try"
  key(Qt::Key_Down);
  EXPECT_EQ(widget<QListWidget>(w().keyerChoice)->currentRow(), 1);
  key(Qt::Key_Return);
  typeKeys("127.0.0.1:" + std::to_string(listener.localPort()) + "\r30\r");
  key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), view->widget(&w().cutNumbers));
  key(Qt::Key_Space);
  EXPECT_TRUE(w().cutNumbers.checked());
  EXPECT_TRUE(widget<QCheckBox>(w().cutNumbers)->isChecked());
  // A click toggles it as well, once.
  for (bool on : {false, true}) {
    QTest::mouseClick(widget<QCheckBox>(w().cutNumbers), Qt::LeftButton);
    EXPECT_EQ(w().cutNumbers.checked(), on);
  }
  key(Qt::Key_Return);
  typeKeys("cq test {mycall} nr {nr}");
  // F2 to F8, Enter Sends Message, the cluster and its login, the list and
  // its picker, the editor's font, Save.
  keys(Qt::Key_Tab, 14);
  ASSERT_EQ(QApplication::focusWidget(), view->widget(&w().saveButton));
  shot(w(), "settings-window-edited");
  key(Qt::Key_Return);

  EXPECT_FALSE(window->isVisible()) << w().problem.caption();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->window(&f2())));
  EXPECT_EQ(QApplication::focusWidget(), view->widget(&f2().Call));
  QByteArray saved = file();
  EXPECT_TRUE(saved.contains("\nwpm=30\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("\ncut_numbers=true\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("\nf1=cq test {mycall} nr {nr}\n")) << saved.toStdString();
  EXPECT_TRUE(widget<QLabel>(f2().keyerStatus)->isVisible());
  EXPECT_EQ(label(f2().keyerStatus), "CW 30 WPM");

  // The serial number is 001: cut, TT1.
  key(Qt::Key_F1);
  std::vector<std::string> got;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        while (listener.hasPendingDatagrams()) got.push_back(listener.receiveDatagram().data().toStdString());
        return got.size() >= 2;
      },
      5000));
  EXPECT_EQ(got, (std::vector<std::string>{"\x1b" "230", "CQ TEST Q3AAA NR TT1"}));
}

TEST_F(SettingsViewTest, EscClosesItUnsavedAndATypedRefusalIsShownInTheWindow) {
  key(Qt::Key_F9);
  view::FormWindow* window = view->window(&w());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  typeKeys("q9zz");
  key(Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->window(&f2())));
  EXPECT_EQ(QApplication::focusWidget(), view->widget(&f2().Call));
  EXPECT_EQ(file(), "(none)");

  // The tour window's button, by mouse, opens it as F9 does.
  key(Qt::Key_F12);
  shot(p().tourWindow, "tour-window");
  QTest::mouseClick(widget<QPushButton>(p().tourWindow.settingsButton), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(w().stationBoxes[0]->text(), "Q3AAA");
  keys(Qt::Key_Tab, 9);
  EXPECT_EQ(QApplication::focusWidget(), view->widget(&w().speed));
  typeKeys("61");
  keys(Qt::Key_Tab, 17);  // the cluster, the list's picker and the editor's font too
  ASSERT_EQ(QApplication::focusWidget(), view->widget(&w().saveButton));
  key(Qt::Key_Space);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(label(w().problem), "Speed \"61\": not a whole number from 4 to 60. Nothing saved.");
  EXPECT_EQ(QApplication::focusWidget(), view->widget(&w().speed));
  EXPECT_EQ(file(), "(none)");
  shot(w(), "settings-window-refused");
}

}  // namespace
