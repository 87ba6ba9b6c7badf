/*
 * Reads the current device only to log its name, model and system; the returned text does not
 * depend on it.
 */
#include "app/core/Common.h"

#include "platform/ConsoleLog.h"
#include "platform/Device.h"

std::string Common::getDeviceId() {
  const plat::Device& device = plat::Device::current();
  plat::ConsoleLog::log("device: " + device.name() + " " + device.model() + " " + device.systemName() + " " +
                        device.systemVersion());
  return "";
}
