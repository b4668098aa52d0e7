#pragma once
// Sends texts and requests to cwdaemon, one UDP datagram each, never
// waiting for it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <string>

namespace radio {

class Keyer {
 public:
  Keyer(const QString& host, quint16 port);
  ~Keyer();
  Keyer(const Keyer&) = delete;
  Keyer& operator=(const Keyer&) = delete;

  void send(const std::string& datagram);
  // Whether the last datagram found a listener, as far as the system tells
  // (a refusal comes back from a local port where nothing listens).
  std::function<void(bool)> onReached;

 private:
  void write(const QByteArray& datagram);
  void check();

  QString host_;
  quint16 port_;
  QUdpSocket socket_;
  QList<QByteArray> waiting_;  // sent before the host name was looked up
  QTimer check_;
};

}  // namespace radio
