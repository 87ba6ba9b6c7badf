// IMCoreConfig: the configuration record that the public layer hands to the
// core context at each sign-in (copied whole).
#pragma once

#include <cstdint>
#include <string>

namespace imcore {

struct IMCoreConfig {
  int32_t platform = 0;                 // platform code; the public layer sets 3
  uint32_t transport_app_id = 0;        // the transport's numeric application id
  int64_t server_time_diff = 0;         // seconds to add to the local clock
  std::string log_dir;                  // kept for the public layer
  std::string image_cache_dir;          // pictures of the big-data transfer
  bool log_print = false;               // kept for the public layer
};

}  // namespace imcore
