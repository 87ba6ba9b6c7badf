/*
 * Collects report fragments in a map keyed by transaction id. Text is formatted before the lock is
 * taken, so the lock covers only the map and its strings.
 */
#include "imkit/bdh/utils/TransReportStore.h"

#include <cstdarg>
#include <mutex>

#include "platform/Text.h"

namespace openbdh {

namespace {
constexpr const char* kTransReportClosing = "}]";
}  // namespace

TransReportStore& TransReportStore::instance() {
  static TransReportStore* const store = new TransReportStore();
  return *store;
}

int32_t TransReportStore::append(uint32_t transId, bool front, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatted into a growing text: a report header holds a file path,
  // which may be longer than any fixed buffer.
  const std::string fragment = plat::text::vformat(format, args);
  va_end(args);
  // Returns before the map is touched, so an empty fragment creates no entry.
  if (fragment.empty()) return 0;

  std::lock_guard<CMutex> guard(lock_);
  std::string& report = reports_[transId];
  // The front call closes the report: "B" stored, then "A" in front, gives "AB}]". A fragment
  // appended later would land behind the closing.
  if (front) {
    report.insert(0, fragment);
    report += kTransReportClosing;
  } else {
    report += fragment;
  }
  return static_cast<int32_t>(fragment.size());
}

std::string TransReportStore::getReport(uint32_t transId) {
  std::lock_guard<CMutex> guard(lock_);
  // operator[] may insert, so even this read needs the lock.
  return reports_[transId];
}

void TransReportStore::resetReport(uint32_t transId) {
  std::lock_guard<CMutex> guard(lock_);
  // The entry stays, so a later eraseReport still answers true.
  reports_[transId].clear();
}

bool TransReportStore::eraseReport(uint32_t transId) {
  std::lock_guard<CMutex> guard(lock_);
  return reports_.erase(transId) > 0;
}

}  // namespace openbdh
