// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls.h"

#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/errors.h"
#include "toolkit/form.h"
#include "toolkit/keys.h"

namespace tk {

// Keeps the state of the controls and notes what changed, so that a view can fetch it in one go.
// Setters return early when the value stays the same; otherwise touch records a change bit and
// queues the control with the application. An Edit's text may be newer on the screen (stale) or
// handed over to it (lent), so it is fetched back before an operation that needs it. A ListBox
// queues single edits until a change of the whole list replaces them.
Control::Control(Form& form, std::string name, Kind kind) : form_(form), name_(std::move(name)), kind_(kind) {}

Application& Control::app() const { return form_.app(); }

// changes_ has to be tested before the new bit goes in: the control is queued at its first change,
// and not again until takeChanges sets the bits back to 0.
void Control::touch(unsigned what) {
  if (changes_ == 0) app().controlChanged(*this);
  changes_ |= what;
}

void Control::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  touch(kVisibleChanged);
  if (!v) app().controlHidden(*this);
}

void Control::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  touch(kEnabledChanged);
  if (!e) app().controlHidden(*this);
}

void Control::setFont(const Font& f) {
  if (font == f) return;
  font = f;
  touch(kFontChanged);
}

bool Control::focused() const { return app().focused() == this; }

void Control::setFocus() { app().setFocus(*this); }

void Label::setCaption(const Text& t) {
  if (caption_ == t) return;
  caption_ = t;
  touch(kCaptionChanged);
}

void Button::setCaption(const Text& t) {
  if (caption_ == t) return;
  caption_ = t;
  touch(kCaptionChanged);
}

void Button::click() {
  if (onClick) onClick();
}

void Button::deliver(char ch) {
  if (ch == tk::kEnter || ch == tk::kSpace) click();
}

void CheckBox::setCaption(const Text& t) {
  if (caption_ == t) return;
  caption_ = t;
  touch(kCaptionChanged);
}

void CheckBox::setChecked(bool on) {
  if (checked_ == on) return;
  checked_ = on;
  touch(kIndexChanged);
}

void CheckBox::deliver(char ch) {
  if (ch == tk::kSpace) setChecked(!checked_);
}

// It is const because merely reading the text may need it; the cast lets the callback put the text
// back into this same object.
void Edit::fetch() const {
  if (!(stale_ || lent_) || !fetchScreen) return;
  stale_ = false;
  fetchScreen(const_cast<Edit&>(*this));
}

// An equal text changes nothing, so the selection survives as well. For a lent text the length is
// compared first, which spares asking the screen when it already differs.
template <class T>
void Edit::assign(T&& t) {
  // A lent text is compared where it is, not taken back for that.
  if (lent_ && !stale_ && screenHolds) {
    if (t.size() == lentLength_ && screenHolds(t)) return;
    lent_ = false;
  } else {
    fetch();
    if (t == text_) return;
  }
  text_ = std::forward<T>(t);
  selStart_ = 0;
  selLength_ = 0;
  textChanged();
}

void Edit::setText(const Text& t) { assign(t); }

void Edit::setText(Text&& t) { assign(std::move(t)); }

void Edit::appendText(std::string_view t) {
  fetch();
  if (t.empty()) return;
  // The lowest start is kept: appends at 100 and then at 110 leave 100, so one read of the tail
  // covers both.
  appendedFrom_ = std::min(appendedFrom_, text_.size());
  text_.append(t);
  ++revision_;
  selStart_ = 0;
  selLength_ = 0;
  touch(kTextAppended | kSelectionChanged);
  changed();
}

void Edit::setSelection(int start, int length) {
  fetchEdits();
  int size = static_cast<int>(this->length());
  // The start is clamped first and the length to what is left: in a text of 10, start 8 with
  // length 5 selects 2.
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  if (start == selStart_ && length == selLength_) return;
  selStart_ = start;
  selLength_ = length;
  touch(kSelectionChanged);
}

void Edit::selectAll() {
  fetchEdits();
  setSelection(0, static_cast<int>(length()));
}

// A returned text is accepted only while it is still lent and its revision and length match;
// otherwise it is out of date and dropped.
void Edit::reclaim(Text same, unsigned long long atRevision) {
  if (!lent_ || revision_ != atRevision || same.size() != lentLength_) return;
  text_ = std::move(same);
  lent_ = false;
}

std::optional<Text> Edit::lendToScreen() {
  // With an onChange handler the text stays here, as it does when the screen could not give it
  // back or already has a newer one. After lending, text_ is empty and lentLength_ remembers the
  // size.
  if (onChange || !fetchScreen || stale_ || lent_) return std::nullopt;
  lentLength_ = text_.size();
  lent_ = true;
  // Its memory goes with it, not when the text is next set.
  return std::exchange(text_, Text());
}

// take() sets no change bits, as the screen already shows this text. A cleaned text differs from
// the screen's and goes through textChanged instead.
void Edit::takeScreenEdit(Text t, int start, int length) {
  int size = static_cast<int>(t.size());
  auto take = [&] {
    // A lent text is not here to compare with.
    bool differs = lent_ || t != text_;
    if (differs) ++revision_;
    text_ = std::move(t);
    lent_ = false;
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
    if (differs && onChange) changed();
  };
  // A memo gathers many edits between two reads; its box cleans what is
  // pasted into it.
  if (kind() == Kind::Memo) return take();
  // A single-line box reports each edit: only what it inserted is cleaned,
  // bytes the box held before stay as they are, whatever they are.
  size_t prefix = 0, limit = std::min(t.size(), text_.size());
  while (prefix < limit && t[prefix] == text_[prefix]) ++prefix;
  // The suffix may not overlap the prefix: "aa" becoming "aaa" gives prefix 2, suffix 0 and "a" as
  // inserted. "ab" becoming "aXb" gives 1, 1 and "X".
  size_t suffix = 0;
  while (suffix < limit - prefix && t[t.size() - 1 - suffix] == text_[text_.size() - 1 - suffix]) ++suffix;
  std::string_view inserted = std::string_view(t).substr(prefix, t.size() - prefix - suffix);
  Text clean = cleanInserted(inserted, false);
  if (clean == inserted) return take();
  text_ = t.substr(0, prefix) + clean + t.substr(t.size() - suffix);
  selStart_ = static_cast<int>(prefix + clean.size());
  selLength_ = 0;
  textChanged();
}

void Edit::takeScreenSplice(size_t at, size_t count, std::string_view with, int start, int length) {
  // substr and replace would throw for a position past the end.
  at = std::min(at, text_.size());
  bool differs = std::string_view(text_).substr(at, count) != with;
  if (differs) ++revision_;
  text_.replace(at, count, with);
  int size = static_cast<int>(text_.size());
  selStart_ = std::clamp(start, 0, size);
  selLength_ = std::clamp(length, 0, size - selStart_);
  if (differs) changed();
}

void Edit::setReadOnly(bool r) {
  if (readOnly_ == r) return;
  readOnly_ = r;
  touch(kReadOnlyChanged);
}

// A typed character replaces the selection, and Backspace with a selection erases just that. Enter
// is ignored outside a memo, as are other control characters.
void Edit::deliver(char ch) {
  if (readOnly_) return;
  fetch();
  auto start = static_cast<size_t>(selStart_);
  auto length = static_cast<size_t>(selLength_);
  if (ch == tk::kBackspace) {
    if (length == 0) {
      if (start == 0) return;
      // A CR LF pair goes as one line break.
      length = start >= 2 && text_.compare(start - 2, 2, "\r\n") == 0 ? 2 : 1;
      start -= length;
    }
    text_.erase(start, length);
    selStart_ = static_cast<int>(start);
    selLength_ = 0;
    textChanged();
    return;
  }
  std::string insert;
  if (ch == tk::kEnter) {
    if (kind() != Kind::Memo) return;
    insert = "\r\n";
  } else if (static_cast<unsigned char>(ch) < 32) {
    return;
  } else {
    insert = std::string(1, ch);
  }
  text_.replace(start, length, insert);
  selStart_ = static_cast<int>(start + insert.size());
  selLength_ = 0;
  textChanged();
}

void ListBox::setItems(std::vector<Text> items) {
  items_ = std::move(items);
  edits_.clear();
  // The index survives a new list as long as it is in range, even if another item stands there
  // now.
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  touch(kItemsChanged | kIndexChanged);
}

namespace {

// Edits waiting beyond this many are shown as the list set anew: nothing
// may wait unbounded for a view that never takes them.
constexpr size_t kMaxEdits = 256;

}  // namespace

// Callers change items_ first, so a view that falls back to the whole list already finds this edit
// in it.
void ListBox::edited(ItemEdit e) {
  if (edits_.size() >= kMaxEdits) {
    edits_.clear();
    touch(kItemsChanged | kIndexChanged);
    return;
  }
  // After a change of the whole nothing waits to be edited.
  if (edits_.empty() && (changes() & kItemsChanged)) return;
  edits_.push_back(std::move(e));
  touch(kItemsEdited);
}

void ListBox::insertItem(size_t at, Text item) {
  at = std::min(at, items_.size());
  items_.insert(items_.begin() + static_cast<long>(at), item);
  // Keeps the same item selected: inserting at 2 with item 2 selected moves the index to 3.
  if (itemIndex_ >= static_cast<int>(at)) setItemIndex(itemIndex_ + 1);
  edited({at, true, std::move(item)});
}

void ListBox::removeItem(size_t at) {
  if (at >= items_.size()) return;
  // The text is taken out before the erase, because the queued edit carries it.
  Text item = std::move(items_[at]);
  items_.erase(items_.begin() + static_cast<long>(at));
  if (itemIndex_ == static_cast<int>(at))
    setItemIndex(-1);
  else if (itemIndex_ > static_cast<int>(at))
    setItemIndex(itemIndex_ - 1);
  edited({at, false, std::move(item)});
}

void ListBox::setItemIndex(int index) {
  if (index == itemIndex_) return;
  itemIndex_ = index;
  touch(kIndexChanged);
}

// The reference points into items_ and lasts only until the list changes. Having no selection is
// an error here, not an empty text.
const Text& ListBox::selectedItem() const {
  if (itemIndex_ < 0 || itemIndex_ >= static_cast<int>(items_.size())) throw ListIndexError(itemIndex_);
  return items_[static_cast<size_t>(itemIndex_)];
}

}  // namespace tk
