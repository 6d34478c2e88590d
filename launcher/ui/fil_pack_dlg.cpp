// fil_pack_dlg.cpp: see fil_pack_dlg.h.
#include "launcher/ui/fil_pack_dlg.h"

#include "dbtool/code_page.h"
#include "dbtool/message_box.h"
#include "launcher/ui/cprogress_dlg.h"
#include "launcher/ui/unexpected_failure.h"
#include "ui_fil_pack_dlg.h"

namespace launcher::ui {

FilPackDlg::FilPackDlg(const launcher::TableRegister& tables, std::string dataDirectory,
                       launcher::InstallationTexts installation, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::FilPackDlg>()),
      m_tables(tables),
      m_dataDirectory(std::move(dataDirectory)),
      m_installation(std::move(installation)) {
  m_ui->setupUi(this);
  connect(m_ui->btnOK, &QPushButton::clicked, this, &FilPackDlg::accept);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

FilPackDlg::~FilPackDlg() = default;

launcher::MaintenanceOption FilPackDlg::selectedOption() const {
  using launcher::MaintenanceOption;
  if (m_ui->rdoOption2->isChecked()) return MaintenanceOption::UpgradeAndReindex;
  if (m_ui->rdoOption3->isChecked()) return MaintenanceOption::RebuildIndexes;
  if (m_ui->rdoOption4->isChecked()) return MaintenanceOption::ListIndexes;
  return MaintenanceOption::Upgrade;
}

void FilPackDlg::accept() {
  // The progress windows dispatch events while the run lasts; a second
  // press reaching this slot then must not start a run inside the run.
  if (m_running) return;
  m_running = true;
  m_ui->btnOK->setEnabled(false);
  m_ui->btnCancel->setEnabled(false);
  launcher::FileMaintenance maintenance(m_dataDirectory, m_tables, *this, dbtool::messageBox());
  maintenance.setInstallationTexts(m_installation);
  maintenance.setPauseMs(m_pauseMs);
  try {
    m_lastOutcome = maintenance.run(selectedOption());
  } catch (const std::exception& failure) {
    // One place per user command catches what nothing below expected.
    showUnexpectedFailure(failure);
  }
  m_ui->btnOK->setEnabled(true);
  m_ui->btnCancel->setEnabled(true);
  m_running = false;
}

std::unique_ptr<launcher::ProgressSink> FilPackDlg::create(const std::string& caption) {
  return std::make_unique<CProgressDlg>(this, QString::fromStdString(dbtool::toUtf8(caption)));
}

}  // namespace launcher::ui
