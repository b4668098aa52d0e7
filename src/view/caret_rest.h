// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace view {

// A caret that blinks on and on repaints its box twice a second, and the X
// server with it, for as long as the operator sits at the radio. After a
// while without a key or a click it stays lit, as GTK desktops do; the next
// key or click sets it blinking again. A desktop that blinks not at all is
// left as it is.
class CaretRest : public QObject {
 public:
  // GTK's default blink timeout.
  static constexpr std::chrono::milliseconds kRestAfter{10000};

  explicit CaretRest(std::chrono::milliseconds after = kRestAfter);
  ~CaretRest() override;

  bool resting() const { return resting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void rest();

  int flashTime_;
  bool resting_ = false;
  QTimer timer_;
};

}  // namespace view
