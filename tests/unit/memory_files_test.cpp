// The in-memory platform's file types, named mutexes and last error answer as the platform's do, so
// that what the transfer tests prove of them holds on Windows too.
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

// The last error starts poisoned, so a failing call that forgot to set it shows here.
TEST(MemoryLastError, EveryFailingCallSetsIt) {
  const struct {
    const char* name;
    DWORD expected;
    bool (*fails)(MemoryPlatform& os);  // makes the call; true when it failed
  } cases[] = {
      {"open of a missing file", ERROR_FILE_NOT_FOUND,
       [](MemoryPlatform& os) { return OpenForReading(os, L"C:\\none") == INVALID_HANDLE_VALUE; }},
      {"open of a held file", ERROR_SHARING_VIOLATION,
       [](MemoryPlatform& os) {
         os.files.AddFile(L"C:\\held", {}).heldByOtherProgram = true;
         return OpenForReading(os, L"C:\\held") == INVALID_HANDLE_VALUE;
       }},
      {"read of no handle", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         BYTE byte = 0;
         DWORD count = 0;
         return os.ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &count, nullptr) == FALSE;
       }},
      {"write of no handle", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         const BYTE byte = 0;
         DWORD count = 0;
         return os.WriteFile(INVALID_HANDLE_VALUE, &byte, 1, &count, nullptr) == FALSE;
       }},
      {"size of no handle", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         LARGE_INTEGER size{};
         return os.GetFileSizeEx(INVALID_HANDLE_VALUE, &size) == FALSE;
       }},
      {"type of no handle", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         return os.GetFileType(INVALID_HANDLE_VALUE) == FILE_TYPE_UNKNOWN;
       }},
      {"close of no handle", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         const bool failed = os.CloseHandle(INVALID_HANDLE_VALUE) == FALSE;
         os.files.handles.invalidCloses = 0;
         return failed;
       }},
      {"full path of an empty name", ERROR_INVALID_NAME,
       [](MemoryPlatform& os) {
         wchar_t buffer[8];
         return os.GetFullPathNameW(L"", 8, buffer, nullptr) == 0;
       }},
      {"unnamed mutex", ERROR_INVALID_PARAMETER,
       [](MemoryPlatform& os) { return os.CreateMutexW(nullptr, FALSE, nullptr) == nullptr; }},
      {"free of a foreign block", ERROR_INVALID_PARAMETER,
       [](MemoryPlatform& os) {
         int block = 0;
         return os.HeapFree(&block) == FALSE;
       }},
      {"device set with an injected error", ERROR_ACCESS_DENIED,
       [](MemoryPlatform& os) {
         os.setup.classDevsError = ERROR_ACCESS_DENIED;
         return os.SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT) ==
                INVALID_HANDLE_VALUE;
       }},
      {"device of no set", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         SP_DEVINFO_DATA device{};
         device.cbSize = sizeof device;
         return os.SetupDiEnumDeviceInfo(nullptr, 0, &device) == FALSE;
       }},
      {"interface of no set", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         SP_DEVICE_INTERFACE_DATA deviceInterface{};
         deviceInterface.cbSize = sizeof deviceInterface;
         return os.SetupDiEnumDeviceInterfaces(nullptr, nullptr, nullptr, 0, &deviceInterface) ==
                FALSE;
       }},
      {"detail of no set", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         SP_DEVICE_INTERFACE_DATA deviceInterface{};
         deviceInterface.cbSize = sizeof deviceInterface;
         DWORD size = 0;
         return os.SetupDiGetDeviceInterfaceDetailW(nullptr, &deviceInterface, nullptr, 0, &size,
                                                    nullptr) == FALSE;
       }},
      {"instance id of no set", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         SP_DEVINFO_DATA device{};
         device.cbSize = sizeof device;
         wchar_t id[8];
         return os.SetupDiGetDeviceInstanceIdW(nullptr, &device, id, 8, nullptr) == FALSE;
       }},
      {"destroy of no set", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) { return os.SetupDiDestroyDeviceInfoList(nullptr) == FALSE; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform os;
    EXPECT_EQ(os.GetLastError(), MemoryPlatform::kPoisonedLastError);
    EXPECT_TRUE(c.fails(os));
    EXPECT_EQ(os.GetLastError(), c.expected);
    EXPECT_TRUE(os.AllReleased());
  }
}

}  // namespace
