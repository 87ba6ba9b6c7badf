#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigDeviceNames.h"

namespace configdevice_detail {

struct DeviceName {
  uint32_t code;
  const char* name;
};

constexpr DeviceName kDeviceNames[] = {
    {0, "Apple Unknown"},        {1, "Apple iPhone1G"},       {2, "Apple iPhone3G"},
    {3, "Apple iPhone3GS"},      {4, "Apple iPhone4"},        {5, "Apple iPhone4S"},
    {6, "Apple iPhone5"},        {7, "Apple iPhone5C"},       {8, "Apple iPhone5S"},
    {9, "Apple iPhone6"},        {10, "Apple iPhone6Plus"},   {49, "Apple iPhoneLater"},
    {50, "Apple iPodTouch1G"},   {51, "Apple iPodTouch2G"},   {52, "Apple iPodTouch3G"},
    {53, "Apple iPodTouch4G"},   {54, "Apple iPodTouch5G"},   {99, "Apple iPodTouchLater"},
    {100, "Apple iPAD1"},        {101, "Apple iPAD2"},        {102, "Apple iPAD3"},
    {103, "Apple iPAD4"},        {104, "Apple iPadMINI1G"},   {105, "Apple iPADAIR"},
    {106, "Apple iPADMINI2"},    {107, "Apple iPADMINI3"},    {108, "Apple iPADAIR2"},
    {199, "Apple iPADLater"},
};

}  // namespace configdevice_detail

const char* GetAppleDeviceName(uint32_t code) {
  for (const auto& entry : configdevice_detail::kDeviceNames) {
    if (entry.code == code) return entry.name;
  }
  return "";
}
