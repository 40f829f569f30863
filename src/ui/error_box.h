#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QMessageBox>

class QWidget;

namespace inhibition {

// Runs an event handler as the window system dispatches an event: an error
// that escapes it ends the handler there and is returned, so that no
// exception crosses Qt's frames. What the handler did before stays.
std::optional<std::string> CaughtError(const std::function<void()>& handler);

// A modal box captioned with the application title, with one button, OK,
// which Enter, Esc and the close box press.
void ShowModalBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text);

// The error box: a stop icon and the error's message, with a full stop added
// when its last character sorts after one.
void ShowErrorBox(QWidget* parent, const std::string& message);

}  // namespace inhibition
