// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/log_table.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "app/program.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"
#include "view/program_view.h"
#include "view/widgets.h"

namespace view {

namespace {

using logtable::Column;

// Rows enough to find a contact in, when the table must go below the QSO window.
constexpr int kLeastHeight = 120;
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 27;

bool numeric(int column) { return column == logtable::SentNumber || column == logtable::RxNumber; }

// F2 or Enter edit the cell with its whole text selected: typing replaces it.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    QStyledItemDelegate::setEditorData(editor, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
  }
};

}  // namespace

LogTableModel::LogTableModel(ProgramView& view, LogWindow& log, QObject* parent)
    : QAbstractTableModel(parent), view_(view), log_(log) {
  log_.watch(this);
}

LogTableModel::~LogTableModel() { log_.watch(nullptr); }

int LogTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(log_.rows().size());
}

int LogTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : logtable::kColumns; }

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::string& cell = log_.rows()[static_cast<size_t>(index.row())].cells[static_cast<size_t>(index.column())];
  if (role == Qt::DisplayRole || role == Qt::EditRole) return toQt(cell);
  // Numbers sort by their value: 1000 after 999.
  if (role == Qt::UserRole) {
    if (numeric(index.column())) return qso::serialValue(cell).value_or(0);
    return toQt(cell);
  }
  return {};
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return QString::fromLatin1(logtable::kHeadings[static_cast<size_t>(section)]);
  return section + 1;
}

Qt::ItemFlags LogTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && logtable::editable(index.column()) && log_.rows()[static_cast<size_t>(index.row())].composed)
    f |= Qt::ItemIsEditable;
  return f;
}

bool LogTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  std::string refused;
  try {
    refused = log_.edit(static_cast<size_t>(index.row()), index.column(), fromQt(value.toString()));
  } catch (const std::exception& e) {
    // A write that failed says why, as the editor's save does; the report
    // is as it was.
    refused = e.what();
  }
  view_.sync();
  if (refused.empty()) return true;
  // After the editor has closed: the box must not meet it half-committed.
  QString text = toQt(refused);
  QTimer::singleShot(0, this, [this, text] {
    if (onRefused) onRefused(text);
  });
  return false;
}

void LogTableModel::rowChanged(size_t row) {
  emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), logtable::kColumns - 1));
}

LogTableView::LogTableView(ProgramView& view, LogWindow& log, QWidget* parent)
    : QTableView(parent), view_(view), log_(log) {
  setObjectName(QStringLiteral("logTable"));
  setItemDelegate(new CellDelegate(this));
  // Typing letters without F2 searches the column; only F2, Enter or a
  // double click edit.
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setStretchLastSection(true);
  // The log's own order until a heading is clicked.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  setSortingEnabled(true);
  ask = [this](const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Log"), text, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    bool yes = box.exec() == QMessageBox::Yes;
    takeKeyboard();
    return yes;
  };
}

void LogTableView::takeKeyboard() {
  // Without a window manager nothing gives it back after a message box.
  if (!window()->isVisible()) return;
  window()->activateWindow();
  setFocus(Qt::OtherFocusReason);
}

void LogTableView::keyPressEvent(QKeyEvent* e) {
  const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (state() != QAbstractItemView::EditingState && plain) {
    switch (e->key()) {
      case Qt::Key_F11:
        view_.app().functionKey(log_, 11);
        return;
      case Qt::Key_Escape:
        view_.app().escapeKey(log_);
        return;
      case Qt::Key_Delete:
        deleteCurrent();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (currentIndex().isValid()) edit(currentIndex());
        return;
      default:
        break;
    }
  }
  QTableView::keyPressEvent(e);
}

void LogTableView::deleteCurrent() {
  auto* proxy = static_cast<QSortFilterProxyModel*>(model());
  QModelIndex at = proxy->mapToSource(currentIndex());
  if (!at.isValid()) return;
  size_t row = static_cast<size_t>(at.row());
  int column = currentIndex().column();
  if (!ask(toQt(log_.deleteQuestion(row)))) return;
  std::string refused;
  try {
    refused = log_.remove(row);
  } catch (const std::exception& e) {
    refused = e.what();
  }
  view_.sync();
  if (!refused.empty()) {
    QMessageBox::warning(this, QStringLiteral("Log"), toQt(refused));
    takeKeyboard();
    return;
  }
  // The next contact, or the one before when it was the last.
  int next = std::min(currentIndex().row(), proxy->rowCount() - 1);
  if (next >= 0) setCurrentIndex(proxy->index(next, column));
}

LogTable::LogTable(ProgramView& view, LogWindow& log, QWidget* window)
    : QObject(window), view_(view), log_(log), window_(window) {
  // Unlike the tour window this one takes the keyboard.
  window->setAttribute(Qt::WA_ShowWithoutActivating, false);
  window->setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
  model_ = new LogTableModel(view, log, this);
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSourceModel(model_);
  proxy_->setSortRole(Qt::UserRole);
  proxy_->setFilterKeyColumn(logtable::Call);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  filter_ = new QLineEdit(window);
  filter_->setObjectName(QStringLiteral("logFilter"));
  filter_->setPlaceholderText(QStringLiteral("Show only callsigns holding..."));
  filter_->setClearButtonEnabled(true);
  connect(filter_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
  table_ = new LogTableView(view, log, window);
  table_->setModel(proxy_);
  table_->resizeColumnsToContents();
  model_->onRefused = [this](const QString& text) {
    QMessageBox::warning(window_, QStringLiteral("Log"), text);
    table_->takeKeyboard();
  };
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(filter_);
  layout->addWidget(table_);
  // Down from the filter box goes to the table; Esc there closes as in the table.
  filter_->installEventFilter(this);
  window->installEventFilter(this);
}

bool LogTable::eventFilter(QObject* watched, QEvent* e) {
  if (watched == window_ && e->type() == QEvent::Show) {
    place();
    QTimer::singleShot(0, this, [this] { opened(); });
  }
  if (watched == window_ && e->type() == QEvent::Hide) closed();
  if (watched == filter_ && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F11) {
      view_.app().functionKey(log_, 11);
      return true;
    }
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      table_->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return QObject::eventFilter(watched, e);
}

void LogTable::place() {
  FormWindow* qso = view_.window(&view_.program().Form2);
  if (!qso) return;
  QRect beside = qso->frameGeometry();
  QScreen* s = QGuiApplication::screenAt(beside.center());
  QRect area = (s ? s : window_->screen())->availableGeometry();
  // Before a window manager framed it the frame is not known: the forms'
  // own allowance stands in for it, as where the form windows are kept on
  // the screen.
  QRect client = window_->geometry(), real = window_->frameGeometry();
  QMargins allowance(std::max(client.left() - real.left(), kFrameWidth / 2),
                     std::max(client.top() - real.top(), kFrameHeight - kFrameWidth / 2),
                     std::max(real.right() - client.right(), kFrameWidth / 2),
                     std::max(real.bottom() - client.bottom(), kFrameWidth / 2));
  QRect frame = client.marginsAdded(allowance);
  const QSize margins = frame.size() - client.size();
  QSize size(frame.width(), std::min(frame.height(), area.height()));
  QPoint at;
  if (beside.right() + size.width() <= area.right()) {
    at = {beside.right() + 1, beside.top()};
  } else if (beside.left() - size.width() >= area.left()) {
    at = {beside.left() - size.width(), beside.top()};
  } else if (area.bottom() - beside.bottom() >= kLeastHeight) {
    // Below it, over the tour window if need be, never over the QSO boxes.
    size = {std::min(size.width(), area.width()), std::min(size.height(), area.bottom() - beside.bottom())};
    at = {std::max(area.left(), std::min(beside.left(), area.right() + 1 - size.width())), beside.bottom() + 1};
  } else {
    // No room anywhere: inside the screen, as the tour window.
    at = frame.topLeft();
  }
  at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
  window_->resize(size - margins);
  window_->move(at + QPoint(allowance.left(), allowance.top()) - (client.topLeft() - window_->pos()));
}

void LogTable::opened() {
  if (!window_->isVisible()) return;
  window_->raise();
  table_->takeKeyboard();
  table_->resizeColumnsToContents();
  // The newest contact's callsign: the one most often corrected.
  if (model_->rowCount() > 0) {
    QModelIndex newest = proxy_->mapFromSource(model_->index(model_->rowCount() - 1, logtable::Call));
    table_->setCurrentIndex(newest);
    table_->scrollTo(newest);
  }
}

void LogTable::closed() {
  // The keyboard goes back to the QSO window's box that had it.
  FormWindow* qso = view_.window(&view_.program().Form2);
  if (!qso || !qso->isVisible()) return;
  qso->raise();
  qso->activateWindow();
  if (tk::Control* c = view_.app().focused())
    if (QWidget* w = view_.widget(c)) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace view
