/*
 * Supplies the engine's limits from one object built on first use: 8192-byte segments, 8 requests
 * and 2 connections for network type 0. The limit getters in the header go through currentRow on
 * each call and copy one field out.
 */
#include "imkit/bdh/utils/BdhSettings.h"

namespace openbdh {

namespace {
constexpr int32_t kBdhDefaultNetworkType = 0;
constexpr int32_t kBdhDefaultSegmentSize = 8192;
constexpr int32_t kBdhDefaultRequestLimit = 8;
constexpr int32_t kBdhDefaultConnectionLimit = 2;
}  // namespace

BdhSettings& BdhSettings::instance() {
  static BdhSettings* const settings = new BdhSettings();
  return *settings;
}

BdhSettings::BdhSettings()
    : network_type_(kBdhDefaultNetworkType),
      default_row_{kBdhDefaultNetworkType, kBdhDefaultSegmentSize, kBdhDefaultRequestLimit,
                   kBdhDefaultConnectionLimit} {}

const BdhSettingsRow& BdhSettings::currentRow() const {
  for (const BdhSettingsRow& row : rows_by_network_) {
    if (row.network_type == network_type_) return row;
  }
  return default_row_;
}

}  // namespace openbdh
