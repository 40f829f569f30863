/*
 * RunTool passes arguments and input to RunCommandLine and copies the status and both output
 * streams into a Run, whose helpers split the text into lines for the assertions.
 */
#pragma once

// Runs inhibition-sim in-process on string streams, and reads back what it
// wrote.

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace inhibition::cli::testing {

struct Run {
  int status = -1;
  std::string out;
  std::string err;

  std::vector<std::string> ErrLines() const { return Lines(err); }
  std::vector<std::string> OutLines() const { return Lines(out); }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line, while blank lines in between are kept.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

inline Run RunTool(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  Run run;
  run.status = RunCommandLine(arguments, Console{in, out, err});
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Splits a CSV line at its commas.
inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // An empty last field is dropped: "a,b," gives two fields, "a,,b" three.
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

}  // namespace inhibition::cli::testing
