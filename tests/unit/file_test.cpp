// CFile on the in-memory platform: what it opens and refuses, the full path it keeps, and the
// exceptions of GetLength and Read.
#include "framework/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "tests/unit/test_support.h"

namespace {

using framework::CFile;
using framework::CFileException;
using platform::memory::MemoryPlatform;

constexpr wchar_t kCurrentDirectory[] = L"C:\\work";
constexpr wchar_t kFirmware[] = L"C:\\work\\fw.acl";

using test_support::ByName;
using test_support::Bytes;

bool Contains(const std::vector<std::wstring>& journal, const std::wstring& event) {
  return std::find(journal.begin(), journal.end(), event) != journal.end();
}

// CreateFileW calls, successful or not.
std::ptrdiff_t Opens(const MemoryPlatform& os) {
  // rfind at position 0 is a prefix test, so only journal entries beginning "CreateFileW " count;
  // a name refused before the platform call leaves the count at 0.
  return std::count_if(os.journal.begin(), os.journal.end(), [](const std::wstring& event) {
    return event.rfind(L"CreateFileW ", 0) == 0;
  });
}

// Each test gets a fresh in-memory platform whose current directory is C:\work, so a relative name
// such as "fw.acl" resolves to kFirmware.
class FileTest : public ::testing::Test {
 protected:
  FileTest() { os.files.currentDirectory = kCurrentDirectory; }

  MemoryPlatform os;
};

TEST_F(FileTest, OpensReadOnlyWithoutSharingAndKeepsTheFullPath) {
  os.files.AddFile(kFirmware, Bytes(10));
  CFile file(os);

  ASSERT_TRUE(file.Open(L"fw.acl", CFile::modeRead));

  EXPECT_STREQ(file.GetFilePath(), kFirmware);
  // Exactly one handle is open, and its recorded access and share mode are what Open passed to the
  // platform.
  ASSERT_EQ(os.files.handles.open.size(), 1U);
  const auto& opened = os.files.handles.open.begin()->second;
  EXPECT_EQ(opened.access, GENERIC_READ);
  EXPECT_EQ(opened.share, 0U);
  // Not even a reader may share it.
  CFile second(os);
  CFileException error;
  // The first file still holds the handle with share mode 0, so this second open of the same file
  // is refused with a sharing violation.
  EXPECT_FALSE(second.Open(kFirmware, CFile::modeRead, &error));
  EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_SHARING_VIOLATION));
}

TEST_F(FileTest, ReadsTheWholeFileAndLessAtItsEnd) {
  const auto bytes = Bytes(10);
  os.files.AddFile(kFirmware, bytes);
  CFile file(os);
  ASSERT_TRUE(file.Open(kFirmware, CFile::modeRead));
  std::vector<BYTE> buffer(8);

  // The file holds 10 bytes: the first read of 8 gets 8, the next gets the remaining 2, and a read
  // at the end returns 0 without throwing.
  EXPECT_EQ(file.GetLength(), 10U);
  EXPECT_EQ(file.Read(buffer.data(), 8), 8U);
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 8), buffer);
  EXPECT_EQ(file.Read(buffer.data(), 8), 2U);
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 8, bytes.end()),
            std::vector<BYTE>(buffer.begin(), buffer.begin() + 2));
  EXPECT_EQ(file.Read(buffer.data(), 8), 0U);
}

TEST_F(FileTest, ReadOfNothingDoesNotReachThePlatform) {
  auto& firmware = os.files.AddFile(kFirmware, Bytes(10));
  CFile file(os);
  ASSERT_TRUE(file.Open(kFirmware, CFile::modeRead));
  BYTE byte = 0;

  EXPECT_EQ(file.Read(&byte, 0), 0U);
  // The platform file's read counter stays at zero, so a zero-length Read returns before any
  // platform read.
  EXPECT_EQ(firmware.readCalls, 0);
}

TEST_F(FileTest, LengthIsSixtyFourBits) {
  // 2^32 + 1 = 4294967297; a length cut to 32 bits would come back as 1.
  constexpr ULONGLONG kBeyondFourGiB = (ULONGLONG{1} << 32) + 1;
  os.files.AddSyntheticFile(kFirmware, kBeyondFourGiB);
  CFile file(os);
  ASSERT_TRUE(file.Open(kFirmware, CFile::modeRead));

  EXPECT_EQ(file.GetLength(), kBeyondFourGiB);
}

TEST_F(FileTest, CloseAndDestructionReleaseTheHandleOnce) {
  os.files.AddFile(kFirmware, Bytes(1));
  {
    CFile file(os);
    ASSERT_TRUE(file.Open(kFirmware, CFile::modeRead));
    // After Close the same object opens again, and that second handle is released by the
    // destructor at the end of the block.
    file.Close();
    EXPECT_TRUE(os.files.handles.AllClosed());
    ASSERT_TRUE(file.Open(kFirmware, CFile::modeRead));
  }
  EXPECT_TRUE(os.files.handles.AllClosed());
  EXPECT_TRUE(Contains(os.journal, std::wstring(L"CloseHandle ") + kFirmware));
}

// ---- Names: at most 259 characters, and a full form shorter than 260. ----

struct NameCase {
  const char* name;
  std::wstring fileName;
  bool opens;
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class FileNameTest : public FileTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameTest, OpensOnlyNamesThatFit) {
  const NameCase& c = GetParam();
  // The file is put at the name's full form, so any refusal of a name comes from its length alone
  // and not from a missing file.
  os.files.AddFile(os.files.FullPath(c.fileName), Bytes(1));
  CFile file(os);
  CFileException error;

  const BOOL opened = file.Open(c.fileName.c_str(), CFile::modeRead, &error);

  EXPECT_EQ(opened != FALSE, c.opens);
  if (!c.opens) {
    EXPECT_EQ(Opens(os), 0) << "a name that does not fit is never opened";
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_FILENAME_EXCED_RANGE));
    // The name kept in the record is cut to MAX_PATH - 1, which is 259 characters.
    EXPECT_EQ(std::wstring(error.m_strFileName), c.fileName.substr(0, MAX_PATH - 1));
  }
}

// `count` times ".\", which the full form drops.
std::wstring Dots(std::size_t count) {
  // Dots(126) is 252 characters, so adding "fwx.acl" gives a 259-character name that opens as
  // C:\work\fwx.acl; Dots(127) plus "fw.acl" is 260 and is refused although its full form is
  // short, so the raw name is checked before it is resolved. A 259-character relative name also
  // fails, since "C:\work\" makes its full form 267.
  std::wstring dots;
  for (std::size_t i = 0; i < count; ++i) dots += L".\\";
  return dots;
}

// "C:\" and 256 characters make 259; "C:\work\" and 251 make 259 once resolved.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FileNameTest,
    ::testing::Values(NameCase{"Absolute259", L"C:\\" + std::wstring(256, L'a'), true},
                      NameCase{"Absolute260", L"C:\\" + std::wstring(257, L'a'), false},
                      NameCase{"RelativeWithFullForm259", std::wstring(251, L'b'), true},
                      NameCase{"RelativeWithFullForm260", std::wstring(252, L'b'), false},
                      NameCase{"Relative259WithLongerFullForm", std::wstring(259, L'c'), false},
                      NameCase{"Dotted259WithShortFullForm", Dots(126) + L"fwx.acl", true},
                      NameCase{"Dotted260WithShortFullForm", Dots(127) + L"fw.acl", false}),
    ByName());

// ---- The full path kept is the platform's full form of the name. ----

struct FullPathCase {
  const char* name;
  const wchar_t* fileName;
  const wchar_t* fullPath;
};
void PrintTo(const FullPathCase& c, std::ostream* out) { *out << c.name; }

class FullPathTest : public FileTest, public ::testing::WithParamInterface<FullPathCase> {};

TEST_P(FullPathTest, KeepsTheFullForm) {
  const FullPathCase& c = GetParam();
  // The file exists only at the expected full path, so Open succeeds only if the name resolves
  // there.
  os.files.AddFile(c.fullPath, Bytes(1));
  CFile file(os);

  ASSERT_TRUE(file.Open(c.fileName, CFile::modeRead));
  EXPECT_STREQ(file.GetFilePath(), c.fullPath);
}

// Cases: ".." climbs out of C:\work, a leading backslash takes the current drive, "D:fw.acl" gives
// D:\fw.acl, forward slashes become backslashes, trailing blanks and dots are dropped, and ".."
// inside a share path stays below \\server\share.
INSTANTIATE_TEST_SUITE_P(
    Forms, FullPathTest,
    ::testing::Values(FullPathCase{"Bare", L"fw.acl", L"C:\\work\\fw.acl"},
                      FullPathCase{"Dots", L".\\sub\\..\\fw.acl", L"C:\\work\\fw.acl"},
                      FullPathCase{"Parent", L"..\\fw.acl", L"C:\\fw.acl"},
                      FullPathCase{"Slashes", L"C:/images/fw.acl", L"C:\\images\\fw.acl"},
                      FullPathCase{"Rooted", L"\\images\\fw.acl", L"C:\\images\\fw.acl"},
                      FullPathCase{"OtherDrive", L"D:fw.acl", L"D:\\fw.acl"},
                      FullPathCase{"TrailingBlanksAndDots", L"fw.acl . ", L"C:\\work\\fw.acl"},
                      FullPathCase{"Share", L"\\\\server\\share\\a\\..\\fw.acl",
                                   L"\\\\server\\share\\fw.acl"}),
    ByName());

// ---- Failures to open: a result, and the exception record when one is given. ----

struct OpenFailure {
  const char* name;
  // Prepares the platform before the open; a lambda without captures converts to this pointer.
  void (*arrange)(MemoryPlatform& os);
  const wchar_t* fileName;
  int cause;
  DWORD osError;
  const wchar_t* reportedName;
};
void PrintTo(const OpenFailure& c, std::ostream* out) { *out << c.name; }

class OpenFailureTest : public FileTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, GivesFalseAndTheCause) {
  const OpenFailure& c = GetParam();
  c.arrange(os);
  CFile file(os);
  CFileException error;

  EXPECT_FALSE(file.Open(c.fileName, CFile::modeRead, &error));

  EXPECT_EQ(error.m_cause, c.cause);
  EXPECT_EQ(error.m_lOsError, static_cast<LONG>(c.osError));
  EXPECT_STREQ(error.m_strFileName, c.reportedName);
  // A failed open keeps no path and leaves no handle open.
  EXPECT_STREQ(file.GetFilePath(), L"");
  EXPECT_TRUE(os.files.handles.AllClosed());
}

// A missing file is reported under its full form kFirmware although "fw.acl" was given, while an
// empty name is reported empty, as a bad path with ERROR_INVALID_NAME.
INSTANTIATE_TEST_SUITE_P(
    Causes, OpenFailureTest,
    ::testing::Values(OpenFailure{"Missing", [](MemoryPlatform&) {}, L"fw.acl",
                                  CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, kFirmware},
                      OpenFailure{"HeldByAnotherProgram",
                                  [](MemoryPlatform& os) {
                                    // Marks the file as held elsewhere, so the platform refuses
                                    // the open with a sharing violation.
                                    os.files.AddFile(kFirmware, Bytes(1)).heldByOtherProgram = true;
                                  },
                                  L"fw.acl", CFileException::sharingViolation,
                                  ERROR_SHARING_VIOLATION, kFirmware},
                      OpenFailure{"Empty", [](MemoryPlatform&) {}, L"", CFileException::badPath,
                                  ERROR_INVALID_NAME, L""}),
    ByName());

// The file is missing and no exception record is passed, so FALSE is the only outcome to check.
TEST_F(FileTest, OpenWithoutARecordOnlyGivesFalse) {
  CFile file(os);
  EXPECT_FALSE(file.Open(kFirmware, CFile::modeRead));
}

TEST_F(FileTest, RefusesModesItDoesNotHave) {
  os.files.AddFile(kFirmware, Bytes(1));
  CFile file(os);
  CFileException error;

  // A mode value other than CFile::modeRead fails with ERROR_INVALID_PARAMETER before CreateFileW
  // is called.
  EXPECT_FALSE(file.Open(kFirmware, 0x0001, &error));
  EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Opens(os), 0);
}

// ---- GetLength and Read throw, naming the file's full path and the cause. ----

struct ThrowCase {
  const char* name;
  void (*arrange)(platform::memory::MemoryFile& file);
  int cause;
  DWORD osError;
};
void PrintTo(const ThrowCase& c, std::ostream* out) { *out << c.name; }

class FileExceptionTest : public FileTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(FileExceptionTest, CarriesTheCauseAndTheFullPath) {
  const ThrowCase& c = GetParam();
  // AddFile returns the platform's file, so the failure is set on it before the open.
  c.arrange(os.files.AddFile(kFirmware, Bytes(100)));
  CFile file(os);
  ASSERT_TRUE(file.Open(L"fw.acl", CFile::modeRead));

  try {
    std::vector<BYTE> buffer(100);
    // GetLength runs first, as Read's argument; the GetLength case throws there, while the Read
    // case gets 100 and then fails on the read, and FAIL is reached only if neither throws.
    file.Read(buffer.data(), static_cast<UINT>(file.GetLength()));
    FAIL() << "no exception";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.m_cause, c.cause);
    EXPECT_EQ(error.m_lOsError, static_cast<LONG>(c.osError));
    // The exception names the full path although the file was opened as "fw.acl".
    EXPECT_STREQ(error.m_strFileName, kFirmware);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FileExceptionTest,
    ::testing::Values(ThrowCase{"GetLength",
                                [](platform::memory::MemoryFile& f) {
                                  // The platform's size query fails with ERROR_ACCESS_DENIED,
                                  // which maps to accessDenied; failReadAt = 0 makes the read
                                  // fail, giving ERROR_GEN_FAILURE and hardIO.
                                  f.sizeError = ERROR_ACCESS_DENIED;
                                },
                                CFileException::accessDenied, ERROR_ACCESS_DENIED},
                      ThrowCase{"Read", [](platform::memory::MemoryFile& f) { f.failReadAt = 0; },
                                CFileException::hardIO, ERROR_GEN_FAILURE}),
    ByName());

// ERROR_PATH_NOT_FOUND and ERROR_FILENAME_EXCED_RANGE both map to badPath, and a code with no
// cause of its own, such as ERROR_MORE_DATA, maps to genericException.
TEST(FileExceptionCause, FollowsTheOsError) {
  const struct {
    DWORD osError;
    int cause;
  } cases[] = {
      {ERROR_SUCCESS, CFileException::none},
      {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
      {ERROR_PATH_NOT_FOUND, CFileException::badPath},
      {ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},
      {ERROR_ACCESS_DENIED, CFileException::accessDenied},
      {ERROR_INVALID_HANDLE, CFileException::invalidFile},
      {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
      {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
      {ERROR_GEN_FAILURE, CFileException::hardIO},
      {ERROR_HANDLE_EOF, CFileException::endOfFile},
      {ERROR_DISK_FULL, CFileException::diskFull},
      {ERROR_MORE_DATA, CFileException::genericException},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFileException::OsErrorToCause(static_cast<LONG>(c.osError)), c.cause)
        << "OS error " << c.osError;
  }
}

TEST(FileExceptionText, NamesTheFullPathAndTheCause) {
  const CFileException error(CFileException::accessDenied, static_cast<LONG>(ERROR_ACCESS_DENIED),
                             kFirmware);

  // The system's text for the cause loses its trailing "\r\n" and is followed by the code 5; an
  // empty or null text gives only the code, and both produce the same result.
  EXPECT_EQ(error.ErrorText(L"拒绝访问。\r\n"),
            L"读取文件“C:\\work\\fw.acl”时出错。\n原因：拒绝访问。（错误代码 5）");
  EXPECT_EQ(error.ErrorText(L""), L"读取文件“C:\\work\\fw.acl”时出错。\n原因：错误代码 5");
  EXPECT_EQ(error.ErrorText(nullptr), error.ErrorText(L""));
}

TEST(FileExceptionText, GivesTheProgramsOwnCauseWithoutACode) {
  // A cause of the program's own replaces the system's text, and no code is added, since the OS
  // error is 0.
  const CFileException error(CFileException::endOfFile, 0, kFirmware, L"文件变了。");

  EXPECT_EQ(error.ErrorText(L"操作成功完成。"),
            L"读取文件“C:\\work\\fw.acl”时出错。\n原因：文件变了。");
}

// Another language's wording takes each of the text's own pieces, never the name or the system's
// cause.
TEST(FileExceptionText, WordsItsOwnPiecesOnlyInAnotherLanguage) {
  // Wraps each piece in angle brackets, so the expected strings show which parts went through the
  // wording: the file name, the system's cause and the code number stay unwrapped.
  const CFileException::Wording marked = [](const wchar_t* piece) {
    return L"<" + std::wstring(piece) + L">";
  };
  const CFileException error(CFileException::accessDenied, static_cast<LONG>(ERROR_ACCESS_DENIED),
                             kFirmware);
  EXPECT_EQ(error.ErrorText(L"拒绝访问。", marked),
            L"<读取文件“>C:\\work\\fw.acl<”时出错。\n原因：>拒绝访问。<（错误代码 >5<）>");
  // Without a system cause, "错误代码 " becomes a wrapped piece of its own instead of the bracketed
  // form used after a cause.
  EXPECT_EQ(error.ErrorText(nullptr, marked),
            L"<读取文件“>C:\\work\\fw.acl<”时出错。\n原因：><错误代码 >5");
  const CFileException own(CFileException::endOfFile, 0, kFirmware, L"文件变了。");
  EXPECT_EQ(own.ErrorText(nullptr, marked),
            L"<读取文件“>C:\\work\\fw.acl<”时出错。\n原因：><文件变了。>");
}

TEST(FileExceptionText, CutsALongNameToItsBuffer) {
  // MAX_PATH + 10 is 270 characters, of which the exception record keeps the first 259.
  const std::wstring name(MAX_PATH + 10, L'x');
  const CFileException error(CFileException::badPath, 0, name.c_str());

  EXPECT_EQ(std::wstring(error.m_strFileName), name.substr(0, MAX_PATH - 1));
}

}  // namespace
