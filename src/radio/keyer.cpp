// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/keyer.h"

#include <sys/socket.h>

#include <cerrno>
#include <utility>

#include "radio/rules.h"

namespace radio {

Keyer::Keyer(const QString& host, quint16 port) : host_(host), port_(port) {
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

Keyer::~Keyer() { QObject::disconnect(&socket_, nullptr, nullptr, nullptr); }

void Keyer::send(const std::string& datagram) {
  QByteArray bytes(datagram.data(), static_cast<qsizetype>(datagram.size()));
  if (socket_.state() == QAbstractSocket::ConnectedState) {
    write(bytes);
    return;
  }
  waiting_.append(bytes);
  if (socket_.state() == QAbstractSocket::UnconnectedState) socket_.connectToHost(host_, port_);
}

void Keyer::sendText(const std::string& text, int wpm) {
  wpm_ = wpm;
  for (std::string& part : keyerParts(text, kKeyerTextLimit)) parts_.push_back(std::move(part));
  if (awaited_.empty()) nextPart();
}

void Keyer::stop() {
  dropParts();
  send(stopRequest());
}

void Keyer::dropParts() {
  parts_.clear();
  awaited_.clear();
  partDeadline_.stop();
}

void Keyer::nextPart() {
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

void Keyer::answered() {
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

void Keyer::write(const QByteArray& datagram) {
  // A refusal still pending from an earlier datagram fails this write once.
  if (socket_.write(datagram) < 0) socket_.write(datagram);
  check_.start();
}

int Keyer::pendingError() {
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(static_cast<int>(socket_.socketDescriptor()), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return 0;
  return error;
}

void Keyer::check() {
  if (pendingError() == ECONNREFUSED)
    refused();
  else if (onReached)
    onReached(true);
}

void Keyer::refused() {
  check_.stop();
  // Parts left for a daemon that is gone would go to the next one unasked.
  dropParts();
  if (onReached) onReached(false);
}

}  // namespace radio
