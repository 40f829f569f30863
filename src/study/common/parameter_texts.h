#pragma once

// The parameter texts that a study runs with, in place of the window's edits.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/parameters.h"

namespace inhibition::study {

// The parameter texts given on the command line; a parameter not given reads
// the start text of its edit. Each change takes a new revision; a copy keeps
// the texts' revision with the texts.
class ParameterTexts : public ParameterInput {
 public:
  ParameterTexts() = default;
  // Copies only: a moved-from object would keep its revision without its texts.
  ParameterTexts(const ParameterTexts&) = default;
  ParameterTexts& operator=(const ParameterTexts&) = default;

  void Set(ParameterId id, std::string text) {
    given_[static_cast<int>(id)] = std::move(text);
    revision_ = NewTextsRevision();
  }
  std::string Text(ParameterId id) const override;
  // Whether the text was set, not the start text.
  bool Given(ParameterId id) const { return given_[static_cast<int>(id)].has_value(); }
  std::uint64_t Revision() const override { return revision_; }

 private:
  std::array<std::optional<std::string>, kParameterOrder.size()> given_;
  std::uint64_t revision_ = NewTextsRevision();
};

}  // namespace inhibition::study
