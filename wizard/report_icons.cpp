#include "wizard/report_icons.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures live in a static library: its resources are registered by name, or the linker would
// drop them as unreferenced.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace qw {
namespace {

void EnsureResources() {
  static const bool done = [] {
    InitIconResources();
    return true;
  }();
  (void)done;
}

QPixmap Render(const QString& resource, const QSize& size) {
  EnsureResources();
  QSvgRenderer renderer(resource);
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

QIcon IconOf(const QString& resource, std::initializer_list<int> sizes) {
  QIcon icon;
  for (int s : sizes) {
    const QPixmap pixmap = Render(resource, QSize(s, s));
    icon.addPixmap(pixmap, QIcon::Normal);
    // A node looks the same selected or not: without this the style tints the selected picture.
    icon.addPixmap(pixmap, QIcon::Selected);
  }
  return icon;
}

}  // namespace

const std::array<QIcon, 8>& ReportIcons() {
  static const std::array<QIcon, 8> icons = [] {
    static const char* const kFiles[8] = {"0-green-light", "1-yellow-light", "2-red-light", "3-red-cross",
                                          "4-info",        "5-documents",    "6-tick",      "7-person"};
    std::array<QIcon, 8> out;
    for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = IconOf(QString(":/icons/%1.svg").arg(kFiles[i]), {16, 24, 32});
    return out;
  }();
  return icons;
}

QPixmap SidePicture(const QSize& size) { return Render(":/icons/picture.svg", size); }

QIcon ProgramIcon() { return IconOf(":/icons/quorvane-wizard.svg", {16, 24, 32, 48, 64, 128}); }

}  // namespace qw
