#pragma once

#include <QMessageBox>
#include <functional>
#include <optional>
#include <string>

class QFontMetrics;
class QWidget;

namespace inhibition {

// Runs an event handler as the window system dispatches an event: an error
// that escapes it ends the handler there and is returned, so that no
// exception crosses Qt's frames. What the handler did before stays.
std::optional<std::string> CaughtError(const std::function<void()>& handler);

// The smallest width of a window whose title bar shows the caption whole,
// the window's icon and buttons beside it.
int CaptionedBoxWidth(const QString& caption);

// The text with the lines free to break anywhere within a word wider than a
// message box's lines (400 pixels in the given font), by zero-width spaces
// between its characters; other words unchanged.
QString WrappableText(const QString& text, const QFontMetrics& metrics);

// A modal box captioned with the application title, with one button, OK,
// which Enter, Esc and the close box press; at least CaptionedBoxWidth wide,
// its text wrapped as WrappableText allows, and its frame centred on the
// parent's window.
void ShowModalBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text);

// The error box: a stop icon and the error's message, with a full stop added
// when its last character sorts after one.
void ShowErrorBox(QWidget* parent, const std::string& message);

}  // namespace inhibition
