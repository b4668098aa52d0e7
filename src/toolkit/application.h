// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application: forms, the active form, the focus, and the entry points
// through which the event loop (the Qt view, or a test) drives the model.
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/files.h"
#include "toolkit/form.h"
#include "toolkit/services.h"

namespace tk {

struct Services {
  Dialogs& dialogs;
  Clock& clock;
  FileSystem& files;
  Platform& platform;
};

class Application {
 public:
  explicit Application(Services services);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Dialogs& dialogs() { return services_.dialogs; }
  Clock& clock() { return services_.clock; }
  FileSystem& files() { return services_.files; }
  Platform& platform() { return services_.platform; }

  // The executable's name: caption of the program's own message boxes.
  const Text& title() const { return title_; }

  // Forms in creation order; the first one is the main form.
  const std::vector<Form*>& forms() const { return forms_; }
  Form* mainForm() const { return forms_.empty() ? nullptr : forms_.front(); }
  Form* activeForm() const { return activeForm_; }
  Control* focused() const { return focused_; }
  bool terminated() const { return terminated_; }

  // ---- Entry points of the event loop. Each is one event: an error that
  // escapes a handler is shown in the error box and the loop goes on.
  // A character typed into box (the box that had the focus).
  void keyPress(Control& box, char ch);
  void click(Button& b);
  // Focus moved by the operator: Tab, Shift+Tab or a mouse click.
  void tab(bool backwards = false);
  void focusByUser(Control& c, bool byMouse);
  // The operator brought another of the program's windows to the front.
  void activateByUser(Form& f);
  void selectItem(ListBox& list, int index);
  // The operator clicked a check box on or off.
  void check(CheckBox& box, bool on);
  // A function key pressed in form f; true when a handler took it.
  bool functionKey(Form& f, int n);
  // Esc pressed in form f; true when a handler took it.
  bool escapeKey(Form& f);
  void tick(Timer& t);
  // Window-manager close request.
  void closeRequest(Form& f);
  // Anything else the operator does that the view hands to the program as a
  // whole (a key or a double-click on a window of its own).
  void run(const std::function<void()>& fn);

  // ---- Used by handlers (errors reach the caller).
  void showMessage(const Text& text);            // custom kind
  void messageDlg(const Text& text, MsgKind kind);
  bool askYesNo(const Text& text);
  void setFocus(Control& c, bool byMouse = false);
  void activate(Form& f);

  // The error box, with a full stop added after a last character above '.'.
  void reportError(const std::string& message);

  // What handlers changed since the view last asked.
  struct Changes {
    std::vector<std::pair<Control*, unsigned>> controls;
    std::vector<std::pair<Form*, unsigned>> forms;
    bool activeForm = false;
    bool focus = false;
    bool empty() const { return controls.empty() && forms.empty() && !activeForm && !focus; }
  };
  // Hands over the changes and forgets them.
  Changes takeChanges();

  // Called after each event and before each message box, so a view can
  // push what changed.
  std::function<void()> onChange;

 private:
  friend class Form;
  friend class Control;
  void addForm(Form& f);
  void formShown(Form& f);
  void formHidden(Form& f);
  void closeForm(Form& f);
  void controlHidden(Control& c);
  void controlChanged(Control& c) { changes_.controls.emplace_back(&c, 0); }
  void formChanged(Form& f) { changes_.forms.emplace_back(&f, 0); }
  void setActiveForm(Form* f);
  void setFocused(Control* c);
  template <class F>
  void event(F&& fn);
  void changed();

  Services services_;
  Text title_;
  std::vector<Form*> forms_;
  std::vector<Form*> zOrder_;  // front first
  Form* activeForm_ = nullptr;
  Control* focused_ = nullptr;
  bool terminated_ = false;
  Changes changes_;
};

// Steps that must all run even when one of them fails: their errors are
// kept and shown in the error box once the last step is done.
class LaterErrors {
 public:
  explicit LaterErrors(Application& app) : app_(app) {}
  template <class F>
  void run(F&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      messages_.emplace_back(e.what());
    }
  }
  void report() {
    for (const std::string& m : std::exchange(messages_, {})) app_.reportError(m);
  }

 private:
  Application& app_;
  std::vector<std::string> messages_;
};

}  // namespace tk
