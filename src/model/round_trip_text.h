#pragma once

// The shortest text of a double that reads back as the same double, byte for
// byte as the plain std::to_chars(first, last, value) writes it: the fewest
// significant digits (the closest such decimal, the even one on a tie), in
// fixed or scientific notation, whichever is shorter, fixed on a tie. Normal
// doubles below 2^53 in magnitude take a fast path; the rest std::to_chars.

namespace inhibition {

// The room WriteRoundTrip needs from `first` (the longest text is 24
// characters, "-2.2250738585072014e-308"; the fast path copies whole words).
inline constexpr int kRoundTripRoom = 32;

// Writes the text of `value` from `first` and returns its end.
char* WriteRoundTrip(char* first, double value);

}  // namespace inhibition
