/*
 * Reads numbers strictly: a text counts only when from_chars consumes it to its last character and
 * the value is in range, else the result is nullopt. ParseNumber takes off one minus sign and
 * leaves the magnitude to ParseUnsigned, which chooses between decimal and hexadecimal.
 */
#include "study/data_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace inhibition::study {
namespace {

std::optional<double> ParseUnsigned(std::string_view text) {
  auto format = std::chars_format::general;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    // from_chars knows no "0x" prefix: it would read the 0 and stop at the x.
    text.remove_prefix(2);
    format = std::chars_format::hex;
  }
  // from_chars would take a second sign or an "inf" or "nan"; none is a number here.
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) {
    text.remove_prefix(1);
  }
  const std::optional<double> magnitude = ParseUnsigned(text);
  if (!magnitude) {
    return std::nullopt;
  }
  // Negating the parsed magnitude keeps the sign of zero: "-0" gives -0.0.
  return negative ? -*magnitude : *magnitude;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

std::optional<std::uint64_t> ParseWhole(std::string_view text, std::uint64_t least,
                                        std::uint64_t most) {
  std::uint64_t value = 0;
  // For an unsigned value from_chars accepts no sign, so "-1" and "+1" both fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
      value > most) {
    return std::nullopt;
  }
  return value;
}

bool IsDecimalSeparator(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  // Where char is signed, a byte from 0x80 on would be negative and pass for ASCII without the
  // cast.
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) {
    return text.size() == 1 &&
           std::string_view("0123456789+-eE ").find(text.front()) == std::string_view::npos;
  }
  // The lead byte tells the sequence's length: U+066B, bytes D9 AB, leads below 0xE0 and so must
  // be 2 bytes long.
  return text.size() == (lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : 2u);
}

}  // namespace inhibition::study
