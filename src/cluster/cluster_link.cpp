// SPDX-License-Identifier: GPL-3.0-or-later
#include "cluster/cluster_link.h"

#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "radio/links.h"

namespace cluster {

namespace {

class TelnetClusterLink final : public ClusterLink {
 public:
  TelnetClusterLink(QString host, quint16 port, std::function<std::string()> login, Timing timing);
  ~TelnetClusterLink() override;

 private:
  void connectNow();
  void read();
  void lost(const std::string& why);
  void state(const std::string& text);

  QString host_;
  quint16 port_;
  std::function<std::string()> login_;
  Timing timing_;
  QTcpSocket socket_;
  QTimer retry_;
  QTimer deadline_;
  QTimer keepAlive_;
  Telnet telnet_;
  int pauseMs_;
  bool loggedIn_ = false;
  bool spotSeen_ = false;
};

}  // namespace

namespace {
// Read in pieces, so a flood is taken a bounded bite at a time.
constexpr qint64 kReadPiece = 16 * 1024;
}  // namespace

TelnetClusterLink::TelnetClusterLink(QString host, quint16 port, std::function<std::string()> login, Timing timing)
    : host_(std::move(host)), port_(port), login_(std::move(login)), timing_(timing), pauseMs_(timing.firstRetryMs) {
  retry_.setSingleShot(true);
  deadline_.setSingleShot(true);
  deadline_.setInterval(timing_.connectMs);
  keepAlive_.setInterval(timing_.keepAliveMs);
  QObject::connect(&retry_, &QTimer::timeout, [this] { connectNow(); });
  QObject::connect(&deadline_, &QTimer::timeout, [this] { lost("not reached"); });
  QObject::connect(&keepAlive_, &QTimer::timeout, [this] {
    if (socket_.state() == QAbstractSocket::ConnectedState) socket_.write("\r\n");
  });
  QObject::connect(&socket_, &QTcpSocket::connected, [this] {
    deadline_.stop();
    telnet_.reset();
    loggedIn_ = false;
    spotSeen_ = false;
    keepAlive_.start();
    state("connected");
  });
  socket_.setReadBufferSize(4 * kReadPiece);
  QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { read(); });
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
    lost(e == QAbstractSocket::RemoteHostClosedError ? "dropped" : "not reached");
  });
  QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { lost("dropped"); });
  QTimer::singleShot(0, &socket_, [this] { connectNow(); });
}

TelnetClusterLink::~TelnetClusterLink() {
  // Closing the socket must not report into a half-destroyed link.
  QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
}

void TelnetClusterLink::state(const std::string& text) {
  if (onState) onState(text);
}

void TelnetClusterLink::connectNow() {
  if (socket_.state() != QAbstractSocket::UnconnectedState) return;
  state("connecting");
  socket_.connectToHost(host_, port_);
  deadline_.start();
}

void TelnetClusterLink::read() {
  std::vector<std::string> lines;
  while (socket_.bytesAvailable() > 0) {
    QByteArray bytes = socket_.read(kReadPiece);
    if (bytes.isEmpty()) break;
    // Something came: the server is alive, and the next drop starts the
    // pauses afresh.
    pauseMs_ = timing_.firstRetryMs;
    keepAlive_.start();
    lines.clear();
    std::string reply = telnet_.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), lines);
    if (!reply.empty()) socket_.write(reply.data(), static_cast<qint64>(reply.size()));
    for (const std::string& line : lines) {
      if (std::optional<Spot> spot = parseSpot(line)) {
        spotSeen_ = true;
        if (onSpot) onSpot(std::move(*spot));
      } else if (!loggedIn_ && !spotSeen_ && isLoginPrompt(line)) {
        loggedIn_ = true;
        socket_.write(QByteArray::fromStdString(login_() + "\r\n"));
      }
      // The spot handler may have closed the link.
      if (socket_.state() != QAbstractSocket::ConnectedState) return;
    }
    // A prompt waits for its answer on the same line.
    if (!loggedIn_ && !spotSeen_ && isLoginPrompt(telnet_.partial())) {
      loggedIn_ = true;
      socket_.write(QByteArray::fromStdString(login_() + "\r\n"));
      // What comes next starts a line of its own, whether or not the
      // server ends the prompt's.
      telnet_.dropPartial();
    }
  }
}

void TelnetClusterLink::lost(const std::string& why) {
  // Aborting reports the drop again, from inside: one drop, one report.
  if (retry_.isActive()) return;
  int pause = pauseMs_;
  pauseMs_ = std::min(pauseMs_ * 2, timing_.maxRetryMs);
  retry_.start(pause);
  deadline_.stop();
  keepAlive_.stop();
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
  state(why + ", again in " + std::to_string((pause + 999) / 1000) + " s");
}

}  // namespace cluster

namespace radio {

std::unique_ptr<cluster::ClusterLink> builtin::cluster(QString host, quint16 port, std::function<std::string()> login,
                                                      cluster::ClusterLink::Timing timing) {
  return std::make_unique<cluster::TelnetClusterLink>(std::move(host), port, std::move(login), timing);
}

}  // namespace radio
