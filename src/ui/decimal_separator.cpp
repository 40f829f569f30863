/*
 * Takes the decimal point from the system locale, or a full stop if empty.
 */
#include "ui/decimal_separator.h"

#include <QLocale>

namespace inhibition {

std::string DecimalSeparator() {
  const std::string separator = QLocale::system().decimalPoint().toStdString();
  return separator.empty() ? "." : separator;
}

}  // namespace inhibition
