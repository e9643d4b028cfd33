// The connection object: start and stop, the "[Lumora]" menu and its two commands.
#include "lumora/host/add_in_lumora.h"

#include <functional>
#include <string>

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/platform_error.h"
#include "lumora/host/configuration_form.h"
#include "lumora/triggers/host_application.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"

namespace lumora::host {

namespace excel = platform::excel;

namespace {

// The single sink of the add-in. Connecting replaces it and disconnecting releases it, so the
// pointer from EventSink() is valid only until then.
std::unique_ptr<triggers::ActiveRange> event_sink;

// Menu operations may fail for ordinary reasons (no such bar, a protected menu); each one
// is tried on its own and the build goes on.
void Try(const std::function<void()>& step) { data::IgnorePlatformError(step); }

// The configuration item is wanted unless the active workbook's _Config_ says E1 = False;
// an empty E1 reads as False, a value that is no Boolean does not.
bool ConfigItemWanted(excel::Application& app) {
  // A workbook without _Config_ always gets the configuration item.
  if (!config::SheetExists(app, config::kConfigSheetName)) return true;
  excel::Variant flag = config::ReadSetting(app, excel::Variant(0), config::kMenuConfigColumn);
  try {
    // ToBoolean throws HostError for a value that is no Boolean, and such a value keeps the item.
    return excel::ToBoolean(flag);
  } catch (const excel::HostError&) {
    return true;
  }
}

}  // namespace

triggers::ActiveRange* EventSink() { return event_sink.get(); }

AddInLumora::~AddInLumora() {
  if (connected_) AddinInstance_OnDisconnection();
}

void AddInLumora::AddinInstance_OnConnection(excel::Application& application,
                                             int /*connect_mode*/) {
  // Before the new host reference is stored, the old buttons lose their click sink and the old
  // sink is dropped. A second connection therefore leaves nothing of the first one listening.
  ReleaseButtons();
  event_sink.reset();
  triggers::SetHostApplication(&application);
  connected_ = true;
  event_sink = std::make_unique<triggers::ActiveRange>();  // takes the reference just stored
  BuildMenu(application);
}

void AddInLumora::AddinInstance_OnDisconnection(int /*remove_mode*/) {
  // The reference is cleared first. From here on both click handlers find no host application and
  // return at once.
  triggers::SetHostApplication(nullptr);
  connected_ = false;
  event_sink.reset();
  ReleaseButtons();
}

void AddInLumora::BuildMenu(excel::Application& app) {
  excel::CommandBars& bars = app.GetCommandBars();
  Try([&] {
    // Any "[Lumora]" control already on the bar is deleted first, so reconnecting yields a single
    // pop-up.
    if (auto old = bars.Item(kMenuBar).Controls().Find(kMenuCaption)) old->Delete();
  });
  std::shared_ptr<excel::CommandBarControl> popup;
  Try([&] { popup = bars.Item(kMenuBar).Controls().Add(excel::control_type::kPopup, true); });
  if (popup != nullptr) Try([&] { popup->SetCaption(kMenuCaption); });
  // Starts true, so a failure while reading the configuration still adds the item.
  bool wanted = true;
  Try([&] { wanted = ConfigItemWanted(app); });
  if (wanted) cbb_config_ = AddButton(popup.get(), kConfigCaption, kConfigFaceId);
  // When no pop-up could be made, AddButton returns nullptr and both buttons stay absent.
  cbb_ver_ = AddButton(popup.get(), kVersionCaption, 0);
}

std::shared_ptr<excel::CommandBarControl> AddInLumora::AddButton(excel::CommandBarControl* popup,
                                                                 const char* caption, int face_id) {
  // The click sink is attached as soon as the button exists. Each property is then set in its own
  // Try, so one refused setting does not stop the others. A face id of 0 keeps the host's default
  // face.
  if (popup == nullptr) return nullptr;
  std::shared_ptr<excel::CommandBarControl> button;
  Try([&] { button = popup->Controls().Add(excel::control_type::kButton, true); });
  if (button == nullptr) return nullptr;
  button->AddClickSink(this);
  Try([&] { button->SetCaption(caption); });
  Try([&] { button->SetBeginGroup(true); });
  Try([&] { button->SetEnabled(true); });
  Try([&] { button->SetOnAction(kOnAction); });
  if (face_id != 0) Try([&] { button->SetFaceId(face_id); });
  return button;
}

void AddInLumora::ReleaseButtons() {
  // Drops only the click sinks and the held references; the controls themselves stay on the
  // pop-up.
  for (auto* button : {&cbb_config_, &cbb_ver_}) {
    if (*button) (*button)->RemoveClickSink(this);
    button->reset();
  }
}

void AddInLumora::Click(excel::CommandBarControl& control, bool& /*cancel_default*/) {
  // Matched by identity against the held buttons; a control that matches neither does nothing.
  if (&control == cbb_config_.get()) cbbConfig_Click();
  if (&control == cbb_ver_.get()) cbbVer_Click();
}

void AddInLumora::cbbConfig_Click() {
  excel::Application* app = triggers::HostApplication();
  if (app == nullptr) return;
  excel::Workbook* book = app->ActiveWorkbook();
  // A full name containing "." counts as saved to a file. "Report.xlsx" opens the form, while an
  // unsaved "Книга1" gets the message.
  if (book != nullptr && book->FullName().find('.') != std::string::npos) {
    ShowConfigurationForm(*app);
    return;
  }
  app->Ui().MsgBox("Сохраните книгу перед тем как работать", excel::msgbox::kInformation,
                   kMenuCaption);
}

std::string VersionText() {
  // The two carriage returns leave an empty line between the version and the description.
  return std::string("Версия Lumora 0.5 beta") + "\r" + "\r" +
         "Отчёты из SQL-запросов к листам книги и к внешним базам данных." + "\r" +
         "Настройки хранятся в самой книге, на скрытом листе _Config_.";
}

void AddInLumora::cbbVer_Click() {
  excel::Application* app = triggers::HostApplication();
  if (app == nullptr) return;
  app->Ui().MsgBox(VersionText(), excel::msgbox::kInformation, kMenuCaption);
}

}  // namespace lumora::host
