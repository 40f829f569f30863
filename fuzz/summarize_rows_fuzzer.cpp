// The row reader of summarize: any input is read as rows or refused with a
// RowsError of one line that holds no byte but printable ASCII, however long
// or strange the line it names.
//
// Input: the rows' text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "study/formats/summarize_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  inhibition::study::ReadRows rows;
  try {
    inhibition::study::ReadSeriesRows(in, "input", rows);
  } catch (const inhibition::study::RowsError& error) {
    for (const char c : std::string(error.what())) {
      if (c < 0x20 || c > 0x7E) std::abort();
    }
  }
  return 0;
}
