// DeviceIdentifier: the device identifier the transport sends to its
// servers, computed once per process. It is kept in the keychain (current
// item "com.corvane.drxsdk.keychain0902.type.imei", value "<id>||name=...")
// with a plain backup in ".DRXBackup.dat": the keychain wins, then the
// backup, else a new UUID text; whatever is used is written back to both.
// An older keychain item is read while the current one is absent. The
// platform has no named pasteboard, so the marker of the current item is
// the item itself. The identifier is answered from memory at once; the
// keychain writes (which wait for the disk) run after it, in order, on the
// queue "drxkeychain", and are finished before the process exits.
// Thread-safe.
#pragma once

#include <string>

class DeviceIdentifier {
 public:
  static constexpr const char* kCurrentItemName = "com.corvane.drxsdk.keychain0902.type.imei";
  static constexpr const char* kOlderItemName = "com.corvane.drxsdk.keychain.type.imei";

  static std::string getID2();

  // The identifier as a keychain value carries it: the text before "||",
  // or the whole value.
  static std::string IdentifierOfValue(const std::string& value);

  // Waits until the keychain writes queued so far are done. Not from the
  // queue's own thread.
  static void waitForKeychain();

  // Forgets the kept identifier, as a new process would (after the queued
  // keychain writes are done).
  static void resetForTesting();
};
