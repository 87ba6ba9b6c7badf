// The device-facing queries of the AV kit: the device model code and the
// capability table keyed by it (the video engine sizes its codecs by it,
// the room reports it), the machine, system, CPU and network queries,
// CTerminalInfo (the kit's process-wide two texts and a number), the
// documents folder of the AV log and the debug switches file "aConfig.txt".
//
// All are plain functions over the platform layer (plat::Device,
// plat::net::Reachability, plat::TelephonyNetworkInfo) without state of
// their own, apart from the CTerminalInfo instance and the two telephony
// objects, each made once per process and never destroyed (AV threads read
// them until the process ends). Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// The model code of a device, from its machine name ("hw.machine").
class CDeviceModel {
 public:
  // One row of the capability table.
  struct tagDeviceRow {
    int32_t nModel;
    int32_t nCpuMHz;
    int32_t nCpuCores;
    int32_t nCpuFlags;
  };
  static constexpr size_t kTableRows = 27;
  static const tagDeviceRow kTable[kTableRows];

  // The model of the running device.
  CDeviceModel();
  explicit CDeviceModel(const std::string& machine);

  int32_t Code() const { return m_nCode; }

  static int32_t CodeOfMachine(const std::string& machine);
  // True and the row when the code is in the table.
  static bool GetTableRow(int32_t code, tagDeviceRow* out);
  // The flags column; 0 when the code is not in the table.
  static int32_t GetCpuFlags(int32_t code);

 private:
  int32_t m_nCode;
};

inline constexpr int32_t kDeviceModelSimulator = 500;

class CTerminalInfo {
 public:
  static CTerminalInfo* Instance();

  virtual ~CTerminalInfo() = default;
  virtual std::string GetFirstText() const;
  virtual void SetFirstText(const std::string& text);
  virtual std::string GetSecondText() const;
  virtual void SetSecondText(const std::string& text);
  virtual void SetNumber(int32_t value);
  virtual int32_t GetNumber() const;

  // The machine name ("hw.machine"; "i386" when the device gives none).
  static std::string GetMachine();
  // "%llu" of the maximum CPU frequency in MHz; when the device tells 0,
  // the MHz column of its table row ("0" when it has none).
  static std::string GetCpuFrequency();

 protected:
  CTerminalInfo() = default;

 private:
  mutable std::mutex m_mutex;
  std::string m_first;
  std::string m_second;
  int32_t m_number = 0;
};

// Copy the machine name and the system version text into a zeroed buffer
// of `size` bytes, cut to size - 1 bytes so that it stays terminated.
void GetMachineText(char* buffer, size_t size);
void GetSystemVersionText(char* buffer, size_t size);
// The system name immediately followed by its version ("iOS10.3").
std::string GetSystemNameVersion();
int32_t GetPhysicalCpuCount();
int32_t GetLogicalCpuCount();
// "hw.cputype" without its 64-bit flag: 1 for x86 (7), 2 for ARM (12),
// else 0.
int32_t GetCpuType();

// Network types: 0 none, 1 Wi-Fi, 2 second-generation or unidentified
// mobile, 3 third-generation, 4 fourth-generation.
int32_t GetNetworkType();
// One of "AP_UNKNOWN", "AP_WIFI", "AP_CMLTE", "AP_UNLTE", "AP_CTLTE",
// "AP_CM3G", "AP_UN3G", "AP_CTNET", "AP_CMNET", "AP_UNINET".
std::string GetNetworkTypeText();
// The carrier class of a mobile country and network code (decimal texts):
// 1 to 4 for the four networks of country 460, else 0.
int32_t CarrierClass(const std::string& countryCode, const std::string& networkCode);
// The access-point text of a carrier class and a radio access technology
// (the platform's name of it; empty when none is known).
std::string AccessPointText(int32_t carrierClass, const std::string& technology);

// Copies the documents folder's UTF-8 path into a 256-byte buffer that the
// caller has zeroed, without a terminating zero of its own; a path longer
// than 255 bytes, or a null buffer, copies nothing.
void GetDocumentDir(char* buffer);

// Reads "aConfig.txt" of the documents folder: "RECENCYUV=<n>" sets *yuv,
// "RECENC264=<n>" sets *h264 (decimal, as atoi); switches not in the file
// keep their values. Always 1.
int32_t ReadDebugSwitches(int32_t* yuv, int32_t* h264);
