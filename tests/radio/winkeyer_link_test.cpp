// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO window keying a Winkeyer: the emulator on a pseudo-terminal is
// the device, the station link opens it by its path.
#include <algorithm>
#include <memory>
#include <string>

#include "daemons.h"
#include "emulator.h"

using namespace testing_support;

namespace {

// Runs the station link against an emulated Winkeyer and checks both ends: the status label in the
// window, and the events and text the emulator records. A test calls start() first, because
// settings() asks the device for its path, then opens the link and waits for the status that shows
// the device has answered. Keys pressed in the window then become text or commands on the device.
// Nearly everything is waited for with a time limit, since the bytes travel while the event loop
// runs.
class WinkeyerLinkTest : public LinkTest {
 protected:
  void start(wkemu::Options options = {}) { device = std::make_unique<wkemu::Emulator>(options); }
  radio::Settings settings() {
    radio::Settings s;
    s.winkeyer = device->path();
    s.messages[5] = std::string(300, 'E');
    // Spaces at 0, 10, ... 290 make thirty groups of nine E's; with LONG and END around them the
    // text is 307 characters.
    for (int i = 0; i < 300; i += 10) s.messages[5][static_cast<size_t>(i)] = ' ';
    s.messages[5] = "LONG" + s.messages[5] + "END";
    return s;
  }
  // Searches the whole history, so an event from earlier in the test also counts.
  bool saw(const std::string& event) {
    auto e = device->events();
    return std::find(e.begin(), e.end(), event) != e.end();
  }
  bool status(const std::string& text) {
    return QTest::qWaitFor([&] { return label(f2().keyerStatus) == text; }, 8000);
  }
  // The long message in the form the device should receive it, for comparing with keyed().
  std::string longText() { return radio::winkeyer::bufferText(settings().messages[5]); }
  std::unique_ptr<wkemu::Emulator> device;
};

TEST_F(WinkeyerLinkTest, HostOpenTheSettingsTheBufferClearAndHostClose) {
  start();
  radio::Settings s = settings();
  s.wpm = 28;
  s.sidetoneHz = 700;
  s.pttLeadMs = 50;
  s.pttTailMs = 100;
  open(s);
  ASSERT_TRUE(status("CW 28 WPM, Winkeyer v31")) << label(f2().keyerStatus);
  // The pot range is the last setup command; once it is seen, the five events copied below are
  // there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return saw("pot 10 31"); }, 2000));
  std::vector<std::string> events = device->events();
  std::vector<std::string> setup(events.begin(), events.begin() + 5);
  // PTT times go in steps of 10 ms, so 50 and 100 become 5 and 10. The pot starts at 10 WPM and
  // spans 31, up to 41.
  EXPECT_EQ(setup, (std::vector<std::string>{"host open", "speed 28", "sidetone 6", "ptt 5 10", "pot 10 31"}));
  key(Qt::Key_F1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->received() == "CQ KORVANE Q3AAA Q3AAA TEST"; }, 3000))
      << device->received();
  key(Qt::Key_PageUp);
  EXPECT_TRUE(QTest::qWaitFor([&] { return saw("speed 30"); }, 2000));
  EXPECT_EQ(label(f2().keyerStatus), "CW 30 WPM, Winkeyer v31");
  key(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return saw("clear"); }, 2000));
  EXPECT_TRUE(device->hostMode());
  link.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !device->hostMode(); }, 2000));
  EXPECT_EQ(device->events().back(), "host close");
}

TEST_F(WinkeyerLinkTest, EnterSendsMessageAndTheSlowestSpeedIsTheDevicesOwn) {
  start();
  radio::Settings s = settings();
  s.esm = true;
  s.wpm = 6;
  open(s);
  ASSERT_TRUE(status("CW 6 WPM, Winkeyer v31"));
  app().selectItem(f2().ListBox1, 1);
  typeKeys("q1bcd\r");
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->received() == "Q1BCD 599 001 QRP"; }, 3000)) << device->received();
  // cwdaemon keys 4 WPM, the Winkeyer no slower than 5.
  key(Qt::Key_PageDown);
  key(Qt::Key_PageDown);
  EXPECT_EQ(label(f2().keyerStatus), "CW 5 WPM, Winkeyer v31");
  EXPECT_TRUE(QTest::qWaitFor([&] { return saw("speed 5"); }, 2000));
}

TEST_F(WinkeyerLinkTest, ALongTextFillsTheBufferNoFurtherThanXoffAllows) {
  wkemu::Options o;
  o.charMs = 30;  // slower than the wire: the buffer fills
  start(o);
  open(settings());
  ASSERT_TRUE(status("CW 24 WPM, Winkeyer v31"));
  key(Qt::Key_F6);
  // At 30 ms a character the 307 characters take a little over 9 seconds, hence the long limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->keyed() == longText(); }, 20000)) << device->keyed();
  EXPECT_FALSE(saw("overflow"));
  EXPECT_LE(device->mostBuffered(), wkemu::Emulator::kBuffer);
  // Without this lower bound the overflow check would also pass if the buffer had never come near
  // full.
  EXPECT_GT(device->mostBuffered(), wkemu::Emulator::kBuffer * 2 / 3) << "XOFF never came into play";
}

TEST_F(WinkeyerLinkTest, XoffHoldsTheWritingUntilItClears) {
  start();
  open(settings());
  ASSERT_TRUE(status("CW 24 WPM, Winkeyer v31"));
  device->holdXoff(true);
  // Gives the XOFF status time to reach the link before the key is pressed.
  QTest::qWait(200);
  key(Qt::Key_F1);
  QTest::qWait(800);
  EXPECT_EQ(device->received(), "") << "written under XOFF";
  device->holdXoff(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->received() == "CQ KORVANE Q3AAA Q3AAA TEST"; }, 3000))
      << device->received();
}

TEST_F(WinkeyerLinkTest, APaddleTouchStopsTheRestOfTheMessage) {
  start();
  open(settings());
  ASSERT_TRUE(status("CW 24 WPM, Winkeyer v31"));
  key(Qt::Key_F6);
  // The break-in has to land in the middle of the message, so wait until keying has begun.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !device->keyed().empty(); }, 3000));
  device->breakIn();
  // Bytes already on their way may still arrive; only after this pause is the text taken as the
  // mark to compare with.
  QTest::qWait(300);
  std::string got = device->received();
  QTest::qWait(1500);
  EXPECT_EQ(device->received(), got) << "written after the break-in";
  EXPECT_LT(got.size(), longText().size());
  // The next message goes as usual.
  key(Qt::Key_F3);
  // The start of the long message is still in received(), so only the ending is compared.
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->received().ends_with("TU"); }, 3000)) << device->received();
}

TEST_F(WinkeyerLinkTest, TheSpeedPotChangesTheSpeedAndGarbageIsIgnored) {
  start();
  open(settings());
  ASSERT_TRUE(status("CW 24 WPM, Winkeyer v31"));
  // The length is given because the first byte is NUL, which would otherwise end the string at
  // once.
  device->sendRaw(std::string("\x00\x7f\x05Z\x1b", 5));
  // The pot reports an offset from its minimum: 10 + 20 = 30 WPM.
  device->turnPot(20);
  EXPECT_TRUE(status("CW 30 WPM, Winkeyer v31")) << label(f2().keyerStatus);
  // The new speed is also sent back to the device as a command, not just shown.
  EXPECT_TRUE(QTest::qWaitFor([&] { return saw("speed 30"); }, 2000));
  key(Qt::Key_F3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->received() == "TU"; }, 3000)) << device->received();
}

TEST_F(WinkeyerLinkTest, AMissingSilentOrVanishedDeviceIsNotReachedAndTriedAgain) {
  // No device at all on the path.
  radio::Settings missing;
  missing.winkeyer = "/dev/ravnik-no-such-winkeyer";
  open(missing);
  EXPECT_TRUE(status("CW 24 WPM, Winkeyer not reached"));
  key(Qt::Key_F1);  // nothing to write to, nothing breaks

  // A device that never answers host open: not reached after a second, and
  // asked again a few seconds later.
  start();
  device->answerOpen(false);
  open(settings());
  ASSERT_TRUE(QTest::qWaitFor([&] { return saw("host open"); }, 2000));
  EXPECT_EQ(label(f2().keyerStatus), "CW 24 WPM, Winkeyer not reached");
  device->answerOpen(true);
  EXPECT_TRUE(status("CW 24 WPM, Winkeyer v31"));
  std::vector<std::string> events = device->events();
  // One open went unanswered and one was answered; a third would mean needless retries.
  EXPECT_EQ(std::count(events.begin(), events.end(), "host open"), 2);

  // Unplugged mid-message, plugged in again on the same path.
  key(Qt::Key_F6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !device->keyed().empty(); }, 3000));
  device->vanish();
  EXPECT_TRUE(status("CW 24 WPM, Winkeyer not reached"));
  ASSERT_TRUE(device->comeBack(10000)) << "the pseudo-terminal's number was taken";
  EXPECT_TRUE(status("CW 24 WPM, Winkeyer v31"));
  // The rest of the old message is not keyed at an unknown later time.
  std::string before = device->received();
  QTest::qWait(500);
  EXPECT_EQ(device->received(), before);
  key(Qt::Key_F3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->received().ends_with("TU"); }, 3000));
}

}  // namespace
