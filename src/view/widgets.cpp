// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/widgets.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QMimeData>
#include <QTextBlock>
#include <fontconfig/fontconfig.h>
#include <cstdint>
#include <optional>

#include "toolkit/application.h"
#include "view/program_view.h"
#include "toolkit/keys.h"

namespace view {

namespace {

// Memo text is CR LF in the model and one block per line in the widget. A NUL
// byte shows as the symbol for NUL and goes back to the file as NUL.
constexpr char16_t kNulSymbol = 0x2400;

QString memoToQt(std::string_view t) {
  QString s(static_cast<qsizetype>(t.size()), Qt::Uninitialized);
  s.resize(static_cast<qsizetype>(tk::toUtf16Lines(t, reinterpret_cast<char16_t*>(s.data()))));
  return s;
}

bool crlfBreaksOnly(std::string_view t) {
  for (size_t i = t.find_first_of("\r\n"); i != std::string_view::npos; i = t.find_first_of("\r\n", i + 2))
    if (t.substr(i, 2) != "\r\n") return false;
  return true;
}

// The model byte offset of a widget position: a line break is one character
// in the widget and two bytes in the model.
size_t memoOffset(const QTextDocument* doc, int position) {
  return static_cast<size_t>(position + doc->findBlock(position).blockNumber());
}

// The widget's selection as the model's start and length.
std::pair<int, int> memoSelection(const QTextCursor& cursor) {
  auto start = static_cast<int>(memoOffset(cursor.document(), cursor.selectionStart()));
  return {start, static_cast<int>(memoOffset(cursor.document(), cursor.selectionEnd())) - start};
}

// A character outside the basic plane is two in the widget and one byte in
// the model: past it, positions no longer match.
bool hasSurrogate(const QString& s) {
  return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSurrogate(); });
}

// The widget position of a model byte offset (a line break is two bytes).
int memoPosition(const tk::Text& text, int offset) {
  int position = 0;
  for (int i = 0; i < offset && i < static_cast<int>(text.size()); ++i, ++position)
    if (text.compare(static_cast<size_t>(i), 2, "\r\n") == 0) ++i;
  return position;
}

// The sizes a box not yet shown waits to be told of, told now as its first
// show would: a plain text box told its width lays out every line anew and
// keeps a layout object for each, 0.3 kB a line, so it is told while the
// text is short and the lines of a long report get one only when drawn.
void settleSize(QAbstractScrollArea* box) {
  for (QWidget* w : {static_cast<QWidget*>(box), box->viewport()}) {
    if (!w->testAttribute(Qt::WA_PendingResizeEvent)) continue;
    w->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resized(w->size(), QSize());
    QCoreApplication::sendEvent(w, &resized);
  }
}

// Gives the whole pages of a text from `from` to `to` back to the system,
// its bytes there read no more; where the next call starts from.
const char* releasePages(const char* from, const char* to) {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
  auto end = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
  if (end <= begin) return from;
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
  return reinterpret_cast<const char*>(end);
}

bool isTab(const QKeyEvent* e) { return e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab; }

bool isBacktab(const QKeyEvent* e) {
  return e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
}

// A function key goes to the form's handler before the widget sees it; one
// the form does not take goes on to the widget.
bool functionKey(ProgramView& view, tk::Control& c, const QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) return view.app().escapeKey(c.form());
  if (e->key() < Qt::Key_F1 || e->key() > Qt::Key_F35) return false;
  return view.app().functionKey(c.form(), e->key() - Qt::Key_F1 + 1);
}

// Focus that the operator moved with the mouse goes to the model; focus set
// by the view itself follows the model already.
void reportMouseFocus(ProgramView& view, tk::Control& c, QFocusEvent* e) {
  if (!view.syncing() && e->reason() == Qt::MouseFocusReason && !c.focused()) view.app().focusByUser(c, true);
}

// The focus came by Tab, Shift+Tab or a handler's move into a box the model
// has focused: the box dropped its selection when it lost the focus, while
// the model may still hold it and so records no change to push. A click
// keeps its caret; a window coming back, or a closed menu, kept the box's own.
bool enteredByKeyboard(const tk::Control& c, const QFocusEvent* e) {
  switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
      return c.focused();
    default:
      return false;
  }
}

}  // namespace

QString toQt(const tk::Text& t) {
  QString s(static_cast<qsizetype>(t.size()), Qt::Uninitialized);
  tk::toUtf16(t, reinterpret_cast<char16_t*>(s.data()));
  return s;
}

tk::Text fromQt(const QString& s, bool lines) {
  return tk::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())),
                       lines);
}

namespace {
// The face of the generic sans serif, where Qt was given only that name.
QString& sansFace() {
  static QString face;
  return face;
}
// The families of every sans serif font of the program, found once.
QStringList& sansFamilies() {
  static QStringList families;
  return families;
}
}  // namespace

std::string sansSerifFace() {
  std::string face;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Sans Serif"));
  if (!pattern) return face;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
      face = reinterpret_cast<const char*>(family);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return face;
}

void useSansSerifFace(const std::string& face) {
  // Qt's name for the platform's sans serif when no desktop names a face.
  static const QString generic = QStringLiteral("Sans Serif");
  QString named = QString::fromStdString(face);
  if (named.isEmpty() || QApplication::font().family() != generic || !QFontDatabase::families().contains(named))
    return;
  sansFace() = named;
  sansFamilies().clear();
  QFont font = QApplication::font();
  font.setFamilies({named});
  QApplication::setFont(font);
}

QFont fontOf(const tk::Font& f) {
  if (f.fixedPitch) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(f.pixels);
    fixed.setBold(f.bold);
    return fixed;
  }
  // The classic face where it is installed, else the system's sans serif.
  // A missing family is not named at all: fontconfig alone might substitute a
  // face of any kind for it, and Qt asks fontconfig for a sorted list of
  // substitutes (a slow call) before it tries the next family.
  QStringList& families = sansFamilies();
  if (families.isEmpty()) {
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) families << QStringLiteral("MS Sans Serif");
    families << (sansFace().isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : sansFace());
  }
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(f.pixels);
  font.setBold(f.bold);
  return font;
}

void setColors(QWidget* w, QPalette::ColorRole background, QPalette::ColorRole text, const tk::Color& c) {
  switch (c.role) {
    case tk::Color::ButtonFace:
      return w->setBackgroundRole(QPalette::Button);
    case tk::Color::Window:
      return w->setBackgroundRole(QPalette::Base);
    case tk::Color::ButtonHighlight:
      return w->setBackgroundRole(QPalette::Light);
    case tk::Color::Rgb:
      break;
  }
  QPalette pal = w->palette();
  pal.setColor(background, QColor::fromRgb(c.rgb));
  pal.setColor(text, Qt::black);
  w->setPalette(pal);
  // Not the roles a label would take from its window.
  w->setBackgroundRole(background);
  w->setForegroundRole(text);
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

void EditBox::push(unsigned what) {
  if (what & (tk::kTextChanged | tk::kTextAppended)) {
    setText(toQt(model_.text()));
    model_.takeAppended();
  }
  if (what & tk::kReadOnlyChanged) setReadOnly(model_.readOnly());
  if (what & (tk::kTextChanged | tk::kTextAppended | tk::kSelectionChanged)) {
    // A box shows its selection only while it has the focus; one the focus
    // passed through on its way elsewhere shows none.
    if (model_.selLength() > 0 && model_.focused())
      setSelection(model_.selStart(), model_.selLength());
    else
      setCursorPosition(model_.selStart());
  }
}

void EditBox::copyToModel() {
  if (view_.syncing()) return;
  int start = hasSelectedText() ? selectionStart() : cursorPosition();
  int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
  model_.takeScreenEdit(fromQt(text()), start, length);
  // Pasted control characters were cleaned out: show what the model holds.
  view_.sync();
}

void EditBox::keyPressEvent(QKeyEvent* e) {
  if (functionKey(view_, model_, e)) return;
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
  if (enteredByKeyboard(model_, e)) push(tk::kSelectionChanged);
  reportMouseFocus(view_, model_, e);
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
  auto edited = [this] {
    if (!view_.syncing()) model_.screenChanged();
  };
  connect(this, &QPlainTextEdit::textChanged, this, edited);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, edited);
  connect(this, &QPlainTextEdit::selectionChanged, this, edited);
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int added) { noteChange(position, added); });
  model_.fetchScreen = [this](tk::Edit& m) { fetch(m); };
  model_.screenHolds = [this](std::string_view text) { return holds(text); };
}

void MemoBox::noteChange(int position, int added) {
  // Any change of the document's text not pushed by the model is the
  // operator's (typed, pasted, undone), however it came.
  if (!view_.syncing()) model_.screenEdited();
  // Where the change ends is kept as a distance from the document's end:
  // later changes before it move it along by themselves.
  int length = document()->characterCount() - 1;
  head_ = std::min(head_, position);
  tail_ = std::max(0, std::min(tail_, length - position - added));
}

MemoBox::~MemoBox() {
  // The model keeps its text when its window goes.
  model_.text();
  model_.fetchScreen = nullptr;
  model_.screenHolds = nullptr;
}

bool MemoBox::holds(std::string_view text) const {
  size_t at = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    size_t end = text.find("\r\n", at);
    bool last = !block.next().isValid();
    if (last != (end == std::string_view::npos)) return false;
    // A lone CR or LF in the line makes it differ, as it should.
    if (block.text() != memoToQt(text.substr(at, last ? std::string_view::npos : end - at))) return false;
    at = end + 2;
  }
  return true;
}

void MemoBox::fetch(tk::Edit& model) {
  QTextDocument* doc = document();
  if (model.lent()) return fetchWhole(model);
  int length = doc->characterCount() - 1;
  int from = std::clamp(head_, 0, length);
  int to = std::max(from, length - std::clamp(tail_, 0, length));
  head_ = tail_ = length;
  const tk::Text& text = model.text();
  size_t at = memoOffset(doc, from);
  size_t after = memoOffset(doc, length) - memoOffset(doc, to);
  if (!mirrored_ || at + after > text.size()) return fetchWhole(model);
  QTextCursor range(doc);
  range.setPosition(from);
  range.setPosition(to, QTextCursor::KeepAnchor);
  // Like toRawText(), the selected text keeps no-break spaces.
  QString changed = range.selectedText();
  if (hasSurrogate(changed)) return fetchWhole(model);
  auto [selStart, selLength] = memoSelection(textCursor());
  model.takeScreenSplice(at, text.size() - at - after, fromQt(changed, true), selStart, selLength);
}

void MemoBox::fetchWhole(tk::Edit& model) {
  // The raw text keeps no-break spaces, which toPlainText() turns into blanks.
  QString raw = document()->toRawText();
  mirrored_ = !hasSurrogate(raw);
  head_ = tail_ = document()->characterCount() - 1;
  auto [start, length] = memoSelection(textCursor());
  model.takeScreenEdit(fromQt(raw, true), start, length);
}

void MemoBox::push(unsigned what) {
  if (what & tk::kTextChanged) {
    pushWhole();
  } else if (what & tk::kTextAppended) {
    pushAppended();
  }
  if (what & tk::kReadOnlyChanged) setReadOnly(model_.readOnly());
  if (what & (tk::kTextChanged | tk::kTextAppended | tk::kSelectionChanged)) {
    QTextCursor cursor(document());
    cursor.setPosition(positionOf(model_.selStart()));
    if (model_.selLength() > 0)
      cursor.setPosition(positionOf(model_.selStart() + model_.selLength()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
  }
}

int MemoBox::positionOf(int offset) {
  if (!model_.lent()) return memoPosition(model_.text(), offset);
  // The document holds the model's text: the block where the offset falls,
  // each block before it one byte longer in the model (CR LF).
  QTextDocument* doc = document();
  int low = 0, high = doc->blockCount() - 1;
  while (low < high) {
    int middle = low + (high - low + 1) / 2;
    if (doc->findBlockByNumber(middle).position() + middle <= offset)
      low = middle;
    else
      high = middle - 1;
  }
  QTextBlock block = doc->findBlockByNumber(low);
  // Between the CR and the LF is the start of the next line.
  int position = block.position() + std::min(offset - block.position() - low, block.length());
  return std::min(position, doc->characterCount() - 1);
}

void MemoBox::pushWhole() {
  model_.takeAppended();
  // The widget gives back what it was given, unless a line break was
  // not CR LF: the next fetch takes the whole text.
  mirrored_ = crlfBreaksOnly(model_.text());
  // Given back byte for byte, the text is the widget's from now on: the
  // model hands its copy over, which goes back to the system as it goes in.
  std::optional<tk::Text> handed;
  if (mirrored_) handed = model_.lendToScreen();
  const tk::Text& text = handed ? *handed : model_.text();
  // A long text goes in by pieces, each ending after a line break (never
  // between CR and LF): Qt's copy of the whole is never made beside the
  // document, which a report of a million lines would pay for in RSS.
  constexpr size_t kPiece = 1 << 20;
  settleSize(this);
  std::string_view rest = text;
  const char* released = text.data();
  auto piece = [&] {
    if (handed) released = releasePages(released, rest.data());
    size_t end = rest.size() <= kPiece ? std::string_view::npos : rest.find('\n', kPiece);
    end = end == std::string_view::npos ? rest.size() : end + 1;
    std::string_view taken = rest.substr(0, end);
    rest.remove_prefix(end);
    return memoToQt(taken);
  };
  setPlainText(piece());
  if (!rest.empty()) {
    // Like the whole text set at once, it leaves nothing to undo.
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    while (!rest.empty()) end.insertText(piece());
    end.endEditBlock();
    doc->setUndoRedoEnabled(true);
  }
  head_ = tail_ = document()->characterCount() - 1;
}

void MemoBox::pushAppended() {
  // The widget holds the model's text up to where the append began: the
  // model took the widget's edits before it appended.
  const tk::Text& text = model_.text();
  size_t from = model_.takeAppended();
  // A CR LF split by the append is one line break, which the widget
  // already shows for the CR.
  if (from == 0 || from >= text.size() || text.compare(from - 1, 2, "\r\n") == 0) return pushWhole();
  std::string_view added = std::string_view(text).substr(from);
  // Like a push of the whole text, it leaves nothing to undo.
  document()->setUndoRedoEnabled(false);
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(memoToQt(added));
  document()->setUndoRedoEnabled(true);
  mirrored_ = mirrored_ && crlfBreaksOnly(added);
  head_ = tail_ = document()->characterCount() - 1;
}

void MemoBox::keyPressEvent(QKeyEvent* e) {
  if (functionKey(view_, model_, e)) return;
  if (isTab(e)) {
    view_.app().tab(isBacktab(e));
    return;
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() != Qt::NoModifier) {
    // Shift+Enter would break the line inside the paragraph; the report
    // knows one kind of line break.
    QKeyEvent plain(e->type(), e->key(), Qt::NoModifier, e->text());
    QPlainTextEdit::keyPressEvent(&plain);
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void MemoBox::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  // Pushed only when it differs: setting the cursor scrolls to it.
  if (enteredByKeyboard(model_, e) &&
      memoSelection(textCursor()) != std::pair{model_.selStart(), model_.selLength()})
    push(tk::kSelectionChanged);
  reportMouseFocus(view_, model_, e);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  // Pasted control characters would corrupt the report's lines.
  QString pasted = source->text();
  pasted.replace(QChar(kNulSymbol), QChar(u'\0'));
  insertPlainText(toQt(tk::cleanInserted(fromQt(pasted), true)));
}

// ---- List box

ListBoxWidget::ListBoxWidget(ProgramView& view, tk::ListBox& model, QWidget* parent)
    : QListWidget(parent), view_(view), model_(model) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // One line of one font each: the list need not measure every item, which
  // counts when the tour window's not-yet list holds thousands.
  setUniformItemSizes(true);
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!view_.syncing() && row != model_.itemIndex()) view_.app().selectItem(model_, row);
  });
}

void ListBoxWidget::push(unsigned what) {
  // The widget holds the items as of the last push: edits since then bring
  // it up to date one row at a time, a change of the whole anew.
  std::vector<tk::ListBox::ItemEdit> edits = model_.takeEdits();
  if (!(what & tk::kItemsChanged) && (what & tk::kItemsEdited)) {
    for (const tk::ListBox::ItemEdit& e : edits) {
      if (e.inserted)
        insertItem(static_cast<int>(e.at), toQt(e.item));
      else
        delete takeItem(static_cast<int>(e.at));
    }
  }
  if (what & tk::kItemsChanged) {
    clear();
    QStringList items;
    items.reserve(static_cast<qsizetype>(model_.items().size()));
    for (const tk::Text& t : model_.items()) items << toQt(t);
    addItems(items);
  }
  if (what & (tk::kItemsChanged | tk::kIndexChanged)) {
    if (currentRow() != model_.itemIndex()) setCurrentRow(model_.itemIndex());
    if (model_.itemIndex() < 0) clearSelection();
  }
}

void ListBoxWidget::keyPressEvent(QKeyEvent* e) {
  if (functionKey(view_, model_, e)) return;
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

// ---- Button and check box

template <class Base>
void PressableWidget<Base>::keyPressEvent(QKeyEvent* e) {
  if (functionKey(view_, control_, e)) return;
  if (isTab(e)) {
    view_.app().tab(isBacktab(e));
    return;
  }
  std::string chars = typedChars(e);
  if (chars.empty()) {
    Base::keyPressEvent(e);
    return;
  }
  // The model clicks or toggles on Enter or Space, after its key handler.
  for (char ch : chars) view_.app().keyPress(control_, ch);
}

template <class Base>
void PressableWidget<Base>::keyReleaseEvent(QKeyEvent* e) {
  // Space was the model's; Qt's own click on release would do it again.
  if (e->key() == Qt::Key_Space) return;
  Base::keyReleaseEvent(e);
}

template <class Base>
void PressableWidget<Base>::focusInEvent(QFocusEvent* e) {
  Base::focusInEvent(e);
  reportMouseFocus(view_, control_, e);
}

template class PressableWidget<QPushButton>;
template class PressableWidget<QCheckBox>;

ButtonWidget::ButtonWidget(ProgramView& view, tk::Button& model, QWidget* parent)
    : PressableWidget(view, model, parent) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this, &model] {
    if (!view_.syncing()) view_.app().click(model);
  });
}

CheckBoxWidget::CheckBoxWidget(ProgramView& view, tk::CheckBox& model, QWidget* parent)
    : PressableWidget(view, model, parent), model_(model) {
  connect(this, &QCheckBox::toggled, this, [this](bool on) {
    if (!view_.syncing() && on != model_.checked()) view_.app().check(model_, on);
  });
}

void CheckBoxWidget::push(unsigned what) {
  if (what & tk::kCaptionChanged) setText(toQt(model_.caption()));
  if ((what & tk::kIndexChanged) && isChecked() != model_.checked()) setChecked(model_.checked());
}

}  // namespace view
