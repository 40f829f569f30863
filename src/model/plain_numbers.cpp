#include "model/plain_numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "model/round_trip_text.h"

namespace inhibition {
namespace {

std::optional<double> ParseUnsigned(std::string_view text) {
  auto format = std::chars_format::general;
  if (text.starts_with("0x") || text.starts_with("0X")) {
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

// Written in place, in room made first and then cut to the text: copying it
// from a buffer would read words just written in smaller parts, which waits.
void AppendRoundTrip(std::string& out, double value) {
  const std::size_t size = out.size();
  out.resize(size + kRoundTripRoom);
  out.resize(static_cast<std::size_t>(WriteRoundTrip(out.data() + size, value) - out.data()));
}

std::string RoundTrip(double value) {
  std::string text;
  AppendRoundTrip(text, value);
  return text;
}

void AppendWhole(std::string& out, std::int64_t value) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::optional<double> ParseNumber(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) {
    text.remove_prefix(1);
  }
  const std::optional<double> magnitude = ParseUnsigned(text);
  if (!magnitude) {
    return std::nullopt;
  }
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
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
      value > most) {
    return std::nullopt;
  }
  return value;
}

}  // namespace inhibition
