#pragma once

// Lines of a text input read into a buffer of bounded size, so that a line
// without end cannot take the memory, and excerpts of them safe to show.

#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace inhibition::study {

// An input that could not be read; what() tells why.
class UnreadableInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BoundedLines {
 public:
  BoundedLines(std::istream& in, std::size_t longest) : in_(in), buffer_(longest + 1) {}

  // The next line without its break; nothing at the end of the input. A line
  // longer than `longest` comes cut to that length, with Cut() set. Throws
  // UnreadableInput when the input cannot be read.
  std::optional<std::string_view> Next();
  bool Cut() const { return cut_; }

 private:
  std::istream& in_;
  std::vector<char> buffer_;
  bool cut_ = false;
};

// At most the first 40 bytes of a text as it may be shown on a terminal:
// printable ASCII stays, a backslash doubles and every other byte becomes
// \xNN; "..." marks a text cut short.
std::string EscapedExcerpt(std::string_view text);

}  // namespace inhibition::study
