// SPDX-License-Identifier: GPL-3.0-or-later
// A DX cluster for the tests, speaking as the public telnet clusters do: it
// offers telnet options (a client must refuse them), asks for the callsign,
// greets, sends a talk line, an announcement and then the spot lines of a
// file, each as a cluster sends it. It drops every connection when a drop
// file appears (and removes it), and notes in its log each connection, the
// login, the option answers and every line a client sends.
//
//   ravnik_cluster_server PORT SPOTS_FILE LOG_FILE DROP_FILE
//
// The spot file is read again at every login, so lines added to it reach
// the next connection.
#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

namespace {

const char kIac = '\xff', kDo = '\xfd', kWill = '\xfb';
const char kEcho = '\x01', kTerminalType = '\x18';

QByteArray hex(const QByteArray& b) { return b.toHex(' '); }

class Server {
 public:
  Server(QString spots, QString log, QString drop) : spots_(std::move(spots)), log_(std::move(log)), drop_(std::move(drop)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) welcome(s);
    });
    dropWatch_.setInterval(100);
    QObject::connect(&dropWatch_, &QTimer::timeout, [this] {
      if (!QFile::exists(drop_)) return;
      QFile::remove(drop_);
      note("drop");
      for (QTcpSocket* s : server_.findChildren<QTcpSocket*>()) s->abort();
    });
    dropWatch_.start();
  }
  bool listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

 private:
  void note(const QByteArray& line) {
    QFile f(log_);
    if (f.open(QIODevice::Append)) f.write(line + "\n");
  }

  void welcome(QTcpSocket* s) {
    note("connected");
    // Options first, as many clusters do; the prompt with no line end.
    s->write(QByteArray() + kIac + kWill + kEcho + kIac + kDo + kTerminalType);
    s->write("\r\nWelcome to the Ravnik test cluster\r\n\r\nPlease enter your call: ");
    auto* pending = new QByteArray;
    auto* loggedIn = new bool(false);
    QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, pending, loggedIn] {
      QByteArray bytes = s->readAll();
      // Option answers are noted apart from the text.
      for (qsizetype i = 0; i < bytes.size();) {
        if (bytes[i] == kIac && i + 2 < bytes.size()) {
          note("option " + hex(bytes.mid(i, 3)));
          i += 3;
          continue;
        }
        *pending += bytes[i++];
      }
      for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
        QByteArray line = pending->left(end);
        pending->remove(0, end + 1);
        if (line.endsWith('\r')) line.chop(1);
        if (!*loggedIn) {
          *loggedIn = true;
          note("login " + line);
          greet(s, line);
        } else {
          note("line " + line);
        }
      }
    });
    QObject::connect(s, &QTcpSocket::disconnected, s, [this, s, pending, loggedIn] {
      note("closed");
      delete pending;
      delete loggedIn;
      s->deleteLater();
    });
  }

  void greet(QTcpSocket* s, const QByteArray& call) {
    s->write("Hello " + call + ", this is the test cluster\r\n");
    s->write(call + " de TEST 17-Dec-2026 0612Z dxspider >\r\n");
    s->write("To ALL de Q9ANN: contest on 7012 this morning\r\n");
    s->write("WWV de W0MU <06>:   SFI=70, A=4, K=1, No Storms -> No Storms\r\n");
    QFile f(spots_);
    if (!f.open(QIODevice::ReadOnly)) return;
    for (QByteArray line : f.readAll().split('\n')) {
      if (line.endsWith('\r')) line.chop(1);
      if (!line.isEmpty()) s->write(line + "\a\a\r\n");
    }
  }

  QString spots_, log_, drop_;
  QTcpServer server_;
  QTimer dropWatch_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PORT SPOTS_FILE LOG_FILE DROP_FILE\n", argv[0]);
    return 2;
  }
  Server server(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
  if (!server.listen(static_cast<quint16>(QByteArray(argv[1]).toUInt()))) {
    std::fprintf(stderr, "%s: cannot listen on port %s\n", argv[0], argv[1]);
    return 1;
  }
  return QCoreApplication::exec();
}
