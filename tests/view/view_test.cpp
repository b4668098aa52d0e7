#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "../model/harness.h"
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
  f1().Edit2.setSelection(1, 3);
  view->sync();
  EXPECT_EQ(widget<QLineEdit>(f1().Edit2)->selectedText(), "han");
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
}

TEST_F(ViewTest, CloseRequestTakesTheModelPath) {
  app().click(f1().Button1);
  view->window(&f2())->close();
  EXPECT_TRUE(app().terminated());
}

}  // namespace
