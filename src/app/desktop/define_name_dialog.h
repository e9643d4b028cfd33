// DefineNameDialog: the host's dialog 61 ("Присвоение имени"): the workbook's names with their
// references; add or change one (the object model checks the name and the reference), delete
// one. Changes take effect at once, as in the host; OK also adds what the fields hold.
#pragma once

#include <QDialog>

#include "platform/excel/application.h"
#include "platform/excel/ui_services.h"

class QLineEdit;
class QTreeWidget;

namespace app::desktop {

class DefineNameDialog : public QDialog {
  Q_OBJECT

 public:
  // Works on `names` (a workbook's names); `ui` shows the refusals of the object model. The
  // reference field starts with `app`'s active selection as an absolute address.
  DefineNameDialog(platform::excel::Application& app, platform::excel::Names& names,
                   platform::excel::UiServices& ui, QWidget* parent = nullptr);

  // Adds the name in the fields, or changes its reference. Returns false (after showing why)
  // when the object model refuses it.
  bool AddFromFields();
  // Deletes the name selected in the list.
  void DeleteSelected();

  void accept() override;

 private:
  void Reload(const QString& select);
  void ShowSelected();

  platform::excel::Application* app_;
  platform::excel::Names* names_;
  platform::excel::UiServices* ui_;
  QLineEdit* name_;
  QLineEdit* refers_to_;
  QTreeWidget* list_;
};

}  // namespace app::desktop
