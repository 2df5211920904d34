// The in-memory platform's file types, named mutexes and last error answer as the platform's do, so
// that what the transfer tests prove of them holds on Windows too.
#include <gtest/gtest.h>

#include <string>

#include "platform/memory/memory_platform.h"
#include "platform/serial_number.h"

namespace {

using platform::memory::MemoryPlatform;

// Opens an existing name for reading with read sharing. A missing name gives INVALID_HANDLE_VALUE,
// as the last-error cases check.
HANDLE OpenForReading(MemoryPlatform& os, const wchar_t* name) {
  return os.CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

// AddFile entries report a disk file unless their fileType is overwritten, as for the pipe.
// AddDevice entries report a character device.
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
    // The last error is poisoned before each query. The next expectation therefore proves that a
    // successful GetFileType sets ERROR_SUCCESS rather than leaving the old value.
    os.lastError = ERROR_GEN_FAILURE;
    EXPECT_EQ(os.GetFileType(handle), c.type);
    EXPECT_EQ(os.lastError, ERROR_SUCCESS);
    EXPECT_TRUE(os.CloseHandle(handle));
  }

  // An invalid handle yields FILE_TYPE_UNKNOWN together with ERROR_INVALID_HANDLE. The last error
  // is what tells this failure apart from a genuinely unknown type.
  EXPECT_EQ(os.GetFileType(INVALID_HANDLE_VALUE), FILE_TYPE_UNKNOWN);
  EXPECT_EQ(os.lastError, ERROR_INVALID_HANDLE);
  EXPECT_TRUE(os.AllReleased());
}

// Creating a name that already exists still returns a handle but sets ERROR_ALREADY_EXISTS. A
// caller learns that the name is taken from the last error, not from the handle.
TEST(MemoryMutex, ANameIsTakenWhileAnyHandleHoldsIt) {
  MemoryPlatform os;
  // mutexesHeldElsewhere marks a name as taken outside this platform object, so even its first
  // create here reports ERROR_ALREADY_EXISTS.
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

  // Once every handle to "Global\\free" is closed, the name is free again and the next create
  // reports ERROR_SUCCESS.
  for (const HANDLE handle : {first, second, other, held}) EXPECT_TRUE(os.CloseHandle(handle));
  const HANDLE again = os.CreateMutexW(nullptr, FALSE, L"Global\\free");
  EXPECT_EQ(os.lastError, ERROR_SUCCESS);
  EXPECT_TRUE(os.CloseHandle(again));
  EXPECT_TRUE(os.AllReleased());
}

// A mutex handle is refused by every file call. count starts at 1 so the check after ReadFile
// proves a refused read zeroes it.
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
  // An empty name gives a null handle with ERROR_INVALID_PARAMETER, not an unnamed mutex.
  EXPECT_EQ(os.CreateMutexW(nullptr, FALSE, L""), nullptr);
  EXPECT_EQ(os.lastError, ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(os.CloseHandle(mutex));
  EXPECT_TRUE(os.AllReleased());
}

// The last error starts poisoned, so a failing call that forgot to set it shows here.
// The printer's device id comes as the printing-support driver answers it, behind its length, and
// read back by the reader that the printer lists use; whatever takes no such request says so.
TEST(MemoryDeviceId, AnswersAsThePrintingSupportDriver) {
  // The answer starts with a two-byte big-endian length that counts itself. The 27-character id
  // therefore comes back as 29 bytes whose first two bytes are 0 and 29.
  MemoryPlatform os;
  const std::string id = "MFG:Maker;MDL:Mini;SN:A1B2;";
  os.files.AddDevice(L"\\\\?\\usb#ours").ieee1284Id = id;
  os.files.AddDevice(L"\\\\?\\usb#silent");
  os.files.AddFile(L"C:\\fw.acl", {1});

  // capacity is the output size passed in. For the second row, id.size() + 1 is one byte short of
  // the 29 needed, which gives ERROR_INSUFFICIENT_BUFFER and no partial answer. A control code 4
  // higher, a device without an id and a disk file each get ERROR_INVALID_FUNCTION.
  const struct {
    const wchar_t* name;
    DWORD code;
    DWORD capacity;
    DWORD error;  // ERROR_SUCCESS: answered
  } cases[] = {
      {L"\\\\?\\usb#ours", IOCTL_USBPRINT_GET_1284_ID, 256, ERROR_SUCCESS},
      {L"\\\\?\\usb#ours", IOCTL_USBPRINT_GET_1284_ID, static_cast<DWORD>(id.size() + 1),
       ERROR_INSUFFICIENT_BUFFER},
      {L"\\\\?\\usb#ours", IOCTL_USBPRINT_GET_1284_ID + 4, 256, ERROR_INVALID_FUNCTION},
      {L"\\\\?\\usb#silent", IOCTL_USBPRINT_GET_1284_ID, 256, ERROR_INVALID_FUNCTION},
      {L"C:\\fw.acl", IOCTL_USBPRINT_GET_1284_ID, 256, ERROR_INVALID_FUNCTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.capacity);
    const HANDLE handle = OpenForReading(os, c.name);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    BYTE answer[256] = {};
    // returned starts at 99 so the failure branch proves that a refused request sets it to 0.
    DWORD returned = 99;
    const BOOL answered =
        os.DeviceIoControl(handle, c.code, nullptr, 0, answer, c.capacity, &returned, nullptr);
    if (c.error == ERROR_SUCCESS) {
      ASSERT_TRUE(answered);
      EXPECT_EQ(returned, id.size() + 2);
      // Reading answer[0] as the high byte checks the length's byte order directly, apart from
      // DeviceIdOfAnswer.
      EXPECT_EQ(answer[0] * 256 + answer[1], static_cast<int>(id.size() + 2));
      EXPECT_EQ(platform::DeviceIdOfAnswer(answer, returned), id);
      // DeviceIdSerial picks the value of the SN: field, "A1B2" here.
      EXPECT_EQ(platform::DeviceIdSerial(platform::DeviceIdOfAnswer(answer, returned)), "A1B2");
    } else {
      EXPECT_FALSE(answered);
      EXPECT_EQ(returned, 0U);
      EXPECT_EQ(os.lastError, c.error);
    }
    EXPECT_TRUE(os.CloseHandle(handle));
  }
  EXPECT_TRUE(os.AllReleased());
}

// The answer's text lies within its length and the bytes given, and ends at a null.
TEST(DeviceIdAnswer, IsReadWithinItsLength) {
  // Each row's bytes include the two length bytes. The text ends at whichever comes first: length
  // minus 2, the bytes given minus 2, or a null. For example, length 6 leaves 4 text bytes, hence
  // "SN:1". Length 0x40 asks for 62 bytes, but only 6 follow.
  const struct {
    std::string bytes;
    std::string id;
  } cases[] = {
      {std::string("\0\x08SN:12;", 8), "SN:12;"},
      {std::string("\0\x06SN:12;", 8), "SN:1"},    // the length ends it
      {std::string("\0\x40SN:12;", 8), "SN:12;"},  // the answer ends it
      {std::string("\0\x08SN\0"
                   "2;",
                   8),
       "SN"},                          // a null ends it
      {std::string("\0\x01", 2), ""},  // a length shorter than itself
      {std::string("\x01", 1), ""},
      {std::string(), ""},
  };
  for (const auto& c : cases) {
    // The null row is written as two literals because "\0" directly followed by "2" would read as
    // a single octal escape.
    SCOPED_TRACE(c.id);
    EXPECT_EQ(platform::DeviceIdOfAnswer(reinterpret_cast<const BYTE*>(c.bytes.data()),
                                         static_cast<DWORD>(c.bytes.size())),
              c.id);
  }
}

// Each case builds a fresh platform and checks that the last error starts at kPoisonedLastError.
// It then makes one failing call and expects that call's own code, so a failure that leaves the
// last error unset is caught.
TEST(MemoryLastError, EveryFailingCallSetsIt) {
  const struct {
    const char* name;
    DWORD expected;
    // Non-capturing lambdas convert to this function pointer type, which lets the rows sit in a
    // plain array.
    bool (*fails)(MemoryPlatform& os);  // makes the call; true when it failed
  } cases[] = {
      {"open of a missing file", ERROR_FILE_NOT_FOUND,
       [](MemoryPlatform& os) { return OpenForReading(os, L"C:\\none") == INVALID_HANDLE_VALUE; }},
      {"open of a held file", ERROR_SHARING_VIOLATION,
       [](MemoryPlatform& os) {
         // heldByOtherProgram makes the open fail as a sharing violation although the file exists.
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
         // Clears the count that the refused close left in invalidCloses before AllReleased is
         // checked at the end of the loop.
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
         // block lives on the stack and never came from HeapAlloc, so the free is refused.
         return os.HeapFree(&block) == FALSE;
       }},
      {"device set with an injected error", ERROR_ACCESS_DENIED,
       [](MemoryPlatform& os) {
         // classDevsError makes SetupDiGetClassDevsW fail with that code whatever its arguments.
         os.setup.classDevsError = ERROR_ACCESS_DENIED;
         return os.SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT) ==
                INVALID_HANDLE_VALUE;
       }},
      {"device of no set", ERROR_INVALID_HANDLE,
       [](MemoryPlatform& os) {
         SP_DEVINFO_DATA device{};
         device.cbSize = sizeof device;
         // A null set stands for "no set" in this and the following Setup API rows; cbSize is
         // still filled as callers must.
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
