/*
 * Answers a parameter's text, falling back to its start text when none was given, and writes trace
 * lines straight to a stream.
 */
#include "cli/session_ports.h"

namespace inhibition::cli {

std::string ParameterTexts::Text(ParameterId id) const {
  const std::optional<std::string>& given = given_[static_cast<int>(id)];
  return given ? *given : std::string(ParameterStartText(id));
}

void StreamedTrace::AppendLine(std::string_view line) {
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.put('\n');
}

}  // namespace inhibition::cli
