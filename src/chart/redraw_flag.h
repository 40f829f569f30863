#pragma once

namespace inhibition {

// Set by every change to a chart's data or ranges; the widget that paints
// the chart takes it and schedules one repaint. Changing data never draws.
class RedrawFlag {
 public:
  void Mark() { pending_ = true; }
  bool Take() {
    const bool was = pending_;
    pending_ = false;
    return was;
  }
  bool Pending() const { return pending_; }

 private:
  bool pending_ = false;
};

}  // namespace inhibition
