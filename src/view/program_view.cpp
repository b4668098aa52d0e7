#include "view/program_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "resources/embedded.h"
#include "toolkit/application.h"
#include "view/jpeg.h"
#include "view/widgets.h"

namespace view {

namespace {

// The form's size includes its frame; the client area is what is left.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 27;

QPixmap picture(const std::string& name) {
  QImage image = decodeJpeg(name == "editor" ? res::editor_jpg() : res::station_jpg());
  return QPixmap::fromImage(image);
}

QWidget* makeWidget(ProgramView& view, tk::Control& c, QWidget* parent) {
  QWidget* w = nullptr;
  switch (c.kind()) {
    case tk::Kind::Label: {
      auto* label = new QLabel(parent);
      label->setAutoFillBackground(true);
      w = label;
      break;
    }
    case tk::Kind::Image: {
      auto* image = new QLabel(parent);
      image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      image->setPixmap(picture(static_cast<tk::Image&>(c).picture));
      w = image;
      break;
    }
    case tk::Kind::Edit:
      w = new EditBox(view, static_cast<tk::Edit&>(c), parent);
      break;
    case tk::Kind::Memo:
      w = new MemoBox(view, static_cast<tk::Memo&>(c), parent);
      break;
    case tk::Kind::ListBox:
      w = new ListBoxWidget(view, static_cast<tk::ListBox&>(c), parent);
      break;
    case tk::Kind::Button:
      w = new ButtonWidget(view, static_cast<tk::Button&>(c), parent);
      break;
  }
  w->setObjectName(QString::fromStdString(c.name()));
  w->setFont(fontOf(c.font));
  int width = c.geometry.width, height = c.geometry.height;
  if (c.kind() == tk::Kind::Label) {
    // Labels size themselves to their caption.
    auto* label = static_cast<QLabel*>(w);
    label->setText(toQt(static_cast<tk::Label&>(c).caption));
    width = std::max(width, label->sizeHint().width());
    height = std::max(height, label->sizeHint().height());
  }
  w->setGeometry(c.geometry.left, c.geometry.top, width, height);
  w->setFocusPolicy(c.kind() == tk::Kind::Label || c.kind() == tk::Kind::Image ? Qt::NoFocus : Qt::ClickFocus);
  return w;
}

}  // namespace

FormWindow::FormWindow(ProgramView& view, tk::Form& form)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), view_(view), form_(form) {
  setObjectName(QString::fromStdString(form.name()));
  setWindowTitle(toQt(form.caption));
  setFont(fontOf(form.font));
  move(form.geometry.left, form.geometry.top);
  resize(form.geometry.width - kFrameWidth, form.geometry.height - kFrameHeight);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, colorOf(form.color, pal));
  setPalette(pal);
  setAutoFillBackground(true);
  for (auto& c : form.controls()) widgets_.insert(c.get(), makeWidget(view, *c, this));
}

void FormWindow::sync() {
  if (!form_.visible()) {
    hide();
    return;
  }
  for (auto it = widgets_.begin(); it != widgets_.end(); ++it) {
    const tk::Control& c = *it.key();
    QWidget* w = it.value();
    w->setVisible(c.visible());
    // Hidden boxes are never seen; the journal text can be megabytes.
    if (!c.visible()) continue;
    if (auto* e = dynamic_cast<EditBox*>(w)) e->sync();
    else if (auto* m = dynamic_cast<MemoBox*>(w)) m->sync();
    else if (auto* l = dynamic_cast<ListBoxWidget*>(w)) l->sync();
    else if (auto* b = dynamic_cast<ButtonWidget*>(w)) b->sync();
    else if (c.kind() == tk::Kind::Label) {
      auto* label = static_cast<QLabel*>(w);
      label->setText(toQt(static_cast<const tk::Label&>(c).caption));
      QPalette pal = label->palette();
      pal.setColor(QPalette::Window, colorOf(c.color, pal));
      label->setPalette(pal);
    }
    if (c.kind() == tk::Kind::Edit || c.kind() == tk::Kind::Memo) {
      QPalette pal = w->palette();
      if (c.color.role == tk::Color::Rgb) pal.setColor(QPalette::Base, colorOf(c.color, pal));
      w->setPalette(pal);
    }
  }
  show();
}

bool FormWindow::event(QEvent* e) {
  // The operator brought this window to the front; windows the view
  // activates itself are the model's active form already.
  if (e->type() == QEvent::WindowActivate && !view_.syncing() && view_.app().activeForm() != &form_ &&
      !QApplication::activeModalWidget() && form_.visible()) {
    view_.app().activateByUser(form_);
  }
  return QWidget::event(e);
}

bool FormWindow::focusNextPrevChild(bool next) {
  // Tab follows the model's tab order, which runs the entry handlers. Qt also
  // asks here when the view hides the focused widget; the model has already
  // decided where the focus goes then.
  if (!view_.syncing()) view_.app().tab(!next);
  return true;
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The model decides what a close does; it hides or ends on its own.
  e->ignore();
  if (!view_.syncing()) view_.app().closeRequest(form_);
}

ProgramView::ProgramView(Program& program) : program_(program) {
  for (tk::Form* f : program.app.forms()) {
    auto* w = new FormWindow(*this, *f);
    windows_.push_back(w);
    for (auto& t : f->timers()) {
      auto* timer = new QTimer(this);
      tk::Timer* model = t.get();
      connect(timer, &QTimer::timeout, this, [this, model] { app().tick(*model); });
      timers_[model] = timer;
    }
  }
  program.app.onChange = [this] { sync(); };
  sync();
}

ProgramView::~ProgramView() {
  program_.app.onChange = nullptr;
  for (FormWindow* w : windows_) delete w;
}

FormWindow* ProgramView::window(const tk::Form* form) const {
  for (FormWindow* w : windows_)
    if (&w->form() == form) return w;
  return nullptr;
}

QWidget* ProgramView::widget(const tk::Control* control) const {
  FormWindow* w = window(&control->form());
  return w ? w->widget(control) : nullptr;
}

QWidget* ProgramView::activeWindow() const { return window(program_.app.activeForm()); }

void ProgramView::syncTimers() {
  for (auto& [model, timer] : timers_) {
    // Restarting a running timer would delay its next tick.
    if (timer->interval() != model->interval) timer->setInterval(model->interval);
    if (model->enabled != timer->isActive()) {
      if (model->enabled)
        timer->start();
      else
        timer->stop();
    }
  }
}

void ProgramView::sync() {
  ++syncing_;
  for (FormWindow* w : windows_) w->sync();
  syncTimers();
  FormWindow* active = window(app().activeForm());
  if (active && !QApplication::activeModalWidget()) {
    if (!active->isActiveWindow()) {
      active->raise();
      active->activateWindow();
    }
    if (tk::Control* c = app().focused()) {
      QWidget* w = widget(c);
      if (w && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
    }
  }
  --syncing_;
  if (app().terminated() && !quitting_) {
    quitting_ = true;
    // Termination takes effect once the running handler is back in the loop.
    // Not quit(): it would ask every window to close, and the windows refuse.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  }
}

}  // namespace view
