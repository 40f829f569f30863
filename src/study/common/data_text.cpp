/*
 * Reads numbers and lines from text and makes texts fit for messages. Numbers are taken only from
 * a whole text, and a refusal is a bare nullopt. Utf8SequenceLength carries the escaping:
 * RespeltSequences steps through a text by it, and PrintableText and IsDecimalSeparator put what
 * it finds to IsControlCharacter. BoundedLines keeps its place in a stream from call to call.
 */
#include "study/common/data_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "model/round_trip_text.h"

namespace inhibition::study {
namespace {

// Whether `sequence`, one valid UTF-8 sequence, encodes a control character:
// U+0000 to U+001F, U+007F, or U+0080 to U+009F (C2 80 to C2 9F).
bool IsControlCharacter(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence.front());
  if (sequence.size() == 1) return lead < 0x20 || lead == 0x7F;
  return sequence.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

std::optional<double> ParseUnsigned(std::string_view text) {
  auto format = std::chars_format::general;
  // from_chars reads hexadecimal without its prefix, so the prefix comes off here and picks the
  // format: "0x1p-2" is read as "1p-2", 0.25.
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
  // Trailing text, as in "1.5x", leaves `end` short of the text's end; "1e999" is out of range and
  // sets `error`.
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
  // For an unsigned value from_chars takes no sign, and a number beyond 64 bits sets `error`, so
  // neither wraps round into the range.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
      value > most) {
    return std::nullopt;
  }
  return value;
}

// The view points into buffer_ and holds only until the next call. After a cut line the stream
// stays failed, so the next call returns nothing and resets Cut(): ask Cut() after each line.
std::optional<std::string_view> BoundedLines::Next() {
  errno = 0;
  in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  if (in_.bad()) {
    failure_ = errno != 0 ? std::strerror(errno) : "read error";
    return std::nullopt;
  }
  const auto read = static_cast<std::size_t>(in_.gcount());
  // getline fails both on a full buffer and at an end with nothing left; the count tells them
  // apart. A line of exactly 1024 bytes with its break still fits: it counts 1025 and does not
  // fail.
  cut_ = in_.fail() && read == kLongestLine;
  if (in_.fail() && !cut_) {
    return std::nullopt;  // the end, with nothing left on a last line
  }
  // gcount() includes a break that was taken but not stored: "ab" with its break counts 3, a last
  // "ab" without one counts 2.
  const bool breakTaken = !in_.eof() && !cut_;
  std::string_view line(buffer_.data(), read - (breakTaken ? 1 : 0));
  if (first_ && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  first_ = false;
  return line;
}

std::string EscapedExcerpt(std::string_view text) {
  constexpr std::size_t kExcerptBytes = 40;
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

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The length a lead byte starts, and the range of the byte after it, which
  // keeps out overlong forms, surrogates and code points beyond U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is compared first, as byte(1) may lie past the end. E0 80 80 (overlong) fails on
  // `low`, ED A0 80 (U+D800) on `high`.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string RespeltSequences(
    std::string_view text, std::string_view hexDigits,
    const std::function<std::optional<std::string_view>(std::string_view)>& spelling) {
  std::string respelt;
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    // A byte that begins no valid sequence is taken alone, so the loop always advances: E2 82 41
    // becomes \xe2\x82A in lower-case digits.
    const std::string_view sequence = text.substr(0, std::max<std::size_t>(length, 1));
    const std::optional<std::string_view> spelt = length == 0 ? std::nullopt : spelling(sequence);
    if (spelt) {
      respelt += *spelt;
    } else {
      for (const char c : sequence) {
        const auto byte = static_cast<unsigned char>(c);
        respelt += {'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
      }
    }
    text.remove_prefix(sequence.size());
  }
  return respelt;
}

// A backslash stays single here, unlike in EscapedExcerpt, so a \x0a in the result may also have
// stood in the text itself.
std::string PrintableText(std::string_view text) {
  return RespeltSequences(text, "0123456789abcdef",
                          [](std::string_view sequence) -> std::optional<std::string_view> {
                            if (IsControlCharacter(sequence)) return std::nullopt;
                            return sequence;
                          });
}

bool IsDecimalSeparator(std::string_view text) {
  // The empty text is ruled out first: its sequence length, 0, equals its size, and
  // IsControlCharacter needs a first byte.
  if (text.empty() || Utf8SequenceLength(text) != text.size() || IsControlCharacter(text)) {
    return false;
  }
  return text.size() > 1 ||
         std::string_view("0123456789+-eE ").find(text.front()) == std::string_view::npos;
}

std::string ValueText(double value, std::string_view decimalSeparator) {
  std::string text = RoundTrip(value);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, decimalSeparator);
  return text;
}

// lround takes halves away from zero: 0.125 gives 12.5 and so "13 %".
std::string PercentText(double share) { return std::to_string(std::lround(share * 100)) + " %"; }

}  // namespace inhibition::study
