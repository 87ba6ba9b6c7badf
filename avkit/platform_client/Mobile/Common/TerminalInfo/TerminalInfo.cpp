/*
 * Describes the device and its network as texts and small numbers. The machine identifier becomes
 * a model code through the name lists, and the code finds a row in kTable, which supplies the
 * processor speed where the system reports none. GetNetworkType and GetNetworkTypeText ask for
 * reachability first and then look at the radio technology, the second also at the carrier. The
 * functions that fill a buffer add no terminator and count on memory zeroed beforehand, as
 * ReadDebugSwitches provides for its path.
 */
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "platform/AppPaths.h"
#include "platform/Device.h"
#include "platform/Telephony.h"
#include "platform/net/Reachability.h"

namespace terminalinfo_detail {
constexpr const char* kSource = "platform_client/Mobile/Common/TerminalInfo/TerminalInfo";
constexpr size_t kDocumentDirMax = 255;
constexpr const char* kMachineUnreadable = "i386";
constexpr const char* kDebugSwitchesFile = "aConfig.txt";
constexpr const char* kYuvSwitchKey = "RECENCYUV";
constexpr const char* kH264SwitchKey = "RECENC264";
// A line of the switches file holds at most 255 characters; a key fits a
// 40-byte field.
constexpr size_t kSwitchLineBytes = 256;
constexpr size_t kSwitchKeyBytes = 40;
// "hw.cputype" values and the 64-bit flag that the system ORs into them.
constexpr int64_t kCpuTypeX86 = 7;
constexpr int64_t kCpuTypeArm = 12;
constexpr int64_t kCpuArch64 = 0x01000000;
constexpr int32_t kChinaCountryCode = 460;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
bool IsOneOf(const std::string& text, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (text == name) return true;
  }
  return false;
}

// The comma in "iPhone3," keeps the model number whole while covering its variants. Names not
// listed, such as "iPhone8,1", get 11, the last iPhone row of kTable.
int32_t IPhoneCode(const std::string& m) {
  if (m == "iPhone1,1") return 1;
  if (m == "iPhone1,2") return 2;
  if (m == "iPhone2,1") return 3;
  if (Contains(m, "iPhone3,")) return 4;
  if (Contains(m, "iPhone4,")) return 5;
  if (IsOneOf(m, {"iPhone5,1", "iPhone5,2"})) return 6;
  if (IsOneOf(m, {"iPhone5,3", "iPhone5,4"})) return 7;
  if (Contains(m, "iPhone6,")) return 8;
  if (m == "iPhone7,2") return 9;
  if (m == "iPhone7,1") return 10;
  return 11;
}

int32_t IPodCode(const std::string& m) {
  if (m == "iPod1,1") return 50;
  if (m == "iPod2,1") return 51;
  if (m == "iPod3,1") return 52;
  if (m == "iPod5,1") return 54;
  return 53;
}

// An unlisted iPad gets 0, the all-zero row of kTable, whereas an unlisted iPhone or iPod gets a
// row with figures (11 or 53).
int32_t IPadCode(const std::string& m) {
  if (Contains(m, "iPad1,")) return 100;
  if (IsOneOf(m, {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"})) return 101;
  if (IsOneOf(m, {"iPad2,5", "iPad2,6", "iPad2,7"})) return 102;
  if (IsOneOf(m, {"iPad3,1", "iPad3,2", "iPad3,3"})) return 103;
  if (IsOneOf(m, {"iPad3,4", "iPad3,5", "iPad3,6"})) return 104;
  if (IsOneOf(m, {"iPad4,1", "iPad4,2", "iPad4,3"})) return 105;
  if (IsOneOf(m, {"iPad4,4", "iPad4,5", "iPad4,6"})) return 106;
  if (IsOneOf(m, {"iPad4,7", "iPad4,8"})) return 107;
  if (IsOneOf(m, {"iPad5,3", "iPad5,4"})) return 108;
  return 0;
}

// A decimal code text ("460", "00"); nothing for an empty or other text.
std::optional<int32_t> DecimalCode(const std::string& text) {
  // Nine digits stay within int32_t (999999999 against 2147483647), so the conversion cannot
  // overflow. The empty optional keeps a missing code apart from "00", which is a valid 0.
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return static_cast<int32_t>(strtol(text.c_str(), nullptr, 10));
}

// The telephony object the technology is read from, made once.
plat::TelephonyNetworkInfo& TechnologyInfo() {
  static plat::TelephonyNetworkInfo* const info = new plat::TelephonyNetworkInfo();
  return *info;
}

bool IsThirdGeneration(const std::string& technology) {
  namespace rat = plat::RadioAccessTechnology;
  return IsOneOf(technology, {rat::kCDMAEVDORev0, rat::kCDMAEVDORevA, rat::kCDMAEVDORevB,
                              rat::kHSDPA, rat::kHSUPA, rat::kWCDMA, rat::kEHRPD});
}

// Copies at most size - 1 bytes and leaves the rest of the buffer as it was: 8 bytes zeroed
// beforehand end up with up to 7 characters and a terminator.
void CopyText(const std::string& text, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(buffer, text.data(), n);
}
}  // namespace terminalinfo_detail

namespace tid = terminalinfo_detail;

// Rows are found by their first column, not by position, so 102 may stand after 104. A new model
// code needs a row here for its lookups to succeed, and kTableRows raised with it, since surplus
// rows do not compile.
const CDeviceModel::tagDeviceRow CDeviceModel::kTable[CDeviceModel::kTableRows] = {
    {0, 0, 0, 0},        {1, 412, 1, 2},      {2, 412, 1, 2},      {3, 600, 1, 10},
    {4, 800, 1, 10},     {5, 800, 2, 10},     {6, 1300, 2, 10},    {7, 1300, 2, 10},
    {8, 1300, 2, 10},    {9, 1300, 2, 10},    {10, 1300, 2, 10},   {11, 1500, 2, 10},
    {50, 412, 1, 2},     {51, 533, 1, 2},     {52, 600, 1, 10},    {53, 800, 1, 10},
    {54, 800, 2, 10},    {100, 800, 1, 10},   {101, 800, 2, 10},   {103, 1000, 2, 10},
    {104, 1400, 2, 10},  {102, 1000, 2, 10},  {105, 1400, 2, 10},  {106, 1200, 2, 10},
    {107, 1300, 2, 10},  {108, 1500, 2, 10},  {500, 0, 0, 0},
};

CDeviceModel::CDeviceModel() : m_nCode(CodeOfMachine(CTerminalInfo::GetMachine())) {}

CDeviceModel::CDeviceModel(const std::string& machine) : m_nCode(CodeOfMachine(machine)) {}

// The simulator names include kMachineUnreadable, so a device whose identifier cannot be read also
// gets the simulator's code.
int32_t CDeviceModel::CodeOfMachine(const std::string& machine) {
  if (tid::StartsWith(machine, "iPhone")) return tid::IPhoneCode(machine);
  if (tid::StartsWith(machine, "iPod")) return tid::IPodCode(machine);
  if (tid::StartsWith(machine, "iPad")) return tid::IPadCode(machine);
  if (machine == "i386" || machine == "x86_64") return kDeviceModelSimulator;
  return 0;
}

// `out` may be null to ask only whether the code exists; it stays untouched when there is no such
// row.
bool CDeviceModel::GetTableRow(int32_t code, tagDeviceRow* out) {
  for (const tagDeviceRow& row : kTable) {
    if (row.nModel != code) continue;
    if (out) *out = row;
    return true;
  }
  return false;
}

int32_t CDeviceModel::GetCpuFlags(int32_t code) {
  tagDeviceRow row{};
  return GetTableRow(code, &row) ? row.nCpuFlags : 0;
}

CTerminalInfo* CTerminalInfo::Instance() {
  static CTerminalInfo* const instance = [] {
    auto* made = new CTerminalInfo();
    LogWriter::Print(LogWriter::Instance(), 4, "unnamed", tid::kSource, __LINE__, "Instance",
                     "CTerminalInfo s_statsitics = %x.",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(made)));
    return made;
  }();
  return instance;
}

// The text accessors copy under the mutex, so a reader gets a whole old or a whole new text while
// another thread sets it.
std::string CTerminalInfo::GetFirstText() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_first;
}
void CTerminalInfo::SetFirstText(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_first = text;
}
std::string CTerminalInfo::GetSecondText() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_second;
}
void CTerminalInfo::SetSecondText(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_second = text;
}
void CTerminalInfo::SetNumber(int32_t value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_number = value;
}
int32_t CTerminalInfo::GetNumber() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_number;
}

std::string CTerminalInfo::GetMachine() {
  std::string machine = plat::Device::current().machineIdentifier();
  return machine.empty() ? tid::kMachineUnreadable : machine;
}

std::string CTerminalInfo::GetCpuFrequency() {
  unsigned long long mhz = plat::Device::current().cpuFrequencyMax() / 1000000;
  // A reported 1400000000 gives 1400. When the quotient is 0, the table's figure for this model is
  // used, 1300 for "iPhone7,2" (code 9); without a usable row the text is "0".
  if (mhz == 0) {
    CDeviceModel::tagDeviceRow row{};
    if (CDeviceModel::GetTableRow(CDeviceModel().Code(), &row) && row.nCpuMHz > 0) {
      mhz = static_cast<unsigned long long>(row.nCpuMHz);
    }
  }
  char text[32];
  snprintf(text, sizeof text, "%llu", mhz);
  return text;
}

void GetMachineText(char* buffer, size_t size) { tid::CopyText(CTerminalInfo::GetMachine(), buffer, size); }

void GetSystemVersionText(char* buffer, size_t size) {
  tid::CopyText(plat::Device::current().systemVersion(), buffer, size);
}

std::string GetSystemNameVersion() {
  const plat::Device& device = plat::Device::current();
  return device.systemName() + device.systemVersion();
}

int32_t GetPhysicalCpuCount() { return static_cast<int32_t>(plat::Device::current().physicalCpuCount()); }

int32_t GetLogicalCpuCount() { return static_cast<int32_t>(plat::Device::current().logicalCpuCount()); }

int32_t GetCpuType() {
  // Clearing the 64-bit flag gives both widths of a family one answer: 0x0100000C becomes 12 and
  // answers 2, as plain 12 does.
  const int64_t type = plat::Device::current().cpuType() & ~tid::kCpuArch64;
  if (type == tid::kCpuTypeX86) return 1;
  if (type == tid::kCpuTypeArm) return 2;
  return 0;
}

// A cellular link whose technology is missing or not listed counts as 2, which keeps it apart from
// the 0 of no connection.
int32_t GetNetworkType() {
  switch (plat::net::Reachability::sharedInstance().currentReachabilityStatus()) {
    case plat::net::NetworkStatus::ReachableViaWiFi:
      return 1;
    case plat::net::NetworkStatus::ReachableViaWWAN: {
      const std::optional<std::string> technology = tid::TechnologyInfo().currentRadioAccessTechnology();
      if (technology && *technology == plat::RadioAccessTechnology::kLTE) return 4;
      if (technology && tid::IsThirdGeneration(*technology)) return 3;
      return 2;
    }
    case plat::net::NetworkStatus::NotReachable:
      break;
  }
  return 0;
}

// Codes are compared as numbers, so "0" and "00" are the same network: "460" with "00" gives 1,
// with "01" gives 2. A text that is not a number, another country or an unlisted network gives 0.
int32_t CarrierClass(const std::string& countryCode, const std::string& networkCode) {
  const std::optional<int32_t> country = tid::DecimalCode(countryCode);
  const std::optional<int32_t> network = tid::DecimalCode(networkCode);
  if (!country || *country != tid::kChinaCountryCode || !network) return 0;
  switch (*network) {
    case 0:
    case 2:
    case 7:
      return 1;
    case 1:
    case 6:
      return 2;
    case 3:
    case 5:
      return 3;
    case 20:
      return 4;
    default:
      return 0;
  }
}

std::string AccessPointText(int32_t carrierClass, const std::string& technology) {
  // Class 4 has no column in the tables and is answered like 0; the test also keeps the index
  // within 0 to 2. Class 2 on LTE takes kLte[1], "AP_UNLTE".
  if (carrierClass < 1 || carrierClass > 3) return "AP_UNKNOWN";
  static const char* const kLte[] = {"AP_CMLTE", "AP_UNLTE", "AP_CTLTE"};
  static const char* const kThird[] = {"AP_CM3G", "AP_UN3G", "AP_CTNET"};
  static const char* const kOther[] = {"AP_CMNET", "AP_UNINET", "AP_CTNET"};
  const int32_t i = carrierClass - 1;
  if (technology == plat::RadioAccessTechnology::kLTE) return kLte[i];
  if (tid::IsThirdGeneration(technology)) return kThird[i];
  return kOther[i];
}

// Unlike GetNetworkType, this tests for WiFi alone; otherwise the carrier and the technology
// decide, and a missing technology is unknown whatever the carrier.
std::string GetNetworkTypeText() {
  if (plat::net::Reachability::sharedInstance().currentReachabilityStatus() ==
      plat::net::NetworkStatus::ReachableViaWiFi) {
    return "AP_WIFI";
  }
  const plat::Device& device = plat::Device::current();
  const int32_t carrier =
      CarrierClass(device.carrierMobileCountryCode(), device.carrierMobileNetworkCode());
  const std::optional<std::string> technology = tid::TechnologyInfo().currentRadioAccessTechnology();
  if (!technology) return "AP_UNKNOWN";
  return AccessPointText(carrier, *technology);
}

// The buffer needs room for 255 bytes and a terminator, which the caller puts there by zeroing it.
// A longer path copies nothing, so the text is never a cut-off path.
void GetDocumentDir(char* buffer) {
  if (!buffer) return;
  std::string path = plat::AppPaths::documents();
  if (path.size() > tid::kDocumentDirMax) return;
  memcpy(buffer, path.data(), path.size());
}

// Reads key=value lines and changes an output only on its exact key, so the caller sets the
// defaults first; of repeated keys the last wins, and a null output is skipped. The answer is 1
// with or without the file and does not tell whether a switch was found.
int32_t ReadDebugSwitches(int32_t* yuv, int32_t* h264) {
  char dir[tid::kDocumentDirMax + 1] = {};
  GetDocumentDir(dir);
  const std::string path = std::string(dir) + "/" + tid::kDebugSwitchesFile;
  FILE* file = fopen(path.c_str(), "r");
  if (!file) return 1;
  char line[tid::kSwitchLineBytes];
  while (fgets(line, sizeof line, file)) {
    size_t length = strlen(line);
    // The length still counts the newline, so blank lines drop out here.
    if (length < 3) continue;
    const char* equals = strchr(line, '=');
    if (!equals) continue;
    if (line[length - 1] == '\n') line[--length] = '\0';
    const size_t keyLength = static_cast<size_t>(equals - line);
    // A key that does not fit its field names no switch.
    if (keyLength >= tid::kSwitchKeyBytes) continue;
    const std::string key(line, keyLength);
    // atoi stops at the first character that is not part of a number: "RECENC264=1" sets 1,
    // "RECENC264=on" sets 0.
    const int32_t value = atoi(equals + 1);
    if (key == tid::kYuvSwitchKey && yuv) *yuv = value;
    if (key == tid::kH264SwitchKey && h264) *h264 = value;
  }
  fclose(file);
  return 1;
}
