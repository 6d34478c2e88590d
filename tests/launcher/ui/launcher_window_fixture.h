// launcher_window_fixture.h: the ground the launcher's window tests stand
// on: a fresh data directory made current and set as the library's data
// directory, a program directory with its kav.ini, a scripted message box,
// and a process starter that records instead of starting.
#pragma once

#include <unistd.h>

#include <QString>
#include <QStringList>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dbtool/code_page.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/message_box.h"
#include "support/scripted_prompts.h"
#include "gui_test_support.h"
#include "launcher/ui/process_starter.h"
#include "support/temp_dir.h"
#include "support/current_directory.h"

namespace launcheruitest {

struct StartedProgram {
  QString program;
  QStringList arguments;
};

class RecordingStarter : public launcher::ui::ProcessStarter {
 public:
  bool startDetached(const QString& program, const QStringList& arguments) override {
    started.push_back({program, arguments});
    return true;
  }
  std::vector<StartedProgram> started;
};

class LauncherWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    m_inDataDirectory = std::make_unique<testsupport::CurrentDirectory>(dataDir.path());
    std::snprintf(default_dir, sizeof default_dir, "%s", dataDir.path().c_str());
    dbtool::setMessageBox(&box);
  }
  void TearDown() override {
    dbtool::setMessageBox(nullptr);
    m_inDataDirectory.reset();
  }

  static void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  // The texts the scripted box was shown, in UTF-8, without the line break
  // a message built from lines ends with.
  std::vector<std::string> shownTexts() const {
    std::vector<std::string> texts;
    for (const testsupport::ShownBox& m : box.shown()) {
      std::string text = m.text;
      while (!text.empty() && text.back() == '\n') text.pop_back();
      texts.push_back(text);
    }
    return texts;
  }

  testsupport::TempDir dataDir;
  testsupport::TempDir programDir;
  testsupport::ScriptedPrompts box;
  RecordingStarter starter;

 private:
  std::unique_ptr<testsupport::CurrentDirectory> m_inDataDirectory;
};

}  // namespace launcheruitest
