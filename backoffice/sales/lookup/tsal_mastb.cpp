// tsal_mastb.cpp: the order look-up by company phone. Every user command
// runs through guarded(): a data error is shown in a box and the dialog
// stays as it was.
#include "backoffice/sales/lookup/tsal_mastb.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <string>

#include "backoffice/data/currency.h"
#include "backoffice/data/display_picture.h"
#include "backoffice/shell/forms/schema_names.h"

namespace backoffice::sales {

namespace {

using namespace schema::fields;
using forms::qtName;
using forms::stdName;

// The windows' amount format: thousands grouped, no decimals.
const QString kAmountPicture = QStringLiteral("##,###,##0;-#,###,##0");

enum OrderColumn { kNumberColumn, kDateColumn, kAmountColumn };

// S_DATE holds CCYYMMDD: shown YYYY/MM/DD; blank stays blank, and a text of
// another length is shown as it is rather than cut up.
QString slashDate(const QString& stored) {
  const QString text = stored.trimmed();
  if (text.size() != 8) return text;
  return text.left(4) + QLatin1Char('/') + text.mid(4, 2) + QLatin1Char('/') + text.mid(6, 2);
}

// E_TOT_SUM through the amount picture; a text that is no number (a field
// overflowed with '*') is shown as it is.
QString amount(const QString& stored) {
  const std::optional<data::Currency> value = data::Currency::parse(stored.toStdString());
  return value ? data::DisplayPicture(kAmountPicture).format(*value) : stored.trimmed();
}

// The order list: the pick list's rows with the date and the amount shown
// as the windows show them, the amount right-aligned.
class OrderListModel : public picklist::PickListModel {
 public:
  explicit OrderListModel(data::TableCursor& orders)
      : PickListModel(orders, {{qtName(kOrderNumber), QStringLiteral("銷售單號")},
                               {qtName(kSaleDate), QStringLiteral("銷售日期")},
                               {qtName(kOrderAmount), QStringLiteral("本次金額")}}) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::TextAlignmentRole && index.column() == kAmountColumn)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    QVariant value = PickListModel::data(index, role);
    if (role != Qt::DisplayRole || !value.isValid()) return value;
    switch (index.column()) {
      case kDateColumn: return slashDate(value.toString());
      case kAmountColumn: return amount(value.toString());
      default: return value;
    }
  }
};

// Columns wide enough for their caption and for `samples` (the widest text
// each can show), whatever rows the list holds now.
void fitColumns(QTableView* grid, const QStringList& samples) {
  grid->resizeColumnsToContents();
  const QFontMetrics metrics(grid->font());
  for (int c = 0; c < samples.size(); ++c)
    grid->setColumnWidth(c, std::max(grid->columnWidth(c), metrics.horizontalAdvance(samples.at(c)) + 12));
}

// The width that shows every column of `grid` without a horizontal scroll bar.
int fullWidth(const QTableView* grid) {
  int width = grid->verticalHeader()->sizeHint().width() + 2 * grid->frameWidth();
  for (int c = 0; c < grid->model()->columnCount(); ++c) width += grid->columnWidth(c);
  return width;
}

}  // namespace

TSAL_MASTB::TSAL_MASTB(data::Database& database, QWidget* parent)
    : forms::CustomerPhoneLookup(database, schema::kCustomersTable, parent),
      m_orders(database, stdName(schema::kOrderHeadersTable), stdName(schema::kOrdersByCustomerTag)),
      m_orderModel(std::make_unique<OrderListModel>(m_orders)) {
  setObjectName(QStringLiteral("SAL_MASTB"));
  setWindowTitle(QStringLiteral("公司電話出貨單"));
  resize(581, 395);
  m_orders.setName("cb4SAH_MAST");

  // The orders beside the customers, below the search box and the buttons.
  m_orderList = new forms::LookupList(m_orders, *m_orderModel, QStringLiteral("DBGrid2"), this);
  gridLayout()->addWidget(m_orderList->panel(), 2, 2);
  gridLayout()->setColumnStretch(2, 1);
  connect(&customerList(), &forms::LookupList::moved, this, [this] { guarded([this] { showCustomersOrders(); }); });
  connect(m_orderList, &forms::LookupList::chosen, this, [this] { confirm(); });

  guarded([this] {
    m_orders.open();
    // No customer chosen yet: the list starts empty.
    showOrdersOf(std::string());
  });
  // Both lists show all their columns; the orders take what room is left.
  grid()->resizeColumnsToContents();
  fitColumns(orderGrid(), {QStringLiteral("00000000000"), QStringLiteral("0000/00/00"), QStringLiteral("-999,999")});
  grid()->setMinimumWidth(fullWidth(grid()));
  orderGrid()->setMinimumWidth(fullWidth(orderGrid()));
}

TSAL_MASTB::~TSAL_MASTB() = default;

QTableView* TSAL_MASTB::orderGrid() const { return m_orderList->grid(); }

void TSAL_MASTB::showCustomersOrders() {
  if (!m_orders.isOpen()) return;
  showOrdersOf(customerUnderCursor() ? cursor().fieldRaw(kCustomerNumber) : std::string());
}

void TSAL_MASTB::showOrdersOf(const std::string& customerNumber) {
  // Given as the leading key field followed by an empty rest, the number is
  // padded to its full width (an empty one to blanks): the range takes in
  // that customer's orders only, not those of longer numbers it begins.
  m_orders.setRange({customerNumber, std::string()}, {customerNumber, std::string()});
  m_orderList->showCursor(0);
}

void TSAL_MASTB::confirm() {
  if (m_orders.isOpen() && !m_orders.isEmpty() && !m_orders.eof()) accept();
}

}  // namespace backoffice::sales
