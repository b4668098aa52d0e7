#include "radio/keyer.h"

#include <sys/socket.h>

#include <cerrno>
#include <utility>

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
    if (onReached) onReached(false);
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

void Keyer::write(const QByteArray& datagram) {
  // A refusal still pending from an earlier datagram fails this write once.
  if (socket_.write(datagram) < 0) socket_.write(datagram);
  check_.start();
}

void Keyer::check() {
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(static_cast<int>(socket_.socketDescriptor()), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return;
  if (onReached) onReached(error != ECONNREFUSED);
}

}  // namespace radio
