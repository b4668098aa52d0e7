// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/winkeyer_link.h"

#include <QSerialPort>
#include <QTimer>

#include "radio/links.h"

namespace radio {

namespace {

class SerialWinkeyerLink final : public WinkeyerLink {
 public:
  SerialWinkeyerLink(const QString& path, const winkeyer::Setup& setup);
  ~SerialWinkeyerLink() override;
  void sendText(const std::string& text) override;
  void stop() override;
  void setSpeed(int wpm) override;
  std::optional<int> revision() const override { return revision_; }

 private:
  void open();
  void fail();
  void readBytes();
  void pump();
  void write(const winkeyer::Bytes& bytes);

  QString path_;
  winkeyer::Setup setup_;
  QSerialPort port_;
  QTimer answer_;  // host open unanswered
  QTimer retry_;
  QTimer pace_;    // a chunk's time on the wire
  winkeyer::Outbox outbox_;
  bool awaitingRevision_ = false;
  std::optional<int> revision_;
  // "Not reached" told once until the device answers again.
  bool reportedDown_ = false;
};

}  // namespace

SerialWinkeyerLink::SerialWinkeyerLink(const QString& path, const winkeyer::Setup& setup) : path_(path), setup_(setup) {
  answer_.setSingleShot(true);
  answer_.setInterval(winkeyer::kOpenAnswerMs);
  QObject::connect(&answer_, &QTimer::timeout, [this] { fail(); });
  retry_.setSingleShot(true);
  retry_.setInterval(winkeyer::kRetryMs);
  QObject::connect(&retry_, &QTimer::timeout, [this] { open(); });
  pace_.setSingleShot(true);
  QObject::connect(&pace_, &QTimer::timeout, [this] { pump(); });
  QObject::connect(&port_, &QSerialPort::readyRead, [this] { readBytes(); });
  // Unplugged: the read fails (EIO) and the port reports it. A port that
  // has no modem lines (a pseudo-terminal) only says so.
  QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
    bool lost = e == QSerialPort::ResourceError || e == QSerialPort::ReadError || e == QSerialPort::WriteError ||
                e == QSerialPort::UnknownError;
    if (lost && port_.isOpen()) fail();
  });
  // The first try once the windows are up.
  QTimer::singleShot(0, &port_, [this] { open(); });
}

SerialWinkeyerLink::~SerialWinkeyerLink() {
  QObject::disconnect(&port_, nullptr, nullptr, nullptr);
  if (!port_.isOpen()) return;
  if (revision_) {
    write(winkeyer::hostClose());
    // Two bytes: into the system's buffer at once, and out before the close.
    port_.flush();
  }
  port_.close();
}

void SerialWinkeyerLink::open() {
  port_.close();
  port_.setPortName(path_);
  port_.setBaudRate(winkeyer::kBaud);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::TwoStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!port_.open(QIODevice::ReadWrite)) {
    fail();
    return;
  }
  // Some adapters power the device from DTR; RTS low keeps it out of reset.
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(false);
  port_.clear();
  awaitingRevision_ = true;
  write(winkeyer::hostOpen());
  answer_.start();
}

void SerialWinkeyerLink::fail() {
  answer_.stop();
  pace_.stop();
  port_.close();
  outbox_.clear();
  outbox_.status({});
  awaitingRevision_ = false;
  bool was = revision_.has_value();
  revision_.reset();
  retry_.start();
  if (onReached && (was || !reportedDown_)) onReached(std::nullopt);
  reportedDown_ = true;
}

void SerialWinkeyerLink::readBytes() {
  const QByteArray bytes = port_.readAll();
  for (char c : bytes) {
    winkeyer::Event e = winkeyer::decode(static_cast<std::uint8_t>(c), awaitingRevision_);
    switch (e.kind) {
      case winkeyer::Event::Revision:
        awaitingRevision_ = false;
        answer_.stop();
        revision_ = e.value;
        reportedDown_ = false;
        write(winkeyer::setupBytes(setup_));
        if (onReached) onReached(revision_);
        break;
      case winkeyer::Event::StatusByte:
        if (!revision_) break;
        // A paddle touch: the device has dropped its buffer, the rest here goes too.
        if (e.status.breakIn) outbox_.clear();
        outbox_.status(e.status);
        pump();
        break;
      case winkeyer::Event::SpeedPot:
        if (!revision_ || e.wpm == setup_.wpm) break;
        setSpeed(e.wpm);
        if (onSpeedPot) onSpeedPot(e.wpm);
        break;
      case winkeyer::Event::Echo:
      case winkeyer::Event::Garbage:
        break;
    }
  }
}

void SerialWinkeyerLink::sendText(const std::string& text) {
  if (!revision_) return;
  outbox_.add(text);
  pump();
}

void SerialWinkeyerLink::stop() {
  outbox_.clear();
  if (revision_) write(winkeyer::clearBuffer());
}

void SerialWinkeyerLink::setSpeed(int wpm) {
  setup_.wpm = wpm;
  if (revision_) write(winkeyer::speed(wpm));
}

void SerialWinkeyerLink::pump() {
  if (pace_.isActive() || !revision_) return;
  winkeyer::Bytes chunk = outbox_.take();
  if (chunk.empty()) return;
  write(chunk);
  // 11 bits a byte at 1200 baud: the next chunk once this one is out, so
  // the XOFF it raises is read before more goes.
  pace_.start(static_cast<int>(chunk.size()) * 11 * 1000 / winkeyer::kBaud + 1);
}

void SerialWinkeyerLink::write(const winkeyer::Bytes& bytes) {
  port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::unique_ptr<WinkeyerLink> builtin::winkeyer(const QString& path, const winkeyer::Setup& setup) {
  return std::make_unique<SerialWinkeyerLink>(path, setup);
}

}  // namespace radio
