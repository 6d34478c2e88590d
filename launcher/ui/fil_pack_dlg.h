// fil_pack_dlg.h: FilPackDlg, the file-maintenance window: four options
// (1.更版作業 selected when it opens, 2.更版及重建索引, 3.重建索引,
// 4.純化索引), the note that the work belongs on the main computer, "開始"
// and "脫離". "開始" runs launcher::FileMaintenance for the chosen option;
// the window stays open afterwards for another run, "脫離" closes it.
// Every progress display of a run is a CProgressDlg over this window (it is
// the window in front while the run lasts, so its progress windows must
// belong to it to take input). While a run lasts its buttons are disabled.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "launcher/core/file_maintenance.h"
#include "launcher/core/progress_sink.h"

namespace Ui {
class FilPackDlg;
}

namespace launcher::ui {

class FilPackDlg : public QDialog, private launcher::ProgressFactory {
  Q_OBJECT

 public:
  // `tables`: the main window's register (kept by reference, it outlives
  // this window); `dataDirectory`: the directory the tables live in.
  FilPackDlg(const launcher::TableRegister& tables, std::string dataDirectory,
             launcher::InstallationTexts installation, QWidget* parent = nullptr);
  ~FilPackDlg() override;

  // The option of the checked radio button.
  launcher::MaintenanceOption selectedOption() const;
  // Pause of the index listing (FileMaintenance::setPauseMs); tests use 0.
  void setPauseMs(int ms) { m_pauseMs = ms; }
  // The outcome of the last "開始" (none before the first).
  const std::optional<launcher::MaintenanceOutcome>& lastOutcome() const { return m_lastOutcome; }
  // Whether the last run's loop ended on the user's cancel.
  bool stopped() const { return m_lastOutcome.has_value() && m_lastOutcome->stopped; }

 public slots:
  // "開始": runs the chosen option; the window stays open.
  void accept() override;

 private:
  std::unique_ptr<launcher::ProgressSink> create(const std::string& caption) override;

  const std::unique_ptr<Ui::FilPackDlg> m_ui;
  const launcher::TableRegister& m_tables;
  const std::string m_dataDirectory;
  const launcher::InstallationTexts m_installation;
  int m_pauseMs = 100;
  bool m_running = false;
  std::optional<launcher::MaintenanceOutcome> m_lastOutcome;
};

}  // namespace launcher::ui
