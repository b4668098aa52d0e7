// SPDX-License-Identifier: GPL-3.0-or-later
// The band list follows Hamlib's dummy rig behind the real rigctld; a dead
// or hung daemon stops nothing.
#include <vector>

#include <QDir>

#include "adif/adif.h"
#include "daemons.h"
#include "radio/links.h"

using namespace testing_support;

namespace {

class RigTest : public LinkTest {
 protected:
  static radio::Settings rigAt(quint16 port) {
    radio::Settings s;
    s.rig = radio::Endpoint{"127.0.0.1", port};
    return s;
  }
  bool statusReads(const std::string& text) {
    return QTest::qWaitFor([&] { return label(f2().rigStatus) == text; }, 10000);
  }
  // The band the list shows, in the model and on screen; -1 for none.
  int bandShown() {
    auto* list = widget<QListWidget>(f2().ListBox1);
    int shown = list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().front());
    EXPECT_EQ(shown, f2().ListBox1.itemIndex());
    return shown;
  }
  // Counts the clock's ticks from the Qt timer on.
  void countTicks() {
    auto tick = f2().Timer1.onTimer;
    f2().Timer1.onTimer = [this, tick] {
      ++ticks;
      tick();
    };
  }
  bool clockTicks() {
    int before = ticks;
    return QTest::qWaitFor([&] { return ticks >= before + 3; }, 10000);
  }

  Rigctld rigctld;
  int ticks = 0;
  const std::string kFirstLine7000 =
      "\rQSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ";
};

TEST_F(RigTest, TheBandListFollowsTheRigAsAClickWould) {
  quint16 port = freeTcpPort();
  rigctld.start(port);
  open(rigAt(port));
  EXPECT_TRUE(widget<QLabel>(f2().rigStatus)->isVisibleTo(view->window(&f2())));
  const struct {
    long long hz;
    int band;
    const char* status;
  } cases[] = {
      {14'025'000, 1, "Rig 14025.00 kHz"},
      {7'010'000, 0, "Rig 7010.00 kHz"},
      // Outside the bands the list keeps the band it had.
      {10'100'000, 0, "Rig 10100.00 kHz: outside the contest bands"},
      {14'350'000, 1, "Rig 14350.00 kHz"},
      {14'350'010, 1, "Rig 14350.01 kHz: outside the contest bands"},
      {7'300'000, 0, "Rig 7300.00 kHz"},
  };
  for (const auto& c : cases) {
    rigctld.setFrequency(c.hz);
    EXPECT_TRUE(statusReads(c.status)) << label(f2().rigStatus);
    EXPECT_EQ(bandShown(), c.band) << c.hz;
  }
  // A band picked by hand that the rig is not on gives way to the rig's.
  app().selectItem(f2().ListBox1, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bandShown() == 0; }, 10000));
  // The rig's band counts as picked: no "Band?" and the contact is on 7000.
  typeKeys("q1bcd\r599\r5\rxyz\r599\r\r");
  EXPECT_EQ(report(), kExampleHeader + kFirstLine7000);
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text;
}

// The frequency of each recorded contact goes beside the report for the
// ADIF export; the report's bytes stay as they are.
TEST_F(RigTest, TheRigsFrequencyOfARecordedContactIsKeptBesideTheReport) {
  quint16 port = freeTcpPort();
  rigctld.start(port);
  open(rigAt(port));
  const std::string kept = logFolder("Q3AAA") + "/Q3AAA.frq";
  rigctld.setFrequency(14'025'300);
  ASSERT_TRUE(statusReads("Rig 14025.30 kHz")) << label(f2().rigStatus);
  typeKeys("q1bcd\r599\r5\rxyz\r599\r\r");
  EXPECT_EQ(readFile(kept), "1 14025300\n");
  // No rig answering: no frequency.
  rigctld.kill();
  ASSERT_TRUE(statusReads("no rig link")) << label(f2().rigStatus);
  typeKeys("q2bcd\r599\r6\rxyz\r599\r\r");
  EXPECT_EQ(readFile(kept), "1 14025300\n");
  adif::Header header{"1.95", "20120304 061230", "Q3AAA.cbr", adif::parseFrequencies(readFile(kept))};
  const std::string adi = adif::fromReport(report(), header).text;
  EXPECT_NE(adi.find("<CALL:5>Q1BCD <QSO_DATE:8>20120304 <TIME_ON:4>0612 <BAND:3>20M <FREQ:9>14.025300 <MODE:2>CW"),
            std::string::npos)
      << adi;
  EXPECT_NE(adi.find("<BAND:3>20M <MODE:2>CW <RST_SENT:3>599 <RST_RCVD:3>599 <STX:1>2 "), std::string::npos) << adi;
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text;
}

// A frequency that cannot be kept is said beside the rig's and costs the
// contact nothing.
TEST_F(RigTest, AFrequencyNotKeptIsShownAndTheContactIsRecorded) {
  quint16 port = freeTcpPort();
  rigctld.start(port);
  open(rigAt(port));
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(logFolder("Q3AAA") + "/Q3AAA.frq")));
  rigctld.setFrequency(14'025'000);
  ASSERT_TRUE(statusReads("Rig 14025.00 kHz")) << label(f2().rigStatus);
  typeKeys("q1bcd\r599\r5\rxyz\r599\r\r");
  EXPECT_EQ(report(), kExampleHeader + "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ");
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text;
  EXPECT_TRUE(statusReads("Rig 14025.00 kHz; frequency not kept: Is a directory")) << label(f2().rigStatus);
  EXPECT_EQ(f2().Edit9.text(), "002");
}

TEST_F(RigTest, ARigTurnedOutsideTheBandsMidContactKeepsItsBand) {
  quint16 port = freeTcpPort();
  rigctld.start(port);
  rigctld.setFrequency(10'110'000);
  open(rigAt(port));
  // A rig outside the bands at start selects nothing either.
  ASSERT_TRUE(statusReads("Rig 10110.00 kHz: outside the contest bands"));
  EXPECT_EQ(bandShown(), -1);
  rigctld.setFrequency(7'010'000);
  ASSERT_TRUE(statusReads("Rig 7010.00 kHz"));
  typeKeys("q1bcd\r");
  rigctld.setFrequency(10'110'000);
  ASSERT_TRUE(statusReads("Rig 10110.00 kHz: outside the contest bands"));
  EXPECT_EQ(bandShown(), 0);
  typeKeys("599\r5\rxyz\r599\r\r");
  EXPECT_EQ(report(), kExampleHeader + kFirstLine7000);
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text;
}

// Faults a real rigctld cannot make: replies from a server of the test.
class FakeRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* peer = server.nextPendingConnection()) {
        peers.push_back(peer);
        QObject::connect(peer, &QTcpSocket::readyRead, [this, peer] {
          peer->readAll();
          answer(peer, peers.size());
        });
      }
    });
  }
  // Reads the rig through the fake; its answer to each question comes from
  // `answer`, given the connection's number from 1.
  void openLink() {
    // Long enough that only a fault of the answer drops the link.
    link = radio::builtin::rig("127.0.0.1", server.serverPort(), radio::RigLink::Timing{100, 60'000, 100});
    link->onReport = [this](std::optional<long long> hz) { reports.push_back(hz); };
  }
  bool reported(std::optional<long long> hz) {
    return QTest::qWaitFor([&] { return std::find(reports.begin(), reports.end(), hz) != reports.end(); }, 10000);
  }
  QTcpServer server;
  std::vector<QTcpSocket*> peers;
  std::function<void(QTcpSocket*, size_t)> answer;
  std::unique_ptr<radio::RigLink> link;
  std::vector<std::optional<long long>> reports;
};

TEST_F(FakeRigTest, AFrequencyBeyondTenGigahertzIsGarbageAsAnErrorReportIs) {
  answer = [](QTcpSocket* peer, size_t) { peer->write("1e20\n"); };
  openLink();
  ASSERT_TRUE(reported(std::nullopt));
  // Garbage is an answer: the link stays.
  answer = [](QTcpSocket* peer, size_t) { peer->write("14025000\n"); };
  ASSERT_TRUE(reported(14'025'000));
  EXPECT_EQ(peers.size(), 1u);
  for (const auto& r : reports) EXPECT_TRUE(!r || *r == 14'025'000) << *r;
}

TEST_F(FakeRigTest, AnOverlongReplyIsDroppedAndTheLinkOpenedAgain) {
  const struct {
    const char* name;
    std::function<void(QTcpSocket*)> overlong;
  } cases[] = {
      // Bytes and bytes without a line end, as long as the link reads them.
      {"no line end",
       [](QTcpSocket* peer) {
         auto more = [peer] {
           if (peer->bytesToWrite() < 65536) peer->write(QByteArray(65536, '1'));
         };
         QObject::connect(peer, &QTcpSocket::bytesWritten, peer, more);
         more();
       }},
      // A line beyond the bound, a frequency at its end.
      {"long line", [](QTcpSocket* peer) { peer->write(QByteArray(2000, ' ') + "14025000\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link.reset();
    peers.clear();
    reports.clear();
    answer = [&c](QTcpSocket* peer, size_t connection) {
      if (connection == 1)
        c.overlong(peer);
      else
        peer->write("7010000\n");
    };
    openLink();
    ASSERT_TRUE(reported(7'010'000));
    EXPECT_EQ(peers.size(), 2u);
    EXPECT_EQ(peers.front()->state(), QAbstractSocket::UnconnectedState) << "the first connection was kept";
    // What the overlong reply held never counts.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), 14'025'000), 0);
    EXPECT_EQ(reports.front(), std::nullopt);
  }
}

TEST_F(RigTest, AKilledDaemonStopsNothingAndTheLinkIsBackWithinTenSeconds) {
  quint16 port = freeTcpPort();
  rigctld.start(port);
  open(rigAt(port));
  countTicks();
  rigctld.setFrequency(7'010'000);
  ASSERT_TRUE(statusReads("Rig 7010.00 kHz"));

  rigctld.kill();
  EXPECT_TRUE(statusReads("no rig link"));
  EXPECT_TRUE(clockTicks());
  // The band stays where the rig left it.
  typeKeys("q1bcd\r599\r5\rxyz\r599\r\r");
  EXPECT_EQ(report(), kExampleHeader + kFirstLine7000);
  EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text;

  rigctld.start(port);
  rigctld.setFrequency(14'025'000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().rigStatus) == "Rig 14025.00 kHz"; }, 10000))
      << label(f2().rigStatus);
  EXPECT_EQ(bandShown(), 1);
}

TEST_F(RigTest, AHungDaemonIsDroppedAndTriedAgainWhileTheWindowGoesOn) {
  // Accepts, answers the first question and then never again.
  QTcpServer hung;
  ASSERT_TRUE(hung.listen(QHostAddress::LocalHost, 0));
  std::vector<QTcpSocket*> peers;
  bool answered = false;
  QObject::connect(&hung, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* peer = hung.nextPendingConnection()) {
      peers.push_back(peer);
      QObject::connect(peer, &QTcpSocket::readyRead, [peer, &answered] {
        peer->readAll();
        if (!std::exchange(answered, true)) peer->write("14025000\n");
      });
    }
  });
  open(rigAt(hung.serverPort()));
  countTicks();
  ASSERT_TRUE(statusReads("Rig 14025.00 kHz"));

  EXPECT_TRUE(statusReads("no rig link"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return peers.size() >= 2; }, 10000)) << "no second connection";
  EXPECT_EQ(peers.front()->state(), QAbstractSocket::UnconnectedState) << "the hung connection was kept";
  EXPECT_TRUE(clockTicks());
  app().selectItem(f2().ListBox1, 0);
  typeKeys("q1bcd\r599\r5\rxyz\r599\r\r");
  EXPECT_EQ(report(), kExampleHeader + kFirstLine7000);
}

TEST_F(RigTest, NothingConfiguredShowsNothingNew) {
  open({});
  EXPECT_FALSE(widget<QLabel>(f2().rigStatus)->isVisibleTo(view->window(&f2())));
  EXPECT_FALSE(widget<QLabel>(f2().keyerStatus)->isVisibleTo(view->window(&f2())));
  EXPECT_FALSE(view->onCommandKey);
  EXPECT_EQ(f2().ListBox1.itemIndex(), -1);
}

}  // namespace
