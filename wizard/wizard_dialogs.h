// The modal boxes and dialogs of the window, behind one interface: the program shows Qt's, the tests
// answer them (every box a test does not expect fails it instead of waiting for a click).
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace qw {

class WizardDialogs {
 public:
  virtual ~WizardDialogs() = default;
  // A message box with a warning icon, OK and the default caption (every refusal of the wizard).
  virtual void Warning(QWidget* parent, const QString& text) = 0;
  // The standard error box for a failure that escaped a step (a write the registry refused).
  virtual void Error(QWidget* parent, const QString& text) = 0;
  // "Подтверждение" / "Завершить программу?" with Yes and No; true for Yes.
  virtual bool ConfirmClose(QWidget* parent) = 0;
  // The file dialog SourceFile: the chosen file, or nothing when cancelled.
  virtual std::optional<QString> OpenConfigurationFile(QWidget* parent) = 0;
  // The folder dialog DirDialog1: the chosen folder, or nothing when cancelled.
  virtual std::optional<QString> ChooseReportFolder(QWidget* parent) = 0;
};

// Qt's message boxes and file dialogs.
class QtWizardDialogs : public WizardDialogs {
 public:
  void Warning(QWidget* parent, const QString& text) override;
  void Error(QWidget* parent, const QString& text) override;
  bool ConfirmClose(QWidget* parent) override;
  std::optional<QString> OpenConfigurationFile(QWidget* parent) override;
  std::optional<QString> ChooseReportFolder(QWidget* parent) override;

  // The name filters of SourceFile. Linux file names heed case and real files are named 1Cv7.MD,
  // so "*.md" is spelled to match any case.
  static QStringList ConfigurationFilters();
};

}  // namespace qw
