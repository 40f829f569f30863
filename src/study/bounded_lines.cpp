/*
 * Reads lines into one reused buffer and escapes bytes for display. A returned view points into
 * that buffer, so the next read overwrites it.
 */
#include "study/bounded_lines.h"

#include <cerrno>
#include <cstring>

namespace inhibition::study {
namespace {

constexpr std::size_t kExcerptBytes = 40;

}  // namespace

std::optional<std::string_view> BoundedLines::Next() {
  errno = 0;
  in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  if (in_.bad()) {
    throw UnreadableInput(errno != 0 ? std::strerror(errno) : "read error");
  }
  const auto read = static_cast<std::size_t>(in_.gcount());
  // A full buffer with no break sets the fail state, which stays set, so later reads find nothing.
  cut_ = in_.fail() && read == buffer_.size() - 1;
  if (in_.fail() && !cut_) {
    return std::nullopt;  // the end, with nothing left on a last line
  }
  // The count includes a break that was taken: "ab" counts 3 with its break and 2 at the end of
  // input.
  const bool breakTaken = !in_.eof() && !cut_;
  return std::string_view(buffer_.data(), read - (breakTaken ? 1 : 0));
}

std::string EscapedExcerpt(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string excerpt;
  for (const char c : text.substr(0, kExcerptBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      excerpt += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      excerpt += c;
    } else {
      excerpt += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  if (text.size() > kExcerptBytes) {
    excerpt += "...";
  }
  return excerpt;
}

}  // namespace inhibition::study
