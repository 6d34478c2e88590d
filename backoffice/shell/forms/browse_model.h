// browse_model.h: the read-only rows of a master window's list, read from
// the table on demand: a cursor of its own (same table and tag as the
// window's list cursor, deleted records kept so they can be shown struck
// out) is stepped forward a batch at a time as the view scrolls; nothing
// reads the whole table.
//
// Invariants: rows hold exactly the records fetched so far, in index order;
// rowOf() finds only fetched rows; reload() forgets them all and starts again
// from the first record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "backoffice/data/database.h"
#include "backoffice/data/table_cursor.h"

namespace backoffice::forms {

struct BrowseColumn {
  std::string field;
  QString title;
};

class BrowseModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kBatchRows = 64;

  BrowseModel(data::Database& database, const std::string& tableName, const std::string& indexTag,
              std::vector<BrowseColumn> columns, QObject* parent = nullptr);
  ~BrowseModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // Forgets the fetched rows and reads the first batch again.
  void reload();
  std::uint32_t recordNumberAt(int row) const;
  // The fetched row of `recordNumber`, or -1.
  int rowOf(std::uint32_t recordNumber) const;

 private:
  struct Row {
    std::uint32_t recordNumber = 0;
    bool deleted = false;
    std::vector<QString> cells;
  };
  Row readCurrent();
  bool isDeletedNow(const Row& row) const;

  std::unique_ptr<data::TableCursor> m_cursor;
  std::vector<BrowseColumn> m_columns;
  std::vector<Row> m_rows;
  bool m_atEnd = true;
};

}  // namespace backoffice::forms
