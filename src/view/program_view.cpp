// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/program_view.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "resources/embedded.h"
#include "cluster/band_map.h"
#include "logtable/log_window.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"
#include "view/band_map_view.h"
#include "view/jpeg.h"
#include "view/log_table.h"
#include "view/pixels.h"
#include "view/widgets.h"
#include "view/x11_window.h"

namespace view {

namespace {

// The form's size includes its frame; the client area is what is left.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 27;
// Below this a window placed under another would show too little to use.
constexpr int kLeastBesideHeight = 120;

QPixmap picture(const std::string& name) {
  // The station window's, shown at start, as the build decoded it; the
  // editor's when the editor first shows.
  QImage image = name == "editor" ? decodeJpeg(res::editor_jpg()) : builtPixels(res::station_pixels());
  return QPixmap::fromImage(image);
}

QWidget* makeWidget(ProgramView& view, tk::Control& c, QWidget* parent) {
  QWidget* w = nullptr;
  switch (c.kind()) {
    case tk::Kind::Label: {
      auto* label = new QLabel(parent);
      label->setAutoFillBackground(true);
      setColors(label, QPalette::Window, QPalette::WindowText, c.color);
      w = label;
      break;
    }
    case tk::Kind::Image: {
      auto* image = new QLabel(parent);
      image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    case tk::Kind::CheckBox:
      w = new CheckBoxWidget(view, static_cast<tk::CheckBox&>(c), parent);
      break;
  }
  if ((c.kind() == tk::Kind::Edit || c.kind() == tk::Kind::Memo) && c.color.role == tk::Color::Rgb)
    setColors(w, QPalette::Base, QPalette::Text, c.color);
  w->setObjectName(QString::fromStdString(c.name()));
  if (!c.hint.empty()) w->setToolTip(QString::fromStdString(c.hint));
  w->setEnabled(c.enabled());
  w->setFont(fontOf(c.font));
  int width = c.geometry.width, height = c.geometry.height;
  if (c.kind() == tk::Kind::Label) {
    // Labels size themselves to their caption.
    auto* label = static_cast<QLabel*>(w);
    label->setText(toQt(static_cast<tk::Label&>(c).caption()));
    width = std::max(width, label->sizeHint().width());
    height = std::max(height, label->sizeHint().height());
  }
  w->setGeometry(c.geometry.left, c.geometry.top, width, height);
  // A control that is no tab stop takes no focus from a click either.
  w->setFocusPolicy(c.kind() == tk::Kind::Label || c.kind() == tk::Kind::Image || c.tabOrder < 0 ? Qt::NoFocus
                                                                                                  : Qt::ClickFocus);
  return w;
}

// The program's icon at its two sizes, inflated whenever Qt asks for pixels:
// the window system keeps a window's icon once it has it, so the program
// need not. Every mode looks the same; only windows show it.
class ProgramIconEngine final : public QIconEngine {
 public:
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(48, 48), QSize(256, 256)}; }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    bool small = size.width() <= 48 && size.height() <= 48;
    QImage image = inflatedPixels(small ? res::ravnik_48_deflated() : res::ravnik_256_deflated());
    if (image.size() != size && !size.isEmpty())
      image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QIconEngine* clone() const override { return new ProgramIconEngine; }
};

// Waits for the first paint of any window, then runs its work once the loop
// is back, so after that window's first frame reached the X server.
class FirstFrame final : public QObject {
 public:
  explicit FirstFrame(std::function<void()> then) : then_(std::move(then)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, this, [this] {
        then_();
        deleteLater();
      });
    }
    return false;
  }

 private:
  std::function<void()> then_;
  bool done_ = false;
};

}  // namespace

QIcon programIcon() {
  static const QIcon icon(new ProgramIconEngine);
  return icon;
}

void iconAfterFirstFrame(std::function<void()> then) {
  auto* watch = new FirstFrame([then = std::move(then)] {
    QApplication::setWindowIcon(programIcon());
    if (then) then();
  });
  watch->setParent(qApp);
  qApp->installEventFilter(watch);
}

FormWindow::FormWindow(ProgramView& view, tk::Form& form)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), view_(view), form_(form) {
  setObjectName(QString::fromStdString(form.name()));
  setWindowTitle(toQt(form.caption()));
  setFont(fontOf(form.font));
  move(form.geometry.left, form.geometry.top);
  resize(form.geometry.width - kFrameWidth, form.geometry.height - kFrameHeight);
  setColors(this, QPalette::Window, QPalette::WindowText, form.color);
  setAutoFillBackground(true);
  if (form.neverActive) {
    // A tool window: shown and clicked without taking the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  }
}

void FormWindow::addControls() {
  for (auto& c : form_.controls()) widgets_.insert(c.get(), makeWidget(view_, *c, this));
  if (isVisible()) showPictures();
}

bool FormWindow::event(QEvent* e) {
  // The operator brought this window to the front; windows the view
  // activates itself are the model's active form already.
  if (e->type() == QEvent::WindowActivate && !view_.syncing() && view_.app().activeForm() != &form_ &&
      !QApplication::activeModalWidget() && form_.visible()) {
    view_.app().activateByUser(form_);
  }
  // Before the window is mapped, so it never shows off the screen first.
  if (e->type() == QEvent::Show && form_.keepOnScreen) keepOnScreen();
  if (e->type() == QEvent::Show && form_.beside)
    if (FormWindow* other = view_.window(form_.beside)) placeBeside(*other);
  if (e->type() == QEvent::Show) showPictures();
  bool handled = QWidget::event(e);
  if (e->type() == QEvent::Show && QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
      setTitleOnlyDecorations(x11->display(), winId());
  }
  return handled;
}

QRect FormWindow::frame() const {
  // The frame is known once a window manager has framed the window; until
  // then the form's own frame allowance stands in for it.
  QRect frame = frameGeometry(), client = geometry();
  QMargins margins(std::max(client.left() - frame.left(), kFrameWidth / 2),
                   std::max(client.top() - frame.top(), kFrameHeight - kFrameWidth / 2),
                   std::max(frame.right() - client.right(), kFrameWidth / 2),
                   std::max(frame.bottom() - client.bottom(), kFrameWidth / 2));
  return client.marginsAdded(margins);
}

QRect FormWindow::availableArea() const {
  QScreen* s = QGuiApplication::screenAt(frame().topLeft());
  return (s ? s : screen())->availableGeometry();
}

void FormWindow::keepOnScreen() {
  QRect frame = this->frame(), area = availableArea();
  // Right and bottom first: a window larger than the area keeps its top left.
  int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
  int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
  if (left != frame.left() || top != frame.top()) move(pos() + QPoint(left - frame.left(), top - frame.top()));
}

void FormWindow::placeBeside(FormWindow& other) {
  QRect mine = frame(), theirs = other.frame(), area = availableArea();
  if (!other.isVisible() || !mine.intersects(theirs)) return;
  // Below it, as drawn: the other window moves up what the area lacks.
  int lacking = theirs.bottom() + 1 + mine.height() - (area.bottom() + 1);
  int up = std::clamp(lacking, 0, std::max(0, theirs.top() - area.top()));
  if (up > 0) {
    other.move(other.pos() - QPoint(0, up));
    theirs.translate(0, -up);
  }
  auto fits = [&](QPoint at) { return area.contains(QRect(at, mine.size())); };
  int top = std::max(area.top(), std::min(theirs.top(), area.bottom() + 1 - mine.height()));
  for (QPoint at : {QPoint(mine.left(), theirs.bottom() + 1), QPoint(theirs.right() + 1, top),
                    QPoint(theirs.left() - mine.width(), top)}) {
    if (!fits(at)) continue;
    move(pos() + at - mine.topLeft());
    return;
  }
  // No room beside it either way (a tall window on a scaled screen): below
  // it, as high as the area leaves, rather than over it.
  int below = area.bottom() - theirs.bottom();
  int frameHeight = mine.height() - height();
  if (below - frameHeight < kLeastBesideHeight) return;
  int left = std::max(area.left(), std::min(mine.left(), area.right() + 1 - mine.width()));
  resize(width(), below - frameHeight);
  move(pos() + QPoint(left, theirs.bottom() + 1) - mine.topLeft());
}

void FormWindow::showPictures() {
  if (picturesShown_ || widgets_.isEmpty()) return;
  picturesShown_ = true;
  for (auto it = widgets_.cbegin(); it != widgets_.cend(); ++it)
    if (it.key()->kind() == tk::Kind::Image)
      static_cast<QLabel*>(it.value())->setPixmap(picture(static_cast<const tk::Image*>(it.key())->picture));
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
  // Everything of the windows shown now; the others are made with all they
  // show when they first show, and from then on only what changes.
  program.app.takeChanges();
  for (tk::Form* f : program.app.forms()) {
    if (!f->visible()) continue;
    // Mapped first: the X server and the window manager map and frame the
    // window while its controls are made, and its first frame follows
    // them at once. Nothing is drawn before the event loop runs.
    FormWindow* w = makeWindow(*f);
    w->show();
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) sendRequests(x11->display());
    fill(*w);
  }
  program.app.onChange = [this] { sync(); };
  qApp->installEventFilter(this);
  sync();
}

ProgramView::~ProgramView() {
  qApp->removeEventFilter(this);
  program_.app.onChange = nullptr;
  for (FormWindow* w : windows_) delete w;
}

FormWindow* ProgramView::made(const tk::Form* form) const {
  for (FormWindow* w : windows_)
    if (&w->form() == form) return w;
  return nullptr;
}

FormWindow* ProgramView::make(tk::Form& form) const {
  FormWindow* w = makeWindow(form);
  fill(*w);
  return w;
}

FormWindow* ProgramView::makeWindow(tk::Form& form) const {
  auto* w = new FormWindow(*const_cast<ProgramView*>(this), form);
  windows_.push_back(w);
  return w;
}

void ProgramView::fill(FormWindow& w) const {
  auto* self = const_cast<ProgramView*>(this);
  tk::Form& form = w.form();
  w.addControls();
  if (&form == &program_.logWindow) logTable_ = new LogTable(*self, program_.logWindow, &w);
  if (&form == &program_.bandMap) bandMapTable_ = new BandMapTable(*self, program_.bandMap, &w);
  ++self->syncing_;
  for (auto& c : form.controls()) self->push(*c, tk::kAllChanged);
  --self->syncing_;
}

FormWindow* ProgramView::window(const tk::Form* form) const {
  if (!form) return nullptr;
  FormWindow* w = made(form);
  return w ? w : make(const_cast<tk::Form&>(*form));
}

LogTable* ProgramView::logTable() const {
  window(&program_.logWindow);
  return logTable_;
}

BandMapTable* ProgramView::bandMapTable() const {
  window(&program_.bandMap);
  return bandMapTable_;
}

QWidget* ProgramView::widget(const tk::Control* control) const {
  FormWindow* w = window(&control->form());
  return w ? w->widget(control) : nullptr;
}

QWidget* ProgramView::activeWindow() const { return window(program_.app.activeForm()); }

void ProgramView::messageBoxClosed() {
  // A window manager does this itself; without one the keyboard would be left
  // with no window of the program.
  QWidget* w = activeWindow();
  if (w && !QApplication::activeWindow() && !QApplication::activeModalWidget()) w->activateWindow();
}

bool ProgramView::eventFilter(QObject* watched, QEvent* e) {
  // A click into another of the program's windows activates it, also where
  // the platform reports no activation (no window manager, some managers).
  if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !syncing() &&
      !QApplication::activeModalWidget()) {
    FormWindow* w = nullptr;
    for (FormWindow* candidate : windows_)
      if (candidate == static_cast<QWidget*>(watched)->window()) w = candidate;
    if (w && w->form().visible() && app().activeForm() != &w->form()) app().activateByUser(w->form());
  }
  // Ctrl+Up and Ctrl+Down in the QSO window: to the next spot of the band map.
  if (e->type() == QEvent::KeyPress && watched->isWidgetType() && !QApplication::activeModalWidget() &&
      static_cast<QWidget*>(watched)->window() == window(&program_.Form2)) {
    auto* key = static_cast<QKeyEvent*>(e);
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
        (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      // One event: a failure there goes to the error box, never into Qt.
      app().run([this, up = key->key() == Qt::Key_Up] { program_.bandMap.jump(up ? 1 : -1); });
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress && onCommandKey && watched->isWidgetType() && !QApplication::activeModalWidget()) {
    auto* key = static_cast<QKeyEvent*>(e);
    for (FormWindow* w : windows_)
      if (w == static_cast<QWidget*>(watched)->window() && typedChars(key).empty() && onCommandKey(w->form(), *key))
        return true;
  }
  return QObject::eventFilter(watched, e);
}

void ProgramView::push(tk::Control& c, unsigned what) {
  // A window not made yet takes everything as it is made.
  FormWindow* window = made(&c.form());
  QWidget* w = window ? window->widget(&c) : nullptr;
  if (!w) return;
  if (what & tk::kVisibleChanged) w->setVisible(c.visible());
  if (what & tk::kEnabledChanged) w->setEnabled(c.enabled());
  if (what & tk::kFontChanged) w->setFont(fontOf(c.font));
  // A hidden control waits, and so does every control of a hidden window.
  if (!c.visible() || !c.form().visible()) {
    deferred_[&c] |= what & ~tk::kVisibleChanged;
    return;
  }
  if (auto it = deferred_.find(&c); it != deferred_.end()) {
    what |= it.value();
    deferred_.erase(it);
  }
  switch (c.kind()) {
    case tk::Kind::Edit:
      static_cast<EditBox*>(w)->push(what);
      break;
    case tk::Kind::Memo:
      static_cast<MemoBox*>(w)->push(what);
      break;
    case tk::Kind::ListBox:
      static_cast<ListBoxWidget*>(w)->push(what);
      break;
    case tk::Kind::Button:
      if (what & tk::kCaptionChanged) static_cast<QPushButton*>(w)->setText(toQt(static_cast<tk::Button&>(c).caption()));
      break;
    case tk::Kind::Label:
      if (what & tk::kCaptionChanged) static_cast<QLabel*>(w)->setText(toQt(static_cast<tk::Label&>(c).caption()));
      break;
    case tk::Kind::CheckBox:
      static_cast<CheckBoxWidget*>(w)->push(what);
      break;
    case tk::Kind::Image:
      break;
  }
}

void ProgramView::pushDeferred(const tk::Form& form) {
  std::vector<tk::Control*> waiting;
  for (auto it = deferred_.cbegin(); it != deferred_.cend(); ++it)
    if (&it.key()->form() == &form) waiting.push_back(const_cast<tk::Control*>(it.key()));
  for (tk::Control* c : waiting) push(*c, 0);
}

template <class F>
void ProgramView::eachTimer(F&& f) {
  for (tk::Form* form : program_.app.forms())
    for (auto& t : form->timers()) f(*t);
}

void ProgramView::syncTimers() {
  eachTimer([this](tk::Timer& t) {
    if (t.interval <= 0 || beats_.contains(t.interval)) return;
    auto* timer = new QTimer(this);
    timer->setInterval(t.interval);
    connect(timer, &QTimer::timeout, this, [this, interval = t.interval] { beat(interval); });
    beats_[t.interval] = timer;
  });
  for (auto& [interval, timer] : beats_) {
    bool on = false;
    eachTimer([&on, interval = interval](tk::Timer& t) { on |= t.enabled && t.interval == interval; });
    // Restarting a running timer would delay its next tick.
    if (on != timer->isActive()) {
      if (on)
        timer->start();
      else
        timer->stop();
    }
  }
}

void ProgramView::beat(int interval) {
  // Gathered first: a tick may turn timers on or off.
  std::vector<tk::Timer*> due;
  eachTimer([&](tk::Timer& t) {
    if (t.enabled && t.interval == interval) due.push_back(&t);
  });
  for (tk::Timer* t : due) app().tick(*t);
}

void ProgramView::pushFocus() {
  // Only what a handler changed: when the operator is in another program,
  // the program does not take the keyboard back.
  if (QApplication::activeModalWidget()) return;
  if (activePending_) {
    activePending_ = false;
    if (FormWindow* active = window(app().activeForm()); active && !active->isActiveWindow()) {
      active->raise();
      active->activateWindow();
    }
  }
  if (focusPending_) {
    focusPending_ = false;
    if (tk::Control* c = app().focused()) {
      QWidget* w = widget(c);
      if (w && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
    }
  }
}

void ProgramView::sync() {
  ++syncing_;
  tk::Application::Changes changes = app().takeChanges();
  for (auto& [control, what] : changes.controls) push(*control, what);
  for (auto& [form, what] : changes.forms) {
    FormWindow* w = made(form);
    if (!w && !form->visible()) continue;
    if (!w) w = make(*form);
    if (what & tk::kCaptionChanged) w->setWindowTitle(toQt(form->caption()));
    if ((what & tk::kVisibleChanged) && form->visible()) pushDeferred(*form);
    if (what & tk::kVisibleChanged) w->setVisible(form->visible());
  }
  activePending_ |= changes.activeForm;
  focusPending_ |= changes.focus;
  pushFocus();
  syncTimers();
  --syncing_;
  if (app().terminated() && !quitting_) {
    quitting_ = true;
    // Termination takes effect once the running handler is back in the loop.
    // Not quit(): it would ask every window to close, and the windows refuse.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  }
}

}  // namespace view
