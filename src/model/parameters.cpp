/*
 * Turns the parameter texts into the values of ModelParameters and tests each against its range
 * rule. Two memories spare work: CheckParameters returns at once when revision and separator match
 * its last silent pass, and otherwise ParameterConversions reuses the result for each unchanged
 * text. Both are keyed on the separator too, since it changes what a text means.
 */
#include "model/parameters.h"

#include <atomic>

#include "model/errors.h"
#include "model/number_text.h"

namespace inhibition {
namespace {

struct ParameterInfo {
  std::string_view label;
  std::string_view startText;
  // Range rule: value must be > 0, except y0, which must not exceed M.
  std::string_view ruleMessage;
};

// Indexed by the enum's value, so the rows must stay in the order of ParameterId.
constexpr ParameterInfo kInfo[] = {
    {"A", "5", "A less then or equal to 0"},
    {"a1", "1", "A1 less then or equal to 0"},
    {"a0", "1", "A0 less then or equal to 0"},
    {"c1", "0.5", "C1 less then or equal to 0"},
    {"c0", "0.5", "C0 less then or equal to 0"},
    {"M", "10", "M less then or equal to 0"},
    {"y0", "5", "Y0 larger then M"},
};

const ParameterInfo& Info(ParameterId id) { return kInfo[static_cast<int>(id)]; }

// Y0 is tested against M as it stands, so M has to be read first, as kParameterOrder does. With M
// = 4, a y0 of 5 breaks the rule and 4 does not.
bool BreaksRule(const ModelParameters& parameters, ParameterId id, double value) {
  if (id == ParameterId::Y0) {
    return value > parameters.M;
  }
  return value <= 0;  // -0 counts as 0
}

}  // namespace

std::string_view ParameterLabel(ParameterId id) { return Info(id).label; }
std::string_view ParameterStartText(ParameterId id) { return Info(id).startText; }

double& ModelParameters::Value(ParameterId id) {
  double* const values[] = {&Acrit, &A1, &A0, &C1, &C0, &M, &Y0};
  return *values[static_cast<int>(id)];
}

std::string& ModelParameters::Text(ParameterId id) {
  std::string* const texts[] = {&AcritText, &A1Text, &A0Text, &C1Text, &C0Text, &MText, &Y0Text};
  return *texts[static_cast<int>(id)];
}

double ParameterConversions::Convert(ParameterId id, const std::string& text,
                                     std::string_view separator) {
  Conversion& conversion = conversions_[static_cast<int>(id)];
  // The outcome is tested too, because a fresh entry's default text and separator could equal
  // those asked for.
  if (conversion.outcome == Outcome::NotConverted || conversion.text != text ||
      conversion.separator != separator) {
    Remember(conversion, text, separator);
  }
  switch (conversion.outcome) {
    case Outcome::NotANumber:
      throw ConvertError(conversion.error);
    case Outcome::Overflow:
      throw FloatingPointError(conversion.error);
    default:
      return conversion.value;
  }
}

void ParameterConversions::Remember(Conversion& conversion, const std::string& text,
                                    std::string_view separator) {
  conversion.text = text;
  conversion.separator = separator;
  try {
    conversion.value = TextToDouble(text, separator);
    conversion.outcome = Outcome::Value;
  } catch (const ConvertError& error) {
    conversion.outcome = Outcome::NotANumber;
    conversion.error = error.what();
  } catch (const FloatingPointError& error) {
    conversion.outcome = Outcome::Overflow;
    conversion.error = error.what();
  }
}

// Counts up before returning, so the first revision is 1, distinct from kUnknownRevision; the
// atomic keeps concurrent callers' revisions distinct.
std::uint64_t NewTextsRevision() {
  static std::atomic<std::uint64_t> latest{kUnknownRevision};
  return ++latest;
}

void InitialiseA1(ModelParameters& parameters, const ParameterInput& input,
                  std::string_view decimalSeparator) {
  parameters.silentlyPassedRevision = kUnknownRevision;
  parameters.A1 = TextToDouble(input.Text(ParameterId::A1), decimalSeparator);
}

bool CheckParameters(ModelParameters& parameters, const ParameterInput& input,
                     MessageReporter& reporter, std::string_view decimalSeparator) {
  // Taken before the texts are read, so a change during the check leaves an outdated revision
  // stored and the next check reads again.
  const std::uint64_t revision = input.Revision();
  if (revision != kUnknownRevision && revision == parameters.silentlyPassedRevision &&
      decimalSeparator == parameters.silentlyPassedSeparator) {
    return true;
  }
  // Cleared before any value changes, so a FloatingPointError that ends the loop early leaves no
  // pass on record.
  parameters.silentlyPassedRevision = kUnknownRevision;
  bool valid = true;
  bool silent = true;
  const auto report = [&](const std::string& message, ParameterId id) {
    silent = false;
    reporter.Report(message, id);
  };
  for (const ParameterId id : kParameterOrder) {
    std::string& text = parameters.Text(id);
    text = input.Text(id);
    try {
      parameters.Value(id) = parameters.conversions.Convert(id, text, decimalSeparator);
    } catch (const ConvertError&) {
      // The value read last stays in effect.
      report("Ongeldige waarde: " + input.Text(id), id);
    }
    // Also tests a kept value: with A still 0, the text "abc" gives two messages, while with A at
    // 5 it gives one and the check can still return true.
    if (BreaksRule(parameters, id, parameters.Value(id))) {
      report(std::string(Info(id).ruleMessage), id);
      valid = false;
    }
  }
  if (valid && silent) {
    parameters.silentlyPassedRevision = revision;
    parameters.silentlyPassedSeparator = decimalSeparator;
  }
  return valid;
}

}  // namespace inhibition
