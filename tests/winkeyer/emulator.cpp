// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <utility>

namespace wkemu {

namespace {

using Clock = std::chrono::steady_clock;

// Parameter bytes after each command byte 01 to 1F; 0F loads 15 defaults.
constexpr int kParameters[32] = {0, 1, 1, 1, 2, 3, 1, 0, 0, 1, 0, 1, 1, 1, 1, 15,
                                 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 2, 1, 1, 0, 0};

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char b[4];
  for (std::uint8_t c : bytes) {
    std::snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", c);
    out += b;
  }
  return out;
}

}  // namespace

struct Emulator::Timing {
  // Both start at the clock's epoch, long past, so neither holds anything back before it is first
  // set.
  Clock::time_point nextKey{}, breakInEnd{};
};

Emulator::Emulator(Options options) : options_(std::move(options)), timing_(std::make_unique<Timing>()) {
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
  openPty();
  thread_ = std::thread([this] { run(); });
}

// stop_ is set before the post, so the wake-up finds it. The join comes before the closes because
// run() uses these descriptors until it returns.
Emulator::~Emulator() {
  stop_ = true;
  post([] {});
  thread_.join();
  closePty();
  close(wake_[0]);
  close(wake_[1]);
}

std::string Emulator::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

// The slave end stays open here too, so the terminal and its raw settings outlast a host that
// closes its own end. Without it, reads on the master would fail once the host had gone.
void Emulator::openPty() {
  char name[128] = {};
  int master = -1, slave = -1;
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
  // Bytes as they are, both ways: 0A is clear buffer, not a line end.
  termios tio{};
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  // run() reads until nothing is left; a blocking master would stall it there.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  master_ = master;
  slave_ = slave;
  std::lock_guard lock(mutex_);
  path_ = name;
}

void Emulator::closePty() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  master_ = slave_ = -1;
}

void Emulator::post(std::function<void()> f) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(f));
  }
  // Written after the push, so the thread that wakes finds the function queued. If the pipe is
  // full the write fails harmlessly: the bytes already in it wake the poll.
  char c = 0;
  (void)!::write(wake_[1], &c, 1);
}

void Emulator::run() {
  while (!stop_) {
    auto now = Clock::now();
    int timeout = 50;
    // While something is being keyed, sleep no longer than until the next step is due; a time
    // already past clamps to 0.
    if (!buffer_.empty() || busy_)
      timeout = std::clamp(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(timing_->nextKey - now).count()), 0, 50);
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, POLLIN, 0}};
    poll(fds, master_ >= 0 ? 2 : 1, timeout);
    char drain[64];
    // Drained before the queue is taken. A function posted after the swap leaves its byte in the
    // pipe, and the next poll returns at once.
    while (read(wake_[0], drain, sizeof drain) > 0) {
    }
    std::deque<std::function<void()>> posted;
    {
      std::lock_guard lock(mutex_);
      posted.swap(posted_);
    }
    // Run without the lock, since log() and path() take mutex_ themselves and it can't be locked
    // twice.
    for (auto& f : posted) f();
    if (master_ >= 0) {
      std::uint8_t bytes[256];
      ssize_t n;
      while ((n = read(master_, bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i) receive(bytes[i]);
      if (!textRun_.empty()) log("text " + std::exchange(textRun_, {}));
    }
    key();
  }
}

void Emulator::receive(std::uint8_t byte) {
  // Only the first byte decides between text and command. Inside a command a parameter may be 20
  // or above: 02 20 is speed 32, not a space.
  if (command_.empty() && byte >= 0x20) {
    if (buffer_.size() >= kBuffer) {
      log("overflow");
      return;
    }
    buffer_ += static_cast<char>(byte);
    textRun_ += static_cast<char>(byte);
    most_ = std::max(most_.load(), buffer_.size());
    {
      std::lock_guard lock(mutex_);
      received_ += static_cast<char>(byte);
    }
    // The first character into an idle keyer waits one charMs. When busy, nextKey is already
    // running and must not be pushed back.
    if (buffer_.size() == 1 && !busy_) timing_->nextKey = Clock::now() + std::chrono::milliseconds(options_.charMs);
    status();
    return;
  }
  command_.push_back(byte);
  std::size_t need = 1;
  // 00 02 is complete at two bytes, 00 04 takes a third. Other commands use the table, where the
  // index stays below 32 because a first byte from 20 up went to the buffer.
  if (command_[0] == 0x00)
    need = command_.size() < 2 ? 2 : 2 + ((command_[1] == 0x00 || command_[1] == 0x04) ? 1 : 0);
  else
    need = 1 + static_cast<std::size_t>(kParameters[command_[0]]);
  if (command_.size() < need) return;
  // Text that came before the command is logged before it, so the events keep the order of the
  // wire.
  if (!textRun_.empty()) log("text " + std::exchange(textRun_, {}));
  command(std::exchange(command_, {}));
}

void Emulator::command(const std::vector<std::uint8_t>& c) {
  switch (c[0]) {
    case 0x00:
      if (c[1] == 0x02) {
        log("host open");
        host_ = true;
        // Taken as already told to the host: status() then writes only once the state differs from
        // idle.
        lastStatus_ = 0xC0;
        if (answer_) write(std::string(1, static_cast<char>(options_.revision)));
      } else if (c[1] == 0x03) {
        log("host close");
        host_ = false;
      } else {
        log("admin " + hex(c));
      }
      return;
    case 0x01:
      log("sidetone " + std::to_string(c[1]));
      return;
    case 0x02:
      log("speed " + std::to_string(c[1]));
      return;
    case 0x04:
      log("ptt " + std::to_string(c[1]) + " " + std::to_string(c[2]));
      return;
    case 0x05:
      log("pot " + std::to_string(c[1]) + " " + std::to_string(c[2]));
      return;
    case 0x0A:
      log("clear");
      // busy_ stays on, so a character under way runs its time and key() ends it.
      buffer_.clear();
      status();
      return;
    case 0x15:
      write(std::string(1, static_cast<char>(lastStatus_)));
      return;
    default:
      log("command " + hex(c));
  }
}

// Takes at most one character per call. With charMs 60 and "AB" arriving at 0, A is taken at about
// 60, B at 120, and busy_ drops at 180.
void Emulator::key() {
  auto now = Clock::now();
  // Checked before the nextKey return, so a break-in can end while a character is still being
  // keyed.
  if (breakIn_ && now >= timing_->breakInEnd) {
    breakIn_ = false;
    status();
  }
  if (now < timing_->nextKey) return;
  if (buffer_.empty()) {
    if (busy_) {
      busy_ = false;
      status();
    }
    return;
  }
  {
    std::lock_guard lock(mutex_);
    keyed_ += buffer_.front();
  }
  buffer_.erase(0, 1);
  busy_ = true;
  timing_->nextKey = now + std::chrono::milliseconds(options_.charMs);
  status();
}

// Sent as the device sends it: only in host mode, and only when it changed.
void Emulator::status() {
  // Raised at two thirds of the buffer, let go below one third.
  if (buffer_.size() > kBuffer * 2 / 3) xoff_ = true;
  // With 128 bytes, xoff_ goes up at 86 and down at 41; from 42 to 85 it stays as it was, so it
  // doesn't flicker around one level.
  if (buffer_.size() < kBuffer / 3) xoff_ = false;
  bool xoff = xoff_ || forcedXoff_;
  // Busy with XOFF up gives C0 + 4 + 1 = C5.
  std::uint8_t s = static_cast<std::uint8_t>(0xC0 | (busy_ ? 4 : 0) | (breakIn_ ? 2 : 0) | (xoff ? 1 : 0));
  if (!host_ || s == lastStatus_) return;
  lastStatus_ = s;
  write(std::string(1, static_cast<char>(s)));
}

void Emulator::write(const std::string& bytes) {
  if (master_ >= 0) (void)!::write(master_, bytes.data(), bytes.size());
}

// Takes mutex_, so never call it with the lock held.
void Emulator::log(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(line);
  }
  if (options_.logFile.empty()) return;
  if (FILE* f = std::fopen(options_.logFile.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void Emulator::breakIn() {
  post([this] {
    log("break-in");
    buffer_.clear();
    breakIn_ = true;
    timing_->breakInEnd = Clock::now() + std::chrono::milliseconds(300);
    status();
  });
}

void Emulator::holdXoff(bool on) {
  post([this, on] {
    log(on ? "xoff held" : "xoff let go");
    forcedXoff_ = on;
    status();
  });
}

void Emulator::turnPot(int value) {
  post([this, value] {
    log("pot turned " + std::to_string(value));
    // The mask keeps the top bits at 10, apart from a status byte's 11: value 10 goes out as 8A.
    write(std::string(1, static_cast<char>(0x80 | (value & 0x3F))));
  });
}

void Emulator::sendRaw(const std::string& bytes) {
  post([this, bytes] { write(bytes); });
}

void Emulator::answerOpen(bool on) {
  post([this, on] { answer_ = on; });
}

void Emulator::vanish() {
  post([this] {
    log("vanish");
    closePty();
    host_ = false;
    buffer_.clear();
    busy_ = false;
    command_.clear();
  });
}

// Blocks the caller until the device's thread has finished the search, so calling it from a posted
// function would deadlock.
bool Emulator::comeBack(int timeoutMs) {
  // Shared because std::function needs a copyable callable and a promise can only be moved.
  auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> result = done->get_future();
  post([this, timeoutMs, done] {
    std::string wanted = path();
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The lowest free number comes first: hold the others until ours is free.
    std::vector<int> held;
    bool found = false;
    while (!found && Clock::now() < end) {
      char name[128] = {};
      int master = -1, slave = -1;
      if (openpty(&master, &slave, name, nullptr, nullptr) != 0) break;
      // The open master alone keeps the number taken.
      close(slave);
      if (wanted == name) {
        close(master);
        found = true;
      } else {
        held.push_back(master);
        // Too many held without a match: release them all, pause, and search again until the time
        // is up.
        if (held.size() >= 64) {
          for (int fd : held) close(fd);
          held.clear();
          usleep(50'000);
        }
      }
    }
    if (found) {
      // Ours was free a moment ago; the lowest free again is it.
      openPty();
      // Another process may have taken the number in between, so the name is checked again.
      found = path() == wanted;
      if (!found) closePty();
    }
    // Only now: released earlier, a lower number would have gone to openPty(). With 3 and 4 held,
    // it gets 5.
    for (int fd : held) close(fd);
    if (!found) {
      std::lock_guard lock(mutex_);
      // openPty() may have stored another name; the old one is put back so a later try looks for
      // the same path.
      path_ = wanted;
    }
    log(found ? "back" : "not back");
    done->set_value(found);
  });
  return result.get();
}

std::vector<std::string> Emulator::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::string Emulator::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::string Emulator::keyed() const {
  std::lock_guard lock(mutex_);
  return keyed_;
}

bool Emulator::hostMode() const { return host_; }

std::size_t Emulator::mostBuffered() const { return most_; }

}  // namespace wkemu
