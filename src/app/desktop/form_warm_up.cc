// Warming the form renderer: the configuration form drawn once off screen.
#include "app/desktop/form_warm_up.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTabWidget>
#include <QThread>

#include "app/desktop/form_dialog.h"
#include "lumora/editor/form_lumora_layout.h"

namespace app::desktop {
namespace {

bool warm = false;

}  // namespace

void WarmUpFormDialogs() {
  platform::forms::UserForm form("FormLumora");
  lumora::editor::BuildFormLumoraLayout(form);
  FormDialog dialog(form, nullptr);
  QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
  dialog.render(&image);
  // The pages not shown first hold widgets of their own (lists, text boxes, tab strips).
  for (QTabWidget* pages : dialog.findChildren<QTabWidget*>()) {
    for (int i = 0; i < pages->count(); ++i) pages->widget(i)->render(&image);
  }
  warm = true;
}

bool FormDialogsWarm() { return warm; }

bool WaitForFormDialogsWarm(int timeout_ms) {
  QElapsedTimer waited;
  waited.start();
  while (!warm && waited.elapsed() < timeout_ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return warm;
}

}  // namespace app::desktop
