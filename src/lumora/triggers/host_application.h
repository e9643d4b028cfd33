// The module-wide host application reference: the host's Application, kept from the add-in's
// connection to its disconnection, through which the event sink reaches the host.
#pragma once

#include "platform/excel/application.h"

namespace lumora::triggers {

// The application the add-in is connected to; nullptr while disconnected.
platform::excel::Application* HostApplication();
// Set at connection, cleared (nullptr) at disconnection. Not owned.
void SetHostApplication(platform::excel::Application* app);

}  // namespace lumora::triggers
