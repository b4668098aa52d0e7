// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Headless controls. Each control belongs to one form; handlers are plain
// std::function members set by the window that owns them.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/text.h"

namespace tk {

class Form;
class Application;

enum class Kind { Label, Edit, Memo, ListBox, Button, Image, CheckBox };

// What changed in a control or form since the view last looked.
enum Change : unsigned {
  kTextChanged = 1,
  kSelectionChanged = 2,
  kVisibleChanged = 4,
  kReadOnlyChanged = 8,
  kItemsChanged = 16,
  kIndexChanged = 32,
  kCaptionChanged = 64,
  kAllChanged = 127,
  // Text was only added at the end (see Edit::takeAppended); kTextChanged,
  // when both are recorded, stands for the whole.
  kTextAppended = 128,
  kFontChanged = 256,
  kEnabledChanged = 512,
  // Items were only put in or taken out one at a time (see
  // ListBox::takeEdits); kItemsChanged, when both are recorded, stands for
  // the whole.
  kItemsEdited = 1024,
};

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct Font {
  int pixels = 11;
  bool bold = false;
  // The system's fixed-width font instead of the sans-serif one.
  bool fixedPitch = false;
  bool operator==(const Font&) const = default;
};

// A system colour by role, or a fixed RGB value.
struct Color {
  enum Role { ButtonFace, Window, ButtonHighlight, Rgb };
  Role role = ButtonFace;
  unsigned rgb = 0;
  static Color of(int r, int g, int b) { return {Rgb, static_cast<unsigned>(r << 16 | g << 8 | b)}; }
};

class Control {
 public:
  Control(Form& form, std::string name, Kind kind);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  Form& form() const { return form_; }
  Application& app() const;

  Rect geometry;
  Font font;
  Color color;
  int tabOrder = -1;  // -1: not a tab stop
  // The English meaning of a Russian caption or text, shown as its tooltip
  // (UTF-8); the caption itself stays as drawn.
  std::string hint;

  bool visible() const { return visible_; }
  void setVisible(bool v);
  // A disabled control shows greyed, takes no focus and is no tab stop.
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  void setFont(const Font& f);
  bool focused() const;
  // Moves the focus here from code: exit and entry handlers run inside the
  // call and their errors reach the caller.
  void setFocus();

  std::function<void()> onEnter;
  std::function<void()> onExit;
  std::function<void(char&)> onKeyPress;

  // A typed character that no handler dropped.
  virtual void deliver(char) {}

 protected:
  // Records a change for the view to push.
  void touch(unsigned what);
  // What is recorded and not yet taken by the view.
  unsigned changes() const { return changes_; }

 private:
  friend class Application;
  Form& form_;
  std::string name_;
  Kind kind_;
  bool visible_ = true;
  bool enabled_ = true;
  unsigned changes_ = 0;
};

class Label : public Control {
 public:
  Label(Form& f, std::string name) : Control(f, std::move(name), Kind::Label) {}
  const Text& caption() const { return caption_; }
  void setCaption(const Text& t);

 private:
  Text caption_;
};

class Image : public Control {
 public:
  Image(Form& f, std::string name) : Control(f, std::move(name), Kind::Image) {}
  std::string picture;  // name of an embedded picture
};

class Button : public Control {
 public:
  Button(Form& f, std::string name) : Control(f, std::move(name), Kind::Button) {}
  const Text& caption() const { return caption_; }
  void setCaption(const Text& t);
  std::function<void()> onClick;
  // Runs the click handler, visible or not; errors reach the caller.
  void click();
  void deliver(char ch) override;

 private:
  Text caption_;
};

class Edit : public Control {
 public:
  Edit(Form& f, std::string name) : Edit(f, std::move(name), Kind::Edit) {}

  const Text& text() const {
    fetch();
    return text_;
  }
  // A different text puts the caret at the start; the same text changes nothing.
  void setText(const Text& t);
  // The same, keeping the given text's own bytes (and the room it has to grow).
  void setText(Text&& t);
  // Adds to the end without comparing what is there, so a long hidden text
  // grows at the cost of what is added. The caret goes to the start. The
  // view is told of an append, which it may show by adding the new end.
  void appendText(std::string_view t);
  // Where the text appended since the view last asked begins (npos: none);
  // the view asks as it pushes the text, whole or appended.
  size_t takeAppended() { return std::exchange(appendedFrom_, Text::npos); }
  int selStart() const {
    fetchEdits();
    return selStart_;
  }
  int selLength() const {
    fetchEdits();
    return selLength_;
  }
  void setSelection(int start, int length);
  void selectAll();

  // What the on-screen box did by itself (paste, Delete, caret moves, a drag
  // selection). The box shows it already, so it is not pushed back, unless
  // control characters it inserted had to be cleaned out.
  void takeScreenEdit(Text t, int start, int length);
  // The same for a memo whose box changed only a part of it: the `count`
  // bytes at `at` became `with`, the rest is as the model holds it.
  void takeScreenSplice(size_t at, size_t count, std::string_view with, int start, int length);
  // The on-screen box changed by itself and `fetchScreen` will tell how when
  // the text is next read: a key in a long memo costs nothing in its size.
  void screenChanged() { stale_ = true; }
  // The on-screen box's text itself changed (a caret moved is not that).
  void screenEdited() {
    ++revision_;
    stale_ = true;
  }
  // Counts the changes of the text, the model's own and those the screen
  // reports: whoever knows the text at one count knows it while the count
  // stays, without taking a lent text back from the screen.
  unsigned long long revision() const { return revision_; }
  std::function<void(Edit&)> fetchScreen;
  // The on-screen box is to show the text byte for byte and give it back
  // whole through `fetchScreen` when it is next read: the model hands its
  // own copy over (returned), so that a long report is held once. The caret
  // stays the model's. Nothing for a text someone watches (onChange), whose
  // changes must be told.
  std::optional<Text> lendToScreen();
  // The text is the screen's until it is next read.
  bool lent() const { return lent_; }
  // A lent text given back by one who knows it was `same` at the revision
  // `atRevision`, which is still the text's: the screen is not read. Else
  // nothing happens.
  void reclaim(Text same, unsigned long long atRevision);
  // Whether the screen holds the given text, asked of a lent text without
  // taking it back: a text set again unchanged costs no copy of it.
  std::function<bool(std::string_view)> screenHolds;

  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r);
  void deliver(char ch) override;

  // The text changed, by a handler, by typing or by the screen's own edit.
  std::function<void()> onChange;

 protected:
  Edit(Form& f, std::string name, Kind kind) : Control(f, std::move(name), kind) {}

 private:
  void fetch() const;
  // Only what the screen changed: a lent text's caret is the model's.
  void fetchEdits() const {
    if (stale_) fetch();
  }
  // The text's size, read without taking a lent text back.
  size_t length() const { return lent_ ? lentLength_ : text_.size(); }
  template <class T>
  void assign(T&& t);
  void changed() {
    if (onChange) onChange();
  }
  // The text (and with it the caret) changed: the view pushes it and
  // watchers hear of it.
  void textChanged() {
    ++revision_;
    touch(kTextChanged | kSelectionChanged);
    changed();
  }
  Text text_;
  int selStart_ = 0;
  int selLength_ = 0;
  bool readOnly_ = false;
  mutable bool stale_ = false;
  bool lent_ = false;
  size_t lentLength_ = 0;
  size_t appendedFrom_ = Text::npos;
  unsigned long long revision_ = 0;
};

// Multi-line box; line breaks are CR LF.
class Memo : public Edit {
 public:
  Memo(Form& f, std::string name) : Edit(f, std::move(name), Kind::Memo) {}
};

class ListBox : public Control {
 public:
  ListBox(Form& f, std::string name) : Control(f, std::move(name), Kind::ListBox) {}
  const std::vector<Text>& items() const { return items_; }
  void setItems(std::vector<Text> items);
  // One item put in before `at`, or taken out at `at`, the others staying:
  // a long list changes on the screen by its edits, not anew. The selection
  // stays on its item (none when it is taken out).
  void insertItem(size_t at, Text item);
  void removeItem(size_t at);
  struct ItemEdit {
    size_t at;
    bool inserted;  // else removed
    Text item;
    bool operator==(const ItemEdit&) const = default;
  };
  // The edits since they were last taken, in order; empty when the items
  // were set anew since.
  std::vector<ItemEdit> takeEdits() { return std::exchange(edits_, {}); }
  int itemIndex() const { return itemIndex_; }  // -1: nothing selected
  void setItemIndex(int index);
  // The selected item; "List index out of bounds (-1)" when there is none.
  const Text& selectedItem() const;
  // The operator selected an item.
  std::function<void()> onSelect;

 private:
  void edited(ItemEdit e);

  std::vector<Text> items_;
  int itemIndex_ = -1;
  std::vector<ItemEdit> edits_;
};

// A box that is on or off; Space toggles it, as a click does.
class CheckBox : public Control {
 public:
  CheckBox(Form& f, std::string name) : Control(f, std::move(name), Kind::CheckBox) {}
  const Text& caption() const { return caption_; }
  void setCaption(const Text& t);
  bool checked() const { return checked_; }
  void setChecked(bool on);
  void deliver(char ch) override;

 private:
  Text caption_;
  bool checked_ = false;
};

class Timer {
 public:
  Timer(Form& f, std::string name) : form_(f), name_(std::move(name)) {}
  Form& form() const { return form_; }
  const std::string& name() const { return name_; }
  int interval = 1000;
  bool enabled = true;
  std::function<void()> onTimer;

 private:
  Form& form_;
  std::string name_;
};

}  // namespace tk
