// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Winkeyer as its protocol describes it, on a pseudo-terminal: the test's
// device for the serial link. It answers host open with its revision, keys
// its buffer a character at a time, raises XOFF when the buffer fills, tells
// a paddle break-in and the speed pot, and can vanish and come back on the
// same path. What the host did goes to a log, one line an event.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wkemu {

struct Options {
  int revision = 31;
  int charMs = 60;  // time to key one character
  std::string logFile;  // each event also appended here, when set
};

class Emulator {
 public:
  explicit Emulator(Options options = {});
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // The device's path, as /dev/pts/N.
  std::string path() const;

  // The operator's and the wire's doings, done on the device's thread.
  void breakIn();                // a paddle touch: buffer cleared, break-in status
  void holdXoff(bool on);        // XOFF held up (or let go) whatever the buffer
  void turnPot(int value);       // the pot at 0..31
  void sendRaw(const std::string& bytes);
  void answerOpen(bool on);      // a device that never answers host open
  void vanish();                 // unplugged: the pty closed
  bool comeBack(int timeoutMs);  // plugged in again on the same path

  std::vector<std::string> events() const;
  // The text the host put into the buffer, and what has been keyed of it.
  std::string received() const;
  std::string keyed() const;
  bool hostMode() const;
  // The number of bytes in the buffer at its fullest; never above 128.
  std::size_t mostBuffered() const;

  static constexpr std::size_t kBuffer = 128;

 private:
  void run();
  void post(std::function<void()> f);
  void openPty();
  void closePty();
  void receive(std::uint8_t byte);
  void command(const std::vector<std::uint8_t>& c);
  void key();
  void status();
  void write(const std::string& bytes);
  void log(const std::string& line);

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::string received_, keyed_, path_;
  std::deque<std::function<void()>> posted_;
  int wake_[2] = {-1, -1};
  int master_ = -1, slave_ = -1;
  // Owned by the thread.
  std::vector<std::uint8_t> command_;
  std::string buffer_;
  std::atomic<bool> host_{false};
  bool answer_ = true;
  bool forcedXoff_ = false;
  bool xoff_ = false, busy_ = false, breakIn_ = false;
  std::uint8_t lastStatus_ = 0xC0;
  std::atomic<std::size_t> most_{0};
  struct Timing;
  std::unique_ptr<Timing> timing_;
  std::string textRun_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace wkemu
