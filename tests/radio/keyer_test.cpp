// Function keys of the QSO window send cwdaemon's datagrams: to a listener of
// the test, and once to the real cwdaemon.
#include <functional>
#include <vector>

#include <QLineEdit>
#include <QNetworkDatagram>

#include "daemons.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

const std::string kSpeed24 = "\x1b" "224";
const std::string kStop = "\x1b" "4";

class KeyerTest : public LinkTest {
 protected:
  void SetUp() override { ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0)); }
  static radio::Settings keyerAt(quint16 port, bool cut = false) {
    radio::Settings s;
    s.keyer = radio::Endpoint{"127.0.0.1", port};
    s.cutNumbers = cut;
    s.texts = {"{call} QRZ?", "", "{call} TU {mycall}"};
    return s;
  }
  // What reached the listener, up to the stop request that Esc sends.
  std::vector<std::string> receivedThroughEsc() {
    key(Qt::Key_Escape);
    std::vector<std::string> got;
    bool stopped = QTest::qWaitFor(
        [&] {
          while (listener.hasPendingDatagrams()) got.push_back(listener.receiveDatagram().data().toStdString());
          return !got.empty() && got.back() == kStop;
        },
        5000);
    EXPECT_TRUE(stopped) << "no stop request";
    return got;
  }
  QUdpSocket listener;
};

TEST_F(KeyerTest, EachKeySendsExactlyItsTextFromTheBoxesAsTheyRead) {
  // States of the QSO window, reached as the operator reaches them.
  const std::function<void()> firstContact = [] {};
  const std::function<void()> typed = [this] { typeKeys("q1bcd\r579\r7\rabc\r559"); };
  const std::function<void()> serial1000 = [this] {
    p().QsoCounter = 999;
    app().selectItem(f2().ListBox1, 1);
    typeKeys("q1bcd\r599\r5\rxyz\r599\r\r");
    ASSERT_EQ(f2().Edit9.text(), "1000");
  };
  const std::function<void()> suffixErased = [this] {
    app().focusByUser(f2().Edit10, false);  // selects the whole box
    key(Qt::Key_Backspace);
    ASSERT_EQ(f2().Edit10.text(), "");
  };
  const struct {
    const char* state;
    const std::function<void()>& reach;
    bool cut;
    Qt::Key key;
    const char* text;  // empty: nothing to send
  } cases[] = {
      {"first contact", firstContact, false, Qt::Key_F1, "CQ KORVANE Q3AAA Q3AAA TEST"},
      {"first contact", firstContact, false, Qt::Key_F2, "599 001 QRP"},
      {"first contact", firstContact, true, Qt::Key_F2, "5NN TT1 QRP"},
      {"first contact", firstContact, false, Qt::Key_F3, "TU"},
      {"first contact", firstContact, true, Qt::Key_F4, "Q3AAA"},
      {"first contact", firstContact, false, Qt::Key_F5, ""},
      {"first contact", firstContact, false, Qt::Key_F6, "QRZ?"},
      {"first contact", firstContact, false, Qt::Key_F7, ""},
      {"typed", typed, false, Qt::Key_F2, "559 001 QRP"},
      {"typed", typed, true, Qt::Key_F2, "55N TT1 QRP"},
      {"typed", typed, false, Qt::Key_F5, "Q1BCD"},
      {"typed", typed, false, Qt::Key_F8, "Q1BCD TU Q3AAA"},
      {"serial 1000", serial1000, false, Qt::Key_F2, "599 1000 BCD"},
      {"serial 1000", serial1000, true, Qt::Key_F2, "5NN 1TTT BCD"},
      {"serial 1000", serial1000, false, Qt::Key_F5, ""},
      {"suffix erased", suffixErased, false, Qt::Key_F2, "599 001"},
      {"suffix erased", suffixErased, true, Qt::Key_F2, "5NN TT1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + ", F" + std::to_string(c.key - Qt::Key_F1 + 1) + (c.cut ? ", cut" : ""));
    open(keyerAt(listener.localPort(), c.cut));
    c.reach();
    key(c.key);
    // The speed goes before the first text; Esc stops.
    std::vector<std::string> expected = *c.text ? std::vector<std::string>{kSpeed24, c.text, kStop}
                                                : std::vector<std::string>{kStop};
    EXPECT_EQ(receivedThroughEsc(), expected);
  }
}

TEST_F(KeyerTest, SpeedAndStopKeysLeaveEveryBoxAndTheFocusAlone) {
  open(keyerAt(listener.localPort()));
  app().selectItem(f2().ListBox1, 1);
  typeKeys("q1bc");
  auto* call = widget<QLineEdit>(f2().Call);
  for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F3, Qt::Key_F1}) key(k);
  EXPECT_EQ(receivedThroughEsc(),
            (std::vector<std::string>{"\x1b" "226", "\x1b" "228", "\x1b" "226", "TU", "CQ KORVANE Q3AAA Q3AAA TEST", kStop}));
  EXPECT_EQ(label(f2().Label15), "CW 26 WPM");
  EXPECT_EQ(f2().Call.text(), "q1bc");
  EXPECT_EQ(call->text(), "q1bc");
  EXPECT_EQ(call->cursorPosition(), 4);
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_TRUE(dialogs.shown.empty());
  // Keys the keyer does not use go on to the window's own.
  key(Qt::Key_F12);
  EXPECT_TRUE(p().Form4.visible());

  // Page keys in the band list change the speed, not the band.
  app().selectItem(f2().ListBox1, 0);
  app().focusByUser(f2().ListBox1, true);
  key(Qt::Key_PageDown);
  EXPECT_EQ(f2().ListBox1.itemIndex(), 0);
  EXPECT_EQ(receivedThroughEsc(), (std::vector<std::string>{"\x1b" "224", kStop}));
}

TEST_F(KeyerTest, TheSpeedStaysWithinWhatCwdaemonTakes) {
  radio::Settings s = keyerAt(listener.localPort());
  s.wpm = 58;
  open(s);
  for (int i = 0; i < 2; ++i) key(Qt::Key_PageUp);
  s.wpm = 6;
  open(s);
  for (int i = 0; i < 2; ++i) key(Qt::Key_PageDown);
  EXPECT_EQ(receivedThroughEsc(),
            (std::vector<std::string>{"\x1b" "260", "\x1b" "260", "\x1b" "24", "\x1b" "24", kStop}));
  EXPECT_EQ(label(f2().Label15), "CW 4 WPM");
}

TEST_F(KeyerTest, AHostThatCannotBeFoundIsShownAndBlocksNothing) {
  radio::Settings s = keyerAt(listener.localPort());
  s.keyer->host = "nosuchhost.invalid";
  open(s);
  key(Qt::Key_F3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().Label15) == "CW 24 WPM, cwdaemon not reached"; }, 30000))
      << label(f2().Label15);
  EXPECT_EQ(focused(), &f2().Call);
}

TEST_F(KeyerTest, TheRealCwdaemonKeysTheTextAndOneNotRunningIsShown) {
  quint16 port = freeUdpPort();
  open(keyerAt(port));
  key(Qt::Key_F3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().Label15) == "CW 24 WPM, cwdaemon not reached"; }, 10000))
      << label(f2().Label15);

  Cwdaemon cwdaemon;
  cwdaemon.start(port);
  key(Qt::Key_F1);
  const QByteArray text = "request: \"CQ KORVANE Q3AAA Q3AAA TEST\"";
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.output().contains(text); }, 10000)) << cwdaemon.output().data();
  // A daemon started later gets the speed again, before the text.
  qsizetype speed = cwdaemon.output().indexOf("requested morse speed [wpm]: \"24\"");
  EXPECT_GE(speed, 0) << cwdaemon.output().data();
  EXPECT_LT(speed, cwdaemon.output().indexOf(text));
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().Label15) == "CW 24 WPM"; }, 10000)) << label(f2().Label15);
  key(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.output().contains("escaped request: \"<ESC>4\""); }, 10000))
      << cwdaemon.output().data();
}

}  // namespace
