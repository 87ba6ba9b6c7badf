/*
 * Turns the hardware identifier into a numeric type code by prefix and exact matches, then the
 * code into a display name through a table, and reads the system and application versions. Each
 * result is kept in the one shared record, and GetModelName fetches the type itself, so the
 * getters need no set order. The getters fill plain members without a lock.
 */
#include "avkit/client/AVDeviceInfo.h"

#include <json/value.h>

#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"
#include "platform/Bundle.h"
#include "platform/Device.h"

namespace avdeviceinfo_detail {

// Must equal the initial value of m_modelName, since GetModelName takes this text to mean that no
// name has been looked up yet.
constexpr const char* kModelUnknown = "Unknown";
constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
constexpr int32_t kHardwareValue1 = 4;
constexpr int32_t kHardwareValue2 = 1;
constexpr int32_t kHardwareValue3 = 0;
constexpr int32_t kExtraValue = 0;

struct ModelName {
  int32_t code;
  const char* name;
};

// Searched from the top by code, so only the first row's place matters: it is also the answer for
// a code without a row.
constexpr ModelName kModelNames[] = {
    {0, "Apple Unknown"},       {1, "Apple iPhone1G"},      {2, "Apple iPhone3G"},
    {3, "Apple iPhone3GS"},     {4, "Apple iPhone4"},       {5, "Apple iPhone4S"},
    {6, "Apple iPhone5"},       {7, "Apple iPhone5C"},      {8, "Apple iPhone5S"},
    {9, "Apple iPhone6"},       {10, "Apple iPhone6Plus"},  {11, "Apple iPhone6S"},
    {12, "Apple iPhone6SPlus"}, {49, "Apple iPhoneLater"},  {50, "Apple iPodTouch1G"},
    {51, "Apple iPodTouch2G"},  {52, "Apple iPodTouch3G"},  {53, "Apple iPodTouch4G"},
    {54, "Apple iPodTouch5G"},  {99, "Apple iPodTouchLater"}, {100, "Apple iPAD1"},
    {101, "Apple iPAD2"},       {102, "Apple iPAD3"},       {103, "Apple iPAD4"},
    {199, "Apple iPADLater"},   {500, "Apple Simulator"},
};

// An identifier that matches no test, such as "iPhone9,1", ends as 49. The numbering of the
// seventh family is crossed: "iPhone7,1" is 10 and "iPhone7,2" is 9.
int32_t IPhoneType(const std::string& m) {
  if (m == "iPhone1,1") return 1;
  if (m == "iPhone1,2") return 2;
  if (m == "iPhone2,1") return 3;
  if (m.find("iPhone3,") != std::string::npos) return 4;
  if (m.find("iPhone4,") != std::string::npos) return 5;
  if (m == "iPhone5,1" || m == "iPhone5,2") return 6;
  if (m == "iPhone5,3" || m == "iPhone5,4") return 7;
  if (m == "iPhone6,1" || m == "iPhone6,2") return 8;
  if (m == "iPhone7,1") return 10;
  if (m == "iPhone7,2") return 9;
  return kAVDeviceTypeIPhoneLater;
}

// The fallback is 53, which is also the code of "iPod4,1", so 53 alone does not prove that model.
int32_t IPodType(const std::string& m) {
  if (m == "iPod1,1") return 50;
  if (m == "iPod2,1") return 51;
  if (m == "iPod3,1") return 52;
  if (m == "iPod4,1") return 53;
  if (m == "iPod5,1") return 54;
  return kAVDeviceTypeIPodTouch4G;
}

// Families 3 and 4 match by prefix: "iPad3,4" gives 102. Others that are not listed, such as
// "iPad2,3", give 101.
int32_t IPadType(const std::string& m) {
  if (m == "iPad1,1") return 100;
  if (m == "iPad2,1" || m == "iPad2,2") return 101;
  if (m.starts_with("iPad3")) return 102;
  if (m.starts_with("iPad4")) return 103;
  return kAVDeviceTypeIPad2;
}

}  // namespace avdeviceinfo_detail

namespace adi = avdeviceinfo_detail;

CAVDeviceInfo* CAVDeviceInfo::GetInstance() {
  static CAVDeviceInfo* const info = new CAVDeviceInfo();
  return info;
}

// The prefixes exclude one another, so their order is free. For example "iPhone7,2" gives 9, which
// ModelNameOfType turns into "Apple iPhone6".
int32_t CAVDeviceInfo::DeviceTypeOfMachine(const std::string& machine) {
  if (machine.starts_with("iPhone")) return adi::IPhoneType(machine);
  if (machine.starts_with("iPod")) return adi::IPodType(machine);
  if (machine.starts_with("iPad")) return adi::IPadType(machine);
  if (machine == "i386" || machine == "x86_64") return kAVDeviceTypeSimulator;
  return kAVDeviceTypeUnknown;
}

std::string CAVDeviceInfo::ModelNameOfType(int32_t deviceType) {
  for (const adi::ModelName& entry : adi::kModelNames) {
    if (entry.code == deviceType) return entry.name;
  }
  return adi::kModelNames[0].name;
}

int32_t CAVDeviceInfo::GetDeviceType() {
  // "i386" when the machine cannot be read.
  if (m_deviceType == kAVDeviceTypeUnknown) m_deviceType = DeviceTypeOfMachine(CTerminalInfo::GetMachine());
  return m_deviceType;
}

// A type of 0 yields "Apple Unknown", which differs from the initial "Unknown", so that name is
// kept and not looked up again.
std::string CAVDeviceInfo::GetModelName() {
  if (m_modelName == adi::kModelUnknown) m_modelName = ModelNameOfType(GetDeviceType());
  return m_modelName;
}

std::string CAVDeviceInfo::GetOsVersion() {
  if (m_osVersion.empty()) m_osVersion = plat::Device::current().systemVersion();
  return m_osVersion;
}

std::string CAVDeviceInfo::GetAppVersion() {
  if (m_appVersion.empty()) {
    const Json::Value version = plat::Bundle::main().objectForInfoDictionaryKey(adi::kShortVersionKey);
    // A value that is not a string leaves the member empty, and the next call asks the bundle
    // again.
    if (version.isString()) m_appVersion = version.asString();
  }
  return m_appVersion;
}

int32_t CAVDeviceInfo::GetHardwareValue1() { return m_hardware1 = adi::kHardwareValue1; }
int32_t CAVDeviceInfo::GetHardwareValue2() { return m_hardware2 = adi::kHardwareValue2; }
int32_t CAVDeviceInfo::GetHardwareValue3() { return m_hardware3 = adi::kHardwareValue3; }
int32_t CAVDeviceInfo::GetExtraValue() { return m_extra = adi::kExtraValue; }

// Assigns over the existing object, so pointers from GetInstance stay valid.
void CAVDeviceInfo::resetForTesting() { *this = CAVDeviceInfo(); }
