// delivery_list_printing.cpp: see delivery_list_printing.h.
#include "backoffice/print/delivery_list_printing.h"

#include <QDate>

#include "backoffice/sales/report/delivery_gathering.h"
#include "backoffice/sales/report/tglo_prnta.h"
#include "backoffice/sales/report/tsal_prnta.h"

namespace backoffice::print {

namespace {

using sales::DeliveryConditions;
using sales::DeliveryGathering;

struct ListRequest {
  DeliveryConditions conditions;
  bool allDrivers = false;
  QString error;
};

// Options are read in any order. The first bad option ends the reading with `error` set, and the
// other fields are left as read so far.
ListRequest readOptions(const QStringList& arguments) {
  ListRequest request;
  DeliveryConditions& c = request.conditions;
  // The sale date defaults to today, so --date is optional.
  c.saleDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& option = arguments.at(i);
    // When a value option is last, its value is empty: --date then fails its check, while
    // --driver, --route and --run store an empty text and the ++i ends the loop.
    const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
    if (option == QLatin1String("--split")) {
      c.splitByRouteAndRun = true;
    } else if (option == QLatin1String("--all-drivers")) {
      request.allDrivers = true;
    } else if (option == QLatin1String("--date")) {
      if (!QDate::fromString(value, QStringLiteral("yyyyMMdd")).isValid()) {
        request.error = QStringLiteral("--date %1 is not a date written YYYYMMDD").arg(value);
        return request;
      }
      c.saleDate = value;
      ++i;
    } else if (option == QLatin1String("--driver")) {
      c.driver = value.trimmed();
      ++i;
    } else if (option == QLatin1String("--route")) {
      c.route = value.trimmed();
      ++i;
    } else if (option == QLatin1String("--run")) {
      c.run = value.trimmed();
      ++i;
    } else if (option == QLatin1String("--kind")) {
      // Only the codes 1, 2 and 3 reach shopKindOfCode.
      if (value != QLatin1String("1") && value != QLatin1String("2") && value != QLatin1String("3")) {
        request.error = QStringLiteral("--kind takes 1 (breakfast shops), 2 (the other shops) or 3 (all)");
        return request;
      }
      c.shopKind = sales::shopKindOfCode(value);
      ++i;
    } else {
      request.error = QStringLiteral("unexpected argument ") + option;
      return request;
    }
  }
  // This refuses both --driver with --all-drivers and neither of them. For example, with no driver
  // and no flag, false == !false fails.
  if (request.allDrivers == !c.driver.isEmpty())
    request.error = QStringLiteral("give either --driver D_NO or --all-drivers");
  return request;
}

// Lays out the list of every driver asked for with `layOutOne`, which gives
// no page list when the driver has nothing on the list.
template <typename LayOutOne>
LaidOutReports layOutLists(data::Database& database, const QStringList& arguments, const QString& listName,
                           LayOutOne layOutOne) {
  LaidOutReports out;
  const ListRequest request = readOptions(arguments);
  if (!request.error.isEmpty()) {
    out.error = request.error;
    out.wrongArguments = true;
    return out;
  }
  DeliveryGathering gathering(database);
  sales::DeliveryListPrint print;
  print.conditions = request.conditions;
  print.companyName = gathering.companyName();
  print.printDate = QDate::currentDate();
  // With --all-drivers the driver list comes from the gathering, and print.conditions.driver is
  // overwritten for each driver in turn.
  const std::vector<QString> drivers =
      request.allDrivers ? gathering.driverNumbers() : std::vector<QString>{request.conditions.driver};
  for (const QString& driver : drivers) {
    print.conditions.driver = driver;
    print.driverName = gathering.driverName(driver);
    // evenEmpty is true only for a single named driver, so that driver's list is laid out even
    // with no rows. With --all-drivers, drivers without rows give no job.
    std::optional<report::PageList> list = layOutOne(gathering, print, !request.allDrivers);
    if (!list) continue;
    // The driver number is the job's suffix (the FILE-D_NO part of a PDF name) and ends its title.
    out.jobs.push_back({driver, {std::move(*list)}, listName + QLatin1Char(' ') + driver});
  }
  // A single named driver always yields one job, so this error arises only with --all-drivers when
  // no driver had rows.
  if (out.jobs.empty())
    out.error = QStringLiteral("no driver has orders on %1").arg(request.conditions.saleDate);
  else if (!request.allDrivers)
    out.jobs.front().suffix.clear();  // one driver: the file named as given
  return out;
}

}  // namespace

LaidOutReports layOutProductLists(data::Database& database, const QStringList& arguments) {
  return layOutLists(database, arguments, QStringLiteral("司機商品送貨清單"),
                     [](DeliveryGathering& gathering, const sales::DeliveryListPrint& print,
                        bool evenEmpty) -> std::optional<report::PageList> {
                       auto rows = gathering.products(print.conditions);
                       // Rows are gathered before the form is built, so an empty driver in the
                       // all-drivers case costs no layout.
                       if (rows.empty() && !evenEmpty) return std::nullopt;
                       sales::TSAL_PRNTA list(print, std::move(rows));
                       return list.layOut();
                     });
}

LaidOutReports layOutCustomerLists(data::Database& database, const QStringList& arguments) {
  return layOutLists(database, arguments, QStringLiteral("司機客戶送貨清單"),
                     [](DeliveryGathering& gathering, const sales::DeliveryListPrint& print,
                        bool evenEmpty) -> std::optional<report::PageList> {
                       auto rows = gathering.customers(print.conditions);
                       if (rows.empty() && !evenEmpty) return std::nullopt;
                       sales::TGLO_PRNTA list(print, std::move(rows));
                       return list.layOut();
                     });
}

}  // namespace backoffice::print
