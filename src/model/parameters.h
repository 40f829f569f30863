#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace inhibition {

// The seven model parameters, in the order in which they are read and
// reported (left to right on the window).
enum class ParameterId { Acrit, A1, A0, C1, C0, M, Y0 };

inline constexpr std::array<ParameterId, 7> kParameterOrder = {
    ParameterId::Acrit, ParameterId::A1, ParameterId::A0, ParameterId::C1,
    ParameterId::C0,    ParameterId::M,  ParameterId::Y0};

// The label shown above a parameter's edit ("A", "a1", ...) and its start text.
std::string_view ParameterLabel(ParameterId id);
std::string_view ParameterStartText(ParameterId id);

// The conversion of each parameter's text last converted, so that a text
// read again with the same separator gives the same value or error without
// being converted again.
class ParameterConversions {
 public:
  // TextToDouble(text, separator): the value, or the ConvertError or
  // FloatingPointError that the conversion raises.
  double Convert(ParameterId id, const std::string& text, std::string_view separator);

 private:
  enum class Outcome { NotConverted, Value, NotANumber, Overflow };
  struct Conversion {
    std::string text;
    std::string separator;
    Outcome outcome = Outcome::NotConverted;
    double value = 0;
    std::string error;  // the message of a failed conversion
  };
  static void Remember(Conversion& conversion, const std::string& text, std::string_view separator);

  std::array<Conversion, 7> conversions_;
};

// Names the seven texts of an input as they stand: no two inputs of a process
// give the same revision for different texts. kUnknownRevision: texts that
// may change at any moment.
inline constexpr std::uint64_t kUnknownRevision = 0;
// A revision that nothing in the process has given before.
std::uint64_t NewTextsRevision();

// The parameter values, each with the text last read for it. A value is
// replaced only when its text converts.
struct ModelParameters {
  double Acrit = 0;
  double A1 = 0;
  double A0 = 0;
  double C1 = 0;
  double C0 = 0;
  double M = 0;
  double Y0 = 0;
  std::string AcritText;
  std::string A1Text;
  std::string A0Text;
  std::string C1Text;
  std::string C0Text;
  std::string MText;
  std::string Y0Text;
  ParameterConversions conversions;
  // The revision of the texts, and the separator, of the latest check that
  // passed without a message. A check of the same texts and separator would
  // set the same values and report nothing, so it is skipped. Whatever else
  // writes a value sets this back to kUnknownRevision.
  std::uint64_t silentlyPassedRevision = kUnknownRevision;
  std::string silentlyPassedSeparator;

  double& Value(ParameterId id);
  std::string& Text(ParameterId id);
};

// Where the parameter texts come from (the edit fields, or command-line
// options).
class ParameterInput {
 public:
  virtual ~ParameterInput() = default;
  virtual std::string Text(ParameterId id) const = 0;
  // The revision of the texts as they stand; by default kUnknownRevision,
  // and every check reads them afresh.
  virtual std::uint64_t Revision() const { return kUnknownRevision; }
};

// Tells the user about bad input, one message at a time: returns when the
// message has been seen, after which the named parameter's field has the
// keyboard focus.
class MessageReporter {
 public:
  virtual ~MessageReporter() = default;
  virtual void Report(const std::string& message, ParameterId focus) = 0;
};

// Sets A1 from its text, as the window does when it is created; a later
// check reads every text again. Unguarded:
// a ConvertError or FloatingPointError passes to the caller.
void InitialiseA1(ModelParameters& parameters, const ParameterInput& input,
                  std::string_view decimalSeparator);

// Reads all seven texts afresh, converts them, reports every text that is not
// a number ("Ongeldige waarde: " and the text; the value is kept) and every
// broken range rule, in parameter order. Returns true when every rule held.
// A value beyond the largest double raises FloatingPointError, which ends the
// check at that parameter. When the latest check passed without a message,
// with the texts of the same known revision and the same separator, nothing
// is read again: it returns true at once.
bool CheckParameters(ModelParameters& parameters, const ParameterInput& input,
                     MessageReporter& reporter, std::string_view decimalSeparator);

}  // namespace inhibition
