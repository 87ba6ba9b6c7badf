// The process-wide trace of the room's protocol payloads (hello requests
// and replies with their statistics). Not built yet: the report is never
// enabled, so it keeps the directory and user number it is given and adds
// nothing (AddReport answers false, SaveData writes nothing).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class TwoSecondReport {
 public:
  // The instance, made on first call.
  static TwoSecondReport* GetInstance();
  static void DestroyInstance();

  void SetLogDir(const char* directory);
  void SetUin(uint64_t uin);
  void DoReport() {}
  // False: nothing is written while the report is not enabled.
  bool AddReport(const char* name, uint32_t type, const void* payload, int32_t length);
  void SaveData() {}

  std::string GetLogDir() const;
  uint64_t GetUin() const;

 private:
  TwoSecondReport() = default;

  mutable std::mutex m_lock;
  std::string m_strLogDir;
  uint64_t m_u64Uin = 0;
};
