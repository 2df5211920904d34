// The device-setup service and the interface keys, emulated once for the sides of the seam that
// have no setupapi or registry of their own: the records' size fields, the member indices they
// carry, the detail size query, the handles of sets and keys and the last error. What the devices
// and keys are comes from a source: the usblp nodes in sysfs, or a world given as data in tests.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_types.h"

namespace platform {

struct SetupInterface {
  std::wstring devicePath;  // the DevicePath that the detail record carries
  bool linked = true;       // false: registered but inactive; never enumerated
  // The detail call fails with these (0: it does not).
  DWORD sizeQueryError = 0;   // without a buffer; no size is reported
  DWORD detailReadError = 0;  // with a buffer
};

struct SetupDevice {
  std::wstring instanceId;
  std::vector<SetupInterface> interfaces;
  DWORD instanceIdError = 0;  // SetupDiGetDeviceInstanceIdW fails with this (0: it does not)
};

// A device as a set holds it: what its device records carry besides.
struct ListedDevice {
  SetupDevice device;
  GUID classGuid{};
  DWORD devInst = 0;
};

struct RegistryValue {
  DWORD type = REG_DWORD;
  std::vector<BYTE> data;

  static RegistryValue Dword(DWORD number);  // REG_DWORD, four bytes, little-endian
  static RegistryValue Bytes(DWORD type, std::vector<BYTE> data);
  bool operator==(const RegistryValue& other) const;
  bool operator!=(const RegistryValue& other) const { return !(*this == other); }
};

// Where the devices and keys come from. Every answer is the source's own: a device set is a
// snapshot of ListDevices, a key exists when OpenKey says so.
class SetupSource {
 public:
  SetupSource() = default;
  SetupSource(const SetupSource&) = delete;
  SetupSource& operator=(const SetupSource&) = delete;
  virtual ~SetupSource() = default;

  // The devices of a new set (of the interface class, when the rules name one), or the error
  // that makes SetupDiGetClassDevsW fail.
  virtual DWORD ListDevices(std::vector<ListedDevice>& devices) = 0;

  // Failures a world of tests injects (0: none). SetupDiEnumDeviceInterfaces at this member
  // index, once the records passed the checks, and the error past the last interface:
  virtual DWORD InterfaceError(DWORD /*memberIndex*/) { return ERROR_SUCCESS; }
  virtual DWORD PastLastInterfaceError() { return ERROR_NO_MORE_ITEMS; }
  // the detail read into this buffer, once its record passed the checks:
  virtual DWORD DetailBufferError(const SP_DEVICE_INTERFACE_DETAIL_DATA_W* /*detail*/,
                                  DWORD /*detailSize*/) {
    return ERROR_SUCCESS;
  }

  // The key at `path` below HKEY_LOCAL_MACHINE: ERROR_SUCCESS, with what the source keeps with
  // the open key in `token`, or the error (ERROR_FILE_NOT_FOUND for a key that is not there).
  virtual LSTATUS OpenKey(const std::wstring& path, DWORD& token) = 0;
  // A value of an open key: ERROR_SUCCESS and the value, or the error.
  virtual LSTATUS FindValue(const std::wstring& path, DWORD token, const wchar_t* name,
                            RegistryValue& value) = 0;
};

// What sets one side's answers apart where the sides answer a request differently: the one
// description of a side, which each side names and the emulation alone reads.
struct SetupRules {
  // ---- Records ----
  // A device or interface record to be filled that is missing fails as one of the wrong size
  // (else as a wrong parameter).
  bool missingRecordIsWrongSize = false;
  // A missing record that names a member (the instance id's device, the detail read's interface)
  // is refused as a wrong parameter before the set is looked at (else after it).
  bool missingMemberRecordFirst = false;
  // The detail read checks the room (reporting the size) before the record's cbSize, and the
  // size query with a size is answered as too small a buffer, not as a wrong one.
  bool detailRoomFirst = false;
  // A device record of the wrong size given to the detail read fails it (else it is left
  // alone).
  bool strictDetailDevice = true;
  // A new set clears the last error (else leaves it as it was).
  bool newSetClearsLastError = false;

  // ---- Classes ----
  // The one interface class there is (null: any class): a set of another class, or of devices
  // rather than interfaces, is empty, and a walk of another class's interfaces ends at once.
  const GUID* onlyInterfaceClass = nullptr;
  // The error of walking interfaces without naming their class.
  DWORD noInterfaceClassError = ERROR_INVALID_PARAMETER;

  // ---- Keys ----
  // Keys open below a key open already, too (else below HKEY_LOCAL_MACHINE only; any other root
  // finds nothing).
  bool keysBelowOpenKeys = true;
  // A null sub key is a wrong parameter (else it names the key itself).
  bool subKeyRequired = false;
  // Options other than 0 are a wrong parameter (else they are ignored).
  bool optionsMustBeZero = false;
  // Rights beyond these are refused with ERROR_ACCESS_DENIED.
  REGSAM grantedRights = ~static_cast<REGSAM>(0);
};

// A side of the seam whose device-setup service and interface keys are this emulation: the side
// gives the source and its rules, and implements the rest of the platform.
class SetupEmulation : public Platform {
 public:
  HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator, HWND parent,
                                DWORD flags) override;
  BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device) override;
  BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device, wchar_t* instanceId,
                                   DWORD capacity, DWORD* requiredSize) override;
  BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                   const GUID* interfaceClass, DWORD memberIndex,
                                   SP_DEVICE_INTERFACE_DATA* deviceInterface) override;
  BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                        SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                        DWORD* requiredSize, SP_DEVINFO_DATA* device) override;
  BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override;

  // Keys open below HKEY_LOCAL_MACHINE or, as the rules allow, below a key open already.
  LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options, REGSAM access,
                        HKEY* key) override;
  LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                           BYTE* data, DWORD* size) override;
  LSTATUS RegCloseKey(HKEY key) override;

  // What is still open, for tests.
  std::size_t OpenDeviceSets() const { return m_sets.size(); }
  std::size_t OpenKeys() const { return m_keys.size(); }

 protected:
  explicit SetupEmulation(const SetupRules& rules) : m_rules(rules) {}

  // Where the devices and keys come from.
  virtual SetupSource& Source() = 0;
  // Sets the platform's own last error, as every failing call must.
  virtual void SetLastError(DWORD error) = 0;

  // The path of an open key below HKEY_LOCAL_MACHINE; null for a key that is not open.
  const std::wstring* KeyPathOf(HKEY key) const;

 private:
  struct OpenSet {
    std::vector<ListedDevice> devices;  // the snapshot
    // The linked interfaces in enumeration order: (device index, interface index).
    std::vector<std::pair<std::size_t, std::size_t>> interfaces;
  };
  struct OpenKey {
    std::wstring path;
    DWORD token = 0;
  };

  BOOL Fail(DWORD error);
  const OpenSet* FindSet(HDEVINFO set);
  // The position a record of the set names (SP_DEVINFO_DATA or SP_DEVICE_INTERFACE_DATA, among
  // `count`), or false with the last error set.
  template <typename Record>
  bool PositionOf(const Record* record, std::size_t count, std::size_t& position);
  // Whether a record to be filled in is given and of its own size; false with the last error set.
  template <typename Record>
  bool Fillable(const Record* record);
  static void FillDevice(const OpenSet& set, std::size_t index, SP_DEVINFO_DATA& device);
  bool IsTheInterfaceClass(const GUID* classGuid) const;

  SetupRules m_rules;
  std::map<ULONG_PTR, OpenSet> m_sets;  // by handle value
  std::map<ULONG_PTR, OpenKey> m_keys;  // by handle value
  ULONG_PTR m_nextSetHandle = 0x5E70000;
  ULONG_PTR m_nextKeyHandle = 0x4E70000;
};

}  // namespace platform
