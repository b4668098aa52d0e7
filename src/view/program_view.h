#pragma once
// Qt windows over the widget model. The model decides; the view mirrors it
// after every event and turns the operator's input into model events.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "app/program.h"

class QTimer;

namespace view {

class FormWindow;

class ProgramView : public QObject {
 public:
  explicit ProgramView(Program& program);
  ~ProgramView() override;

  Program& program() { return program_; }
  tk::Application& app() { return program_.app; }
  // Copies the model into the widgets.
  void sync();
  bool syncing() const { return syncing_ > 0; }
  FormWindow* window(const tk::Form* form) const;
  QWidget* widget(const tk::Control* control) const;
  // The window a message box belongs to.
  QWidget* activeWindow() const;

 private:
  void syncTimers();
  Program& program_;
  std::vector<FormWindow*> windows_;
  std::map<const tk::Timer*, QTimer*> timers_;
  int syncing_ = 0;
  bool quitting_ = false;
};

// One top-level window per form.
class FormWindow : public QWidget {
 public:
  FormWindow(ProgramView& view, tk::Form& form);
  tk::Form& form() const { return form_; }
  QWidget* widget(const tk::Control* c) const { return widgets_.value(c); }
  void sync();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  ProgramView& view_;
  tk::Form& form_;
  QHash<const tk::Control*, QWidget*> widgets_;
};

}  // namespace view
