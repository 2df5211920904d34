// The in-memory platform's file types and named mutexes answer as the platform's do, so that what
// the transfer tests prove of them holds on Windows too.
#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace {

using platform::memory::MemoryPlatform;

HANDLE OpenForReading(MemoryPlatform& os, const wchar_t* name) {
  return os.CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(MemoryFileType, TellsFilesDevicesAndStandIns) {
  MemoryPlatform os;
  os.files.AddFile(L"C:\\fw.acl", {1, 2, 3});
  os.files.AddFile(L"C:\\pipe", {}).fileType = FILE_TYPE_PIPE;
  os.files.AddDevice(L"\\\\?\\usb#printer");

  const struct {
    const wchar_t* name;
    DWORD type;
  } cases[] = {{L"C:\\fw.acl", FILE_TYPE_DISK},
               {L"C:\\pipe", FILE_TYPE_PIPE},
               {L"\\\\?\\usb#printer", FILE_TYPE_CHAR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    const HANDLE handle = OpenForReading(os, c.name);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    os.lastError = ERROR_GEN_FAILURE;
    EXPECT_EQ(os.GetFileType(handle), c.type);
    EXPECT_EQ(os.lastError, ERROR_SUCCESS);
    EXPECT_TRUE(os.CloseHandle(handle));
  }

  EXPECT_EQ(os.GetFileType(INVALID_HANDLE_VALUE), FILE_TYPE_UNKNOWN);
  EXPECT_EQ(os.lastError, ERROR_INVALID_HANDLE);
  EXPECT_TRUE(os.AllReleased());
}

TEST(MemoryMutex, ANameIsTakenWhileAnyHandleHoldsIt) {
  MemoryPlatform os;
  os.files.mutexesHeldElsewhere.insert(L"Global\\held");

  const HANDLE first = os.CreateMutexW(nullptr, FALSE, L"Global\\free");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(os.lastError, ERROR_SUCCESS);
  const HANDLE second = os.CreateMutexW(nullptr, FALSE, L"Global\\free");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(os.lastError, ERROR_ALREADY_EXISTS);
  // Names compare exactly.
  const HANDLE other = os.CreateMutexW(nullptr, FALSE, L"Global\\FREE");
  EXPECT_EQ(os.lastError, ERROR_SUCCESS);
  const HANDLE held = os.CreateMutexW(nullptr, FALSE, L"Global\\held");
  EXPECT_EQ(os.lastError, ERROR_ALREADY_EXISTS);

  for (const HANDLE handle : {first, second, other, held}) EXPECT_TRUE(os.CloseHandle(handle));
  const HANDLE again = os.CreateMutexW(nullptr, FALSE, L"Global\\free");
  EXPECT_EQ(os.lastError, ERROR_SUCCESS);
  EXPECT_TRUE(os.CloseHandle(again));
  EXPECT_TRUE(os.AllReleased());
}

TEST(MemoryMutex, IsNoFile) {
  MemoryPlatform os;
  const HANDLE mutex = os.CreateMutexW(nullptr, FALSE, L"Global\\m");
  BYTE byte = 0;
  DWORD count = 1;
  LARGE_INTEGER size{};
  EXPECT_FALSE(os.ReadFile(mutex, &byte, 1, &count, nullptr));
  EXPECT_EQ(count, 0U);
  EXPECT_FALSE(os.WriteFile(mutex, &byte, 1, &count, nullptr));
  EXPECT_FALSE(os.GetFileSizeEx(mutex, &size));
  EXPECT_EQ(os.GetFileType(mutex), FILE_TYPE_UNKNOWN);
  EXPECT_EQ(os.CreateMutexW(nullptr, FALSE, L""), nullptr);
  EXPECT_EQ(os.lastError, ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(os.CloseHandle(mutex));
  EXPECT_TRUE(os.AllReleased());
}

}  // namespace
