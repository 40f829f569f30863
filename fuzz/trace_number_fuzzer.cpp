// Trace numbers and trace lines from any bits: every double, NaN and the
// infinities included, gives a text within its bound, made of the digits,
// signs and letters of the rule and the separator, and the line builder
// writes nothing outside its line.
//
// Input: a byte whose value modulo 5 is the separator's length, the
// separator, then the bits of the state (N, K and six doubles), missing
// bytes read as zeros.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "model/reaction_state.h"
#include "model/trace_line.h"

namespace {

class Bits {
 public:
  explicit Bits(std::string_view bytes) : bytes_(bytes) {}
  template <typename Value>
  Value Next() {
    Value value{};
    const std::size_t taken = std::min(sizeof value, bytes_.size());
    std::memcpy(&value, bytes_.data(), taken);
    bytes_.remove_prefix(taken);
    return value;
  }

 private:
  std::string_view bytes_;
};

constexpr std::size_t kLongestNumber = 15;  // besides the separator

void CheckNumberText(const std::string& text, std::string_view separator) {
  if (text.size() > kLongestNumber + separator.size()) std::abort();
  std::string rest = text;
  if (const auto at = rest.find(separator); !separator.empty() && at != std::string::npos) {
    rest.erase(at, separator.size());
  }
  if (rest.find_first_not_of("0123456789-EINAF") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t separatorSize = data[0] % 5;
  if (size < 1 + separatorSize) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view separator = bytes.substr(1, separatorSize);
  Bits bits(bytes.substr(1 + separatorSize));
  inhibition::ReactionState state;
  state.N = bits.Next<std::int64_t>();
  state.K = bits.Next<std::int32_t>();
  for (double* value : {&state.YBegin, &state.YEnd, &state.WTerm, &state.DTerm, &state.XValue,
                        &state.YValue, &state.Asom}) {
    *value = bits.Next<double>();
    CheckNumberText(inhibition::FormatTraceNumber(*value, separator), separator);
  }
  inhibition::ComposeTraceLine(state, separator);
  if (!state.LogLine.starts_with("N=")) std::abort();
  return 0;
}
