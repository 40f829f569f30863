/*
 * Opens the input a path names, hands it to a callback and turns a failed open into an
 * InputFileError with the system's reason.
 */
#include "study/common/input_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace inhibition::study {

InputFileError::InputFileError(const std::string& path, int errorNumber)
    : StudyErrorOf("cannot read '" + path + "': " + std::strerror(errorNumber)),
      path_(path),
      errorNumber_(errorNumber) {}

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

void ReadInput(const std::string& path, std::istream* standardInput,
               const std::function<void(std::istream& in, const std::string& name)>& read) {
  if (path == "-" && standardInput != nullptr) {
    read(*standardInput, InputName(path));
    return;
  }
  // Without a `standardInput`, "-" comes here too and is opened as a file of that name.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputFileError(path, errno);
  read(file, path);
}

}  // namespace inhibition::study
