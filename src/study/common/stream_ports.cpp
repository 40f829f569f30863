/*
 * Writes each trace line by its length, so it needs no terminating null.
 */
#include "study/common/stream_ports.h"

namespace inhibition::study {

void StreamedTrace::AppendLine(std::string_view line) {
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.put('\n');
}

}  // namespace inhibition::study
