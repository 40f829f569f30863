#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

#include "cli/options.h"
#include "study/common/data_text.h"
#include "study/common/output_error.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace fs = std::filesystem;
namespace {

// Links followed before a path is taken as it stands: the system's own limit.
constexpr int kMostLinks = 40;

// Whether `status` is that of the character device at `devicePath`.
bool IsDevice(const struct stat& status, const char* devicePath) {
  struct stat device {};
  return S_ISCHR(status.st_mode) && stat(devicePath, &device) == 0 && S_ISCHR(device.st_mode) &&
         status.st_rdev == device.st_rdev;
}

// A file as the system knows it, or the path it would be made at.
struct FileIdentity {
  std::optional<struct stat> status;  // none: not there (yet)
  fs::path path;

  bool IsNullDevice() const { return status && IsDevice(*status, "/dev/null"); }
  bool SameAs(const FileIdentity& other) const {
    if (status && other.status) {
      return status->st_dev == other.status->st_dev && status->st_ino == other.status->st_ino;
    }
    return !status && !other.status && path == other.path;
  }
};

FileIdentity OfDescriptor(int descriptor, const char* name) {
  FileIdentity identity{.status = std::nullopt, .path = name};
  struct stat status {};
  if (fstat(descriptor, &status) == 0) identity.status = status;
  return identity;
}

FileIdentity Identity(const NamedFile& file) {
  if (file.use == NamedFile::Use::StandardOutput) return OfDescriptor(STDOUT_FILENO, "/dev/stdout");
  if (file.use == NamedFile::Use::Read && file.path == "-") {
    return OfDescriptor(STDIN_FILENO, "/dev/stdin");
  }
  FileIdentity identity{.status = std::nullopt, .path = ResolvedPath(file.path)};
  struct stat status {};
  if (stat(file.path.c_str(), &status) == 0) identity.status = status;
  return identity;
}

[[noreturn]] void RefuseShared(const NamedFile& first, const NamedFile& second) {
  if (first.option == second.option) {
    throw UsageError(first.option + " names one file twice: '" + second.path + "'");
  }
  if (first.use == NamedFile::Use::StandardOutput) {
    throw UsageError(second.option + " names standard output, where " + first.option + " goes: '" +
                     second.path + "'");
  }
  throw UsageError(first.option + " and " + second.option + " name the same file '" + second.path +
                   "'");
}

bool Written(const NamedFile& file) { return file.use != NamedFile::Use::Read; }

// Whether two uses of one file would spoil it or the run: two writes, but
// for the null device, a write over a file (not there yet, or regular) being
// read, or two reads, which would count its rows twice or find them gone. A
// terminal may be read and written at once.
bool Spoils(const NamedFile& one, const NamedFile& other, const FileIdentity& file) {
  if (Written(one) && Written(other)) return !file.IsNullDevice();
  if (!Written(one) && !Written(other)) return true;
  return (Written(one) || Written(other)) && (!file.status || S_ISREG(file.status->st_mode));
}

std::string Because(int error) { return std::strerror(error); }

// The folder nearest to `path`, itself included, that is there.
fs::path NearestThere(fs::path path) {
  // With only /data there, /data/a/b climbs to /data; the root ends the climb, as it has no
  // relative part.
  std::error_code error;
  while (!fs::exists(path, error) && path.has_relative_path()) path = path.parent_path();
  return path;
}

void WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    // A write may take only part of the text: of 10000 bytes with 4096 taken, 5904 go round again.
    // An interruption by a signal is retried; a return of 0 becomes EIO, so the loop cannot spin.
    const ssize_t written = write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::system_error(written < 0 ? errno : EIO, std::generic_category());
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A new file beside `target`, named after it, open for writing.
std::pair<fs::path, int> NewFileBeside(const fs::path& target) {
  // For results.csv and process 1234 the first name is .results.csv.1234-0.part. O_EXCL makes open
  // fail on a name already taken, so no existing file is overwritten and the next number is tried,
  // up to 100. Staying in the target's folder lets the later rename work within one file system.
  // The caller closes the descriptor.
  for (int attempt = 0;; ++attempt) {
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name += '.';
    name += std::to_string(getpid());
    name += '-';
    name += std::to_string(attempt);
    name += ".part";
    fs::path part = target;
    part.replace_filename(name);
    const int descriptor = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return {part, descriptor};
    if (errno != EEXIST || attempt == 100) throw std::system_error(errno, std::generic_category());
  }
}

[[noreturn]] void RefuseWriting(const NamedFile& file, int error) {
  throw UsageError("cannot write '" + file.path + "': " + Because(error));
}

// A file written whole is written once the run is over: on the full device
// it would fail only then. A stream fails there at its first line.
void RefuseFullDevice(const NamedFile& file, const struct stat& status) {
  if (file.use == NamedFile::Use::WriteWhole && IsDevice(status, "/dev/full")) {
    RefuseWriting(file, ENOSPC);
  }
}

// A descriptor named by a path to write: open for writing.
void CheckDescriptorWritable(const NamedFile& file, int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) RefuseWriting(file, EBADF);
  struct stat status {};
  if (fstat(descriptor, &status) == 0) RefuseFullDevice(file, status);
}

// The new file that WriteWholeFile would write `file` through, made and
// removed again: a folder that takes no new file (/proc, a read-only
// system) is found before the run rather than after it.
void CheckNewFileBeside(const NamedFile& file, const fs::path& target) {
  try {
    const auto [part, descriptor] = NewFileBeside(target);
    close(descriptor);
    unlink(part.c_str());
  } catch (const std::system_error& error) {
    throw UsageError("cannot write '" + file.path +
                     "' through a new file beside it: " + Because(error.code().value()));
  }
}

void CheckWritable(const NamedFile& file) {
  const fs::path resolved = ResolvedPath(file.path);
  std::error_code error;
  if (file.use == NamedFile::Use::Folder) {
    const fs::path there = NearestThere(resolved);
    if (!fs::is_directory(there, error) || access(there.c_str(), W_OK | X_OK) != 0) {
      throw UsageError("cannot make the folder '" + file.path +
                       "': " + (fs::is_directory(there, error) ? Because(errno) : "not a folder"));
    }
    return;
  }
  if (const std::optional<int> descriptor = NamedDescriptor(file.path)) {
    CheckDescriptorWritable(file, *descriptor);
    return;
  }
  const fs::file_status status = fs::status(resolved, error);
  if (fs::is_directory(status)) RefuseWriting(file, EISDIR);
  if (fs::exists(status)) {
    struct stat there {};
    if (stat(resolved.c_str(), &there) == 0) RefuseFullDevice(file, there);
    if (access(resolved.c_str(), W_OK) != 0) RefuseWriting(file, errno);
    if (file.use == NamedFile::Use::WriteWhole && fs::is_regular_file(status)) {
      CheckNewFileBeside(file, resolved);
    }
    return;
  }
  const fs::path folder = resolved.parent_path();
  const fs::file_status folderStatus = fs::status(folder, error);
  if (!fs::is_directory(folderStatus) || access(folder.c_str(), W_OK | X_OK) != 0) {
    RefuseWriting(file, fs::exists(folderStatus)
                            ? (fs::is_directory(folderStatus) ? errno : ENOTDIR)
                            : ENOENT);
  }
  if (file.use == NamedFile::Use::WriteWhole) CheckNewFileBeside(file, resolved);
}

// The length of a file's text up to its last line break; 0 when it has none.
off_t WholeLinesLength(int descriptor, off_t size) {
  char block[4096];
  // Reads blocks from the end, so a long file costs little when its last line is short. At 10000
  // bytes the first block starts at 5904; a break at offset 5999 gives 6000, the break itself
  // kept.
  for (off_t end = size; end > 0;) {
    const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof block));
    const ssize_t read = pread(descriptor, block, static_cast<std::size_t>(end - start), start);
    if (read <= 0) return size;  // unreadable: left as it is
    if (const void* lastBreak = memrchr(block, '\n', static_cast<std::size_t>(read))) {
      return start + (static_cast<const char*>(lastBreak) - block) + 1;
    }
    end = start;
  }
  return 0;
}

}  // namespace

fs::path ResolvedPath(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::absolute(path, error);
  // weakly_canonical leaves a dangling last link unresolved, so links are followed by hand first.
  // The count ends a circle of links.
  for (int link = 0; link < kMostLinks && fs::is_symlink(fs::symlink_status(resolved, error));
       ++link) {
    const fs::path target = fs::read_symlink(resolved, error);
    if (error) break;
    // A relative target starts at the link's folder: /data/out.csv pointing to run1/out.csv gives
    // /data/run1/out.csv.
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(resolved, error);
  return error ? resolved.lexically_normal() : canonical;
}

std::optional<int> NamedDescriptor(const fs::path& path) {
  const fs::path process = fs::path("/proc") / std::to_string(getpid());
  // The folders of the process's descriptors, its threads' among them.
  const auto isDescriptorFolder = [&process](const fs::path& folder) {
    return folder.filename() == "fd" && (folder.parent_path() == process ||
                                         folder.parent_path().parent_path() == process / "task");
  };
  std::error_code error;
  fs::path at = fs::absolute(path, error);
  for (int link = 0; link <= kMostLinks && !error; ++link) {
    const fs::path folder = fs::weakly_canonical(at.parent_path(), error);
    if (!error && isDescriptorFolder(folder)) {
      const std::optional<std::uint64_t> number =
          ParseWhole(at.filename().string(), 0, std::numeric_limits<int>::max());
      if (number) return static_cast<int>(*number);
      return std::nullopt;
    }
    // The descriptors' own links lead to the files they write, not seen here.
    if (!fs::is_symlink(fs::symlink_status(at, error))) return std::nullopt;
    const fs::path target = fs::read_symlink(at, error);
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return std::nullopt;
}

std::ofstream OpenForWriting(const std::string& path) {
  const std::ios::openmode mode =
      NamedDescriptor(path) ? std::ios::binary | std::ios::app : std::ios::binary;
  std::ofstream file(path, mode);
  if (!file) {
    throw UsageError("cannot write '" + path + "': " + std::strerror(errno));
  }
  return file;
}

void CheckFiles(std::span<const NamedFile> files) {
  for (const NamedFile& file : files) {
    if (file.use != NamedFile::Use::Read && file.use != NamedFile::Use::StandardOutput) {
      CheckWritable(file);
    }
  }
  std::vector<FileIdentity> identities;
  for (const NamedFile& file : files) identities.push_back(Identity(file));
  for (std::size_t later = 1; later < files.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      if (Spoils(files[earlier], files[later], identities[later]) &&
          identities[earlier].SameAs(identities[later])) {
        RefuseShared(files[earlier], files[later]);
      }
    }
  }
}

void WriteWholeFile(const std::string& path, std::string_view text, const char* what) {
  const auto failed = [&](const std::system_error& error) {
    return OutputError(std::string("could not write the ") + what + " '" + path +
                       "': " + Because(error.code().value()));
  };
  if (const std::optional<int> descriptor = NamedDescriptor(path)) {
    try {
      WriteAll(*descriptor, text);
    } catch (const std::system_error& error) {
      throw failed(error);
    }
    return;
  }
  const fs::path target = ResolvedPath(path);
  struct stat status {};
  const bool there = stat(target.c_str(), &status) == 0;
  if (there && !S_ISREG(status.st_mode)) {
    std::ofstream file(path, std::ios::binary);
    if (!(file << text).flush()) {
      throw failed(std::system_error(errno != 0 ? errno : EIO, std::generic_category()));
    }
    return;
  }
  std::optional<fs::path> part;
  try {
    int descriptor = -1;
    std::tie(part, descriptor) = NewFileBeside(target);
    const int closing = [&] {
      try {
        if (there) fchmod(descriptor, status.st_mode & 07777);
        WriteAll(descriptor, text);
      } catch (...) {
        close(descriptor);
        throw;
      }
      return close(descriptor);
    }();
    if (closing != 0 || rename(part->c_str(), target.c_str()) != 0) {
      throw std::system_error(errno, std::generic_category());
    }
  } catch (const std::system_error& error) {
    if (part) unlink(part->c_str());
    throw failed(error);
  }
}

void CutToWholeLines(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    // A file holding 1,2 and a line break, then a lone 3, is 5 bytes long and is cut to 4. One
    // without a break becomes empty; one that cannot be read keeps its size.
    const off_t whole = WholeLinesLength(descriptor, status.st_size);
    if (whole < status.st_size && ftruncate(descriptor, whole) != 0) {
      // The file keeps its cut line; the error that caused the cut is reported.
    }
  }
  close(descriptor);
}

}  // namespace inhibition::cli
