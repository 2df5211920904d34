/*
 * Makes throwaway folders under /tmp for the Linux tests and fills them with firmware images,
 * empty files, named pipes or paths of a chosen length, beside small text checks and a way to let
 * Python judge what a program wrote. A Folder creates its directory when constructed and removes
 * it, with everything beneath, when destroyed, so each path it returns is only good while it
 * lives. Image owns a Folder and writes its bytes there while constructing; its members initialise
 * in declared order, so m_folder exists before m_path is written into it. PythonAgrees puts its
 * input and a generated script into a fresh Folder and runs python3 on them.
 */
#include "tests/linux/bed_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/linux/utf8.h"
#include "tests/unit/test_support.h"

namespace printer_bed {
namespace {

// The temporary stream writes and closes within this one statement; a failed open is not reported,
// and the file is then simply absent.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Turns the test_support byte pattern into a std::string so it can be written to a file and
// compared as text.
std::string ImageBytes(std::size_t bytes) {
  const std::vector<BYTE> content = test_support::Bytes(bytes);
  return std::string(content.begin(), content.end());
}

}  // namespace

Folder::Folder(Access access) : m_access(access) {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array rather
  // than a pointer to a literal.
  char pattern[] = "/tmp/tavi-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  m_path = pattern;
  // mkdtemp makes the folder 0700; kAnyone widens it to 0755 so a program running as another user
  // can reach the files inside.
  if (m_access == Access::kAnyone) chmod(m_path.c_str(), 0755);
}

Folder::~Folder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(m_path, ignored);
}

std::string Folder::Write(const std::string& name, const std::string& content) const {
  std::string path = m_path + "/" + name;
  WriteFile(path, content);
  // Only kAnyone files get 0644; otherwise the file keeps the mode the process umask gives it.
  if (m_access == Access::kAnyone) chmod(path.c_str(), 0644);
  return path;
}

std::string Folder::Image(std::size_t bytes) const {
  return Write("fw-" + std::to_string(bytes) + ".acl", ImageBytes(bytes));
}

std::string Folder::Fifo() const {
  std::string path = m_path + "/pipe.acl";
  mkfifo(path.c_str(), 0600);
  return path;
}

std::string Folder::Deep(std::size_t length, std::size_t longest, std::size_t bytes) const {
  std::string path = m_path;
  // Each folder leaves room for at least a slash and a one-byte file name.
  while (length - path.size() - 1 > longest) {
    // The minus 3 reserves this level's slash plus the next slash and a one-byte name. Example:
    // with a 21-byte folder path, length 60 and longest 20, one 20-byte folder gives 42 bytes,
    // 60-42-1 = 17 is not above 20, so the loop stops and a 17-byte file name makes exactly 60.
    path += "/" + std::string(std::min(longest, length - path.size() - 3), 'd');
  }
  const std::string folders = path;
  path += "/" + std::string(length - path.size() - 1, 'f');
  // With bytes zero only the path string is built; nothing is created on disk.
  if (bytes == 0) return path;
  // create_directories throws std::filesystem::error on failure, so a path the system refuses ends
  // the test with an exception.
  std::filesystem::create_directories(folders);
  WriteFile(path, ImageBytes(bytes));
  return path;
}

Image::Image(std::size_t bytes, Access access)
    : m_folder(access), m_bytes(ImageBytes(bytes)), m_path(m_folder.Write("fw.acl", m_bytes)) {}

void Image::Grow() { std::ofstream(m_path, std::ios::binary | std::ios::app) << 'x'; }

void Image::Touch() {
  // UTIME_OMIT leaves the access time alone; the second entry sets the modification time to 86400
  // seconds before now.
  const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 86400, 0}};
  utimensat(AT_FDCWD, m_path.c_str(), times, 0);
}

std::string Text(const wchar_t* message) { return platform::linux_os::Utf8FromWide(message); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Resuming the search just past each match makes matches non-overlapping: "aa" counts twice in
  // "aaaa", not three times.
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
    ++count;
  }
  return count;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, and a last line without one is still kept: "a\nb" and "a\nb\n"
  // both give {"a", "b"}.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool PythonAgrees(const std::string& input, const std::string& reading, const std::string& check) {
  const Folder folder;
  const std::string file = folder.Write("input", input);
  const std::string script = folder.Write(
      "check.py", "import json, re, sys\n" + reading + "\nsys.exit(0 if (" + check + ") else 1)\n");
  // The script exits 0 only when the check is true, so a zero status means Python started, read
  // the input and agreed; the folder and both files are removed on return.
  return std::system(("python3 " + script + " " + file).c_str()) == 0;
}

}  // namespace printer_bed
