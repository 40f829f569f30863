#include "ui/error_box.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <exception>

#include "series/error_box_text.h"

namespace inhibition {
namespace {

// A window's title bar holds its icon and three buttons besides the caption,
// each about a square of the title font's line height with some padding,
// and pads the caption about as much again.
constexpr int kTitleBarSquares = 6;
constexpr int kTitleBarPadding = 4;

}  // namespace

std::optional<std::string> CaughtError(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    return error.what();
  }
  return std::nullopt;
}

int CaptionedBoxWidth(const QString& caption) {
  QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  titleFont.setBold(true);
  const QFontMetrics metrics(titleFont);
  const int square = metrics.height() + kTitleBarPadding;
  return metrics.horizontalAdvance(caption) + kTitleBarSquares * square;
}

// The application title is the application's name, which the entry sets.
// A message box sizes itself to its text, and the window manager shortens a
// caption wider than its title bar leaves: an invisible row as wide as the
// caption needs keeps the box wide enough.
void ShowModalBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text) {
  QMessageBox box(icon, QCoreApplication::applicationName(), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const QMargins margins = grid->contentsMargins();
    const int width = CaptionedBoxWidth(box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
  ShowModalBox(parent, QMessageBox::Critical, ErrorBoxText(message));
}

}  // namespace inhibition
