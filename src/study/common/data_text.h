#pragma once

// Texts of the data and options a study reads (CSV rows, draws, start levels,
// counts): numbers always with ".", whatever the locale, and texts quoted in
// messages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace inhibition::study {

// Reads a whole text as a finite double: decimal ("0.25", "2.5e-1", ".5") or
// hexadecimal floating point ("0x1p-2"), either optionally after "-".
// nullopt for anything else.
std::optional<double> ParseNumber(std::string_view text);

// A text as messages quote it: between single quotes.
std::string Quoted(std::string_view text);

// The shortest text of a number that reads back as it, with
// `decimalSeparator` for "." (a parameter's text, as the window's edits take
// it).
std::string ValueText(double value, std::string_view decimalSeparator);

// A share as the help texts write it: 0.6 as "60 %".
std::string PercentText(double share);

// Reads a whole text of decimal digits as a number from `least` to `most`.
std::optional<std::uint64_t> ParseWhole(std::string_view text, std::uint64_t least,
                                        std::uint64_t most);

// The longest line of data read (draws, rows), in bytes: a longer line is
// refused after this many bytes, without being read whole.
inline constexpr std::size_t kLongestLine = 1024;

// The UTF-8 byte order mark, which editors on Windows put before a text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of an input, each read into a buffer of its own bounded size. A
// byte order mark at the start of the input is passed over: it is no part of
// the first line's text (a header's first column name, a first draw).
class BoundedLines {
 public:
  explicit BoundedLines(std::istream& in) : in_(in) {}

  // The next line without its break; nothing at the end of the input or when
  // it cannot be read (Failed()). A line longer than kLongestLine comes cut
  // to that length, with Cut() set.
  std::optional<std::string_view> Next();
  bool Cut() const { return cut_; }
  // Why the input could not be read, when it could not: the system's words.
  std::optional<std::string> Failed() const { return failure_; }

 private:
  std::istream& in_;
  std::array<char, kLongestLine + 1> buffer_{};
  bool cut_ = false;
  std::optional<std::string> failure_;
  bool first_ = true;  // no line read yet
};

// At most the first 40 bytes of a text, as it may be shown on a terminal:
// printable ASCII stays, a backslash doubles and every other byte becomes
// \xNN; "..." marks a text cut short.
std::string EscapedExcerpt(std::string_view text);

// The length of the valid UTF-8 sequence at the start of `text`, 1 to 4
// bytes; 0 when there is none (a stray or overlong byte, a surrogate, a
// sequence cut short).
std::size_t Utf8SequenceLength(std::string_view text);

// `text` rebuilt a UTF-8 sequence at a time: each valid sequence as
// `spelling` spells it, and each byte of one it spells as nothing (nullopt),
// like each byte that begins no valid sequence, as \xNN in `hexDigits` (the
// sixteen digits, in the case wanted).
std::string RespeltSequences(
    std::string_view text, std::string_view hexDigits,
    const std::function<std::optional<std::string_view>(std::string_view)>& spelling);

// A text as a terminal may show it: valid UTF-8 stays as it is, but for
// control characters (C0, DEL and C1), which become \xNN as every byte
// that is not valid UTF-8 does. Nothing is cut.
std::string PrintableText(std::string_view text);

// Whether a text may be the decimal separator of parameter texts: one
// character, one byte or one valid UTF-8 sequence, that is no part of a
// number otherwise: not a digit, a sign, an exponent letter, a blank or a
// control character (a line break would split the texts it is in).
bool IsDecimalSeparator(std::string_view text);

}  // namespace inhibition::study
