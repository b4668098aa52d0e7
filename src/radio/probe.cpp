// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/probe.h"

#include "radio/links.h"

namespace radio {

namespace {

// The tag of cwdaemon's answer once it has keyed the try's "E".
constexpr const char* kTryTag = "try";

}  // namespace

Probe::Probe(What what, const Endpoint& at, Answer answer, int timeoutMs)
    : what_(what), where_(at.host + ":" + std::to_string(at.port)), answer_(std::move(answer)) {
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, [this] {
    this->answer(what_ == What::CwdaemonKeying ? "no answer from cwdaemon at " + where_
                                                : "rig not reached at " + where_ + ": no answer");
  });
  deadline_.start(timeoutMs);
  QString host = QString::fromStdString(at.host);
  if (what == What::CwdaemonKeying) {
    keyer_ = links().keyer(host, at.port);
    keyer_->onReached = [this](bool reached) {
      if (!reached) this->answer("cwdaemon not reached at " + where_);
    };
    keyer_->onAnswer = [this](const std::string& a) {
      if (a == std::string("h") + kTryTag) this->answer("cwdaemon at " + where_ + " keyed E");
    };
    keyer_->send(replyRequest(kTryTag));
    keyer_->send("E");
    return;
  }
  // Polled once a second, tried again only after the try is over.
  rig_ = links().rig(host, at.port, RigLink::Timing{1000, timeoutMs, 10 * timeoutMs});
  rig_->onReport = [this](std::optional<long long> hz) {
    if (!hz) return this->answer("rig not reached at " + where_);
    if (what_ == What::Frequency) return this->answer(rigStatus(hz));
    if (asked_) return;
    // Up and answering: now the text goes out, not dropped.
    asked_ = true;
    for (const std::string& line : rigMorseCommands("E"))
      rig_->command(line, [this](std::optional<int> report) {
        if (report == 0)
          this->answer("the rig at " + where_ + " keyed E");
        else
          this->answer("the rig at " + where_ + " keys no CW" +
                       (report ? " (RPRT " + std::to_string(*report) + ")" : std::string()));
      });
  };
}

Probe::Probe(const std::string& device, const winkeyer::Setup& setup, Answer answer, int timeoutMs)
    : what_(What::WinkeyerKeying), where_(device), answer_(std::move(answer)) {
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, [this] { this->answer(winkeyerTried(where_, std::nullopt)); });
  deadline_.start(timeoutMs);
  release_.setSingleShot(true);
  QObject::connect(&release_, &QTimer::timeout, [this] { winkeyer_.reset(); });
  winkeyer_ = links().winkeyer(QString::fromStdString(device), setup);
  winkeyer_->onReached = [this](std::optional<int> revision) {
    if (!revision) return this->answer(winkeyerTried(where_, std::nullopt));
    if (asked_) return;
    asked_ = true;
    winkeyer_->sendText("E");
    this->answer(winkeyerTried(where_, revision));
    // Time to key it before host close.
    release_.start(1500);
  };
}

Probe::~Probe() = default;

void Probe::answer(const std::string& text) {
  if (!answer_) return;
  deadline_.stop();
  // Once: the links stay until the probe goes, but say nothing more.
  Answer once = std::move(answer_);
  answer_ = nullptr;
  once(text);
}

}  // namespace radio
