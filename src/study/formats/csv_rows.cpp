/*
 * Writes reaction rows as CSV lines and reads them back. CsvRowWriter formats a row into a buffer
 * on the stack and keeps the texts of the levels and the stationary mean from row to row;
 * ParseCsvRow splits a line at its commas, checks the number of fields and converts them one by
 * one, with CsvRowError for the first that fails. AppendCsvField and ReadCsvFields are a separate
 * pair for free text: ParseCsvRow knows nothing of quotes.
 */
#include "study/formats/csv_rows.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "model/round_trip_text.h"
#include "study/common/data_text.h"

namespace inhibition::study {
namespace {

// Has to agree with the words of kCsvHeader, which FieldName looks up by the same index.
constexpr std::size_t kFieldCount = 7;

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    // After the last comma the count is huge and substr cuts it to the rest of the line. An empty
    // line thus gives one empty field, and "a,,b" gives three.
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// The field's name: the header's words in their order.
std::string_view FieldName(std::size_t index) {
  // The views point into the constant header, so the one returned outlives the temporary vector.
  return SplitFields(kCsvHeader.substr(0, kCsvHeader.size() - 1))[index];
}

template <typename Whole>
Whole WholeField(const std::vector<std::string_view>& fields, std::size_t index,
                 std::uint64_t least) {
  // The upper limit is that of the target type, so the cast below cannot change the value.
  const std::optional<std::uint64_t> value =
      ParseWhole(fields[index], least, std::numeric_limits<Whole>::max());
  if (!value) {
    throw CsvRowError(std::string(FieldName(index)) + " is not a whole number from " +
                      std::to_string(least) + ": '" + EscapedExcerpt(fields[index]) + "'");
  }
  return static_cast<Whole>(*value);
}

double NumberField(const std::vector<std::string_view>& fields, std::size_t index) {
  const std::optional<double> value = ParseNumber(fields[index]);
  if (!value) {
    throw CsvRowError(std::string(FieldName(index)) + " is not a number: '" +
                      EscapedExcerpt(fields[index]) + "'");
  }
  return *value;
}

}  // namespace

// A new writer has no kept texts, so every number is formatted afresh.
void AppendCsvRow(std::string& out, const ReactionRow& row) { CsvRowWriter().Append(out, row); }

void CsvRowWriter::Append(std::string& out, const ReactionRow& row) {
  // Seven fields, each written within the room of a round-trip text, and
  // their commas and line break.
  char line[7 * (kRoundTripRoom + 1)];
  char* at = line;
  const auto wholeField = [&](std::int64_t value, char after) {
    at = std::to_chars(at, at + kRoundTripRoom, value).ptr;
    *at++ = after;
  };
  const auto numberField = [&](double value, char after) {
    at = WriteRoundTrip(at, value);
    *at++ = after;
  };
  const auto keptField = [&](double value, KeptNumber& kept, char after) {
    at = Write(at, value, kept);
    *at++ = after;
  };
  wholeField(static_cast<std::int64_t>(row.series), ',');
  wholeField(row.reaction, ',');
  numberField(row.reactionTime, ',');
  // Both levels share one kept text. The start is compared with the completion of the row before,
  // and the completion then takes its place, so the order of these two calls matters: after a row
  // that completed at 0.5, a start at 0.5 is copied.
  keptField(row.startLevel, level_, ',');
  keptField(row.completionLevel, level_, ',');
  wholeField(row.passes, ',');
  keptField(row.stationaryMean, stationaryMean_, '\n');
  out.append(line, at);
}

char* CsvRowWriter::Write(char* at, double value, KeptNumber& kept) {
  // Bits are compared rather than values, since 0.0 and -0.0 are equal but differ in text, and a
  // NaN is not equal even to itself.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if (!kept.kept || kept.bits != bits) {
    kept.length = static_cast<std::size_t>(WriteRoundTrip(kept.text, value) - kept.text);
    kept.bits = bits;
    kept.kept = true;
  }
  // The whole room, whose length the compiler knows, rather than the text's
  // own: a copy of known length is a few vector moves instead of a call.
  // The line has room for it after `at`.
  std::memcpy(at, kept.text, sizeof kept.text);
  // Only the text's own length counts; the caller's separator and the next field overwrite the
  // surplus bytes.
  return at + kept.length;
}

void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::vector<std::string> ReadCsvFields(std::string_view line) {
  // There is a field from the start, and each comma opens another, so an empty line gives one
  // empty field and a trailing comma adds an empty one.
  std::vector<std::string> fields(1);
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == ',') {
      fields.emplace_back();
    } else if (line[at] == '"' && fields.back().empty()) {
      const std::size_t opening = at;
      for (++at;; ++at) {
        if (at == line.size()) {
          throw CsvRowError("the quoted field from byte " + std::to_string(opening + 1) +
                            " is not closed");
        }
        // A quote closes the field when no second one follows. In "a""b" the first inner quote is
        // skipped and the second kept, giving a"b. The break leaves `at` on the closing quote,
        // which the outer loop steps over.
        if (line[at] == '"' && (at + 1 == line.size() || line[at + 1] != '"')) break;
        if (line[at] == '"') ++at;  // a doubled quote
        fields.back() += line[at];
      }
    } else {
      fields.back() += line[at];
    }
  }
  return fields;
}

ReactionRow ParseCsvRow(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != kFieldCount) {
    throw CsvRowError("a row has " + std::to_string(kFieldCount) + " fields (" +
                      std::string(kCsvHeader.substr(0, kCsvHeader.size() - 1)) + "), not " +
                      std::to_string(fields.size()));
  }
  ReactionRow row;
  row.series = WholeField<decltype(row.series)>(fields, 0, 1);
  row.reaction = WholeField<decltype(row.reaction)>(fields, 1, 1);
  row.reactionTime = NumberField(fields, 2);
  row.startLevel = NumberField(fields, 3);
  row.completionLevel = NumberField(fields, 4);
  row.passes = WholeField<decltype(row.passes)>(fields, 5, 0);
  row.stationaryMean = NumberField(fields, 6);
  return row;
}

}  // namespace inhibition::study
