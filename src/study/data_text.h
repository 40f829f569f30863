#pragma once

// Texts of the data and options a study reads (CSV rows, draws, start levels,
// counts): numbers always with ".", whatever the locale, and texts quoted in
// messages.

#include <cstdint>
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

// Reads a whole text of decimal digits as a number from `least` to `most`.
std::optional<std::uint64_t> ParseWhole(std::string_view text, std::uint64_t least,
                                        std::uint64_t most);

// Whether a text may be the decimal separator of parameter texts: one
// character, one byte or one UTF-8 sequence, that is no part of a number
// otherwise: not a digit, a sign, an exponent letter or a blank.
bool IsDecimalSeparator(std::string_view text);

}  // namespace inhibition::study
