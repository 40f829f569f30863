#pragma once

// Inputs named by paths, "-" for standard input, as both front ends read
// them.

#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "study/common/study_error.h"

namespace inhibition::study {

// A file that cannot be opened for reading; what() is "cannot read 'PATH':
// REASON".
class InputFileError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  InputFileError(const std::string& path, int errorNumber);
  const std::string& Path() const { return path_; }
  int ErrorNumber() const { return errorNumber_; }  // errno of the failed open

 private:
  std::string path_;
  int errorNumber_;
};

// What messages call the input at `path`: "standard input" for "-", else
// the path.
std::string InputName(const std::string& path);

// Calls `read` with the input at `path` and its name (InputName): "-" is
// `standardInput` where one is given, else a file's name as any other
// path; a file is read in binary. Throws InputFileError for a file that
// cannot be opened.
void ReadInput(const std::string& path, std::istream* standardInput,
               const std::function<void(std::istream& in, const std::string& name)>& read);

}  // namespace inhibition::study
