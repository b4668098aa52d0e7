// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/form.h"

#include <algorithm>

#include "toolkit/application.h"

namespace tk {

// Holds a form's state and reports it to the Application, with which the constructor registers the
// form. Setters return early when nothing changes; otherwise they store the new value, then call
// touch to record it.
Form::Form(Application& app, std::string name) : app_(app), name_(std::move(name)) { app_.addForm(*this); }

void Form::touch(unsigned what) {
  // Tested before the bits are added: only the first change since changes_ was 0 is announced,
  // later ones just join the mask.
  if (changes_ == 0) app_.formChanged(*this);
  changes_ |= what;
}

void Form::setCaption(const Text& t) {
  if (caption_ == t) return;
  caption_ = t;
  touch(kCaptionChanged);
}

void Form::show() {
  if (!visible_) {
    visible_ = true;
    touch(kVisibleChanged);
    app_.formShown(*this);
  } else {
    app_.activate(*this);
  }
}

void Form::showInactive() {
  if (visible_) return;
  visible_ = true;
  touch(kVisibleChanged);
}

void Form::hide() {
  if (!visible_) return;
  visible_ = false;
  touch(kVisibleChanged);
  app_.formHidden(*this);
}

void Form::close() { app_.closeForm(*this); }

void Form::setFocus() { app_.activate(*this); }

Control* Form::find(const std::string& name) const {
  for (auto& c : controls_)
    if (c->name() == name) return c.get();
  return nullptr;
}

std::vector<Control*> Form::tabOrder() const {
  std::vector<Control*> order;
  for (auto& c : controls_)
    if (c->tabOrder >= 0 && c->visible() && c->enabled()) order.push_back(c.get());
  // Stable, so controls sharing a tabOrder keep the order they were added in.
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->tabOrder < b->tabOrder; });
  return order;
}

Timer& Form::addTimer(std::string name) {
  timers_.push_back(std::make_unique<Timer>(*this, std::move(name)));
  // The vector holds pointers, so this reference survives later additions.
  return *timers_.back();
}

}  // namespace tk
