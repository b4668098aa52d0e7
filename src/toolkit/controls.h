#pragma once
// Headless controls. Each control belongs to one form; handlers are plain
// std::function members set by the window that owns them.
#include <functional>
#include <string>
#include <vector>

#include "toolkit/text.h"

namespace tk {

class Form;
class Application;

enum class Kind { Label, Edit, Memo, ListBox, Button, Image };

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct Font {
  int pixels = 11;
  bool bold = false;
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

  bool visible() const { return visible_; }
  void setVisible(bool v);
  bool focused() const;
  // Moves the focus here from code: exit and entry handlers run inside the
  // call and their errors reach the caller.
  void setFocus();

  std::function<void()> onEnter;
  std::function<void()> onExit;
  std::function<void(char&)> onKeyPress;

  // A typed character that no handler dropped.
  virtual void deliver(char) {}

 private:
  Form& form_;
  std::string name_;
  Kind kind_;
  bool visible_ = true;
};

class Label : public Control {
 public:
  Label(Form& f, std::string name) : Control(f, std::move(name), Kind::Label) {}
  Text caption;
};

class Image : public Control {
 public:
  Image(Form& f, std::string name) : Control(f, std::move(name), Kind::Image) {}
  std::string picture;  // name of an embedded picture
};

class Button : public Control {
 public:
  Button(Form& f, std::string name) : Control(f, std::move(name), Kind::Button) {}
  Text caption;
  std::function<void()> onClick;
  // Runs the click handler, visible or not; errors reach the caller.
  void click();
  void deliver(char ch) override;
};

class Edit : public Control {
 public:
  Edit(Form& f, std::string name) : Edit(f, std::move(name), Kind::Edit) {}

  const Text& text() const { return text_; }
  // A different text puts the caret at the start; the same text changes nothing.
  void setText(const Text& t);
  int selStart() const { return selStart_; }
  int selLength() const { return selLength_; }
  void setSelection(int start, int length);
  void selectAll() { setSelection(0, static_cast<int>(text_.size())); }
  // Copies what the on-screen box did by itself (paste, Delete, caret moves).
  void setEditState(const Text& t, int start, int length);

  bool readOnly = false;
  void deliver(char ch) override;

 protected:
  Edit(Form& f, std::string name, Kind kind) : Control(f, std::move(name), kind) {}

 private:
  Text text_;
  int selStart_ = 0;
  int selLength_ = 0;
};

// Multi-line box; line breaks are CR LF.
class Memo : public Edit {
 public:
  Memo(Form& f, std::string name) : Edit(f, std::move(name), Kind::Memo) {}
};

class ListBox : public Control {
 public:
  ListBox(Form& f, std::string name) : Control(f, std::move(name), Kind::ListBox) {}
  std::vector<Text> items;
  int itemIndex = -1;  // -1: nothing selected
  // The selected item; "List index out of bounds (-1)" when there is none.
  const Text& selectedItem() const;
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
