// report_kinds.h: the reports qmt-print can print, one entry per kind: the
// word that names it on the command line, what its arguments are, and the
// function that lays it out from the data directory. A new report (the
// delivery lists) is one more entry and one more layout function.
// Invariants: a kind's function either gives at least one page list and a
// job title, or an error saying which argument was refused; it only reads.
#pragma once

#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "backoffice/report/page_list.h"

namespace backoffice::data {
class Database;
}

namespace backoffice::print {

struct LaidOutReports {
  std::vector<report::PageList> reports;  // printed in this order, as one job or one file
  QString title;                          // the job's or the document's name
  QString error;                          // empty on success
};

struct ReportKind {
  std::string_view name;       // on the command line
  std::string_view arguments;  // how its arguments are written in the usage text
  std::string_view description;
  // `arguments` holds at least one word.
  LaidOutReports (*layOut)(data::Database& database, const QStringList& arguments);
};

const std::vector<ReportKind>& reportKinds();
// Null when no kind has that name.
const ReportKind* findReportKind(const QString& name);

}  // namespace backoffice::print
