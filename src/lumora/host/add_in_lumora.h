// AddInLumora: the add-in's connection object. It receives the host's connection and
// disconnection, keeps the host application reference and the sheet-event sink, builds the
// "[Lumora]" menu and answers its two buttons.
#pragma once

#include <memory>
#include <string>

#include "lumora/triggers/active_range.h"
#include "platform/excel/application.h"
#include "platform/excel/command_bars.h"

namespace lumora::host {

// Texts of the menu and of the two commands.
inline constexpr const char* kMenuCaption = "[Lumora]";
inline constexpr const char* kMenuBar = "Worksheet Menu Bar";
inline constexpr const char* kConfigCaption = "Конфигурация";
inline constexpr const char* kVersionCaption = "Версия";
inline constexpr const char* kOnAction = "!<Lumora.AddInLumora>";
inline constexpr int kConfigFaceId = 548;

// The sheet-event sink of the connected add-in; nullptr while disconnected.
triggers::ActiveRange* EventSink();

class AddInLumora : public platform::excel::CommandBarButtonEvents {
 public:
  AddInLumora() = default;
  // Disconnects when still connected.
  ~AddInLumora() override;
  AddInLumora(const AddInLumora&) = delete;
  AddInLumora& operator=(const AddInLumora&) = delete;

  // The host loaded the add-in: keeps `application` as the host application reference
  // (which must outlive the connection), creates the sheet-event sink, then builds the menu
  // from the workbook active now. The connect mode and the rest of the host's arguments are
  // not used. Menu failures are ignored: the add-in connects, possibly without a menu. A
  // second connection replaces the first (one "[Lumora]" pop-up, one sink).
  void AddinInstance_OnConnection(platform::excel::Application& application, int connect_mode = 0);
  // The host unloads the add-in: clears the application reference, releases the sink and both
  // buttons. The temporary pop-up stays until the host closes.
  void AddinInstance_OnDisconnection(int remove_mode = 0);

  // "Конфигурация": shows the configuration form for a workbook saved to a file (its full
  // name holds a "."); otherwise, and when no workbook is open, shows "Сохраните книгу перед
  // тем как работать" (information icon, title "[Lumora]").
  void cbbConfig_Click();
  // "Версия": the version box (information icon, title "[Lumora]").
  void cbbVer_Click();

  // The buttons as held, for the host and tests; nullptr when absent.
  platform::excel::CommandBarControl* cbbConfig() const { return cbb_config_.get(); }
  platform::excel::CommandBarControl* cbbVer() const { return cbb_ver_.get(); }

  // A click on either held button.
  void Click(platform::excel::CommandBarControl& control, bool& cancel_default) override;

 private:
  void BuildMenu(platform::excel::Application& app);
  std::shared_ptr<platform::excel::CommandBarControl> AddButton(
      platform::excel::CommandBarControl* popup, const char* caption, int face_id);
  void ReleaseButtons();

  bool connected_ = false;
  std::shared_ptr<platform::excel::CommandBarControl> cbb_config_;
  std::shared_ptr<platform::excel::CommandBarControl> cbb_ver_;
};

// The text of the version box: four lines joined by a carriage return alone.
std::string VersionText();

}  // namespace lumora::host
