// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Qt widget per model control. Keys that type a character go to the
// model; editing keys that type nothing are left to the widget, whose
// resulting state is copied back into the model. push() shows what the
// model changed.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "toolkit/controls.h"

namespace view {

class ProgramView;

// Code page 1251 text and Qt strings, every byte both ways.
QString toQt(const tk::Text& t);
// `lines`: the widget's paragraph breaks become CR LF.
tk::Text fromQt(const QString& s, bool lines = false);
// The form's face when the system has it, else the platform's sans serif, at
// the same pixel size.
QFont fontOf(const tk::Font& f);
// The face fontconfig gives for the generic sans serif, asked with fontconfig
// alone, so that it may run beside the QApplication being made.
std::string sansSerifFace();
// Where the platform names only the generic sans serif, the program's fonts
// and the application's name that face itself: the same face, found without
// Qt sorting every installed face for the generic name's substitutes (at the
// first label, and again at the first box, which lays out its text in the
// application's font before its own).
void useSansSerifFace(const std::string& face);
// Paints `background` (with `text` its text role) in the control's colour. A
// fixed colour fixes the classic black text with it, so a theme's own text
// never lands on it; a system colour is a role and follows the theme.
void setColors(QWidget* w, QPalette::ColorRole background, QPalette::ColorRole text, const tk::Color& c);
// The characters a key event types, as the model sees them (empty: none).
std::string typedChars(const QKeyEvent* e);

class EditBox : public QLineEdit {
 public:
  EditBox(ProgramView& view, tk::Edit& model, QWidget* parent);
  void push(unsigned what);
  void copyToModel();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  ProgramView& view_;
  tk::Edit& model_;
};

// The memo's text stays in the widget while the operator edits; the model
// fetches it when something reads it, so a key costs the same at any size.
// A fetch converts only the stretch that changed since the last one. A text
// the widget gives back byte for byte is lent to it once shown whole: the
// model holds no copy until it is read.
class MemoBox : public QPlainTextEdit {
 public:
  MemoBox(ProgramView& view, tk::Memo& model, QWidget* parent);
  ~MemoBox() override;
  void push(unsigned what);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void fetch(tk::Edit& model);
  void fetchWhole(tk::Edit& model);
  void pushWhole();
  // Only the end the model appended, at the cost of what was added.
  void pushAppended();
  // The widget position of the model's byte offset `offset`.
  int positionOf(int offset);
  // The document is `text` (CR LF between lines), line by line.
  bool holds(std::string_view text) const;
  void noteChange(int position, int added);
  ProgramView& view_;
  tk::Memo& model_;
  // The model's text is the document's outside the stretch that changed:
  // its first `head_` and last `tail_` characters did not.
  bool mirrored_ = false;
  int head_ = 0, tail_ = 0;
};

class ListBoxWidget : public QListWidget {
 public:
  ListBoxWidget(ProgramView& view, tk::ListBox& model, QWidget* parent);
  void push(unsigned what);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  ProgramView& view_;
  tk::ListBox& model_;
};

// A widget the model clicks or toggles when a key types Enter or Space.
template <class Base>
class PressableWidget : public Base {
 public:
  PressableWidget(ProgramView& view, tk::Control& model, QWidget* parent) : Base(parent), view_(view), control_(model) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  ProgramView& view_;

 private:
  tk::Control& control_;
};

class ButtonWidget : public PressableWidget<QPushButton> {
 public:
  ButtonWidget(ProgramView& view, tk::Button& model, QWidget* parent);
};

class CheckBoxWidget : public PressableWidget<QCheckBox> {
 public:
  CheckBoxWidget(ProgramView& view, tk::CheckBox& model, QWidget* parent);
  void push(unsigned what);

 private:
  tk::CheckBox& model_;
};

}  // namespace view
