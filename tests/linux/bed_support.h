// What the tests of the real Linux programs share beside the bed: firmware files in folders of
// their own, looks into what a program printed, and Python's reading of what it wrote for scripts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace printer_bed {

// Who may read a folder and its files: their owner alone, or any user too (a program the bed runs
// as another user must read its firmware file).
enum class Access { kOwner, kAnyone };

// A folder of its own under /tmp, removed with all in it.
class Folder {
 public:
  explicit Folder(Access access = Access::kOwner);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& Path() const { return m_path; }
  // The file NAME in it, holding `content`.
  std::string Write(const std::string& name, const std::string& content) const;
  // An image of `bytes` bytes whose chunks all differ.
  std::string Image(std::size_t bytes) const;
  std::string Missing() const { return m_path + "/missing.acl"; }
  // A file of no bytes.
  std::string Empty() const { return Write("empty.acl", ""); }
  // A named pipe, which reports no bytes as an empty file does.
  std::string Fifo() const;
  // A path of `length` bytes down folders whose names, and the file's, have at most `longest`
  // bytes; with `bytes`, made, and the file holding an image of that size.
  std::string Deep(std::size_t length, std::size_t longest, std::size_t bytes) const;

 private:
  std::string m_path;
  Access m_access;
};

// A firmware image in a folder of its own, removed with it.
class Image {
 public:
  explicit Image(std::size_t bytes, Access access = Access::kOwner);

  const std::string& Path() const { return m_path; }
  const std::string& Bytes() const { return m_bytes; }
  // Where it sits, for files beside it.
  const printer_bed::Folder& Folder() const { return m_folder; }
  // Another byte at its end.
  void Grow();
  // The same bytes, modified a day ago.
  void Touch();

 private:
  printer_bed::Folder m_folder;
  std::string m_bytes;
  std::string m_path;
};

// A message of the code as written, in UTF-8: the tests in the Chinese locale expect it so.
std::string Text(const wchar_t* message);
bool Contains(const std::string& text, const std::string& part);
// Times `part` stands in `text`, none overlapping.
std::size_t Count(const std::string& text, const std::string& part);
std::vector<std::string> Lines(const std::string& text);

// Python, given `input` in the file named sys.argv[1]: `reading` (statements that read it, with
// json and re imported) runs, and `check` (an expression over what it read) holds.
bool PythonAgrees(const std::string& input, const std::string& reading, const std::string& check);

}  // namespace printer_bed
