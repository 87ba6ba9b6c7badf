// QualityReportDAOImp: the store of quality reports the transport could not
// deliver, kept until a resend of them is answered: one SQLite file
// "zel_database_quallity_report.db" in the documents folder, table REPORTS
// (ID, DATA holding the request payload as a blob). The handle and the
// lock are process-wide; the lock serialises opening and every statement.
// Written and read on "ZELInnerThread", rows deleted on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kQualityReportDbName = "zel_database_quallity_report.db";

struct QualityReportItem {
  std::string data;  // the whole framed request, as first sent
  int64_t key = 0;   // the row id
};

class QualityReportDAOImp {
 public:
  static QualityReportDAOImp& sharedInstance();
  ~QualityReportDAOImp();

  // 0 when the database is open, -1 otherwise.
  int openDB();
  // 0 when the row was written, -1 otherwise.
  int addItem(const QualityReportItem& item);
  // Up to `maxCount` rows in the table's order; empty when none could be
  // read.
  std::vector<QualityReportItem> fetchBatchItems(int maxCount);
  // 0 when the delete completed, -1 otherwise.
  int deleteItem(const QualityReportItem& item);

  // Closes the database, so the next use opens the file of the current
  // documents folder again.
  static void closeForTesting();

 private:
  QualityReportDAOImp() = default;
};
