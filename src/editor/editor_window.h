// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report editor: shows, corrects, saves and finishes the report file.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/files.h"
#include "toolkit/form.h"

// Every line break (CR LF, lone CR, lone LF) as CR LF.
tk::Text crlfLines(std::string_view text);
// What closes the text with an "END-OF-LOG:" line: nothing when its last
// line is one already, else the line with the line break the end asks for.
std::string_view endOfLogAddition(std::string_view text);
// The text with the closing "END-OF-LOG:" line added.
tk::Text withEndOfLog(const tk::Text& text);
// An "END-OF-LOG:" line with text after it, as [begin, end) with its line
// break; nothing when there is none.
std::optional<std::pair<size_t, size_t>> earlierEndOfLog(std::string_view text);

class Program;

// Replaces the file at `path` by `text` whole: written beside it, synced, the
// previous bytes kept as ".bak", renamed over it. A failure leaves the old
// file as it was and says so as a failed save does. The mark of the bytes
// written. `whileSyncing` runs once the bytes are written, while they go to
// the disk.
tk::FileMark replaceReport(tk::FileSystem& fs, const tk::Path& path, std::string_view text,
                           const std::function<void()>& whileSyncing = {});
// Puts that rename on disk.
void syncReplaced(tk::FileSystem& fs, const tk::Path& path);

class TForm3 : public tk::Form {
 public:
  explicit TForm3(Program& program);

  tk::Memo& Memo1;
  tk::Label& Label1;
  tk::Image& Image1;
  tk::Button& Button1;
  tk::Button& Button3;
  tk::Button& Button2;

  void FormActivate();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  // Visible with a text that differs from the report as it loaded or saved it.
  bool unsaved() const;
  // The report in the system's fixed-width font at the drawn size, so that a
  // shifted column shows; off: the font drawn.
  void setFixedFont(bool on) { Memo1.setFont({Memo1.font.pixels, Memo1.font.bold, on}); }

 private:
  // Replaces the report with `text`; a failed save leaves the old report
  // whole. The `last` save, the finish's, is followed by the program's end.
  // True when the report was missing and is written again: see sayRewritten.
  bool save(const tk::Text& text, bool last = false, const std::function<void()>& whileSyncing = {});
  // The finish's end line added to the memo, and an earlier one above
  // later lines taken out.
  void closeMemo();
  void sayRewritten();
  // Refuses a save unless the report still holds what the editor loaded or
  // last saved; contacts appended since are added to the memo. True when
  // the report is gone, so that the save makes it again.
  bool checkShown(const tk::Path& path);

  // The first bytes of a buffer that only grows after them: a report just
  // loaded is the program's record of it, which contacts recorded later
  // lengthen, so that a long report is held once.
  class Shown {
   public:
    Shown(std::string bytes) : Shown(std::make_shared<const std::string>(std::move(bytes))) {}
    explicit Shown(std::shared_ptr<const std::string> buffer) : buffer_(std::move(buffer)), size_(buffer_->size()) {}
    std::string_view bytes() const { return std::string_view(*buffer_).substr(0, size_); }
    // What holds them, for a reader on another thread.
    const std::shared_ptr<const std::string>& holder() const { return buffer_; }

   private:
    std::shared_ptr<const std::string> buffer_;
    std::size_t size_;
  };

  Program& program_;
  // The report's bytes as last loaded or saved, where it stood then, and its
  // path: a report nothing touched since is not read again.
  std::optional<Shown> shown_;
  tk::FileMark shownMark_;
  tk::Path shownPath_;
  // The memo's revision when it was set to the shown bytes: while it stays,
  // the memo holds them and is not read back from the screen.
  unsigned long long shownRevision_ = 0;
  // How much of the program's record of the report the memo has seen: the
  // contacts recorded after it are added where the report went missing.
  std::size_t seenRecord_ = 0;
};
