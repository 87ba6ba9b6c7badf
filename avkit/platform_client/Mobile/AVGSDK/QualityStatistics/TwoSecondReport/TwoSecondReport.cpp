#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"

namespace {
std::mutex& twoSecondReportInstanceLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}
TwoSecondReport*& twoSecondReportInstance() {
  static TwoSecondReport* instance = nullptr;
  return instance;
}
}  // namespace

TwoSecondReport* TwoSecondReport::GetInstance() {
  std::lock_guard<std::mutex> lock(twoSecondReportInstanceLock());
  TwoSecondReport*& instance = twoSecondReportInstance();
  if (!instance) instance = new TwoSecondReport();
  return instance;
}

void TwoSecondReport::DestroyInstance() {
  std::lock_guard<std::mutex> lock(twoSecondReportInstanceLock());
  delete twoSecondReportInstance();
  twoSecondReportInstance() = nullptr;
}

void TwoSecondReport::SetLogDir(const char* directory) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_strLogDir = directory ? directory : "";
}

void TwoSecondReport::SetUin(uint64_t uin) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_u64Uin = uin;
}

bool TwoSecondReport::AddReport(const char*, uint32_t, const void*, int32_t) { return false; }

std::string TwoSecondReport::GetLogDir() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_strLogDir;
}

uint64_t TwoSecondReport::GetUin() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_u64Uin;
}
