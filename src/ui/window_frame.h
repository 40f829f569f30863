#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QRect>
#include <functional>

class QObject;
class QWidget;

namespace inhibition {

// The margins of a window's frame, title bar included, as the window system
// reports them for now: none before the window manager has framed it.
QMargins FrameMargins(const QWidget& window);
// The window's bounds with those margins.
QRect FrameGeometry(const QWidget& window);

// An X11 window manager announces a window's frame by a property of the
// window, _NET_FRAME_EXTENTS, possibly after the window's last move or
// resize. While it lives, this calls a function soon after any property of
// any window changed, once Qt has taken note of the change; on other window
// systems it never calls it.
class FramePropertyWatch : public QAbstractNativeEventFilter {
 public:
  FramePropertyWatch(QObject& context, std::function<void()> onChange);
  ~FramePropertyWatch() override;
  FramePropertyWatch(const FramePropertyWatch&) = delete;
  FramePropertyWatch& operator=(const FramePropertyWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QObject& context_;
  std::function<void()> onChange_;
};

}  // namespace inhibition
