/*
 * Reduces a program path to its bare file name, lower-casing what follows the first character.
 */
#include "app/application_title.h"

#include <algorithm>
#include <filesystem>

namespace inhibition {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string ApplicationTitle(std::string_view programFile) {
  std::string title = std::filesystem::path(programFile).filename().string();
  // Without a full stop, find gives npos, which erase would reject by throwing; the size erases
  // nothing.
  title.erase(std::min(title.find('.'), title.size()));
  if (!title.empty()) {
    std::transform(title.begin() + 1, title.end(), title.begin() + 1, AsciiLower);
  }
  return title;
}

}  // namespace inhibition
