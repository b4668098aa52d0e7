// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, ticks and the editor through the Qt view, each beside the bare Qt
// widget doing the same, so the figure to read is the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>

#include "contest.h"
#include "editor/editor_window.h"
#include "view/program_view.h"

namespace {

using bench::Contest;

// The program with its windows, the QSO window in front.
struct Running {
  explicit Running(int contacts) : contest(contacts), view(contest.program()) {
    QApplication::processEvents();
  }
  QWidget* widget(tk::Control& c) { return view.widget(&c); }
  TForm3& editor() { return contest.program().Form3; }
  QPlainTextEdit* openEditor() {
    contest.app().click(contest.form().Button2);
    auto* memo = static_cast<QPlainTextEdit*>(widget(editor().Memo1));
    memo->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    return memo;
  }
  Contest contest;
  view::ProgramView view;
};

// One key typed and taken back, painted.
void typeAndErase(QWidget* w) {
  QTest::keyClick(w, 'q');
  QTest::keyClick(w, Qt::Key_Backspace);
  QApplication::processEvents();
}

void BM_CallKey_View(benchmark::State& state) {
  Running running(0);
  QWidget* call = running.widget(running.contest.form().Call);
  for (auto _ : state) typeAndErase(call);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_CallKey_View)->Unit(benchmark::kMicrosecond);

void BM_CallKey_BareLineEdit(benchmark::State& state) {
  QLineEdit edit;
  edit.resize(129, 28);
  edit.show();
  edit.setFocus();
  QApplication::processEvents();
  for (auto _ : state) typeAndErase(&edit);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_CallKey_BareLineEdit)->Unit(benchmark::kMicrosecond);

void BM_EditorKey_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  QPlainTextEdit* memo = running.openEditor();
  for (auto _ : state) typeAndErase(memo);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_EditorKey_View)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A bare editor widget holding the report of `contacts` contacts.
struct BareEditor {
  explicit BareEditor(int contacts) : contest(contacts) {
    memo.resize(665, 321);
    memo.setPlainText(QString::fromUtf8(tk::toUtf8(testing_support::readFile(contest.reportPath()))));
  }
  Contest contest;
  QPlainTextEdit memo;
};

void BM_EditorKey_BarePlainTextEdit(benchmark::State& state) {
  BareEditor bare(static_cast<int>(state.range(0)));
  QPlainTextEdit& memo = bare.memo;
  memo.show();
  memo.setFocus();
  memo.moveCursor(QTextCursor::End);
  QApplication::processEvents();
  for (auto _ : state) typeAndErase(&memo);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_EditorKey_BarePlainTextEdit)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A clock tick that changes nothing, with the editor hidden (0) or open (1).
void BM_IdleTick_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  if (state.range(1)) running.openEditor();
  tk::Timer& timer = running.contest.form().Timer1;
  for (auto _ : state) {
    running.contest.app().tick(timer);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_IdleTick_View)->ArgsProduct({{1'000, 100'000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// "Save new  text" after an edit: the text is fetched from the widget and
// written beside the report, synced and renamed over it.
void BM_EditorSave_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  QPlainTextEdit* memo = running.openEditor();
  for (auto _ : state) {
    state.PauseTiming();
    typeAndErase(memo);
    state.ResumeTiming();
    running.contest.app().click(running.editor().Button1);
  }
}
BENCHMARK(BM_EditorSave_View)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same bytes written, synced and renamed with plain system calls.
void BM_EditorSave_PlainWrite(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  std::string bytes = crlfLines(testing_support::readFile(contest.reportPath()));
  std::string path = contest.reportPath(), temp = path + ".saving";
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fdatasync(fd);
    ::close(fd);
    std::rename(temp.c_str(), path.c_str());
  }
}
BENCHMARK(BM_EditorSave_PlainWrite)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// "Скрыть редактор": the editor goes and the QSO window comes back.
void BM_HideEditor_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    running.openEditor();
    state.ResumeTiming();
    running.contest.app().click(running.editor().Button3);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_HideEditor_View)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_HideEditor_BarePlainTextEdit(benchmark::State& state) {
  BareEditor bare(static_cast<int>(state.range(0)));
  QPlainTextEdit& memo = bare.memo;
  for (auto _ : state) {
    state.PauseTiming();
    memo.show();
    QApplication::processEvents();
    state.ResumeTiming();
    memo.hide();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_HideEditor_BarePlainTextEdit)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The window's work once a contact is on disk: back into Call, which brings
// the journal up to date, and the widgets that changed.
void BM_AfterRecordedContact_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  tk::Application& app = running.contest.app();
  TForm2& form = running.contest.form();
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::appendFile(running.contest.journalPath(),
                                journal::record(bench::freshCall(n++), "14", "Tur1", "0612", "002"));
    app.focusByUser(form.Edit4, false);
    QApplication::processEvents();
    state.ResumeTiming();
    app.focusByUser(form.Call, false);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_AfterRecordedContact_View)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
