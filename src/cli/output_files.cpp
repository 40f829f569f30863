#include "cli/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "cli/options.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

// A file as the system knows it, or the path it would be made at.
struct FileIdentity {
  std::optional<struct stat> status;  // none: not there (yet)
  std::filesystem::path path;

  bool IsNullDevice() const {
    struct stat null {};
    return status && S_ISCHR(status->st_mode) && stat("/dev/null", &null) == 0 &&
           status->st_rdev == null.st_rdev;
  }
  bool SameAs(const FileIdentity& other) const {
    if (status && other.status) {
      return status->st_dev == other.status->st_dev && status->st_ino == other.status->st_ino;
    }
    return !status && !other.status && path == other.path;
  }
};

FileIdentity Named(const std::string& path) {
  FileIdentity identity;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    identity.status = status;
  }
  std::error_code ignored;
  identity.path = std::filesystem::weakly_canonical(path, ignored);
  return identity;
}

FileIdentity StandardOutput() {
  FileIdentity identity;
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) == 0) {
    identity.status = status;
  }
  return identity;
}

}  // namespace

void RefuseSharedOutput(const std::optional<std::string>& csvPath,
                        const std::optional<std::string>& tracePath) {
  if (!tracePath) {
    return;
  }
  const FileIdentity csv = csvPath ? Named(*csvPath) : StandardOutput();
  const FileIdentity trace = Named(*tracePath);
  if (csv.SameAs(trace) && !csv.IsNullDevice()) {
    throw UsageError(csvPath ? "--output and --trace name the same file '" + *tracePath + "'"
                             : "--trace names standard output, where the CSV goes: '" + *tracePath +
                                   "'");
  }
}

}  // namespace inhibition::cli
