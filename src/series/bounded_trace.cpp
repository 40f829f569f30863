#include "series/bounded_trace.h"

#include <algorithm>

#include "model/errors.h"

namespace inhibition {
namespace {

// Code points in UTF-8 text: every byte that does not continue a sequence.
std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

}  // namespace

void BoundedTrace::Clear() {
  text_.clear();
  used_ = 0;
}

void BoundedTrace::AppendLine(std::string_view line) {
  const std::size_t needed = CodePoints(line) + 1;
  if (needed > capacity_ - used_) {
    throw ApplicationError(kTraceFullMessage);
  }
  if (used_ > 0) {
    text_ += '\n';
  }
  text_ += line;
  used_ += needed;
}

}  // namespace inhibition
