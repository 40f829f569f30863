#include "ui/error_box.h"

#include <exception>

#include <QCoreApplication>

#include "series/error_box_text.h"

namespace inhibition {

std::optional<std::string> CaughtError(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    return error.what();
  }
  return std::nullopt;
}

// The application title is the application's name, which the entry sets.
void ShowModalBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text) {
  QMessageBox box(icon, QCoreApplication::applicationName(), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
  ShowModalBox(parent, QMessageBox::Critical, ErrorBoxText(message));
}

}  // namespace inhibition
