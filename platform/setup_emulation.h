// The device-setup service and the interface keys, emulated once for the sides of the seam that
// have no setupapi or registry of their own: the records' size fields, the member indices they
// carry, the detail size query, the handles of sets and keys and the last error. What the devices
// and keys are comes from a source: the usblp nodes in sysfs, or a world given as data in tests.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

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

  // The devices of a new set, or the error that makes SetupDiGetClassDevsW fail.
  virtual DWORD ListDevices(const GUID* classGuid, DWORD flags,
                            std::vector<ListedDevice>& devices) = 0;
  // 0 when the interfaces of this class are enumerated, else the error of asking for it.
  virtual DWORD InterfaceClassError(const GUID* interfaceClass) = 0;
  // A failure of SetupDiEnumDeviceInterfaces at this member index, once the records passed the
  // checks (0: none), and the error past the last interface.
  virtual DWORD InterfaceError(DWORD /*memberIndex*/) { return ERROR_SUCCESS; }
  virtual DWORD PastLastInterfaceError() { return ERROR_NO_MORE_ITEMS; }
  // A failure of the detail read into this buffer, once its record passed the checks (0: none).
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

class SetupEmulation {
 public:
  // Where the sources answer a bad request differently, each keeps its own answer.
  struct Rules {
    // A device or interface record to be filled that is missing fails as one of the wrong size
    // (else as a wrong parameter).
    bool missingRecordIsWrongSize = false;
    // The detail read checks the room (reporting the size) before the record's cbSize, and the
    // size query with a size is answered as too small a buffer, not as a wrong one.
    bool detailRoomFirst = false;
    // A device record of the wrong size given to the detail read fails it (else it is left
    // alone).
    bool strictDetailDevice = true;
  };

  // Sets `lastError`, the platform's own, as every failing call must. Keys open below
  // HKEY_LOCAL_MACHINE or below a key open already.
  SetupEmulation(SetupSource& source, DWORD& lastError, Rules rules);

  HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, DWORD flags);
  BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device);
  BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device, wchar_t* instanceId,
                                   DWORD capacity, DWORD* requiredSize);
  BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                   const GUID* interfaceClass, DWORD memberIndex,
                                   SP_DEVICE_INTERFACE_DATA* deviceInterface);
  BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                        SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                        DWORD* requiredSize, SP_DEVINFO_DATA* device);
  BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

  LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, HKEY* key);
  LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                           BYTE* data, DWORD* size);
  LSTATUS RegCloseKey(HKEY key);

  bool IsOpenSet(HDEVINFO set) const;
  // The path of an open key below HKEY_LOCAL_MACHINE; null for a key that is not open.
  const std::wstring* KeyPathOf(HKEY key) const;
  std::size_t OpenSets() const { return m_sets.size(); }
  std::size_t OpenKeys() const { return m_keys.size(); }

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

  SetupSource& m_source;
  DWORD& m_lastError;
  Rules m_rules;
  std::map<ULONG_PTR, OpenSet> m_sets;  // by handle value
  std::map<ULONG_PTR, OpenKey> m_keys;  // by handle value
  ULONG_PTR m_nextSetHandle = 0x5E70000;
  ULONG_PTR m_nextKeyHandle = 0x4E70000;
};

}  // namespace platform
