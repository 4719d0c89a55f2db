/*
 * Turns a file name picked in a dialog into Windows-1251 path text with native separators.
 */
#include "wizard/qt_text.h"

#include <QDir>

namespace qw {

std::string PathTextFromDialog(const QString& chosen) { return ToCp1251(QDir::toNativeSeparators(chosen)); }

}  // namespace qw
