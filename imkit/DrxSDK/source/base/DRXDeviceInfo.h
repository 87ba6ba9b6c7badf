// DRXDeviceInfo: the device identity the transport sends: the identifier in
// use (an external one set through the facade replaces the device
// identifier while it is not empty), the carrier code (mobile country code
// and mobile network code, "000" and "00" when unknown: 00000 without a SIM)
// and the application's bundle identifier and version (at most 63
// characters each). The carrier code and the bundle texts are computed once
// per process. Thread-safe.
#pragma once

#include <string>

class DRXDeviceInfo {
 public:
  // Under the identifier lock: the external identifier when not empty, else
  // the device identifier (DeviceIdentifier::getID2).
  static std::string getIMEI();
  static void setExternalIMEI(const std::string& identifier);

  static std::string GetCarrierCode();
  static std::string GetBundleIdentifier();
  // The bundle's "CFBundleVersion".
  static std::string GetBundleVersion();

  // Forgets the external identifier and the texts kept for the process.
  static void resetForTesting();
};
