// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/rig.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <utility>

#include "radio/links.h"
#include "radio/rules.h"

namespace radio {

namespace {

// Talks to rigctld in lines over one TCP socket, driven by signals and timers alone. poll()
// connects while the socket is down and marks a frequency question as due once it is up; command()
// queues lines. Both lead to next(), which sends one question and starts the deadline; read() cuts
// the answer into lines, and answered() hands it on and calls next() again. An error, a timeout or
// an overlong line ends in lost(), which clears the state so that a later poll tick can connect
// again.
class RigctldLink final : public RigLink {
 public:
  RigctldLink(QString host, quint16 port, Timing timing);
  ~RigctldLink() override;
  void command(const std::string& line, Answer onAnswer) override;
  // The command already sent stays: its answer is still due and goes to its `onAnswer`.
  void dropCommands() override { commands_.clear(); }
 private:
  struct Command {
    QByteArray line;
    Answer onAnswer;
  };
  enum class Awaiting { Nothing, Frequency, Command };
  void poll();
  void next();
  void answered(const QByteArray& line);
  void read();
  void lost();

  QString host_;
  quint16 port_;
  Timing timing_;
  QTcpSocket socket_;
  QTimer poll_;
  QTimer deadline_;
  QElapsedTimer sinceAttempt_;
  QByteArray buffer_;
  Awaiting awaiting_ = Awaiting::Nothing;
  Answer onAnswer_;  // of the command awaiting its answer
  // A flag, not a count: ticks that pass while an answer is awaited add up to one question.
  bool pollDue_ = false;
  std::deque<Command> commands_;
};

}  // namespace

RigctldLink::RigctldLink(QString host, quint16 port, Timing timing) : host_(std::move(host)), port_(port), timing_(timing) {
  poll_.setInterval(timing_.pollMs);
  deadline_.setSingleShot(true);
  deadline_.setInterval(timing_.answerMs);
  QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
  QObject::connect(&deadline_, &QTimer::timeout, [this] { lost(); });
  QObject::connect(&socket_, &QTcpSocket::connected, [this] {
    deadline_.stop();
    poll();
  });
  // Qt's own buffer stays small too: read() takes it in bounded pieces.
  socket_.setReadBufferSize(4 * kMaxLine);
  QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { read(); });
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this] { lost(); });
  poll_.start();
  // Run from the event loop, so the owner can set `onReport` before the first attempt.
  QTimer::singleShot(0, &socket_, [this] { poll(); });
}

RigctldLink::~RigctldLink() {
  // Closing the socket must not report into a half-destroyed link.
  QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
}

void RigctldLink::poll() {
  switch (socket_.state()) {
    case QAbstractSocket::UnconnectedState:
      // The timer is not valid before the first attempt, which therefore starts at once. With the
      // default timing a retry comes at the first 500 ms tick that is at least 2000 ms after the
      // last attempt.
      if (sinceAttempt_.isValid() && sinceAttempt_.elapsed() < timing_.reconnectMs) return;
      sinceAttempt_.start();
      socket_.connectToHost(host_, port_);
      deadline_.start();
      return;
    case QAbstractSocket::ConnectedState:
      pollDue_ = true;
      next();
      return;
    default:
      return;  // looking up or connecting: the deadline watches
  }
}

void RigctldLink::command(const std::string& line, Answer onAnswer) {
  // Dropped without calling `onAnswer`. While the socket is still connecting, the line is queued
  // and goes out once the link is up.
  if (socket_.state() == QAbstractSocket::UnconnectedState) return;
  commands_.push_back({QByteArray::fromStdString(line), std::move(onAnswer)});
  next();
}

// One question at a time, so each answer line belongs to the one asked.
void RigctldLink::next() {
  if (awaiting_ != Awaiting::Nothing || socket_.state() != QAbstractSocket::ConnectedState) return;
  if (!commands_.empty()) {
    Command c = std::move(commands_.front());
    commands_.pop_front();
    awaiting_ = Awaiting::Command;
    onAnswer_ = std::move(c.onAnswer);
    socket_.write(c.line);
  } else if (pollDue_) {
    pollDue_ = false;
    awaiting_ = Awaiting::Frequency;
    socket_.write("f\n");
  } else {
    return;
  }
  deadline_.start();
}

void RigctldLink::answered(const QByteArray& line) {
  // The state and the deadline are cleared before the callbacks: one of them may call command(),
  // which sends at once and starts the deadline anew. The next() at the end then finds a question
  // awaited and returns.
  Awaiting was = std::exchange(awaiting_, Awaiting::Nothing);
  deadline_.stop();
  if (was == Awaiting::Frequency && onReport) onReport(parseFrequency(line.toStdString()));
  if (was == Awaiting::Command) {
    Answer onAnswer = std::exchange(onAnswer_, {});
    if (onAnswer) onAnswer(parseReport(line.toStdString()));
  }
  next();
}

void RigctldLink::read() {
  // A peer streaming bytes without a line end must not fill the memory.
  while (socket_.bytesAvailable() > 0) {
    // The buffer holds at most kMaxLine bytes here, so at least one byte is asked for, and one
    // byte too many is enough to show an overlong line.
    buffer_ += socket_.read(kMaxLine + 1 - buffer_.size());
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
      QByteArray line = buffer_.left(end);
      buffer_.remove(0, end + 1);
      // A line that answers no question is thrown away.
      if (awaiting_ != Awaiting::Nothing) answered(line);
    }
    if (buffer_.size() > kMaxLine) return lost();
  }
}

void RigctldLink::lost() {
  deadline_.stop();
  awaiting_ = Awaiting::Nothing;
  // Callbacks still waiting are dropped, not called; the loss is told through `onReport` alone.
  onAnswer_ = {};
  pollDue_ = false;
  commands_.clear();
  buffer_.clear();
  // abort() closes at once, also a connection whose peer never answers.
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
  // Reported last, so the callback meets a link already reset.
  if (onReport) onReport(std::nullopt);
}

std::unique_ptr<RigLink> builtin::rig(QString host, quint16 port, RigLink::Timing timing) {
  return std::make_unique<RigctldLink>(std::move(host), port, timing);
}

}  // namespace radio
