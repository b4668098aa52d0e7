// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log window on the screen: a table over the model's rows, sorted and
// filtered through a proxy. Every correction goes to the model, which
// decides and writes; the table only shows and asks.
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTableView>

#include "logtable/log_window.h"

class QLineEdit;

namespace view {

class ProgramView;

// The model's rows as a Qt table.
class LogTableModel : public QAbstractTableModel, public LogWindow::Watcher {
 public:
  LogTableModel(ProgramView& view, LogWindow& log, QObject* parent);
  ~LogTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The model's answer: a refused value is shown and nothing changes.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Shown in a message box; set by the window so tests can answer them.
  std::function<void(const QString&)> onRefused;

  void beginReset() override { beginResetModel(); }
  void endReset() override { endResetModel(); }
  void beginAppend(size_t first, size_t last) override {
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
  }
  void endAppend() override { endInsertRows(); }
  void beginRemove(size_t row) override { beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row)); }
  void endRemove() override { endRemoveRows(); }
  void rowChanged(size_t row) override;

 private:
  ProgramView& view_;
  LogWindow& log_;
};

class LogTableView : public QTableView {
 public:
  LogTableView(ProgramView& view, LogWindow& log, QWidget* parent);
  // The Delete question; answered Yes or No by the operator (tests replace it).
  std::function<bool(const QString&)> ask;
  // Its window active and the keyboard in the table.
  void takeKeyboard();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void deleteCurrent();
  ProgramView& view_;
  LogWindow& log_;
};

// Puts the table into the log window's frame and gives it the keyboard
// while it is shown.
class LogTable : public QObject {
 public:
  LogTable(ProgramView& view, LogWindow& log, QWidget* window);

  LogTableModel* model() const { return model_; }
  QSortFilterProxyModel* proxy() const { return proxy_; }
  LogTableView* table() const { return table_; }
  QLineEdit* filter() const { return filter_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Beside the QSO window where the screen has room, never over it.
  void place();
  void opened();
  void closed();
  ProgramView& view_;
  LogWindow& log_;
  QWidget* window_;
  LogTableModel* model_;
  QSortFilterProxyModel* proxy_;
  LogTableView* table_;
  QLineEdit* filter_;
};

}  // namespace view
