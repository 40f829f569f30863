// The data reader of fit: any input is read as sessions of finite times, none
// negative and none empty, or refused with a DataError of one line that holds
// no byte but printable ASCII, however long or strange the line it names.
//
// Input: one byte that picks the columns (bit 0: the times in "t" instead of
// reaction_time; bit 1: the sessions grouped by "g" instead of the default),
// then the data's text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "study/fit/fit_data.h"

namespace {

using inhibition::study::ObservedTimes;

void CheckRead(const ObservedTimes& times) {
  std::uint64_t count = 0;
  for (const std::vector<double>& session : times.sessions) {
    if (session.empty()) std::abort();
    for (const double time : session) {
      if (!std::isfinite(time) || time < 0) std::abort();
    }
    count += session.size();
  }
  if (count != times.Count()) std::abort();
}

void CheckRefusal(const std::string& message) {
  if (message.empty()) std::abort();
  for (const char c : message) {
    if (c < 0x20 || c > 0x7E) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  inhibition::study::DataColumns columns;
  if ((data[0] & 1) != 0) columns.time = "t";
  if ((data[0] & 2) != 0) columns.group = "g";
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  ObservedTimes times;
  try {
    inhibition::study::ReadObservedTimes(in, "input", columns, times);
    CheckRead(times);
    inhibition::study::CheckEnoughTimes(times, "input");
  } catch (const inhibition::study::DataError& error) {
    CheckRefusal(error.what());
  }
  return 0;
}
