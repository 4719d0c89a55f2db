// The pictures of the window, drawn as SVG in the program's resources: the eight icons of the report
// tree (the image list ImageList1), the side picture and the program's icon.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>

namespace qw {

// Icon i (0 to 7) of the report tree: green, yellow and red light, red cross, blue "i", stack of
// documents, green tick, head of a person. Rendered at 16, 24 and 32 pixels so that they stay sharp
// on high-density screens.
const std::array<QIcon, 8>& ReportIcons();

// The side picture rendered at the given size, stretched as the window stretches it.
QPixmap SidePicture(const QSize& size);

QIcon ProgramIcon();

}  // namespace qw
