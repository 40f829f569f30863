// The conversion of parameter texts: any text and any separator of one to
// four bytes either converts to a finite double or is refused with the
// conversion's own errors.
//
// Input: one byte whose value modulo 4, plus 1, is the separator's length,
// the separator, then the text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/errors.h"
#include "model/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t separatorSize = 1 + data[0] % 4;
  if (size < 1 + separatorSize) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view separator = bytes.substr(1, separatorSize);
  const std::string_view text = bytes.substr(1 + separatorSize);
  try {
    const double value = inhibition::TextToDouble(text, separator);
    if (!std::isfinite(value)) std::abort();
  } catch (const inhibition::ConvertError&) {
  } catch (const inhibition::FloatingPointError&) {
  }
  return 0;
}
