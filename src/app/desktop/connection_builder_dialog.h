// ConnectionBuilderDialog: the workbench's counterpart of the Data Links dialog. It composes a
// connection string for an ODBC driver or data source, or for another workbook file, edits an
// existing one (pairs it does not know are kept), and tests it through the data access.
#pragma once

#include <QDialog>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/adodb/connection_string_builder.h"
#include "platform/excel/ui_services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace app::desktop {

class ConnectionBuilderDialog : public QDialog {
  Q_OBJECT

 public:
  // Edits `current` (nothing or "": a new ODBC connection). `ui` shows the outcome of a test
  // and the refusals of OK; it must outlive the dialog.
  ConnectionBuilderDialog(const std::optional<std::string>& current,
                          platform::excel::UiServices& ui, QWidget* parent = nullptr);
  // Waits for a test still running (at most the connection's login timeout).
  ~ConnectionBuilderDialog() override;

  // The string the widgets compose now. The password is left out unless saving it is allowed
  // or `with_password` is set (the test uses the password typed, OK stores only what may be
  // stored).
  std::string Composed(bool with_password = false) const;
  // The string OK accepted; empty before.
  const std::string& Result() const { return result_; }

  // Opens a connection with the composed string, password included, on a worker thread, and
  // when it is done shows success or the provider's message with every password blotted out,
  // then emits TestFinished. Nothing while a test runs.
  void TestConnection();
  bool TestRunning() const { return testing_; }

  // OK: refuses, with a message, an empty string, a workbook string without a file, a further
  // pair without a key or with ";" in its key, and a string holding "," or "^" (the workbook's
  // connection list separates its entries with them and would cut the string apart).
  void accept() override;

 signals:
  void TestFinished(bool succeeded);

 private:
  platform::adodb::ConnectionKind Kind() const;
  void ShowKind(platform::adodb::ConnectionKind kind);
  void LoadFields();
  void LoadPairs(const platform::adodb::ConnectionStringBuilder& builder);
  std::vector<platform::adodb::ConnectionProperty> TablePairs() const;
  std::string PairProblem() const;
  platform::adodb::ConnectionStringBuilder Builder(bool with_password) const;
  void UpdatePreview();
  void ChooseFile();
  void FinishTest(const std::string& error, const std::vector<std::string>& secrets);

  platform::excel::UiServices* ui_;
  // One model per kind: switching kind keeps what was entered for the other.
  platform::adodb::ConnectionStringBuilder odbc_;
  platform::adodb::ConnectionStringBuilder workbook_;
  platform::adodb::ConnectionKind shown_kind_;
  std::string result_;
  bool loading_ = false;
  std::atomic<bool> testing_ = false;
  std::thread worker_;

  QRadioButton* odbc_kind_;
  QRadioButton* workbook_kind_;
  QWidget* odbc_page_;
  QWidget* workbook_page_;
  QComboBox* driver_;
  QComboBox* dsn_;
  QLineEdit* server_;
  QLineEdit* port_;
  QLineEdit* database_;
  QLineEdit* user_;
  QLineEdit* password_;
  QCheckBox* save_password_;
  QLineEdit* file_;
  QCheckBox* header_;
  QTableWidget* pairs_;
  QLabel* rest_label_;
  QLineEdit* rest_;
  QPlainTextEdit* preview_;
  QPushButton* test_;
};

}  // namespace app::desktop
