#pragma once

// Probes shared by the window's tests and benchmarks.

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "model/uniform_source.h"

namespace inhibition::testing {

// Hands out 0.5 for ever: with a large A the reaction goes on until the
// trace view is full.
class ConstantDraws : public UniformSource {
 public:
  double NextUniform() override { return 0.5; }
};

// Draws in a fixed cycle. With the start parameters and the cycle 0.03125,
// 0.25, 0.03125, 0.01 the reactions of a series take 7.77, 16.98 and 14.21,
// well apart from the stationary mean 10.
class CyclicDraws : public UniformSource {
 public:
  CyclicDraws(std::initializer_list<double> draws) : draws_(draws) {}
  double NextUniform() override { return draws_[next_++ % draws_.size()]; }

 private:
  std::vector<double> draws_;
  std::size_t next_ = 0;
};

// Closes every error box as soon as it shows, and keeps its text.
class ErrorBoxCloser {
 public:
  ErrorBoxCloser() {
    timer_.callOnTimeout([this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      texts_ << box->text();
      box->accept();
    });
    timer_.start(5);
  }
  QStringList Take() { return std::exchange(texts_, {}); }

 private:
  QStringList texts_;
  QTimer timer_;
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
