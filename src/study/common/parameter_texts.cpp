/*
 * Returns the text set for a parameter, even an empty one, else its start text.
 */
#include "study/common/parameter_texts.h"

namespace inhibition::study {

std::string ParameterTexts::Text(ParameterId id) const {
  const std::optional<std::string>& given = given_[static_cast<int>(id)];
  return given ? *given : std::string(ParameterStartText(id));
}

}  // namespace inhibition::study
