// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <functional>
#include <random>
#include <QScrollBar>
#include <QTextBlock>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "../model/harness.h"
#include "adif/adif.h"
#include "toolkit/text.h"
#include "tour/tour_window.h"
#include "view/program_view.h"

using namespace testing_support;

namespace {

class ViewTest : public ProgramTest {
 protected:
  void SetUp() override {
    start();
    view = std::make_unique<view::ProgramView>(p());
  }
  void TearDown() override { view.reset(); }
  template <class W>
  W* widget(tk::Control& c) {
    return dynamic_cast<W*>(view->widget(&c));
  }
  std::unique_ptr<view::ProgramView> view;
};

TEST_F(ViewTest, WindowsMirrorTheModel) {
  auto* station = view->window(&f1());
  ASSERT_NE(station, nullptr);
  EXPECT_TRUE(station->isVisible());
  EXPECT_EQ(station->windowTitle(), "Cabrillo");
  EXPECT_FALSE(view->window(&f2())->isVisible());
  auto* call = widget<QLineEdit>(f1().Edit1);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->text(), "q3aaa");
  EXPECT_EQ(call->geometry(), QRect(24, 32, 217, 21));
  EXPECT_FALSE(widget<QLineEdit>(f1().Edit6)->isVisibleTo(station));
  EXPECT_EQ(widget<QPushButton>(f1().Button1)->text(), "Generate ");
  EXPECT_TRUE(widget<QPushButton>(f1().Button1)->font().bold());
  // Its controls come after the window shows; its picture with them.
  auto* picture = widget<QLabel>(f1().Image1);
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->pixmap().isNull());
  EXPECT_TRUE(picture->isVisibleTo(station));
  EXPECT_EQ(view->window(&f3())->windowTitle(), "Завершение работы в тесте, проверка и завершение отчёта.");
}

TEST_F(ViewTest, KeysTypedIntoTheWidgetReachTheModel) {
  auto* call = widget<QLineEdit>(f1().Edit1);
  QTest::keyClicks(call, "r3abc");
  EXPECT_EQ(f1().Edit1.text(), "r3abc");
  QTest::keyClick(call, Qt::Key_Backspace);
  EXPECT_EQ(f1().Edit1.text(), "r3ab");
  // Editing keys are done by the widget and copied into the model.
  QTest::keyClick(call, Qt::Key_Home);
  QTest::keyClick(call, Qt::Key_Delete);
  EXPECT_EQ(f1().Edit1.text(), "3ab");
  EXPECT_EQ(f1().Edit1.selStart(), 0);
  QTest::keyClick(call, Qt::Key_Return);
  EXPECT_EQ(focused(), &f1().Edit3);
}

TEST_F(ViewTest, TabFollowsTheModelsTabOrder) {
  auto* call = widget<QLineEdit>(f1().Edit1);
  QTest::keyClick(call, Qt::Key_Tab);
  EXPECT_EQ(focused(), &f1().Edit2);
  QTest::keyClick(widget<QLineEdit>(f1().Edit2), Qt::Key_Tab);
  EXPECT_EQ(focused(), &f1().Button1);
  QTest::keyClick(widget<QPushButton>(f1().Button1), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), &f1().Edit2);
}

TEST_F(ViewTest, ModelChangesShowInTheWidgets) {
  f1().Edit2.setText("Changed");
  view->sync();
  EXPECT_EQ(widget<QLineEdit>(f1().Edit2)->text(), "Changed");
  app().focusByUser(f1().Edit2, true);
  f1().Edit2.setSelection(1, 3);
  // A box the focus is not in shows no selection.
  f1().Edit3.selectAll();
  view->sync();
  EXPECT_EQ(widget<QLineEdit>(f1().Edit2)->selectedText(), "han");
  EXPECT_EQ(widget<QLineEdit>(f1().Edit3)->selectedText(), "");
}

TEST_F(ViewTest, MouseClickOnCancelEndsTheProgram) {
  QTest::mouseClick(widget<QPushButton>(f1().Button2), Qt::LeftButton);
  EXPECT_TRUE(app().terminated());
}

TEST_F(ViewTest, GenerateFromTheKeyboardShowsTheQsoWindow) {
  auto* generate = widget<QPushButton>(f1().Button1);
  f1().Button1.setFocus();
  QTest::keyClick(generate, Qt::Key_Space);
  EXPECT_TRUE(f2().visible());
  EXPECT_TRUE(view->window(&f2())->isVisible());
  EXPECT_FALSE(view->window(&f1())->isVisible());
}

TEST_F(ViewTest, MemoShowsTheReportLinesAndCopiesEditsBack) {
  app().click(f1().Button1);
  writeFile(reportPath(), std::string("QSO: a\rQSO: b\0c", 15));
  app().click(f2().Button2);
  auto* memo = widget<QPlainTextEdit>(f3().Memo1);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->toPlainText(), QString("QSO: a\nQSO: b") + QChar(0x2400) + "c");
  memo->moveCursor(QTextCursor::End);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "END");
  EXPECT_EQ(f3().Memo1.text(), std::string("QSO: a\r\nQSO: b\0c\r\nEND", 21));
}

TEST_F(ViewTest, AContactTypedIntoTheWidgetsIsRecordedAndTheNextOneStartsInCall) {
  app().click(f1().Button1);
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->window(&f2())));
  app().selectItem(f2().ListBox1, 1);
  for (char key : std::string("q1bcd\r599\r5\rxyz\r599\r\r")) {
    QWidget* target = view->widget(focused());
    ASSERT_NE(target, nullptr);
    if (key == '\r')
      QTest::keyClick(target, Qt::Key_Return);
    else
      QTest::keyClick(target, key);
    QApplication::processEvents();
  }
  EXPECT_EQ(report(), kExampleHeader + "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ");
  // Hiding the focused record button must not move the focus on.
  EXPECT_EQ(focused(), &f2().Call);
  EXPECT_FALSE(widget<QPushButton>(f2().Button1)->isVisibleTo(view->window(&f2())));
  EXPECT_EQ(QApplication::focusWidget(), widget<QLineEdit>(f2().Call));
}

// A mouse drag as the operator does it: press, move with the button held,
// release; `meanwhile` runs half-way, as the clock may.
void drag(QWidget* w, QPoint from, QPoint to, const std::function<void()>& meanwhile) {
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  for (QPoint at : {(from + to) / 2, to}) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    if (at != to) meanwhile();
  }
  QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

std::string allBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

class ContestViewTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    app().click(f1().Button1);
    app().selectItem(f2().ListBox1, 1);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      clock.time.second = (clock.time.second + 1) % 60;
      app().tick(f2().Timer1);
    }
  }
  // Opens the editor on a report of these bytes.
  QPlainTextEdit* editor(const std::string& report) {
    writeFile(reportPath(), report);
    app().click(f2().Button2);
    return widget<QPlainTextEdit>(f3().Memo1);
  }
};

TEST_F(ContestViewTest, ADragSelectionSurvivesTicksAndTypingReplacesIt) {
  auto* rst = widget<QLineEdit>(f2().Edit4);
  app().focusByUser(f2().Edit4, true);
  QTest::keyClicks(rst, "599");
  int y = rst->height() / 2;
  drag(rst, {2, y}, {rst->width() - 4, y}, [&] {
    clock.time.minute = 13;  // the UT box changes too
    ticks(1);
  });
  ASSERT_EQ(rst->selectedText(), "599");
  ticks(5);
  EXPECT_EQ(rst->selectedText(), "599");
  QTest::keyClicks(rst, "579");
  EXPECT_EQ(f2().Edit4.text(), "579");
  EXPECT_EQ(rst->text(), "579");
}

TEST_F(ContestViewTest, EveryByteSurvivesAnEditBoxEditedElsewhere) {
  const std::string all = allBytes();
  // The date box: no key handler of its own trims it.
  f2().Edit2.setText("X" + all);
  view->sync();
  auto* box = widget<QLineEdit>(f2().Edit2);
  app().focusByUser(f2().Edit2, true);
  box->setCursorPosition(0);
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_EQ(f2().Edit2.text(), all);
  box->end(false);
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(f2().Edit2.text(), all.substr(0, 255));
}

TEST_F(ContestViewTest, EveryByteSurvivesTheEditorEditedElsewhereAndSaved) {
  const std::string all = allBytes();
  QPlainTextEdit* memo = editor(all);
  ASSERT_NE(memo, nullptr);
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, "Z");
  ticks(2);
  app().click(f3().Button1);  // "Save new  text"
  // Line breaks come back as CR LF, every other byte as itself.
  std::string expected;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\r' && all[i + 1] == '\n') continue;
    expected += all[i] == '\n' || all[i] == '\r' ? std::string("\r\n") : std::string(1, all[i]);
  }
  EXPECT_EQ(report(), expected + "Z");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ContestViewTest, CaretAndScrollOfTheEditorSurviveTicksAndTheNextKeyLandsThere) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "QSO: line " + std::to_string(i) + "\xA0\r";
  QPlainTextEdit* memo = editor(text);
  view->window(&f3())->resize(735, 465);
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(memo->document()->findBlockByNumber(1000).position() + 4);
  memo->setTextCursor(cursor);
  memo->centerCursor();
  int scroll = memo->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  ticks(3);
  EXPECT_EQ(memo->textCursor().position(), cursor.position());
  EXPECT_EQ(memo->verticalScrollBar()->value(), scroll);
  QTest::keyClicks(memo, "X");
  EXPECT_EQ(memo->document()->findBlockByNumber(1000).text(), QString("QSO:X line 1000") + QChar(0xA0));
  EXPECT_EQ(f3().Memo1.text().substr(0, 20), "QSO: line 0\xA0\r\nQSO: l");
}

// The model takes the editor's text a stretch at a time; whatever the edits,
// undos and pushes in between, it must be the whole document read anew.
TEST_F(ContestViewTest, TheEditorTextTakenByStretchesIsAlwaysTheWholeDocument) {
  std::string report;
  for (int line = 0; line < 30; ++line) {
    for (int b = line; b < 256; b += 11)
      if (b != '\r' && b != '\n') report += static_cast<char>(b);
    report += "\r\n";
  }
  QPlainTextEdit* memo = editor(report);
  QTextDocument* doc = memo->document();
  auto whole = [doc] {
    QString raw = doc->toRawText();
    return tk::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(raw.utf16()), raw.size()), true);
  };
  const QString pastes[] = {"QSO: x", "two\nlines\n", QString(QChar(0xA0)) + QChar(0x98), QString::fromUtf8("\U0001F600")};
  std::mt19937 random(1951);
  auto at = [&] { return static_cast<int>(random() % static_cast<unsigned>(doc->characterCount())); };
  for (int step = 0; step < 600; ++step) {
    QTextCursor cursor(doc);
    cursor.setPosition(at());
    int what = static_cast<int>(random() % 8);
    if (what == 3) cursor.setPosition(at(), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    switch (what) {
      case 1: QTest::keyClick(memo, Qt::Key_Backspace); break;
      case 2: QTest::keyClick(memo, Qt::Key_Delete); break;
      case 3: QTest::keyClick(memo, Qt::Key_Return); break;
      case 4: memo->insertPlainText(pastes[random() % std::size(pastes)]); break;
      case 5: memo->undo(); break;
      case 6: memo->redo(); break;
      case 7:
        // The model changes the text itself: a contact added, or a text
        // whose line breaks the widget gives back as CR LF. A letter typed
        // after it makes sure the widget's text is taken again.
        if (random() % 2)
          f3().Memo1.appendText("\r\nQSO: added");
        else
          f3().Memo1.setText(f3().Memo1.text() + "\nlone\rbreaks");
        view->sync();
        [[fallthrough]];
      case 0: QTest::keyClick(memo, static_cast<char>('a' + random() % 26)); break;
    }
    // Taken now and then, so that several edits make one stretch.
    if (random() % 3 == 0) ASSERT_EQ(f3().Memo1.text(), whole()) << "step " << step;
  }
  QTest::keyClick(memo, 'z');
  EXPECT_EQ(f3().Memo1.text(), whole());
}

// A report shown whole is held by the widget alone: every byte must come
// back from it, the caret set meanwhile must land where the model puts it,
// and a report longer than one piece of the push must arrive whole.
TEST_F(ContestViewTest, TheEditorsTextLentToTheWidgetComesBackByteForByte) {
  std::string loaded;
  for (int i = 0; loaded.size() < 3u << 20; ++i) loaded += allBytes() + "QSO: " + std::to_string(i) + "\r";
  QPlainTextEdit* memo = editor(loaded);
  ASSERT_TRUE(f3().Memo1.lent());
  const std::string text = crlfLines(loaded);
  QTextDocument* doc = memo->document();
  // Each CR LF is one block break (a lone CR or LF became one).
  int breaks = 0;
  for (size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2)) ++breaks;
  EXPECT_EQ(doc->blockCount(), breaks + 1);
  // The widget position of a model offset, counted on the model's text.
  auto position = [&text](size_t offset) {
    int p = 0;
    for (size_t i = 0; i < offset; ++i, ++p)
      if (text.compare(i, 2, "\r\n") == 0) ++i;
    return p;
  };
  const size_t crlf = text.find("\r\n", 1000);
  const struct {
    size_t start, length;
  } selections[] = {{0, 0}, {5, 300}, {crlf, 0}, {crlf + 1, 0}, {crlf + 1, 3}, {crlf + 2, 1},
                    {text.size() / 2, text.size() / 3}, {text.size() - 1, 1}, {text.size(), 0}};
  for (auto [start, length] : selections) {
    f3().Memo1.setSelection(static_cast<int>(start), static_cast<int>(length));
    view->sync();
    EXPECT_TRUE(f3().Memo1.lent()) << start;
    EXPECT_EQ(memo->textCursor().selectionStart(), position(start)) << start;
    EXPECT_EQ(memo->textCursor().selectionEnd(), position(start + length)) << start;
  }
  f3().Memo1.selectAll();
  view->sync();
  EXPECT_EQ(memo->textCursor().selectionEnd(), doc->characterCount() - 1);
  EXPECT_EQ(f3().Memo1.text(), text);
  EXPECT_FALSE(f3().Memo1.lent());
  app().click(f3().Button1);  // "Save new  text"
  EXPECT_EQ(report(), text);
  EXPECT_TRUE(dialogs.shown.empty());
}

// Opened again on the same report, the editor compares it with what the
// widget shows, line by line, and leaves the caret; a byte changed on disk
// shows anew.
TEST_F(ContestViewTest, TheEditorOpenedAgainComparesTheReportWithTheWidgetsText) {
  const std::string loaded("QSO: a\xA0\rQSO: b\0c\r\x98", 18);
  QPlainTextEdit* memo = editor(loaded);
  f3().Memo1.setSelection(9, 3);
  view->sync();
  for (const std::string& again : {loaded, std::string("QSO: a\xA0\rQSO: b\0x\r\x98", 18), std::string("QSO: a")}) {
    SCOPED_TRACE(again);
    app().click(f3().Button3);  // hidden
    writeFile(reportPath(), again);
    app().click(f2().Button2);
    bool same = again == loaded;
    // Shown whole anew, a text is lent again.
    EXPECT_TRUE(f3().Memo1.lent());
    EXPECT_EQ(f3().Memo1.selStart(), same ? 9 : 0);
    EXPECT_EQ(memo->textCursor().selectionStart(), same ? 8 : 0);
    EXPECT_EQ(f3().Memo1.text(), crlfLines(again));
  }
}

// Lone line breaks are not what the widget gives back: such a text stays
// the model's, and a long one still arrives whole, piece by piece.
TEST_F(ContestViewTest, ALongMemoTextWithLoneBreaksStaysTheModels) {
  QPlainTextEdit* memo = editor("QSO: a");
  std::string text;
  QString shown;
  for (int i = 0; text.size() < 3u << 20; ++i) {
    std::string line = "QSO: " + std::to_string(i) + std::string(40, 'x');
    const char* breaks[] = {"\r\n", "\n", "\r", "\n\r"};
    text += line + breaks[i % 4];
    shown += QString::fromStdString(line) + QString(i % 4 == 3 ? "\n\n" : "\n");
  }
  f3().Memo1.setText(text);
  view->sync();
  EXPECT_FALSE(f3().Memo1.lent());
  EXPECT_EQ(memo->toPlainText(), shown);
  EXPECT_EQ(f3().Memo1.text(), text);
}

// The finish adds its line to the widget's blocks, as typed ones, whatever
// the text's size; when it ends the program, the closing window is sent nothing.
TEST_F(ContestViewTest, TheEndLineIsAddedToTheEditorAndNeverSentToItsClosingWindow) {
  const std::string report = "START-OF-LOG: 2.0\r\nQSO: a\xA0\r\nQSO: b";
  QPlainTextEdit* memo = editor(report);
  QTextDocument* doc = memo->document();
  // Blocks that a push of the whole text would make anew.
  doc->firstBlock().setUserState(7);
  doc->lastBlock().setUserState(8);
  files.failOn(tk::FileSystem::Op::Sync, EIO);
  app().click(f3().Button2);
  ASSERT_FALSE(app().terminated());
  EXPECT_EQ(doc->toRawText(), QString::fromUtf8("START-OF-LOG: 2.0\u2029QSO: a\u00A0\u2029QSO: b\u2029END-OF-LOG:"));
  EXPECT_EQ(doc->firstBlock().userState(), 7);
  EXPECT_EQ(doc->lastBlock().previous().userState(), 8);
  EXPECT_EQ(doc->blockCount(), 4);
  // The model reads it back from the widget as it is: here the operator
  // takes the line out again, so that the next finish adds it anew.
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Home, Qt::ShiftModifier);
  QTest::keyClick(memo, Qt::Key_Delete);
  EXPECT_EQ(f3().Memo1.text(), report + "\r\n");
  files.faults.clear();
  app().click(f3().Button2);
  EXPECT_TRUE(app().terminated());
  EXPECT_EQ(readFile(reportPath()), report + "\r\nEND-OF-LOG:\r\n");
  EXPECT_FALSE(view->window(&f3())->isVisible());
  EXPECT_EQ(doc->toRawText(), QString::fromUtf8("START-OF-LOG: 2.0\u2029QSO: a\u00A0\u2029QSO: b\u2029"));
  EXPECT_EQ(doc->firstBlock().userState(), 7);
}

// The finish takes the report's text from the bytes it loaded when the
// operator changed nothing in the editor, and from the editor otherwise:
// either way the file holds exactly what the editor shows, with the end line.
TEST_F(ContestViewTest, TheFinishWritesWhatTheEditorShowsChangedOrNot) {
  const std::string loaded = "START-OF-LOG: 2.0\rCALLSIGN: Q3AAA\rQSO: a\xA0" "b\rQSO: cd";
  const std::string unchanged = "START-OF-LOG: 2.0\r\nCALLSIGN: Q3AAA\r\nQSO: a\xA0" "b\r\nQSO: cd\r\nEND-OF-LOG:";
  const std::string typed = "START-OF-LOG: 2.0\r\nCALLSIGN: Q3AAA\r\nQSO: a\xA0" "bX\r\nQSO: cd\r\nEND-OF-LOG:";
  // An end line of an earlier finish above the contacts recorded since.
  const std::string ended = "START-OF-LOG: 2.0\rQSO: a\rEND-OF-LOG:\rQSO: b\r";
  const std::string endedOnce = "START-OF-LOG: 2.0\r\nQSO: a\r\nQSO: b\r\nEND-OF-LOG:\r\n";
  // The caret at the end of the third line.
  auto toThirdLine = [](QPlainTextEdit* memo) {
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(memo->document()->findBlockByNumber(2).position() + 8);
    memo->setTextCursor(cursor);
  };
  const struct {
    const char* what;
    std::function<void(QPlainTextEdit*)> edit;
    const std::string& saved;
    const std::string* shown = nullptr;  // else `loaded`
  } cases[] = {
      {"nothing done", [](QPlainTextEdit*) {}, unchanged},
      {"nothing done, an earlier end line", [](QPlainTextEdit*) {}, endedOnce, &ended},
      {"the caret moved and a stretch selected",
       [&](QPlainTextEdit* memo) {
         toThirdLine(memo);
         QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
       },
       unchanged},
      {"one byte typed",
       [&](QPlainTextEdit* memo) {
         toThirdLine(memo);
         QTest::keyClicks(memo, "X");
       },
       typed},
      {"typed and undone",
       [&](QPlainTextEdit* memo) {
         toThirdLine(memo);
         QTest::keyClicks(memo, "X");
         QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
       },
       unchanged},
      {"typed, undone and done again",
       [&](QPlainTextEdit* memo) {
         toThirdLine(memo);
         QTest::keyClicks(memo, "X");
         memo->undo();
         memo->redo();
       },
       typed},
      {"a letter typed over itself",
       [&](QPlainTextEdit* memo) {
         memo->moveCursor(QTextCursor::End);
         QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
         QTest::keyClicks(memo, "d");
       },
       unchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.reset();
    regenerate();
    view = std::make_unique<view::ProgramView>(p());
    QPlainTextEdit* memo = editor(c.shown ? *c.shown : loaded);
    ASSERT_TRUE(f3().Memo1.lent());
    c.edit(memo);
    // The editor's text taken by the model on the way changes nothing.
    if (c.saved == unchanged) f3().Memo1.selStart();
    app().click(f3().Button2);
    ASSERT_TRUE(app().terminated());
    EXPECT_EQ(report(), c.saved);
    EXPECT_EQ(f3().Memo1.text(), c.saved);
    EXPECT_EQ(readFile(logFolder("Q3AAA") + "/Q3AAA.adi"),
              adif::fromReport(c.saved, {"1.95", "20120304 061230", "Q3AAA.cbr"}).text);
    EXPECT_TRUE(dialogs.shown.empty());
  }
}

// A finish whose save fails leaves the end line in the editor, added to what
// the widget holds, also when the text was made from the loaded bytes; the
// next finish writes it once.
TEST_F(ContestViewTest, AFailedFinishOfAnUnchangedEditorShowsTheEndLineThere) {
  const std::string loaded = "START-OF-LOG: 2.0\rQSO: a\rEND-OF-LOG:\rQSO: b";
  QPlainTextEdit* memo = editor(loaded);
  files.failOn(tk::FileSystem::Op::Sync, EIO);
  app().click(f3().Button2);
  ASSERT_FALSE(app().terminated());
  EXPECT_EQ(memo->document()->toRawText(), QString::fromUtf8("START-OF-LOG: 2.0\u2029QSO: a\u2029QSO: b\u2029END-OF-LOG:"));
  EXPECT_FALSE(std::filesystem::exists(logFolder("Q3AAA") + "/Q3AAA.adi"));
  EXPECT_FALSE(std::filesystem::exists(logFolder("Q3AAA") + "/Q3AAA.adi.saving"));
  files.faults.clear();
  app().click(f3().Button2);
  EXPECT_TRUE(app().terminated());
  EXPECT_EQ(report(), "START-OF-LOG: 2.0\r\nQSO: a\r\nQSO: b\r\nEND-OF-LOG:");
}

TEST_F(ContestViewTest, AClickIntoTheEditorActivatesItEvenWithoutAPlatformActivation) {
  editor("QSO: a");
  app().click(f3().Button3);  // back to the QSO window
  ASSERT_EQ(app().activeForm(), &f2());
  writeFile(reportPath(), "QSO: b");
  view->window(&f3())->show();  // still on screen behind, as a window manager may leave it
  f3().show();
  app().click(f2().Button2);
  app().activateByUser(f2());
  ASSERT_EQ(app().activeForm(), &f2());
  writeFile(reportPath(), "QSO: c");
  QTest::mouseClick(widget<QPlainTextEdit>(f3().Memo1)->viewport(), Qt::LeftButton);
  EXPECT_EQ(app().activeForm(), &f3());
  EXPECT_EQ(f3().Memo1.text(), "QSO: c");
}

TEST_F(ContestViewTest, PastedControlCharactersAreCleanedInBoxesAndTheEditor) {
  QApplication::clipboard()->setText(QString::fromUtf8("1b\r\ncd\t\x01"));
  auto* call = widget<QLineEdit>(f2().Call);
  QTest::keyClicks(call, "q");
  QTest::keyClick(call, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f2().Call.text(), "q1b  cd  ");
  EXPECT_EQ(call->text(), "q1b  cd  ");
  QPlainTextEdit* memo = editor("QSO: a");
  memo->moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText(QString::fromUtf8("\r\nQSO:\tb\x01"));
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f3().Memo1.text(), "QSO: a\r\nQSO: b ");
}

TEST_F(ViewTest, CloseRequestTakesTheModelPath) {
  app().click(f1().Button1);
  view->window(&f2())->close();
  EXPECT_TRUE(app().terminated());
}

}  // namespace

namespace {

TEST_F(ViewTest, F12InCallShowsTheTourWindowWhileCallKeepsTheKeys) {
  app().click(f1().Button1);
  auto* call = widget<QLineEdit>(f2().Call);
  QTest::keyClick(call, Qt::Key_F12);
  view::FormWindow* tours = view->window(&p().tourWindow);
  ASSERT_NE(tours, nullptr);
  EXPECT_TRUE(tours->isVisible());
  EXPECT_EQ(tours->windowTitle(), "Tours");
  EXPECT_TRUE(tours->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(tours->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_EQ(app().activeForm(), &f2());
  QTest::keyClicks(call, "q1");
  EXPECT_EQ(f2().Call.text(), "q1");
  EXPECT_EQ(call->text(), "q1");
  // The button beside the picture takes no focus from a click.
  EXPECT_EQ(widget<QPushButton>(f2().toursButton)->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(widget<QPushButton>(f2().toursButton)->geometry(), QRect(632, 192, 81, 25));
  QTest::keyClick(call, Qt::Key_F12);
  EXPECT_FALSE(tours->isVisible());
  EXPECT_EQ(f2().Call.text(), "q1");
}

}  // namespace
