// SPDX-License-Identifier: GPL-3.0-or-later
// Function keys of the QSO window send cwdaemon's datagrams: to a listener of
// the test, and once to the real cwdaemon.
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkDatagram>

#include "daemons.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

// Presses keys in the offscreen program and compares the datagrams that come out, whole and in
// order. Some tests point the keyer at the fixture's own socket, which must be bound before
// keyerAt gets its port; open() then builds program and link, and receivedThroughEsc() uses the
// stop request as an end mark. Others start cwdaemon on a free port and read the requests it
// prints. The link remembers a speed it has sent, so the expected lists hold it before the first
// text after open() and at each speed key, not before every text.
const std::string kSpeed24 = "\x1b" "224";
// The literal is split because a hex escape takes in all hex digits after it: unsplit, the 4 would
// become part of the escape instead of a character of its own.
const std::string kStop = "\x1b" "4";

class KeyerTest : public LinkTest {
 protected:
  void SetUp() override { ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0)); }
  // Messages count from 0, so 5, 6 and 7 belong to F6, F7 and F8; the other keys keep their
  // default texts. The empty one makes F7 a key with nothing to send.
  static radio::Settings keyerAt(quint16 port, bool cut = false) {
    radio::Settings s;
    s.keyer = radio::Endpoint{"127.0.0.1", port};
    s.cutNumbers = cut;
    s.messages[5] = "{call} QRZ?";
    s.messages[6] = "";
    s.messages[7] = "{call} TU {mycall}";
    return s;
  }
  // What reached the listener, up to the stop request that Esc sends.
  std::vector<std::string> receivedThroughEsc() {
    key(Qt::Key_Escape);
    std::vector<std::string> got;
    bool stopped = QTest::qWaitFor(
        [&] {
          while (listener.hasPendingDatagrams()) got.push_back(listener.receiveDatagram().data().toStdString());
          // Judged only once the queue is empty, so an earlier stop with a text queued behind it
          // does not end the list too soon.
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
  // The last entry has no Enter after it: F2 must read 559 from the box as it stands, and not the
  // 579 typed first.
  const std::function<void()> typed = [this] { typeKeys("q1bcd\r579\r7\rabc\r559"); };
  // Records one contact with the counter at 999, so the next number is 1000 and has four digits.
  // The Call box is empty again, which is why F5 sends nothing here, and the exchange now ends in
  // BCD, from the call just recorded.
  const std::function<void()> serial1000 = [this] {
    p().QsoCounter = 999;
    app().selectItem(f2().ListBox1, 1);
    typeKeys("q1bcd\r599\r5\rxyz\r599\r\r");
    ASSERT_EQ(f2().Edit9.text(), "1000");
  };
  // With this box empty the exchange must end after the number, "599 001", with no blank left
  // behind.
  const std::function<void()> suffixErased = [this] {
    app().focusByUser(f2().Edit10, false);  // selects the whole box
    key(Qt::Key_Backspace);
    ASSERT_EQ(f2().Edit10.text(), "");
  };
  const struct {
    const char* state;
    const std::function<void()>& reach;
    // Cut numbers turn 9 into N and 0 into T and leave other digits: 599 001 goes out as 5NN TT1,
    // and 1000 as 1TTT. The F4 row shows that the callsign stays as it is.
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
    // Each case gets a new program and link, so no speed or box content carries over from the case
    // before.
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
  // From 24 WPM the page keys go to 26, 28 and back to 26, each sent at once. The speed is then
  // known, so F3 and F1 send their texts alone.
  for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F3, Qt::Key_F1}) key(k);
  EXPECT_EQ(receivedThroughEsc(),
            (std::vector<std::string>{"\x1b" "226", "\x1b" "228", "\x1b" "226", "TU", "CQ KORVANE Q3AAA Q3AAA TEST", kStop}));
  EXPECT_EQ(label(f2().keyerStatus), "CW 26 WPM");
  EXPECT_EQ(f2().Call.text(), "q1bc");
  EXPECT_EQ(call->text(), "q1bc");
  EXPECT_EQ(call->cursorPosition(), 4);
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_TRUE(dialogs.shown.empty());
  // Keys the keyer does not use go on to the window's own.
  key(Qt::Key_F12);
  EXPECT_TRUE(p().tourWindow.visible());

  // Page keys in the band list change the speed, not the band.
  app().selectItem(f2().ListBox1, 0);
  // In the list a page key would move the selection, so the keyer has to take it before the widget
  // does.
  app().focusByUser(f2().ListBox1, true);
  key(Qt::Key_PageDown);
  EXPECT_EQ(f2().ListBox1.itemIndex(), 0);
  EXPECT_EQ(receivedThroughEsc(), (std::vector<std::string>{"\x1b" "224", kStop}));
}

TEST_F(KeyerTest, TheSpeedStaysWithinWhatCwdaemonTakes) {
  radio::Settings s = keyerAt(listener.localPort());
  // Steps of 2 from 58 reach 60 and stay there; from 6 below they reach 4 and stay. A key at the
  // limit still sends its request, hence each limit twice in the list.
  s.wpm = 58;
  open(s);
  for (int i = 0; i < 2; ++i) key(Qt::Key_PageUp);
  s.wpm = 6;
  // Replaces the link, but the datagrams of the first one still wait in the listener, so a single
  // list at the end covers both runs.
  open(s);
  for (int i = 0; i < 2; ++i) key(Qt::Key_PageDown);
  EXPECT_EQ(receivedThroughEsc(),
            (std::vector<std::string>{"\x1b" "260", "\x1b" "260", "\x1b" "24", "\x1b" "24", kStop}));
  EXPECT_EQ(label(f2().keyerStatus), "CW 4 WPM");
}

TEST_F(KeyerTest, AHostThatCannotBeFoundIsShownAndBlocksNothing) {
  radio::Settings s = keyerAt(listener.localPort());
  // The .invalid domain is reserved never to resolve. The long wait below leaves time for a slow
  // lookup, which must not hold up the key press.
  s.keyer->host = "nosuchhost.invalid";
  open(s);
  key(Qt::Key_F3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().keyerStatus) == "CW 24 WPM, cwdaemon not reached"; }, 30000))
      << label(f2().keyerStatus);
  EXPECT_EQ(focused(), &f2().Call);
}

TEST_F(KeyerTest, TheRealCwdaemonKeysTheTextAndOneNotRunningIsShown) {
  quint16 port = freeUdpPort();
  open(keyerAt(port));
  // Nothing is bound to the port yet. This text is lost; what matters is that the failure reaches
  // the status line.
  key(Qt::Key_F3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().keyerStatus) == "CW 24 WPM, cwdaemon not reached"; }, 10000))
      << label(f2().keyerStatus);

  Cwdaemon cwdaemon;
  cwdaemon.start(port);
  key(Qt::Key_F1);
  const QByteArray text = "request: \"CQ KORVANE Q3AAA Q3AAA TEST\"";
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.output().contains(text); }, 10000)) << cwdaemon.output().data();
  // A daemon started later gets the speed again, before the text.
  qsizetype speed = cwdaemon.output().indexOf("requested morse speed [wpm]: \"24\"");
  // indexOf gives -1 for a missing request, which would pass the order check below by itself.
  EXPECT_GE(speed, 0) << cwdaemon.output().data();
  EXPECT_LT(speed, cwdaemon.output().indexOf(text));
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().keyerStatus) == "CW 24 WPM"; }, 10000)) << label(f2().keyerStatus);
  key(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.output().contains("escaped request: \"<ESC>4\""); }, 10000))
      << cwdaemon.output().data();
}

TEST_F(KeyerTest, ThePastedCallsignAndTheTextsNeverGiveTheRealCwdaemonACommand) {
  quint16 port = freeUdpPort();
  Cwdaemon cwdaemon;
  cwdaemon.start(port);
  radio::Settings s = keyerAt(port);
  // The signs around the words must go, and the blank left at an end with them: with Q1BCD in the
  // box F6 gives "Q1BCD QRZ?", and F8 gives "Q1BCD TU Q3AAA".
  s.messages[5] = "{call} ++QRZ?--";
    s.messages[6] = "";
    s.messages[7] = "{call} ~TU^ {mycall} -";
  open(s);
  app().selectItem(f2().ListBox1, 1);
  // Pasted from a cluster spot, with cwdaemon's speed and spacing characters.
  QGuiApplication::clipboard()->setText(QStringLiteral("q1+b-c~d^"));
  QTest::keyClick(widget<QLineEdit>(f2().Call), Qt::Key_V, Qt::ControlModifier);
  // The box keeps the signs as pasted, so it is the keyer that has to take them out: q1+b-c~d^
  // goes out as Q1BCD.
  ASSERT_EQ(f2().Call.text(), "q1+b-c~d^");
  for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F8}) key(k);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.textRequests().size() == 3; }, 10000))
      << cwdaemon.output().data();
  EXPECT_EQ(cwdaemon.textRequests(), (std::vector<std::string>{"Q1BCD", "Q1BCD QRZ?", "Q1BCD TU Q3AAA"}));
  // Its speed is the window's: set once, never changed by a text.
  EXPECT_EQ(cwdaemon.output().count("requested morse speed"), 1) << cwdaemon.output().data();
  EXPECT_EQ(label(f2().keyerStatus), "CW 24 WPM");
}

// Words of one to seven E (the shortest Morse character), so the parts differ.
std::string shortWords(size_t size) {
  std::string text;
  // For size 9 this builds "E EE EEE ", whose last blank then becomes an E: "E EE EEEE". The size
  // must be at least 1, since back() needs a character.
  for (size_t i = 0; text.size() < size; ++i) text += std::string(i % 7 + 1, 'E') + ' ';
  text.resize(size);
  if (text.back() == ' ') text.back() = 'E';
  return text;
}

TEST_F(KeyerTest, ALongTextReachesTheRealCwdaemonWholeAndInOrderInParts) {
  quint16 port = freeUdpPort();
  radio::Settings s = keyerAt(port);
  // The highest speed, because the second part waits until the first has really been keyed.
  s.wpm = 60;
  s.messages[5] = shortWords(300);
  open(s);
  // Answers still come after a refusal.
  key(Qt::Key_F3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return label(f2().keyerStatus) == "CW 60 WPM, cwdaemon not reached"; }, 10000));
  Cwdaemon cwdaemon;
  cwdaemon.start(port);
  key(Qt::Key_F6);
  // The second part goes once cwdaemon has keyed the first.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.textRequests().size() == 2; }, 120000))
      << cwdaemon.output().data();
  std::vector<std::string> parts = cwdaemon.textRequests();
  std::string joined;
  // Joined without a separator, so the blank at a break has to be in one of the parts.
  for (const std::string& part : parts) {
    EXPECT_LE(part.size(), radio::kKeyerTextLimit);
    joined += part;
  }
  EXPECT_EQ(joined, s.messages[5]);
}

TEST_F(KeyerTest, APartGoesWhenCwdaemonAnswersAndEscDropsTheRest) {
  radio::Settings s = keyerAt(listener.localPort());
  std::string big;
  // Numbered words, so a lost, doubled or swapped part shows in the comparison.
  for (int i = 0; big.size() < 72 * 1024; ++i) big += "W" + std::to_string(i) + " ";
  big.pop_back();
  s.messages[5] = big;
  open(s);
  key(Qt::Key_F6);
  // The listener answers as cwdaemon does once it has keyed a text.
  std::vector<std::string> texts;
  // The answer cwdaemon would owe: set by an "h" request, sent back and emptied once the next text
  // has come. It must be empty when another request arrives, as the link may have only one part
  // under way.
  std::string tag;
  size_t datagrams = 0;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        while (listener.hasPendingDatagrams()) {
          QNetworkDatagram d = listener.receiveDatagram();
          std::string data = d.data().toStdString();
          ++datagrams;
          if (data.starts_with("\x1b" "h")) {
            EXPECT_TRUE(tag.empty()) << "a second answer asked for before the first came";
            // Without the escape character: the answer repeats the request from its "h" on and
            // adds a line end.
            tag = data.substr(1);
          } else if (!data.starts_with("\x1b")) {
            texts.push_back(data);
            if (!tag.empty()) listener.writeDatagram(QByteArray::fromStdString(std::exchange(tag, {}) + "\r\n"),
                                                     d.senderAddress(), static_cast<quint16>(d.senderPort()));
          }
        }
        return std::accumulate(texts.begin(), texts.end(), size_t{0},
                               [](size_t n, const std::string& t) { return n + t.size(); }) >= big.size();
      },
      30000));
  EXPECT_EQ(std::accumulate(texts.begin(), texts.end(), std::string()), big);
  EXPECT_GE(texts.size(), big.size() / radio::kKeyerTextLimit);
  for (const std::string& t : texts) EXPECT_LE(t.size(), radio::kKeyerTextLimit);
  // speed, then an answer request before each part but the last
  EXPECT_EQ(datagrams, 1 + 2 * texts.size() - 1);

  // Unanswered, a text waits; Esc stops it and the parts after it.
  key(Qt::Key_F6);
  std::vector<std::string> got;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        while (listener.hasPendingDatagrams()) got.push_back(listener.receiveDatagram().data().toStdString());
        // The request and the first part, with no speed again. As nothing is answered, a third
        // datagram would push the count past 2 and fail the wait.
        return got.size() == 2;
      },
      5000));
  EXPECT_EQ(got[0].substr(0, 2), "\x1b" "h");
  EXPECT_TRUE(big.starts_with(got[1])) << got[1];
  // TU is short and needs no answer request, so the list below is exact: a leftover part of the
  // long text would show between the stops.
  key(Qt::Key_Escape);
  key(Qt::Key_F3);
  EXPECT_EQ(receivedThroughEsc(), (std::vector<std::string>{kStop, "TU", kStop}));
}

}  // namespace
