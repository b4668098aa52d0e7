// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/caret_rest.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>

namespace view {

// Stops the caret's blinking by setting the application-wide flash time to 0 once a single-shot
// timer runs out, and puts back the time read here at the next input. A filter on the application
// sees that input and restarts the timer. If the flash time is 0 or less, neither is set up.
CaretRest::CaretRest(std::chrono::milliseconds after) : flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
  if (flashTime_ <= 0) return;
  timer_.setSingleShot(true);
  timer_.setInterval(after);
  connect(&timer_, &QTimer::timeout, this, &CaretRest::rest);
  qApp->installEventFilter(this);
  timer_.start();
}

CaretRest::~CaretRest() {
  if (flashTime_ <= 0) return;
  qApp->removeEventFilter(this);
  if (resting_) QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
}

void CaretRest::rest() {
  resting_ = true;
  // Line edits and text edits follow the hint at once: the caret stays lit.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
}

bool CaretRest::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
      if (resting_) {
        resting_ = false;
        // Only on leaving rest, so ordinary typing merely restarts the timer.
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
      }
      timer_.start();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, e);
}

}  // namespace view
