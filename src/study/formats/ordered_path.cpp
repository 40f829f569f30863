/*
 * Checks whether a window suffices to sort a path by x, and sorts it as points arrive. The check
 * keeps a ring of recent x; the writer keeps a priority queue.
 */
#include "study/formats/ordered_path.h"

#include <algorithm>

namespace inhibition::study {

void PathWindowCheck::AddXY(double x, double) {
  if (x < highestBefore_) {
    holds_ = false;
  }
  const std::size_t slot = count_ % latest_.size();
  if (count_ >= latest_.size()) {
    highestBefore_ = std::max(highestBefore_, latest_[slot]);  // leaves the window
  }
  latest_[slot] = x;
  ++count_;
}

void OrderedPathWriter::AddXY(double x, double y) {
  pending_.push({x, added_++, y});
  if (pending_.size() > window_) {
    WriteFirst();
  }
}

void OrderedPathWriter::Flush() {
  while (!pending_.empty()) {
    WriteFirst();
  }
}

void OrderedPathWriter::WriteFirst() {
  // This refers into the queue, so the point is passed on before the pop.
  const Pending& first = pending_.top();
  out_.AddXY(first.x, first.y);
  pending_.pop();
}

}  // namespace inhibition::study
