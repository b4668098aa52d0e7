// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/keyer.h"

#include <sys/socket.h>

#include <QByteArray>
#include <QList>
#include <QTimer>
#include <QUdpSocket>
#include <cerrno>
#include <deque>
#include <utility>

#include "radio/links.h"
#include "radio/rules.h"

namespace radio {

namespace {

class CwdaemonKeyer final : public Keyer {
 public:
  CwdaemonKeyer(const QString& host, quint16 port);
  ~CwdaemonKeyer() override;
  void send(const std::string& datagram) override;
  void sendText(const std::string& text, int wpm) override;
  void stop() override;

 private:
  void write(const QByteArray& datagram);
  void check();
  int pendingError();  // takes the socket's pending errno
  void refused();
  void nextPart();
  void answered();
  void dropParts();

  QString host_;
  quint16 port_;
  QUdpSocket socket_;
  QList<QByteArray> waiting_;  // sent before the host name was looked up
  QTimer check_;
  std::deque<std::string> parts_;  // not sent yet
  std::string awaited_;            // cwdaemon's answer to the part it keys; empty: none
  unsigned long tag_ = 0;
  int wpm_ = 24;
  // An answer lost (cwdaemon started again) must not hold the rest forever.
  QTimer partDeadline_;
};

}  // namespace

CwdaemonKeyer::CwdaemonKeyer(const QString& host, quint16 port) : host_(host), port_(port) {
  check_.setSingleShot(true);
  check_.setInterval(300);
  QObject::connect(&check_, &QTimer::timeout, [this] { check(); });
  QObject::connect(&socket_, &QUdpSocket::connected, [this] {
    for (const QByteArray& d : std::exchange(waiting_, {})) write(d);
  });
  // A host name that cannot be looked up: the next send tries again.
  QObject::connect(&socket_, &QUdpSocket::errorOccurred, [this] {
    if (socket_.state() == QAbstractSocket::ConnectedState) return;
    waiting_.clear();
    dropParts();
    if (onReached) onReached(false);
  });
  QObject::connect(&socket_, &QUdpSocket::readyRead, [this] { answered(); });
  partDeadline_.setSingleShot(true);
  QObject::connect(&partDeadline_, &QTimer::timeout, [this] {
    awaited_.clear();
    nextPart();
  });
  // A connected socket hears of a port where nothing listens.
  socket_.connectToHost(host_, port_);
}

CwdaemonKeyer::~CwdaemonKeyer() { QObject::disconnect(&socket_, nullptr, nullptr, nullptr); }

void CwdaemonKeyer::send(const std::string& datagram) {
  QByteArray bytes(datagram.data(), static_cast<qsizetype>(datagram.size()));
  if (socket_.state() == QAbstractSocket::ConnectedState) {
    write(bytes);
    return;
  }
  waiting_.append(bytes);
  if (socket_.state() == QAbstractSocket::UnconnectedState) socket_.connectToHost(host_, port_);
}

void CwdaemonKeyer::sendText(const std::string& text, int wpm) {
  wpm_ = wpm;
  for (std::string& part : keyerParts(text, kKeyerTextLimit)) parts_.push_back(std::move(part));
  if (awaited_.empty()) nextPart();
}

void CwdaemonKeyer::stop() {
  dropParts();
  send(stopRequest());
}

void CwdaemonKeyer::dropParts() {
  parts_.clear();
  awaited_.clear();
  partDeadline_.stop();
}

void CwdaemonKeyer::nextPart() {
  if (parts_.empty()) return;
  std::string part = std::move(parts_.front());
  parts_.pop_front();
  if (!parts_.empty()) {
    std::string tag = std::to_string(++tag_);
    send(replyRequest(tag));
    awaited_ = "h" + tag;
    // Twice what the slowest characters take at this speed: 22 dot lengths
    // of 1.2 s / WPM each.
    partDeadline_.start(static_cast<int>(part.size()) * 22 * 2 * 1200 / wpm_ + 2000);
  }
  send(part);
}

void CwdaemonKeyer::answered() {
  // A refusal wakes the socket too, and Qt's reading would swallow it.
  if (pendingError() == ECONNREFUSED) refused();
  // readDatagram(), also with nothing to read, lets the socket wake us again;
  // receiveDatagram() does not.
  char bytes[512];
  for (qint64 size; (size = socket_.readDatagram(bytes, sizeof bytes)) >= 0;) {
    QByteArray answer = QByteArray(bytes, size).trimmed();
    if (!awaited_.empty() && answer.toStdString() == awaited_) {
      awaited_.clear();
      partDeadline_.stop();
      nextPart();
    } else if (onAnswer) {
      onAnswer(answer.toStdString());
    }
  }
}

void CwdaemonKeyer::write(const QByteArray& datagram) {
  // A refusal still pending from an earlier datagram fails this write once.
  if (socket_.write(datagram) < 0) socket_.write(datagram);
  check_.start();
}

int CwdaemonKeyer::pendingError() {
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(static_cast<int>(socket_.socketDescriptor()), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return 0;
  return error;
}

void CwdaemonKeyer::check() {
  if (pendingError() == ECONNREFUSED)
    refused();
  else if (onReached)
    onReached(true);
}

void CwdaemonKeyer::refused() {
  check_.stop();
  // Parts left for a daemon that is gone would go to the next one unasked.
  dropParts();
  if (onReached) onReached(false);
}

std::unique_ptr<Keyer> builtin::keyer(const QString& host, quint16 port) { return std::make_unique<CwdaemonKeyer>(host, port); }

}  // namespace radio
