// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include <algorithm>
#include <exception>

namespace tk {

// Runs the event side of the toolkit: the entry points wrap their work in event(), which shows an
// escaping std::exception in the error box and then lets the view push what changed. activeForm_,
// focused_ and zOrder_ are the shared state, moved by setFocus and activate, which call each
// other. Handlers run in the middle of these moves and may move the focus themselves, so the state
// is checked again after them. The title is the part of the executable's path after the last
// slash.
Application::Application(Services services) : services_(services) {
  Text path = services_.platform.executablePath().text();
  size_t slash = path.rfind('/');
  title_ = slash == Text::npos ? path : path.substr(slash + 1);
}

template <class F>
void Application::event(F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    reportError(e.what());
  }
  changed();
}

void Application::changed() {
  if (onChange) onChange();
}

// Controls and forms are queued with 0 at their first change; the real bits are collected here.
// Setting those bits back to 0 is what lets the next change queue the object again.
Application::Changes Application::takeChanges() {
  Changes taken = std::move(changes_);
  // The move empties the vectors, but the two flags are merely copied and have to be cleared.
  changes_ = {};
  for (auto& [control, what] : taken.controls) {
    what = control->changes_;
    control->changes_ = 0;
  }
  for (auto& [form, what] : taken.forms) {
    what = form->changes_;
    form->changes_ = 0;
  }
  return taken;
}

void Application::setActiveForm(Form* f) {
  if (activeForm_ == f) return;
  activeForm_ = f;
  changes_.activeForm = true;
}

void Application::setFocused(Control* c) {
  if (focused_ == c) return;
  focused_ = c;
  changes_.focus = true;
}

void Application::reportError(const std::string& message) {
  Text text = message;
  // "Disk full" gets a full stop, while "Stop!" does not, as '!' sorts below '.'. The cast makes
  // characters from 128 up count as above it.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  changed();
  services_.dialogs.show(text, MsgKind::Error, title_);
}

void Application::showMessage(const Text& text) { messageDlg(text, MsgKind::Custom); }

void Application::messageDlg(const Text& text, MsgKind kind) {
  changed();
  services_.dialogs.show(text, kind, kind == MsgKind::Information ? Text("Information") : title_);
}

bool Application::askYesNo(const Text& text) {
  changed();
  return services_.dialogs.ask(text, title_);
}

// The handler gets ch by reference: it may replace the character, or set it to 0 to swallow it.
// Delivery goes to box even if the handler has moved the focus elsewhere.
void Application::keyPress(Control& box, char ch) {
  event([&] {
    if (box.onKeyPress) {
      try {
        box.onKeyPress(ch);
      } catch (const std::exception& e) {
        // A failed handler drops the character.
        reportError(e.what());
        return;
      }
    }
    if (ch != 0) box.deliver(ch);
  });
}

void Application::click(Button& b) {
  event([&] { b.click(); });
}

void Application::tab(bool backwards) {
  event([&] {
    if (!activeForm_) return;
    std::vector<Control*> order = activeForm_->tabOrder();
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), focused_);
    size_t n = order.size();
    // Adding n - 1 steps back without going below zero in unsigned arithmetic: of 4 controls,
    // index 0 gives 3 and index 1 gives 0. A focus outside the order starts at the first control,
    // or at the last when going backwards.
    size_t i = it == order.end() ? (backwards ? n - 1 : 0)
                                 : (static_cast<size_t>(it - order.begin()) + (backwards ? n - 1 : 1)) % n;
    setFocus(*order[i]);
  });
}

void Application::focusByUser(Control& c, bool byMouse) {
  event([&] { setFocus(c, byMouse); });
}

void Application::activateByUser(Form& f) {
  event([&] {
    if (f.visible()) activate(f);
  });
}

void Application::selectItem(ListBox& list, int index) {
  event([&] {
    // -1 is allowed and clears the selection. Choosing the current item again does not call
    // onSelect.
    if (index < -1 || index >= static_cast<int>(list.items().size()) || index == list.itemIndex()) return;
    list.setItemIndex(index);
    if (list.onSelect) list.onSelect();
  });
}

void Application::check(CheckBox& box, bool on) {
  event([&] { box.setChecked(on); });
}

bool Application::escapeKey(Form& f) {
  bool taken = false;
  event([&] { taken = f.onEscape && f.onEscape(); });
  return taken;
}

bool Application::functionKey(Form& f, int n) {
  bool taken = false;
  event([&] { taken = f.onFunctionKey && f.onFunctionKey(n); });
  return taken;
}

void Application::tick(Timer& t) {
  event([&] {
    if (t.enabled && t.onTimer) t.onTimer();
  });
}

void Application::run(const std::function<void()>& fn) { event(fn); }

void Application::closeRequest(Form& f) {
  event([&] { f.close(); });
}

void Application::setFocus(Control& c, bool byMouse) {
  Form& f = c.form();
  if (!c.visible() || !c.enabled() || !f.visible() || c.kind() == Kind::Label || c.kind() == Kind::Image) return;
  if (activeForm_ != &f) {
    activate(f);
    // Activation runs handlers that may hide the control or bring up another form.
    if (!c.visible() || !f.visible() || activeForm_ != &f) return;
  }
  if (focused_ == &c) return;
  Control* old = focused_;
  setFocused(&c);
  f.activeControl_ = &c;
  // The old control's onExit runs when focused_ already names the new one; if it moves the focus
  // on, the rest is skipped.
  if (old && old->onExit) old->onExit();
  if (focused_ != &c) return;
  // Entering by keyboard selects the whole text, so typing replaces it; a mouse click does not
  // select.
  if (!byMouse && (c.kind() == Kind::Edit || c.kind() == Kind::Memo)) static_cast<Edit&>(c).selectAll();
  if (c.onEnter) c.onEnter();
}

void Application::activate(Form& f) {
  if (activeForm_ == &f || !f.visible() || f.neverActive) return;
  // The form becomes active before a control is focused, or setFocus below would activate it
  // again. Clearing the focus means that the control left behind in the other form gets no onExit.
  setActiveForm(&f);
  setFocused(nullptr);
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &f), zOrder_.end());
  zOrder_.insert(zOrder_.begin(), &f);
  // The focus comes back to where it was in this form, without entry
  // handlers; a form entered for the first time focuses its first control.
  Control* last = f.activeControl_;
  if (last && last->visible()) {
    setFocused(last);
  } else {
    std::vector<Control*> order = f.tabOrder();
    if (!order.empty()) setFocus(*order.front());
  }
  if (activeForm_ == &f && f.onActivate) f.onActivate();
}

void Application::addForm(Form& f) { forms_.push_back(&f); }

void Application::formShown(Form& f) { activate(f); }

void Application::formHidden(Form& f) {
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &f), zOrder_.end());
  if (activeForm_ != &f) return;
  setActiveForm(nullptr);
  setFocused(nullptr);
  // After termination was requested the remaining windows just go away.
  if (terminated_) return;
  for (Form* next : zOrder_)
    if (next->visible()) {
      // activate reorders zOrder_, so the loop must not go on after it.
      activate(*next);
      return;
    }
}

// Closing the main form only asks for termination and does not hide it; other forms are hidden.
void Application::closeForm(Form& f) {
  if (f.onClose) f.onClose();
  if (&f == mainForm())
    terminated_ = true;
  else
    f.hide();
}

// Also called for a disabled control. Forgetting it as activeControl_ makes the next activation
// fall back to the tab order.
void Application::controlHidden(Control& c) {
  if (focused_ == &c) setFocused(nullptr);
  if (c.form().activeControl_ == &c) c.form().activeControl_ = nullptr;
}

}  // namespace tk
