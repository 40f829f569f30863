#include "cli/session_ports.h"

namespace inhibition::cli {

std::string ParameterTexts::Text(ParameterId id) const {
  const std::optional<std::string>& given = given_[static_cast<int>(id)];
  return given ? *given : std::string(ParameterStartText(id));
}

void TraceText::AppendLine(std::string_view line) {
  text_ += line;
  text_ += '\n';
}

}  // namespace inhibition::cli
