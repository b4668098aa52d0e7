// SPDX-License-Identifier: GPL-3.0-or-later
// The log window at contest size, each figure beside the bare work it cannot
// do without: a correction beside writing, syncing and renaming the same
// report with plain system calls; opening the window beside a bare
// QTableView over the same lines.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QTableView>
#include <cstdio>

#include "contest.h"
#include "logtable/log_window.h"
#include "view/log_table.h"
#include "view/program_view.h"

namespace {

using bench::Contest;

struct Running {
  explicit Running(int contacts) : contest(contacts), view(contest.program()) { QApplication::processEvents(); }
  LogWindow& log() { return contest.program().logWindow; }
  void toggle() {
    contest.app().functionKey(contest.form(), 11);
    QApplication::processEvents();
  }
  Contest contest;
  view::ProgramView view;
};

// The received RST of the middle contact corrected through the table (and
// back again at the next round, so every round writes): the line composed
// anew, the report written beside itself, synced, kept as .bak and renamed.
void BM_OffscreenLogEdit_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  running.toggle();
  view::LogTableModel* model = running.view.logTable()->model();
  QModelIndex cell = model->index(static_cast<int>(state.range(0) / 2), logtable::RxRst);
  bool other = false;
  for (auto _ : state) {
    other = !other;
    if (!model->setData(cell, other ? QStringLiteral("579") : QStringLiteral("599"), Qt::EditRole))
      state.SkipWithError("the edit was refused");
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OffscreenLogEdit_View)->Arg(10'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same report's bytes written beside it, synced, the old kept by a link,
// renamed over it and the folder synced, with plain system calls.
void BM_OffscreenLogEdit_PlainReplace(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  std::string bytes = testing_support::readFile(contest.reportPath());
  std::string path = contest.reportPath(), temp = path + ".saving", backup = path + ".bak";
  std::string folder = path.substr(0, path.rfind('/'));
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fdatasync(fd);
    ::close(fd);
    ::unlink(backup.c_str());
    ::link(path.c_str(), backup.c_str());
    std::rename(temp.c_str(), path.c_str());
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
}
BENCHMARK(BM_OffscreenLogEdit_PlainReplace)->Arg(10'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// F11 until the table shows, the report read and its rows made anew (the
// report is replaced before each round, as after an editor's save).
void BM_OffscreenLogOpen_View(benchmark::State& state) {
  Running running(static_cast<int>(state.range(0)));
  std::string path = running.contest.reportPath(), bytes = testing_support::readFile(path);
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    testing_support::writeFile(path, bytes);
    state.ResumeTiming();
    running.toggle();
    if (running.view.logTable()->model()->rowCount() != state.range(0)) state.SkipWithError("rows missing");
    state.PauseTiming();
    running.toggle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OffscreenLogOpen_View)->Arg(10'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The least a table of the report needs: the file read, its "QSO:" lines
// cut into words, a QTableView over them shown.
class LinesModel : public QAbstractTableModel {
 public:
  explicit LinesModel(const QString& report) {
    for (const QString& line : report.split(QLatin1Char('\r')))
      if (line.startsWith(QLatin1String("QSO:"))) rows_.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
  }
  int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows_.size()); }
  int columnCount(const QModelIndex& = {}) const override { return 9; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    const QStringList& words = rows_[static_cast<size_t>(index.row())];
    return index.column() + 4 < words.size() ? words[index.column() + 4] : QString();
  }

 private:
  std::vector<QStringList> rows_;
};

void BM_OffscreenLogOpen_BareTableView(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  QString path = QString::fromStdString(contest.reportPath());
  for (auto _ : state) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    LinesModel model(QString::fromLatin1(file.readAll()));
    QTableView table;
    table.setModel(&model);
    table.resize(552, 573);
    table.show();
    QApplication::processEvents();
    if (model.rowCount() != state.range(0)) state.SkipWithError("rows missing");
    state.PauseTiming();
    table.hide();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OffscreenLogOpen_BareTableView)->Arg(10'000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
