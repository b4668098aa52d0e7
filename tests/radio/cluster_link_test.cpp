// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster link against a server on a local port: the login prompt
// answered, telnet options refused, spot lines through and other lines
// not, a blank line after silence, and a dropped or refused link tried
// again with a growing pause.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <vector>

#include "radio/links.h"

namespace {

// Runs a ClusterLink against a server in the same process, with the test playing the cluster.
// SetUp listens and collects each accepted socket with its arrival time; what the link sends
// gathers in one buffer, and its callbacks add readable strings to spots and states. Both ends
// wait for the event loop, so nothing moves until waitFor or qWait turns it: a test writes to a
// peer, waits for the effect, then compares.
class ClusterLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      // Emptying the queue and pushing to both vectors together keeps them parallel:
      // connectedAt[i] is the arrival of peers[i].
      while (QTcpSocket* s = server.nextPendingConnection()) {
        peers.push_back(s);
        connectedAt.push_back(clock.elapsed());
        QObject::connect(s, &QTcpSocket::readyRead, [this, s] { received += s->readAll(); });
      }
    });
    clock.start();
  }
  void start(cluster::ClusterLink::Timing timing) {
    link = radio::builtin::cluster(QStringLiteral("127.0.0.1"), server.serverPort(),
                                                  [] { return std::string("Q3AAA"); }, timing);
    link->onSpot = [this](cluster::Spot s) { spots.push_back(s.call + "@" + std::to_string(s.hz)); };
    link->onState = [this](const std::string& s) { states.push_back(s); };
  }
  bool waitFor(const std::function<bool()>& f) { return QTest::qWaitFor(f, 5000); }
  QTcpServer server;
  std::vector<QTcpSocket*> peers;
  std::vector<qint64> connectedAt;
  QByteArray received;
  QElapsedTimer clock;
  std::unique_ptr<cluster::ClusterLink> link;
  std::vector<std::string> spots, states;
};

TEST_F(ClusterLinkTest, LogsInRefusesOptionsAndPassesOnlySpots) {
  start({});
  ASSERT_TRUE(waitFor([&] { return !peers.empty(); }));
  QTcpSocket* s = peers.front();
  // The prompt has no line end, so the link has to answer before a line is complete. Telnet's WILL
  // (fb) and DO (fd) come before it, to be refused with DONT (fe) and WONT (fc) for the same
  // option.
  s->write("\xff\xfb\x01\xff\xfd\x18\r\nWelcome\r\nlogin: ");
  ASSERT_TRUE(waitFor([&] { return received.contains("Q3AAA\r\n"); }));
  EXPECT_EQ(received, QByteArray("\xff\xfe\x01\xff\xfc\x18Q3AAA\r\n"));
  s->write("Hello Q3AAA\r\nQ3AAA de TEST >\r\nDX de Q9SK-#:  7012.5  Q1BCD  CW 9 dB 22 WPM CQ  0612Z\r\n"
           "To ALL de Q9AN: a talk line: not a prompt after the first spot:\r\n"
           "DX de Q9SK-#:  3525.0  Q1OFF  CW 9 dB 22 WPM CQ  0612Z\r\nDX de Q8DX: 14025.0 q2x");
  ASSERT_TRUE(waitFor([&] { return spots.size() == 1; }));
  // Completes the spot cut off after "q2x": the link must keep a partial line between reads. q2xyz
  // at 14025.0 kHz then arrives as Q2XYZ@14025000.
  s->write("yz tnx 0613Z\r\n");
  ASSERT_TRUE(waitFor([&] { return spots.size() == 2; }));
  EXPECT_EQ(spots, (std::vector<std::string>{"Q1BCD@7012500", "Q2XYZ@14025000"}));
  // Time for a wrong second login to arrive: the talk line above ends in a colon, as a prompt
  // does.
  QTest::qWait(100);
  // The login went once.
  EXPECT_EQ(received.count("Q3AAA"), 1);
  EXPECT_EQ(states, (std::vector<std::string>{"connecting", "connected"}));
}

TEST_F(ClusterLinkTest, ABlankLineAfterSilence) {
  cluster::ClusterLink::Timing t;
  t.keepAliveMs = 300;
  start(t);
  ASSERT_TRUE(waitFor([&] { return !peers.empty(); }));
  ASSERT_TRUE(waitFor([&] { return received.count("\r\n") >= 2; }));
  // No prompt was sent, so no login may come before the blank lines.
  EXPECT_EQ(received.left(4), QByteArray("\r\n\r\n"));
}

TEST_F(ClusterLinkTest, DropsAreRetriedWithAGrowingPauseAndSpotsComeAgain) {
  cluster::ClusterLink::Timing t;
  t.firstRetryMs = 100;
  t.maxRetryMs = 400;
  start(t);
  // Dropped at once, four times: the pauses grow, 100, 200, 400, 400 ms.
  for (size_t n = 1; n <= 5; ++n) {
    ASSERT_TRUE(waitFor([&] { return peers.size() == n; })) << n;
    if (n < 5) peers.back()->abort();
  }
  std::vector<qint64> pauses;
  // Five connections give four pauses, each from one arrival to the next; the lower limits below
  // allow 10 ms less than the nominal pause.
  for (size_t i = 1; i < connectedAt.size(); ++i) pauses.push_back(connectedAt[i] - connectedAt[i - 1]);
  EXPECT_GE(pauses[0], 90);
  EXPECT_GE(pauses[1], 190);
  EXPECT_GE(pauses[2], 390);
  EXPECT_GE(pauses[3], 390);
  EXPECT_LT(pauses[3], 2000);
  EXPECT_NE(std::find_if(states.begin(), states.end(), [](const std::string& s) { return s.starts_with("dropped, again in"); }),
            states.end());
  // The link that stays brings spots again.
  peers.back()->write("Please enter your call: ");
  // The aborted peers got no prompt, so a callsign in the shared buffer answers this one.
  ASSERT_TRUE(waitFor([&] { return received.contains("Q3AAA"); }));
  peers.back()->write("DX de Q9SK-#:  7020.0  Q1LATE  CW 9 dB 22 WPM CQ  0613Z\r\n");
  ASSERT_TRUE(waitFor([&] { return !spots.empty(); })) << [&] {
    std::string all;
    for (const std::string& s : states) all += s + "; ";
    return all + " peers " + std::to_string(peers.size());
  }();
  EXPECT_EQ(spots.back(), "Q1LATE@7020000");
}

TEST_F(ClusterLinkTest, ARefusedLinkIsTriedAgainAndSaysSo) {
  // Read before close(), since a server that no longer listens reports port 0. For the same reason
  // start() cannot make the link below.
  quint16 port = server.serverPort();
  server.close();
  cluster::ClusterLink::Timing t;
  t.firstRetryMs = 100;
  link = radio::builtin::cluster(QStringLiteral("127.0.0.1"), port, [] { return std::string("Q3AAA"); }, t);
  link->onState = [this](const std::string& s) { states.push_back(s); };
  ASSERT_TRUE(waitFor([&] { return states.size() >= 4; }));
  // The pause of 100 ms is told as 1 s, not as 0.
  EXPECT_EQ(states[1], "not reached, again in 1 s");
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
  ASSERT_TRUE(waitFor([&] { return !peers.empty(); }));
}

}  // namespace
