// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/band_map_view.h"

#include <QFont>
#include <QHeaderView>
#include <QPalette>

#include "view/program_view.h"
#include "view/widgets.h"

namespace view {

namespace {
// Shows the band map's rows in a table and keeps them current by polling. While the table is
// shown, a timer calls look(), which has the model compare the map's version with the one it last
// copied and take the rows anew only when they differ. Painting reads that copy, so what Qt draws
// stays consistent between two takes. A double-click hands the row number to the map through the
// application and then looks at once.
constexpr int kRedrawMs = 250;
// The order here is the order on screen and of the headings in headerData(); kColumns stands last,
// so it counts them.
enum Column { Frequency, Call, Age, kColumns };
}  // namespace

int BandMapModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BandMapModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant BandMapModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const BandMap::Row& r = rows_[static_cast<size_t>(index.row())];
  QPalette palette;
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Frequency:
          // One decimal of a kilohertz: 14025300 Hz gives "14025.3".
          return QString::number(static_cast<double>(r.hz) / 1000.0, 'f', 1);
        case Call:
          return r.rig() ? QStringLiteral("<< rig") : QString::fromLatin1(r.call.c_str());
        default:
          return r.rig() ? QString() : QString::number(r.ageMinutes);
      }
    case Qt::TextAlignmentRole:
      return index.column() == Call ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
      // The rig's row is tested before any status, so its status never colours it.
      if (r.rig()) return palette.brush(QPalette::Active, QPalette::LinkVisited);
      if (r.status == cluster::Status::Worked) return palette.brush(QPalette::Disabled, QPalette::Text);
      // Pairs with the Highlight background below: change one without the other and the text may
      // become unreadable.
      if (r.status == cluster::Status::WorkAgain) return palette.brush(QPalette::Active, QPalette::HighlightedText);
      return {};
    case Qt::BackgroundRole:
      if (!r.rig() && r.status == cluster::Status::WorkAgain) return palette.brush(QPalette::Active, QPalette::Highlight);
      return {};
    case Qt::FontRole:
      if (r.rig() || r.status == cluster::Status::WorkAgain) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::ToolTipRole:
      if (r.rig()) return QStringLiteral("The rig's frequency");
      if (r.status == cluster::Status::Worked) return QStringLiteral("Worked on this band in this tour");
      if (r.status == cluster::Status::WorkAgain) return QStringLiteral("Worked in an earlier tour: work again");
      return QStringLiteral("Not worked on this band");
    default:
      return {};
  }
}

QVariant BandMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  static const char* const headings[] = {"kHz", "Call", "Min"};
  // The section indexes the array directly, so a new Column needs a heading in the same place.
  return QString::fromLatin1(headings[section]);
}

bool BandMapModel::take() {
  unsigned long v = map_.version();
  // Any difference counts, not just a higher number. Both the copy and version_ start out empty
  // and 0, so a map still at version 0 brings no reset.
  if (v == version_) return false;
  version_ = v;
  // The row count may change only between these two calls, as the view drops its old indexes on a
  // reset.
  beginResetModel();
  rows_ = map_.rows();
  endResetModel();
  return true;
}

// The model is a child of the table, which deletes it. The position is worked out once, from the
// map's geometry at construction.
BandMapTable::BandMapTable(ProgramView& view, BandMap& map, QWidget* window)
    : QTableView(window), view_(view), map_(map), model_(new BandMapModel(map, this)) {
  setObjectName(QStringLiteral("bandMapTable"));
  setModel(model_);
  // Never the keyboard's: keys stay in the QSO window.
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFont(fontOf({13, false}));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 2);
  // Widths from the font, never from the rows: sizing columns to their
  // contents would read every spot at each redraw.
  QFontMetrics metrics(font());
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(Call, QHeaderView::Stretch);
  horizontalHeader()->resizeSection(Frequency, metrics.horizontalAdvance(QStringLiteral("14350.0")) + 10);
  horizontalHeader()->resizeSection(Age, metrics.horizontalAdvance(QStringLiteral("Min")) + 10);
  setShowGrid(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // For a geometry of 200 by 300 the table is 188 wide and 231 high. Of the 192 by 273 left after
  // taking off 8 and 27, that spares 2 pixels at the left, right and bottom.
  const tk::Rect& g = map.geometry;
  // The two labels above; the rest of the window below them.
  setGeometry(2, 40, g.width - 8 - 4, g.height - 27 - 42);
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // The row goes along as a plain number, since a model index would not outlast a reset.
    view_.app().run([this, row = static_cast<size_t>(index.row())] { map_.goTo(row); });
    look();
  });
  // Only while it shows: hidden, nothing wakes the program for it.
  timer_.setInterval(kRedrawMs);
  connect(&timer_, &QTimer::timeout, this, [this] { look(); });
}

// Starting the timer does not look at once: the first look comes one interval later.
void BandMapTable::showEvent(QShowEvent* e) {
  QTableView::showEvent(e);
  timer_.start();
}

void BandMapTable::hideEvent(QHideEvent* e) {
  timer_.stop();
  QTableView::hideEvent(e);
}

void BandMapTable::look() {
  // Skips the label sync as well as the rows.
  if (!map_.visible()) return;
  // Without new rows nothing scrolls, so the operator's own scrolling holds until the map changes.
  if (model_->take()) {
    // The rig's mark stays in sight.
    const std::vector<BandMap::Row>& rows = map_.rows();
    // The model has just copied these rows, so a row number here is the same row there.
    for (size_t row = 0; row < rows.size(); ++row)
      if (rows[row].rig()) scrollTo(model_->index(static_cast<int>(row), Call), QAbstractItemView::EnsureVisible);
  }
  // The labels the model set while drawing.
  view_.sync();
}

}  // namespace view
