// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, ticks and the editor through the Qt view, each beside the bare Qt
// widget or the plain system calls doing the same work, so the figure to
// read is the ratio of a family's two members.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "adif/export_file.h"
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
  // The clock the program reads, one second on at each tick.
  void nextSecond() {
    tk::DateTime& t = static_cast<testing_support::FakeClock&>(contest.app().clock()).time;
    if (++t.second < 60) return;
    t.second = 0;
    if (++t.minute < 60) return;
    t.minute = 0;
    t.hour = (t.hour + 1) % 24;
  }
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

// A contact recorded after the last one of the generated report, as the
// program appends it.
void recordOneMore(Contest& contest, long n) {
  testing_support::appendFile(contest.reportPath(), "\rQSO: 14000 CW 2012-03-04 0613 Q3AAA    599 001 QRP    " +
                                                        bench::freshCall(5'000'000 + n) + "        599 005 XYZ");
}

// The report as a bare program reads it: the whole file, each byte one
// character (the cheapest decoding there is for an ASCII report).
QString readAsQt(const std::string& path) {
  QFile file(QString::fromStdString(path));
  file.open(QIODevice::ReadOnly);
  return QString::fromLatin1(file.readAll());
}

// Written and synced with plain system calls, into a file of its own.
void plainWrite(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
  ::fsync(fd);
  ::close(fd);
}

// One key typed and taken back, painted.
void typeAndErase(QWidget* w) {
  QTest::keyClick(w, 'q');
  QTest::keyClick(w, Qt::Key_Backspace);
  QApplication::processEvents();
}

void BM_OffscreenCallKey_View(benchmark::State& state) {
  Running running(0);
  QWidget* call = running.widget(running.contest.form().Call);
  for (auto _ : state) typeAndErase(call);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_OffscreenCallKey_View)->Unit(benchmark::kMicrosecond);

void BM_OffscreenCallKey_BareLineEdit(benchmark::State& state) {
  QLineEdit edit;
  edit.resize(129, 28);
  edit.show();
  edit.setFocus();
  QApplication::processEvents();
  for (auto _ : state) typeAndErase(&edit);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_OffscreenCallKey_BareLineEdit)->Unit(benchmark::kMicrosecond);

void BM_OffscreenEditorKey_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  QPlainTextEdit* memo = running.openEditor();
  for (auto _ : state) typeAndErase(memo);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_OffscreenEditorKey_View)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A bare window with an editor widget holding the report of `contacts`
// contacts, the size of the editor's.
struct BareEditor {
  explicit BareEditor(int contacts) : contest(contacts), memo(&window) {
    window.resize(735, 465);
    memo.setGeometry(16, 0, 665, 321);
    memo.setPlainText(readAsQt(contest.reportPath()));
  }
  Contest contest;
  QWidget window;
  QPlainTextEdit memo;
};

// A bare QSO window, shown: its call box and one other box at `other`.
struct BareQsoWindow {
  explicit BareQsoWindow(QRect other) : call(&window), box(&window) {
    window.resize(735, 465);
    call.setGeometry(8, 56, 129, 21);
    box.setGeometry(other);
    window.show();
    QApplication::processEvents();
  }
  QWidget window;
  QLineEdit call, box;
};
const QRect kUtBox(120, 8, 49, 21), kRstBox(144, 56, 41, 21);

void BM_OffscreenEditorKey_BarePlainTextEdit(benchmark::State& state) {
  BareEditor bare(static_cast<int>(state.range(0)));
  QPlainTextEdit& memo = bare.memo;
  bare.window.show();
  memo.setFocus();
  memo.moveCursor(QTextCursor::End);
  QApplication::processEvents();
  for (auto _ : state) typeAndErase(&memo);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_OffscreenEditorKey_BarePlainTextEdit)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// "Просмотр и редактирование отчёта." after a contact was recorded: the
// report is read, converted and shown in place of the text loaded before.
void BM_OffscreenEditorOpen_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  running.openEditor();
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    running.contest.app().click(running.editor().Button3);
    QApplication::processEvents();
    recordOneMore(running.contest, n++);
    state.ResumeTiming();
    running.contest.app().click(running.contest.form().Button2);
    QApplication::processEvents();
  }
  auto* memo = static_cast<QPlainTextEdit*>(running.widget(running.editor().Memo1));
  if (memo->blockCount() < state.range(0)) state.SkipWithError("the report was not shown");
}
BENCHMARK(BM_OffscreenEditorOpen_View)->Arg(100'000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenEditorOpen_View)->Arg(1'000'000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same file read and set into a bare editor widget in place of its
// earlier text, and its window shown.
void BM_OffscreenEditorOpen_BarePlainTextEdit(benchmark::State& state) {
  BareEditor bare(static_cast<int>(state.range(0)));
  bare.window.show();
  QApplication::processEvents();
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bare.window.hide();
    QApplication::processEvents();
    recordOneMore(bare.contest, n++);
    state.ResumeTiming();
    bare.memo.setPlainText(readAsQt(bare.contest.reportPath()));
    bare.window.show();
    QApplication::processEvents();
  }
  if (bare.memo.blockCount() < state.range(0)) state.SkipWithError("the report was not shown");
}
BENCHMARK(BM_OffscreenEditorOpen_BarePlainTextEdit)->Arg(100'000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenEditorOpen_BarePlainTextEdit)->Arg(1'000'000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// A clock tick a second after the last, with the editor hidden (0) or open
// (1): the UT box changes once a minute.
void BM_OffscreenIdleTick_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  if (state.range(1)) running.openEditor();
  tk::Timer& timer = running.contest.form().Timer1;
  for (auto _ : state) {
    running.nextSecond();
    running.contest.app().tick(timer);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OffscreenIdleTick_View)->ArgsProduct({{1'000, 100'000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A bare clock box set from a clock a second on at each tick, beside a
// shown editor widget holding the report (1) or none (0).
void BM_OffscreenIdleTick_BareLineEdit(benchmark::State& state) {
  std::optional<BareEditor> bare;
  if (state.range(1)) {
    bare.emplace(static_cast<int>(state.range(0)));
    bare->window.show();
  }
  BareQsoWindow qso(kUtBox);
  QLineEdit& ut = qso.box;
  int second = 30, minute = 12, hour = 6;
  for (auto _ : state) {
    if (++second == 60) second = 0, ++minute;
    if (minute == 60) minute = 0, hour = (hour + 1) % 24;
    ut.setText(QString::asprintf("%02d%02d", hour, minute));
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OffscreenIdleTick_BareLineEdit)->ArgsProduct({{1'000, 100'000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// "Save new  text" after an edit: the text is fetched from the widget and
// written beside the report, synced and renamed over it.
void BM_OffscreenEditorSave_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  QPlainTextEdit* memo = running.openEditor();
  for (auto _ : state) {
    state.PauseTiming();
    typeAndErase(memo);
    state.ResumeTiming();
    running.contest.app().click(running.editor().Button1);
  }
}
BENCHMARK(BM_OffscreenEditorSave_View)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same bytes written, synced and renamed with plain system calls, the
// report kept as its backup by a link, and the folder synced.
void BM_OffscreenEditorSave_PlainWrite(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  std::string bytes = crlfLines(testing_support::readFile(contest.reportPath()));
  std::string path = contest.reportPath(), temp = path + ".saving", backup = path + ".bak";
  std::string folder = path.substr(0, path.rfind('/'));
  for (auto _ : state) {
    plainWrite(temp, bytes);
    ::unlink(backup.c_str());
    ::link(path.c_str(), backup.c_str());
    std::rename(temp.c_str(), path.c_str());
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_OffscreenEditorSave_PlainWrite)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// When the file system last changed a file's entry (a rename does).
double changedMs(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return static_cast<double>(st.st_ctim.tv_sec) * 1e3 + static_cast<double>(st.st_ctim.tv_nsec) / 1e6;
}

// "Сохранить отчёт и выйти" as the operator's finish does it: END-OF-LOG
// added, the report saved, the ADIF export written beside it, the program
// ended. Each run finishes a fresh program. The export is built and written
// beside its name while the report is written and synced, and renamed after
// it: `adif_ms` is the time from the report's rename to the export's,
// `without_adif_ms` the rest, to read beside BM_OffscreenFinish_PlainWrite/n/0.
void BM_OffscreenFinish_View(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double finish = 0, adif = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto running = std::make_unique<Running>(static_cast<int>(state.range(0)));
    running->openEditor();
    state.ResumeTiming();
    auto start = Clock::now();
    running->contest.app().click(running->editor().Button2);
    QApplication::processEvents();
    finish += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.PauseTiming();
    if (!running->contest.app().terminated()) state.SkipWithError("the finish did not end the program");
    std::string report = running->contest.reportPath();
    adif += changedMs(adif::pathFor(report).text()) - changedMs(report);
    running.reset();
    state.ResumeTiming();
  }
  state.counters["adif_ms"] = benchmark::Counter(adif, benchmark::Counter::kAvgIterations);
  state.counters["without_adif_ms"] = benchmark::Counter(finish - adif, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OffscreenFinish_View)->Arg(100'000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenFinish_View)->Arg(1'000'000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The finished report's bytes (0), and the ADIF export's too (1), each
// written and synced with plain system calls.
void BM_OffscreenFinish_PlainWrite(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  std::string report = withEndOfLog(crlfLines(testing_support::readFile(contest.reportPath())));
  std::string path = contest.reportPath(), adi = adif::pathFor(contest.reportPath()).text();
  adif::BesideReport(contest.program(), report).finish();
  std::string exported = testing_support::readFile(adi);
  for (auto _ : state) {
    plainWrite(path, report);
    if (state.range(1)) plainWrite(adi, exported);
  }
}
BENCHMARK(BM_OffscreenFinish_PlainWrite)->ArgsProduct({{100'000, 1'000'000}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);

// A bare Qt editor's "save and close" of the same report: the end line typed
// at the end, the text taken out of the widget with CR LF line ends, written
// and synced, the window closed. No export: read it beside without_adif_ms,
// and BM_OffscreenFinish_View whole beside it plus BM_OffscreenFinish_PlainWrite/n/1's .adi.
void BM_OffscreenFinish_BarePlainTextEdit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto bare = std::make_unique<BareEditor>(static_cast<int>(state.range(0)));
    bare->window.show();
    bare->memo.setFocus();
    QApplication::processEvents();
    std::string path = bare->contest.reportPath();
    state.ResumeTiming();
    bare->memo.moveCursor(QTextCursor::End);
    bare->memo.insertPlainText(QStringLiteral("\nEND-OF-LOG:"));
    QString text = bare->memo.toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    plainWrite(path, text.toLatin1().toStdString());
    bare->window.close();
    QApplication::processEvents();
    state.PauseTiming();
    bare.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OffscreenFinish_BarePlainTextEdit)->Arg(100'000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenFinish_BarePlainTextEdit)->Arg(1'000'000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// "Скрыть редактор": the editor goes and the QSO window comes back, with
// the keyboard in Call.
void BM_OffscreenHideEditor_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    running.openEditor();
    state.ResumeTiming();
    running.contest.app().click(running.editor().Button3);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OffscreenHideEditor_View)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The same with bare widgets: the editor window hidden, the other window
// activated, its clock box set again (the QSO window's activation does)
// and its call box given the keyboard with its text selected; the journal
// looked at for records added meanwhile.
void BM_OffscreenHideEditor_BarePlainTextEdit(benchmark::State& state) {
  BareEditor bare(static_cast<int>(state.range(0)));
  BareQsoWindow qso(kUtBox);
  QLineEdit &call = qso.call, &ut = qso.box;
  ut.setText("0612");
  call.setText("Q1BCD");
  std::string journal = bare.contest.journalPath();
  for (auto _ : state) {
    state.PauseTiming();
    bare.window.show();
    bare.window.activateWindow();
    bare.memo.setFocus();
    bare.memo.moveCursor(QTextCursor::End);
    QApplication::processEvents();
    state.ResumeTiming();
    bare.window.hide();
    qso.window.activateWindow();
    ut.setText(QStringLiteral("0612"));
    call.setFocus();
    call.selectAll();
    struct stat st {};
    benchmark::DoNotOptimize(::stat(journal.c_str(), &st));
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OffscreenHideEditor_BarePlainTextEdit)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The window's work once a contact is on disk: back into Call, which brings
// the journal up to date, and the widgets that changed.
void BM_OffscreenAfterRecordedContact_View(benchmark::State& state) {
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
BENCHMARK(BM_OffscreenAfterRecordedContact_View)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The same with a bare window and plain system calls: the keyboard moved
// into the call box, and the journal's new end read after a stat.
void BM_OffscreenAfterRecordedContact_BareLineEdit(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  BareQsoWindow qso(kRstBox);
  QLineEdit &call = qso.call, &rst = qso.box;
  std::string path = contest.journalPath(), journal = testing_support::readFile(path);
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::appendFile(path, journal::record(bench::freshCall(n++), "14", "Tur1", "0612", "002"));
    rst.setFocus();
    QApplication::processEvents();
    state.ResumeTiming();
    call.setFocus();
    struct stat st {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::fstat(fd, &st);
    std::string added(static_cast<size_t>(st.st_size) - journal.size(), '\0');
    benchmark::DoNotOptimize(::pread(fd, added.data(), added.size(), static_cast<off_t>(journal.size())));
    ::close(fd);
    journal += added;
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OffscreenAfterRecordedContact_BareLineEdit)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
