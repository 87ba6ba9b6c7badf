// BdhSettings: the transfer engine's tuning record, one per process and
// never changed after construction. Each limit comes from the first row
// whose network type is the current one, else from the default row; no
// by-network row exists, so the defaults always apply.
#pragma once

#include <cstdint>
#include <vector>

namespace openbdh {

struct BdhSettingsRow {
  int32_t network_type = 0;
  int32_t segment_size = 0;      // bytes per segment
  int32_t request_limit = 0;     // waiting plus sent requests
  int32_t connection_limit = 0;  // live connections
};

class BdhSettings {
 public:
  // Made on first use and never destroyed: worker threads may still read
  // it while the process exits.
  static BdhSettings& instance();

  BdhSettings(const BdhSettings&) = delete;
  BdhSettings& operator=(const BdhSettings&) = delete;

  // Reported as "apn" in transfer reports.
  int32_t getNetworkType() const { return network_type_; }
  int32_t getSegmentSize() const { return currentRow().segment_size; }
  int32_t getRequestLimit() const { return currentRow().request_limit; }
  int32_t getConnectionLimit() const { return currentRow().connection_limit; }

 private:
  BdhSettings();
  const BdhSettingsRow& currentRow() const;

  int32_t network_type_ = 0;
  BdhSettingsRow default_row_;
  std::vector<BdhSettingsRow> rows_by_network_;
};

}  // namespace openbdh
