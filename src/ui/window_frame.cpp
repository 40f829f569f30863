#include "ui/window_frame.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace inhibition {

// Asked of the window system each time: QWidget::frameGeometry() keeps the
// margins it saw at the latest move or resize.
QMargins FrameMargins(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

QRect FrameGeometry(const QWidget& window) {
  return window.geometry().marginsAdded(FrameMargins(window));
}

FramePropertyWatch::FramePropertyWatch(QObject& context, std::function<void()> onChange)
    : context_(context), onChange_(std::move(onChange)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

FramePropertyWatch::~FramePropertyWatch() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
}

// An X11 event's first byte is its type, the top bit telling a sent event.
// The filter sees the event before Qt does: the call waits for the queue.
bool FramePropertyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  constexpr unsigned char kX11PropertyNotify = 28;
  if (eventType == "xcb_generic_event_t" &&
      (*static_cast<const unsigned char*>(message) & 0x7f) == kX11PropertyNotify) {
    QMetaObject::invokeMethod(&context_, onChange_, Qt::QueuedConnection);
  }
  return false;
}

}  // namespace inhibition
