// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls.h"

namespace tk {

class Form {
 public:
  Form(Application& app, std::string name);
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& app() const { return app_; }
  const std::string& name() const { return name_; }

  const Text& caption() const { return caption_; }
  void setCaption(const Text& t);
  Rect geometry;
  Font font;
  Color color;

  bool visible() const { return visible_; }
  // Showing makes the form the active one at once; hiding the active form
  // activates the next visible form.
  void show();
  // Shows the form without making it active: the focus stays where it is.
  // Hiding another form never activates it.
  void showInactive();
  void hide();
  // Runs the close handler; the main form then requests termination, any
  // other form is hidden.
  void close();
  // Makes this the active form (when visible).
  void setFocus();

  std::function<void()> onActivate;
  std::function<void()> onClose;
  // A key that types no character (n = 12 for F12) pressed in this form;
  // true when the form took it.
  std::function<bool(int n)> onFunctionKey;
  // Esc pressed in this form; true when the form took it.
  std::function<bool()> onEscape;
  // A tool window: never the active form, so a click into it leaves the
  // keyboard where it was.
  bool neverActive = false;
  // Placed inside the screen's available area whenever shown, frame and
  // title bar included; the position drawn is kept where it fits.
  bool keepOnScreen = true;
  // Shown beside this window and never over it: where the screen has no room
  // for both at their places, that window moves up first, keeping its left
  // edge.
  Form* beside = nullptr;

  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  const std::vector<std::unique_ptr<Timer>>& timers() const { return timers_; }
  Control* find(const std::string& name) const;
  // Control that had the focus when the form was last active.
  Control* activeControl() const { return activeControl_; }
  // Focusable controls in tab order.
  std::vector<Control*> tabOrder() const;

 protected:
  template <class T>
  T& add(std::string name) {
    auto c = std::make_unique<T>(*this, std::move(name));
    T& ref = *c;
    controls_.push_back(std::move(c));
    return ref;
  }
  Timer& addTimer(std::string name);

 private:
  friend class Application;
  friend class Control;
  Application& app_;
  std::string name_;
  void touch(unsigned what);
  Text caption_;
  bool visible_ = false;
  unsigned changes_ = 0;
  Control* activeControl_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::unique_ptr<Timer>> timers_;
};

}  // namespace tk
