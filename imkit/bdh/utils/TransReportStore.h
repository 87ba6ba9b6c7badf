// TransReportStore: one transfer report per transaction id, process-wide.
// A report is the header the upload transaction writes when it finishes,
// one line per answered request, then "}]"; the log request carries it to
// the server. Written on submitting threads and on the worker thread, under
// the store's own lock; reads return copies.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "imkit/bdh/utils/CMutex.h"

namespace openbdh {

class TransReportStore {
 public:
  // Made on first use and never destroyed: worker threads may still write
  // reports while the process exits.
  static TransReportStore& instance();

  TransReportStore(const TransReportStore&) = delete;
  TransReportStore& operator=(const TransReportStore&) = delete;

  // Formats the fragment (printf rules, any length). An empty fragment, or
  // one that cannot be formatted, is not stored and 0 is returned. With
  // `front` set the fragment goes before the report's text and "}]" after
  // it; otherwise the fragment is appended. Returns the fragment's length.
  int32_t append(uint32_t transId, bool front, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // A copy of the report; an id never seen gets an empty entry.
  std::string getReport(uint32_t transId);
  void resetReport(uint32_t transId);
  // False, and nothing changes, when the id has no entry.
  bool eraseReport(uint32_t transId);

 private:
  TransReportStore() = default;

  CMutex lock_;
  std::map<uint32_t, std::string> reports_;
};

}  // namespace openbdh
