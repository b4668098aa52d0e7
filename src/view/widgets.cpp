#include "view/widgets.h"

#include <QApplication>
#include <QScrollBar>

#include "toolkit/application.h"
#include "view/program_view.h"
#include "toolkit/keys.h"

namespace view {

namespace {

// Memo text is CR LF in the model and LF in the widget. A NUL byte shows as
// the symbol for NUL and goes back to the file as NUL.
constexpr char16_t kNulSymbol = 0x2400;

QString memoToQt(const tk::Text& t) {
  QString s = toQt(t);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  s.replace(QChar(u'\0'), QChar(kNulSymbol));
  return s;
}

tk::Text memoFromQt(QString s) {
  s.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
  s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  s.replace(QChar(kNulSymbol), QChar(u'\0'));
  return fromQt(s);
}

bool isTab(const QKeyEvent* e) { return e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab; }

bool isBacktab(const QKeyEvent* e) {
  return e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
}

// Focus that the operator moved with the mouse goes to the model; focus set
// by the view itself follows the model already.
void reportMouseFocus(ProgramView& view, tk::Control& c, QFocusEvent* e) {
  if (!view.syncing() && e->reason() == Qt::MouseFocusReason && !c.focused()) view.app().focusByUser(c, true);
}

}  // namespace

QString toQt(const tk::Text& t) { return QString::fromStdString(tk::toUtf8(t)); }

tk::Text fromQt(const QString& s) { return tk::fromUtf8(s.toStdString()); }

QFont fontOf(const tk::Font& f) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(f.pixels);
  font.setBold(f.bold);
  return font;
}

QColor colorOf(const tk::Color& c, const QPalette& palette) {
  switch (c.role) {
    case tk::Color::ButtonFace:
      return palette.color(QPalette::Button);
    case tk::Color::Window:
      return palette.color(QPalette::Base);
    case tk::Color::ButtonHighlight:
      return palette.color(QPalette::Light);
    case tk::Color::Rgb:
      break;
  }
  return QColor::fromRgb(c.rgb);
}

std::string typedChars(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return std::string(1, tk::kEnter);
    case Qt::Key_Backspace:
      return std::string(1, tk::kBackspace);
    default:
      break;
  }
  if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return {};
  QString text = e->text();
  if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127) return {};
  return fromQt(text);
}

// ---- Edit

EditBox::EditBox(ProgramView& view, tk::Edit& model, QWidget* parent)
    : QLineEdit(parent), view_(view), model_(model) {
  setFrame(true);
  connect(this, &QLineEdit::textEdited, this, [this] { copyToModel(); });
}

void EditBox::sync() {
  QString text = toQt(model_.text());
  if (this->text() != text) setText(text);
  setReadOnly(model_.readOnly);
  if (model_.selLength() > 0)
    setSelection(model_.selStart(), model_.selLength());
  else
    setCursorPosition(model_.selStart());
}

void EditBox::copyToModel() {
  if (view_.syncing()) return;
  int start = hasSelectedText() ? selectionStart() : cursorPosition();
  int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
  model_.setEditState(fromQt(text()), start, length);
}

void EditBox::keyPressEvent(QKeyEvent* e) {
  if (isTab(e)) {
    view_.app().tab(isBacktab(e));
    return;
  }
  std::string chars = typedChars(e);
  if (chars.empty()) {
    QLineEdit::keyPressEvent(e);
    copyToModel();
    return;
  }
  copyToModel();
  for (char ch : chars) view_.app().keyPress(model_, ch);
}

void EditBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  reportMouseFocus(view_, model_, e);
}

void EditBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // QLineEdit drops its selection when it loses the focus; the model keeps it.
  sync();
}

void EditBox::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  copyToModel();
}

// ---- Memo

MemoBox::MemoBox(ProgramView& view, tk::Memo& model, QWidget* parent)
    : QPlainTextEdit(parent), view_(view), model_(model) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!view_.syncing()) model_.setEditState(memoFromQt(toPlainText()), 0, 0);
  });
}

void MemoBox::sync() {
  // Replaced only when the text differs, so the caret and scroll stay.
  if (memoFromQt(toPlainText()) != model_.text()) setPlainText(memoToQt(model_.text()));
  setReadOnly(model_.readOnly);
}

void MemoBox::keyPressEvent(QKeyEvent* e) {
  if (isTab(e)) {
    view_.app().tab(isBacktab(e));
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void MemoBox::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  reportMouseFocus(view_, model_, e);
}

// ---- List box

ListBoxWidget::ListBoxWidget(ProgramView& view, tk::ListBox& model, QWidget* parent)
    : QListWidget(parent), view_(view), model_(model) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!view_.syncing() && row != model_.itemIndex) view_.app().selectItem(model_, row);
  });
}

void ListBoxWidget::sync() {
  QStringList items;
  for (const tk::Text& t : model_.items) items << toQt(t);
  QStringList shown;
  for (int i = 0; i < count(); ++i) shown << item(i)->text();
  if (items != shown) {
    clear();
    addItems(items);
  }
  if (currentRow() != model_.itemIndex) setCurrentRow(model_.itemIndex);
  if (model_.itemIndex < 0) clearSelection();
}

void ListBoxWidget::keyPressEvent(QKeyEvent* e) {
  if (isTab(e)) {
    view_.app().tab(isBacktab(e));
    return;
  }
  std::string chars = typedChars(e);
  if (!chars.empty()) {
    for (char ch : chars) view_.app().keyPress(model_, ch);
    return;
  }
  QListWidget::keyPressEvent(e);
}

void ListBoxWidget::focusInEvent(QFocusEvent* e) {
  QListWidget::focusInEvent(e);
  reportMouseFocus(view_, model_, e);
}

// ---- Button

ButtonWidget::ButtonWidget(ProgramView& view, tk::Button& model, QWidget* parent)
    : QPushButton(parent), view_(view), model_(model) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (!view_.syncing()) view_.app().click(model_);
  });
}

void ButtonWidget::sync() { setText(toQt(model_.caption)); }

void ButtonWidget::keyPressEvent(QKeyEvent* e) {
  if (isTab(e)) {
    view_.app().tab(isBacktab(e));
    return;
  }
  std::string chars = typedChars(e);
  if (chars.empty()) {
    QPushButton::keyPressEvent(e);
    return;
  }
  // The model clicks the button on Enter or Space, after its key handler.
  for (char ch : chars) view_.app().keyPress(model_, ch);
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space) return;
  QPushButton::keyReleaseEvent(e);
}

void ButtonWidget::focusInEvent(QFocusEvent* e) {
  QPushButton::focusInEvent(e);
  reportMouseFocus(view_, model_, e);
}

}  // namespace view
