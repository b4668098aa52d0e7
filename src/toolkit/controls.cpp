#include "toolkit/controls.h"

#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/errors.h"
#include "toolkit/form.h"
#include "toolkit/keys.h"

namespace tk {

Control::Control(Form& form, std::string name, Kind kind) : form_(form), name_(std::move(name)), kind_(kind) {}

Application& Control::app() const { return form_.app(); }

void Control::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  if (!v) app().controlHidden(*this);
}

bool Control::focused() const { return app().focused() == this; }

void Control::setFocus() { app().setFocus(*this); }

void Button::click() {
  if (onClick) onClick();
}

void Button::deliver(char ch) {
  if (ch == tk::kEnter || ch == tk::kSpace) click();
}

void Edit::setText(const Text& t) {
  if (t == text_) return;
  text_ = t;
  selStart_ = 0;
  selLength_ = 0;
}

void Edit::setSelection(int start, int length) {
  int size = static_cast<int>(text_.size());
  selStart_ = std::clamp(start, 0, size);
  selLength_ = std::clamp(length, 0, size - selStart_);
}

void Edit::setEditState(const Text& t, int start, int length) {
  text_ = t;
  setSelection(start, length);
}

void Edit::deliver(char ch) {
  if (readOnly) return;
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
}

const Text& ListBox::selectedItem() const {
  if (itemIndex < 0 || itemIndex >= static_cast<int>(items.size())) throw ListIndexError(itemIndex);
  return items[static_cast<size_t>(itemIndex)];
}

}  // namespace tk
