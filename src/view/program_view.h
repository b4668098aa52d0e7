// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt windows over the widget model. The model decides; after each event the
// view pushes only what handlers changed and turns the operator's input into
// model events. A widget's own edits reach the model once and are never
// echoed back.
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "app/program.h"

class QKeyEvent;
class QTimer;

namespace view {

class FormWindow;
class LogTable;
class BandMapTable;

// The program's icon.
QIcon programIcon();
// Gives the program's icon to the application, and so to every window, once
// the first window has shown what it holds: the icon's pixels are inflated
// and go to the X server after the window's first frame, not before. Then
// runs `then`, if given.
void iconAfterFirstFrame(std::function<void()> then = {});

class ProgramView : public QObject {
 public:
  explicit ProgramView(Program& program);
  ~ProgramView() override;

  Program& program() { return program_; }
  tk::Application& app() { return program_.app; }
  // Pushes what the model changed since the last push.
  void sync();
  bool syncing() const { return syncing_ > 0; }
  // A form's window, made when first asked for: at start only the
  // windows shown then are made, the others when they first show.
  FormWindow* window(const tk::Form* form) const;
  // The log window's table (F11).
  LogTable* logTable() const;
  // The band map's table (F10).
  BandMapTable* bandMapTable() const;
  QWidget* widget(const tk::Control* control) const;
  // The window a message box belongs to.
  QWidget* activeWindow() const;
  // The operator answered one of the program's message boxes: the keyboard
  // goes back to the window it belongs to.
  void messageBoxClosed();
  // Keys that type no character, offered before the focused widget and the
  // form's own function keys see them; true when taken, and then the model
  // never sees them.
  std::function<bool(tk::Form&, const QKeyEvent&)> onCommandKey;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void push(tk::Control& c, unsigned what);
  // What waited while the form was hidden, as it is shown.
  void pushDeferred(const tk::Form& form);
  void pushFocus();
  void syncTimers();
  // The form's window when it was made already.
  FormWindow* made(const tk::Form* form) const;
  FormWindow* make(tk::Form& form) const;
  // The window of `form` without its controls, and then its controls with
  // all they show.
  FormWindow* makeWindow(tk::Form& form) const;
  void fill(FormWindow& w) const;
  Program& program_;
  mutable std::vector<FormWindow*> windows_;
  mutable LogTable* logTable_ = nullptr;
  mutable BandMapTable* bandMapTable_ = nullptr;
  // One system timer per interval, ticking every model timer of that
  // interval that is on: the QSO window's clock and the tour window's wake
  // the program and the X server once a second together, not twice.
  std::map<int, QTimer*> beats_;
  void beat(int interval);
  template <class F>
  void eachTimer(F&& f);
  // Changes of hidden controls, and of controls of hidden forms, wait until
  // they are shown: nobody sees them, the journal box holds the whole
  // journal, and the editor's window closes with the whole report in it.
  QHash<const tk::Control*, unsigned> deferred_;
  // Activation and focus wait while a message box is open.
  bool activePending_ = true;
  bool focusPending_ = true;
  int syncing_ = 0;
  bool quitting_ = false;
};

// One top-level window per form.
class FormWindow : public QWidget {
 public:
  // The window alone; its controls come with addControls.
  FormWindow(ProgramView& view, tk::Form& form);
  void addControls();
  tk::Form& form() const { return form_; }
  QWidget* widget(const tk::Control* c) const { return widgets_.value(c); }

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The window's frame: the one the window manager drew, or before it has
  // one the allowance the form was drawn with.
  QRect frame() const;
  QRect availableArea() const;
  // Moves the window, frame and all, into its screen's available area.
  void keepOnScreen();
  // Puts the window below `other`, moving `other` up as far as needed and
  // the area allows, else to its right or left, so that neither covers the
  // other; left where it is when nothing fits.
  void placeBeside(FormWindow& other);
  // Pictures are decoded when their window first shows: a window never
  // opened costs nothing.
  void showPictures();
  ProgramView& view_;
  tk::Form& form_;
  QHash<const tk::Control*, QWidget*> widgets_;
  bool picturesShown_ = false;
};

}  // namespace view
