#pragma once

// The shortest text of a double that reads back as the same double, byte for
// byte as the plain std::to_chars(first, last, value) writes it: the fewest
// significant digits (the closest such decimal, the even one on a tie), in
// fixed or scientific notation, whichever is shorter, fixed on a tie.
// Magnitudes from 2^-31 (about 4.7e-10) up to 2^52 (about 4.5e15) take a fast
// path; other values std::to_chars itself.

#include <cstdint>
#include <string>

namespace inhibition {

// The room WriteRoundTrip needs from `first`. The longest text has 24
// characters ("-2.2250738585072014e-308"), but the fast path writes whole
// words, which reach up to 34 characters from `first`.
inline constexpr int kRoundTripRoom = 40;

// Writes the text of `value` from `first` and returns its end.
char* WriteRoundTrip(char* first, double value);

// The same text appended to `out`, or returned.
void AppendRoundTrip(std::string& out, double value);
std::string RoundTrip(double value);
// A whole number's decimal text appended to `out`.
void AppendWhole(std::string& out, std::int64_t value);

}  // namespace inhibition
