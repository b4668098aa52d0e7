// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The band map on the screen: a table over the model's rows, drawn again at
// most four times a second however fast spots come. Worked this tour is
// grey, worth working again is highlighted; a double-click goes to a spot.
#include <QAbstractTableModel>
#include <QTableView>
#include <QTimer>

#include "cluster/band_map.h"

namespace view {

class ProgramView;

class BandMapModel : public QAbstractTableModel {
 public:
  BandMapModel(BandMap& map, QObject* parent) : QAbstractTableModel(parent), map_(map) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The model's rows as they are now; false when nothing changed.
  bool take();

 private:
  BandMap& map_;
  std::vector<BandMap::Row> rows_;
  unsigned long version_ = 0;
};

class BandMapTable : public QTableView {
 public:
  BandMapTable(ProgramView& view, BandMap& map, QWidget* window);
  // Draws what changed since the last look; the timer calls it.
  void look();
  // Whether the timer that calls look() runs.
  bool looking() const { return timer_.isActive(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  ProgramView& view_;
  BandMap& map_;
  BandMapModel* model_;
  QTimer timer_;
};

}  // namespace view
