// The start-up: reading the first workbook beside building the window.
#include "app/desktop/start_up.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <clocale>
#include <functional>
#include <future>

#include "app/desktop/form_warm_up.h"
#include "platform/xlsx/styles.h"
#include "platform/xlsx/workbook_loader.h"

namespace app::desktop {
namespace {

// Matches the default cell font and the window's own font and renders the characters a sheet
// shows most, so that the first screen finds them cached.
void WarmUpFonts(const QFont& window_font) {
  platform::xlsx::XfLook look = platform::xlsx::Styles::Default().Look(0);
  QFont cell_font(QString::fromStdString(look.font_name));
  cell_font.setPointSizeF(look.font_size);
  QFont bold = cell_font;
  bold.setBold(true);
  const QString sample =
      "0123456789 .,:;-+/%()# ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz "
      "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
  QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  for (const QFont& font : {cell_font, bold, window_font}) {
    painter.setFont(font);
    painter.drawText(QPointF(0, 4), sample);
    QFontMetrics(font).horizontalAdvance(sample);
  }
}

// Runs `then` once, `delay_ms` after the first paint of the widget it watches has begun: the
// first screen is on its way by then, and a person rarely acts within that time.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget& watched, int delay_ms, std::function<void()> then)
      : QObject(&watched), delay_ms_(delay_ms), then_(std::move(then)) {
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(delay_ms_, watched, then_);
      deleteLater();
    }
    return false;
  }

 private:
  int delay_ms_;
  std::function<void()> then_;
};

// After the first screen: the configuration form's first opening costs about as much again
// as the later ones (font matching, glyphs, the widget classes' first use), paid here instead.
constexpr int kFormWarmUpDelayMs = 250;

}  // namespace

std::unique_ptr<MainWindow> StartWorkbench(platform::excel::Application& app, const QString& path) {
  // QApplication hands the environment's locale to the C library. Numbers in files, in SQL and
  // from database drivers are written with a point whatever the user's language (under a
  // Russian locale strtod would read "1.5" as 1 and the PostgreSQL driver would write
  // "1250,75"); the window formats numbers itself. Text, sorting and messages keep the user's.
  setlocale(LC_NUMERIC, "C");
  std::future<std::unique_ptr<platform::excel::Workbook>> reading;
  if (!path.isEmpty()) {
    // Reading keeps a reference to the application and touches nothing else of it; the
    // workbook joins it on this thread, in OpenFile.
    reading = std::async(std::launch::async, [&app, file = path.toStdString()] {
      return platform::xlsx::ReadWorkbookFile(file, app);
    });
  }
  auto window = std::make_unique<MainWindow>(app);
  window->show();
  if (reading.valid()) {
    WarmUpFonts(window->Grid().font());
    window->OpenFile(path, [&reading] { return reading.get(); });
  }
  // The add-in connects once the host has started with its workbook, as the host loads it.
  window->ConnectAddIn();
  new AfterFirstPaint(*window->Grid().viewport(), kFormWarmUpDelayMs, WarmUpFormDialogs);
  return window;
}

}  // namespace app::desktop
