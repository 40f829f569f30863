#pragma once

// Probes shared by the window's tests and benchmarks.

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "model/uniform_source.h"

namespace inhibition::testing {

// Hands out 0.5 for ever: with a large A the reaction goes on until the
// trace view is full.
class ConstantDraws : public UniformSource {
 public:
  double NextUniform() override { return 0.5; }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

}  // namespace inhibition::testing
