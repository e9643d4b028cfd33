// The module-wide host application reference.
#include "lumora/triggers/host_application.h"

namespace lumora::triggers {
namespace {
platform::excel::Application* host_application = nullptr;
}  // namespace

platform::excel::Application* HostApplication() { return host_application; }

void SetHostApplication(platform::excel::Application* app) { host_application = app; }

}  // namespace lumora::triggers
