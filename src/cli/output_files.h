#pragma once

// The files of a run: checked together before any is opened, and written
// whole or not at all.

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace inhibition::cli {

// A file that a command reads or writes, as its option names it.
struct NamedFile {
  enum class Use {
    Read,           // an input; "-" is standard input
    Write,          // a file written as a stream, in place
    WriteWhole,     // a file written whole by WriteWholeFile
    Folder,         // a folder that files are written in, made when missing
    StandardOutput  // standard output, written; `path` is unused
  };
  std::string option;  // "--output", "FILE", ...
  std::string path;
  Use use = Use::Write;
};

// Throws a UsageError, before anything is opened, when two of the files are
// one and both are written, or one is written over a regular file that the
// other reads (one would spoil the other), or both read (its rows would count
// twice), or a file cannot be written where it is named: its folder is
// missing or not writable, it is a folder, it names a descriptor that is not
// open for writing, or it is to be written whole but is the full device or
// no new file can be made beside it. Two files are one when they are the same device and
// inode or, for files not there yet, the same path once every symbolic link
// on the way is followed, dangling ones included. The null device takes any
// number of outputs: it keeps nothing to spoil.
void CheckFiles(std::span<const NamedFile> files);

// The descriptor of the program that `path` names through its descriptor
// folder, as /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N do, also
// through other links; nothing for any other path. Such a path stands for
// the stream already open there: reopening it would empty or replace the
// file that the stream appends to.
std::optional<int> NamedDescriptor(const std::filesystem::path& path);

// Opens `path` for writing a stream: a new or emptied file, or, where it
// names an open descriptor, the file that descriptor writes, at its end.
// Throws a UsageError when it cannot.
std::ofstream OpenForWriting(const std::string& path);

// The path that `path` stands for once its symbolic links are followed, also
// when the last one dangles: where a file written there lands.
std::filesystem::path ResolvedPath(const std::filesystem::path& path);

// Writes `text` as the whole content of the file at `path`: into a new file
// beside it, renamed into its place once written, so that the file holds
// either its earlier content or all of `text`. A path that is no regular
// file (a device, a pipe) is written directly, and one that names an open
// descriptor is written to that descriptor. Throws OutputError naming `what`
// when it cannot.
void WriteWholeFile(const std::string& path, std::string_view text, const char* what);

// Cuts a regular file after its last line break: what a failed streaming
// write left of a line goes. Other files are left as they are.
void CutToWholeLines(const std::string& path);

}  // namespace inhibition::cli
