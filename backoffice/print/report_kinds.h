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

// One job (or one file) of a request that gives several: its reports, its
// title and the word that tells its file from the others' ("D1" of
// "lists-D1.pdf").
struct LaidOutJob {
  QString suffix;
  std::vector<report::PageList> reports;
  QString title;
};

struct LaidOutReports {
  std::vector<report::PageList> reports;  // printed in this order, as one job or one file
  QString title;                          // the job's or the document's name
  QString error;                          // empty on success
  bool wrongArguments = false;            // the error is in the command line, not in the data
  // When not empty: one job or file each, in this order (`reports` unused).
  std::vector<LaidOutJob> jobs;
};

struct ReportKind {
  std::string_view name;       // on the command line
  std::string_view arguments;  // how its arguments are written in the usage text
  std::string_view description;
  // `arguments` holds at least one word (the options of the kind, e.g.
  // "--date" "20100203", are passed on in the order given).
  LaidOutReports (*layOut)(data::Database& database, const QStringList& arguments);
};

const std::vector<ReportKind>& reportKinds();
// Null when no kind has that name.
const ReportKind* findReportKind(const QString& name);

}  // namespace backoffice::print
