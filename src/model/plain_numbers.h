#pragma once

// Numbers in the data that the command-line tool and the window read and
// write (CSV rows, inhibition paths, draws, start levels): always with ".",
// whatever the locale, and written with just enough digits to read back as
// the same double.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inhibition {

void AppendRoundTrip(std::string& out, double value);
std::string RoundTrip(double value);
void AppendWhole(std::string& out, std::int64_t value);

// Reads a whole text as a finite double: decimal ("0.25", "2.5e-1", ".5") or
// hexadecimal floating point ("0x1p-2"), either optionally after "-".
// nullopt for anything else.
std::optional<double> ParseNumber(std::string_view text);

// A text as messages quote it: between single quotes.
std::string Quoted(std::string_view text);

// Reads a whole text of decimal digits as a number from `least` to `most`.
std::optional<std::uint64_t> ParseWhole(std::string_view text, std::uint64_t least,
                                        std::uint64_t most);

}  // namespace inhibition
