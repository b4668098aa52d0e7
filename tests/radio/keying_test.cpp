// SPDX-License-Identifier: GPL-3.0-or-later
// CW through the rig (the real rigctld names what it is asked to key), Enter
// Sends Message with either keyer, and the keyer's status line.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <functional>
#include <string>
#include <vector>

#include "daemons.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

// Presses keys in the QSO window and checks what the keyer is asked to send, what its status line
// says, and that the window itself does nothing different. For the rig, a verbose rigctld is the
// witness: morseSent and speedsSet pick texts and speeds from its output through rigLines. That
// output grows for as long as the daemon runs, so each call returns the whole list from its start.
// Tests wait for the status "via rig" before they key, because a text for a rig not yet reached is
// dropped. open() begins with a new program and link, while link->apply() changes the settings of
// a running one.
const std::string kStop = "\x1b" "4";

// What rigctld -vvvvv prints for each command it runs.
std::vector<std::string> rigLines(const QByteArray& output, const QByteArray& prefix, const QByteArray& suffix) {
  // Keeps what stands between prefix and suffix: "rigctl(d): L 'currVFO' 'KEYSPD' '24' ''" gives
  // 24. A line only half printed lacks the suffix and is passed over; as the output is kept, a
  // later call finds it whole.
  std::vector<std::string> found;
  for (const QByteArray& line : output.split('\n'))
    if (line.startsWith(prefix) && line.endsWith(suffix))
      found.push_back(line.mid(prefix.size(), line.size() - prefix.size() - suffix.size()).toStdString());
  return found;
}

// The texts of send_morse, in order; rigctld passes on the blank after "b".
std::vector<std::string> morseSent(const QByteArray& output) {
  return rigLines(output, "rigctl(d): b 'currVFO' ' ", "' '' ''");
}

std::vector<std::string> speedsSet(const QByteArray& output) {
  return rigLines(output, "rigctl(d): L 'currVFO' 'KEYSPD' '", "' ''");
}

class KeyingTest : public LinkTest {
 protected:
  // One endpoint serves both the rig's frequency and its keying; keyerRig selects the rig as
  // keyer.
  radio::Settings rigKeying(quint16 port) {
    radio::Settings s;
    s.rig = radio::Endpoint{"127.0.0.1", port};
    s.keyerRig = true;
    return s;
  }
  // Compares the whole line, so "CW 24 WPM via rig" does not match while ", rig not reached" still
  // follows it.
  bool keyerStatusReads(const std::string& text) {
    return QTest::qWaitFor([&] { return label(f2().keyerStatus) == text; }, 10000);
  }
  // Asks whether the label would show if its window did, so the answer does not depend on the
  // window being on screen.
  bool keyerStatusShown() { return widget<QLabel>(f2().keyerStatus)->isVisibleTo(view->window(&f2())); }
};

TEST_F(KeyingTest, TheRigKeysTheMessageTakesTheSpeedAndStopsOnEsc) {
  quint16 port = freeTcpPort();
  Rigctld rigctld;
  rigctld.start(port, true);
  open(rigKeying(port));
  ASSERT_TRUE(keyerStatusReads("CW 24 WPM via rig")) << label(f2().keyerStatus);
  app().selectItem(f2().ListBox1, 1);
  typeKeys("q1bc");
  key(Qt::Key_F1);
  // Waiting for the text also covers the speed checked next, which rigctld has to print before it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return morseSent(rigctld.output()).size() == 1; }, 10000))
      << rigctld.output().right(2000).data();
  EXPECT_EQ(morseSent(rigctld.output()), (std::vector<std::string>{"CQ KORVANE Q3AAA Q3AAA TEST"}));
  // The speed goes first, once.
  EXPECT_EQ(speedsSet(rigctld.output()), (std::vector<std::string>{"24"}));
  EXPECT_LT(rigctld.output().indexOf("'KEYSPD' '24'"), rigctld.output().indexOf("CQ KORVANE"));

  key(Qt::Key_PageUp);
  key(Qt::Key_PageUp);
  key(Qt::Key_PageDown);
  // Read without a wait: the line follows the keys at once, before the rig has answered.
  EXPECT_EQ(label(f2().keyerStatus), "CW 26 WPM via rig");
  key(Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return morseSent(rigctld.output()).size() == 2; }, 10000));
  EXPECT_EQ(morseSent(rigctld.output()).back(), "Q1BC");
  // Each press reaches the rig, also the passing 28, and F5 adds no speed of its own.
  EXPECT_EQ(speedsSet(rigctld.output()), (std::vector<std::string>{"24", "26", "28", "26"}));

  // Shows that the stop found below comes from Esc and not from an earlier key.
  EXPECT_FALSE(rigctld.output().contains("stop_morse"));
  key(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return rigctld.output().contains("rigctl_stop_morse entered"); }, 10000))
      << rigctld.output().right(2000).data();
  // The keys typed nothing and moved nothing.
  EXPECT_EQ(f2().Call.text(), "q1bc");
  EXPECT_EQ(widget<QLineEdit>(f2().Call)->text(), "q1bc");
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_TRUE(dialogs.shown.empty());
  // Only Morse reached the rig: its answers kept the link, so the band
  // still follows it.
  EXPECT_EQ(label(f2().rigStatus), "Rig 145000.00 kHz: outside the contest bands");
}

TEST_F(KeyingTest, ATextTooLongForOneSendMorseGoesInPartsInOrder) {
  quint16 port = freeTcpPort();
  Rigctld rigctld;
  rigctld.start(port, true);
  radio::Settings s = rigKeying(port);
  std::string text;
  // Numbered words, some with /P, so a part lost or out of order shows in the joined text.
  for (int i = 0; text.size() < 700; ++i) text += "W" + std::to_string(i) + (i % 5 ? " " : "/P ");
  text.pop_back();
  s.messages[5] = text;
  open(s);
  ASSERT_TRUE(keyerStatusReads("CW 24 WPM via rig"));
  key(Qt::Key_F6);
  std::string joined;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // morseSent returns all parts since the start, so the text is built anew at each poll
        // instead of added to.
        joined.clear();
        for (const std::string& part : morseSent(rigctld.output())) joined += part;
        return joined.size() >= text.size();
      },
      10000))
      << joined;
  EXPECT_EQ(joined, text);
  std::vector<std::string> parts = morseSent(rigctld.output());
  // Follows from the length of the text and radio::kRigMorseLimit: a change to either can change
  // the count.
  EXPECT_EQ(parts.size(), 3u);
  for (const std::string& part : parts) EXPECT_LE(part.size(), radio::kRigMorseLimit);
  // rigctld took every part as one command: nothing left over for an error.
  EXPECT_FALSE(rigctld.output().contains("RPRT -")) << rigctld.output().right(2000).data();
}

// Enter Sends Message as the operator meets it, through both keyers: what
// goes out, and that the window does exactly what it does without it.
TEST_F(KeyingTest, EnterSendsTheCallAndExchangeThenTheThanksAndChangesNothingElse) {
  const std::function<void()> none = [] {};
  const std::function<void()> band = [this] { app().selectItem(f2().ListBox1, 1); };
  // Pasting types no letter, so the prompt for the missing band comes only at Enter, and nothing
  // is sent. Typed without a band, the call meets the prompt at its first letter and still goes
  // out at Enter.
  const std::function<void()> pasted = [this] {
    QGuiApplication::clipboard()->setText(QStringLiteral("q1bcd"));
    QTest::keyClick(widget<QLineEdit>(f2().Call), Qt::Key_V, Qt::ControlModifier);
  };
  // The two ways to record without Enter: the contact is taken as usual, but no thanks go out.
  const std::function<void()> clickRecord = [this] { QTest::mouseClick(widget<QWidget>(f2().Button1), Qt::LeftButton); };
  const std::function<void()> spaceRecord = [this] { QTest::keyClick(widget<QWidget>(f2().Button1), Qt::Key_Space); };
  // Each row runs before, keys and after in that order, first without a keyer and then with both,
  // and names the texts that may go out.
  const struct {
    const char* name;
    const std::function<void()>& before;
    std::string keys;
    const std::function<void()>& after;
    bool esm;
    std::vector<std::string> sent;
  } cases[] = {
      {"call taken", band, "q1bcd\r", none, true, {"Q1BCD 599 001 QRP"}},
      {"contact recorded by Enter", band, "q1bcd\r579\r5\rxyz\r559\r\r", none, true, {"Q1BCD 599 001 QRP", "TU"}},
      {"typed exchange", band, "q1bcd\r579\r5\rxyz\r559\r", none, true, {"Q1BCD 599 001 QRP"}},
      {"off", band, "q1bcd\r579\r5\rxyz\r559\r\r", none, false, {}},
      {"Space takes the call", band, "q1bcd ", none, true, {}},
      {"Call?? prompt", band, "\r", none, true, {}},
      {"Band? prompt at the Enter", pasted, "\r", none, true, {}},
      {"Band? prompt at the first letter", none, "q1bcd\r", none, true, {"Q1BCD 599 001 QRP"}},
      {"recorded by a click", band, "q1bcd\r579\r5\rxyz\r559\r", clickRecord, true, {"Q1BCD 599 001 QRP"}},
      {"recorded by Space", band, "q1bcd\r579\r5\rxyz\r559\r", spaceRecord, true, {"Q1BCD 599 001 QRP"}},
  };
  quint16 rigPort = freeTcpPort();
  Rigctld rigctld;
  rigctld.start(rigPort, true);
  QUdpSocket listener;
  ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without keyer and Enter Sends Message: what the window does.
    open({});
    c.before();
    typeKeys(c.keys);
    c.after();
    // Report, focus, prompts and next number of the run without a keyer are the measure for both
    // runs below.
    const std::string report0 = report();
    const std::string focus0 = focused() ? focused()->name() : "";
    std::vector<std::string> prompts0;
    for (const auto& d : dialogs.shown) prompts0.push_back(d.text);
    const std::string number0 = f2().Edit9.text();

    for (bool viaRig : {false, true}) {
      SCOPED_TRACE(viaRig ? "rig" : "cwdaemon");
      radio::Settings s = viaRig ? rigKeying(rigPort) : radio::Settings{};
      if (!viaRig) s.keyer = radio::Endpoint{"127.0.0.1", listener.localPort()};
      s.esm = c.esm;
      open(s);
      if (viaRig) {
        // Needed before the first key: a text sent while the rig is not reached is dropped and
        // would be missing below.
        ASSERT_TRUE(keyerStatusReads("CW 24 WPM via rig"));
      }
      // One rigctld serves all cases, so the texts it has keyed so far are counted here and
      // skipped later: with 5 before, this run's begin at index 5.
      size_t before = morseSent(rigctld.output()).size();
      c.before();
      typeKeys(c.keys);
      c.after();
      EXPECT_EQ(report(), report0);
      EXPECT_EQ(focused() ? focused()->name() : "", focus0);
      std::vector<std::string> prompts;
      for (const auto& d : dialogs.shown) prompts.push_back(d.text);
      EXPECT_EQ(prompts, prompts0);
      EXPECT_EQ(f2().Edit9.text(), number0);

      // F4 ends what was sent: everything before it is all.
      key(Qt::Key_F4);
      // The callsign from F4 is an end mark: texts arrive in order, so once it is there, what was
      // sent before it is there too. No row expects a bare Q3AAA, which keeps the mark clear.
      std::vector<std::string> sent;
      if (viaRig) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              std::vector<std::string> all = morseSent(rigctld.output());
              // Assigned, not added, since the rig's list comes whole each time; the datagrams in
              // the other branch can be read only once and are added up.
              sent.assign(all.begin() + static_cast<long>(before), all.end());
              return !sent.empty() && sent.back() == "Q3AAA";
            },
            10000));
      } else {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              while (listener.hasPendingDatagrams()) {
                std::string d = listener.receiveDatagram().data().toStdString();
                // Leaves out escape requests such as the speed, which the rows do not list.
                if (!d.starts_with("\x1b")) sent.push_back(d);
              }
              return !sent.empty() && sent.back() == "Q3AAA";
            },
            10000));
      }
      // Takes the end mark off again. An empty list then proves that nothing was sent.
      sent.pop_back();
      EXPECT_EQ(sent, c.sent);
    }
  }
}

TEST_F(KeyingTest, TheRealCwdaemonGetsTheCallAndExchangeThenTheThanksInOrder) {
  quint16 port = freeUdpPort();
  Cwdaemon cwdaemon;
  cwdaemon.start(port);
  radio::Settings s;
  s.keyer = radio::Endpoint{"127.0.0.1", port};
  s.esm = true;
  // The thanks from the boxes as they were typed, not as recording left them.
  s.messages[2] = "TU {call} {mycall}";
  open(s);
  app().selectItem(f2().ListBox1, 1);
  typeKeys("q1bcd\r");
  // The first text must have come before the rest is typed, so a wrong extra text at the call
  // shows as a count that is off.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.textRequests().size() == 1; }, 10000)) << cwdaemon.output().data();
  typeKeys("579\r5\rxyz\r559\r\r");
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.textRequests().size() == 2; }, 10000)) << cwdaemon.output().data();
  EXPECT_EQ(cwdaemon.textRequests(), (std::vector<std::string>{"Q1BCD 599 001 QRP", "TU Q1BCD Q3AAA"}));
  // The contact is recorded with the report and number typed first; the 5 appears as 005.
  EXPECT_NE(report().find("Q1BCD         579 005 XYZ"), std::string::npos) << report();
  EXPECT_EQ(cwdaemon.output().count("requested morse speed"), 1) << cwdaemon.output().data();
}

TEST_F(KeyingTest, TheStatusLineNamesTheKeyerAndWhetherItIsReached) {
  quint16 rigPort = freeTcpPort();
  Rigctld rigctld;
  rigctld.start(rigPort);
  QUdpSocket listener;
  ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
  radio::Settings cwdaemon;
  cwdaemon.keyer = radio::Endpoint{"127.0.0.1", listener.localPort()};
  radio::Settings cwdaemonGone;
  cwdaemonGone.keyer = radio::Endpoint{"127.0.0.1", freeUdpPort()};
  radio::Settings rig = rigKeying(rigPort);
  radio::Settings rigGone = rigKeying(freeTcpPort());
  // Port 0 is never used: the endpoint is removed in the next line, which leaves the rig chosen as
  // keyer without an address.
  radio::Settings rigUnset = rigKeying(0);
  rigUnset.rig.reset();
  // The settings are held by reference. The unnamed Settings{} in the first row lives as long as
  // the array, because the braces bind it directly.
  const struct {
    const char* name;
    const radio::Settings& settings;
    const char* status;  // once F3 was pressed
    bool rigStatus;
  } cases[] = {
      {"none", radio::Settings{}, radio::kKeyingOff, false},
      {"cwdaemon", cwdaemon, "CW 24 WPM", false},
      {"cwdaemon not running", cwdaemonGone, "CW 24 WPM, cwdaemon not reached", false},
      {"rig", rig, "CW 24 WPM via rig", true},
      {"rig not running", rigGone, "CW 24 WPM via rig, rig not reached", true},
      {"rig without address", rigUnset, "CW 24 WPM via rig, no rig address set", false},
  };
  const QString shots = qEnvironmentVariable("RAVNIK_SHOTS");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.settings);
    app().selectItem(f2().ListBox1, 1);
    typeKeys("q1bcd");
    // Set to be seen when the variable names a folder.
    auto shoot = [&](const char* when) {
      if (shots.isEmpty()) return;
      QDir().mkpath(shots);
      // The row "cwdaemon not running" after F3, for example, gives
      // qso-keyer-cwdaemon-not-running-F3.png.
      QString name = QStringLiteral("%1/qso-keyer-%2-%3.png").arg(shots, QString(c.name).replace(' ', '-'), when);
      EXPECT_TRUE(view->window(&f2())->grab().save(name));
    };
    // Without a keyer nothing is new until a message key is pressed.
    if (c.settings.keyer || c.settings.keyerRig) {
      EXPECT_TRUE(keyerStatusShown());
      QTest::qWait(300);  // the first answers of the daemons
    } else {
      EXPECT_FALSE(keyerStatusShown());
    }
    shoot("typed");
    // A cwdaemon that is not running shows only when something is sent to it, and without a keyer
    // the line appears only now; so the text is compared after this key.
    key(Qt::Key_F3);
    EXPECT_TRUE(keyerStatusReads(c.status)) << label(f2().keyerStatus);
    EXPECT_TRUE(keyerStatusShown());
    // The rig's own line depends on a rig address, not on the choice of keyer: chosen without an
    // address, it stays hidden.
    EXPECT_EQ(widget<QLabel>(f2().rigStatus)->isVisibleTo(view->window(&f2())), c.rigStatus);
    shoot("F3");
    EXPECT_EQ(f2().Call.text(), "q1bcd");
  }
}

TEST_F(KeyingTest, WithNoKeyerAMessageKeySaysSoOnceAndStaysTheWindows) {
  open({});
  EXPECT_FALSE(keyerStatusShown());
  app().selectItem(f2().ListBox1, 1);
  typeKeys("q1bcd");
  // Keys that are no message keys say nothing (F9 opens the settings window).
  for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_Escape, Qt::Key_F10}) key(k);
  EXPECT_FALSE(keyerStatusShown());
  key(Qt::Key_F12);
  EXPECT_TRUE(p().tourWindow.visible());
  EXPECT_FALSE(keyerStatusShown());
  // Message keys without a keyer turn the line on, and further ones leave it as it is; no dialog
  // opens and the focus stays.
  for (Qt::Key k : {Qt::Key_F1, Qt::Key_F8, Qt::Key_F5}) {
    key(k);
    EXPECT_TRUE(keyerStatusShown());
    EXPECT_EQ(label(f2().keyerStatus), radio::kKeyingOff);
  }
  EXPECT_EQ(f2().Call.text(), "q1bcd");
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_TRUE(dialogs.shown.empty());
  // The window's own keys still work after them.
  key(Qt::Key_F12);
  // The same key that opened the tour window closes it, so F12 still reaches the window after the
  // message keys.
  EXPECT_FALSE(p().tourWindow.visible());
  // A keyer set later takes over the line.
  radio::Settings s;
  s.keyer = radio::Endpoint{"127.0.0.1", freeUdpPort()};
  link->apply(s);
  // Nothing has been sent yet, so the line cannot know that no cwdaemon listens on this port.
  EXPECT_EQ(label(f2().keyerStatus), "CW 24 WPM");
  link->apply({});
  EXPECT_FALSE(keyerStatusShown());
}

// What a settings window does while the program runs.
TEST_F(KeyingTest, SettingsAppliedWhileRunningSwitchKeyerAndEnterSendsMessage) {
  quint16 rigPort = freeTcpPort();
  Rigctld rigctld;
  rigctld.start(rigPort, true);
  QUdpSocket listener;
  ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
  auto datagrams = [&] {
    std::vector<std::string> got;
    // A fixed wait, not one for a condition, because some callers have to show that nothing comes.
    QTest::qWait(300);
    while (listener.hasPendingDatagrams()) got.push_back(listener.receiveDatagram().data().toStdString());
    return got;
  };
  open({});
  app().selectItem(f2().ListBox1, 1);
  radio::Settings cw;
  cw.keyer = radio::Endpoint{"127.0.0.1", listener.localPort()};
  cw.esm = true;
  link->apply(cw);
  EXPECT_EQ(link->settings().esm, true);
  typeKeys("q1bcd\r");
  // The new keyer has not been told a speed, so it goes first: escape, 2 and the value 24.
  EXPECT_EQ(datagrams(), (std::vector<std::string>{"\x1b" "224", "Q1BCD 599 001 QRP"}));

  // Both set: the rig keys, cwdaemon hears nothing more.
  radio::Settings both = rigKeying(rigPort);
  // Keeps the cwdaemon endpoint beside the rig, to show which of the two wins.
  both.keyer = cw.keyer;
  both.esm = false;
  both.wpm = 30;
  link->apply(both);
  EXPECT_TRUE(link->settings().keyerRig);
  ASSERT_TRUE(keyerStatusReads("CW 30 WPM via rig"));
  typeKeys("579\r5\rxyz\r559\r\r");  // recorded by Enter, ESM off
  key(Qt::Key_F4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !morseSent(rigctld.output()).empty(); }, 10000));
  // With Enter Sends Message off, the Enter that recorded the contact sent no TU; the callsign is
  // from F4 alone.
  EXPECT_EQ(morseSent(rigctld.output()), (std::vector<std::string>{"Q3AAA"}));
  EXPECT_EQ(speedsSet(rigctld.output()), (std::vector<std::string>{"30"}));
  EXPECT_EQ(datagrams(), std::vector<std::string>{});

  link->apply({});
  EXPECT_FALSE(keyerStatusShown());
  key(Qt::Key_F1);
  EXPECT_EQ(label(f2().keyerStatus), radio::kKeyingOff);
  EXPECT_EQ(datagrams(), std::vector<std::string>{});
  // Still the one text from before: F1 reached neither keyer after both were taken away.
  EXPECT_EQ(morseSent(rigctld.output()).size(), 1u);
}

TEST_F(KeyingTest, ARigStartedLaterIsReachedAndGetsTheSpeedAgain) {
  quint16 port = freeTcpPort();
  // Short times in place of the defaults, so that the link finds the rig again well within the
  // waits below.
  open(rigKeying(port), radio::RigLink::Timing{100, 2000, 100});
  ASSERT_TRUE(keyerStatusReads("CW 24 WPM via rig, rig not reached"));
  key(Qt::Key_F1);  // dropped: CW keyed late is worse than none
  Rigctld rigctld;
  rigctld.start(port, true);
  ASSERT_TRUE(keyerStatusReads("CW 24 WPM via rig")) << label(f2().keyerStatus);
  key(Qt::Key_F3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !morseSent(rigctld.output()).empty(); }, 10000));
  // TU alone: the CQ pressed while no rig was there was not kept for later.
  EXPECT_EQ(morseSent(rigctld.output()), (std::vector<std::string>{"TU"}));
  EXPECT_EQ(speedsSet(rigctld.output()), (std::vector<std::string>{"24"}));
  rigctld.kill();
  ASSERT_TRUE(keyerStatusReads("CW 24 WPM via rig, rig not reached"));
  // A second daemon with an output of its own, so the speed found in it was sent after the new
  // connection. It knows nothing of the 24 WPM given to the first one.
  Rigctld again;
  again.start(port, true);
  ASSERT_TRUE(keyerStatusReads("CW 24 WPM via rig"));
  key(Qt::Key_F3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !morseSent(again.output()).empty(); }, 10000));
  EXPECT_EQ(speedsSet(again.output()), (std::vector<std::string>{"24"}));
}

// A rig whose backend keys no CW: what the real dummy rig cannot answer.
TEST_F(KeyingTest, ARigThatRefusesCwIsShown) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  std::vector<std::string> lines;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* peer = server.nextPendingConnection()) {
      QObject::connect(peer, &QTcpSocket::readyRead, [&lines, peer] {
        // Takes whole lines only; a command that has come in part waits for the next readyRead.
        while (peer->canReadLine()) {
          QByteArray line = peer->readLine();
          lines.push_back(line.toStdString());
          // Answers "f" with a frequency in Hz, each "b" text with a negative RPRT, which means an
          // error, and everything else with RPRT 0 for success. So CW fails while the rest of the
          // link works.
          peer->write(line == "f\n" ? "14025000\n" : line.startsWith("b ") ? "RPRT -11\n" : "RPRT 0\n");
        }
      });
    }
  });
  open(rigKeying(server.serverPort()));
  ASSERT_TRUE(keyerStatusReads("CW 24 WPM via rig"));
  key(Qt::Key_F3);
  EXPECT_TRUE(keyerStatusReads("CW 24 WPM via rig, the rig keys no CW")) << label(f2().keyerStatus);
  // The text did go out as a command, so the status comes from the rig's refusal and not from a
  // text held back.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "b TU\n"), lines.end());
  // Its frequency still counts.
  EXPECT_EQ(label(f2().rigStatus), "Rig 14025.00 kHz");
}

}  // namespace
