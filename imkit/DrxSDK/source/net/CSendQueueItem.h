// CSendQueueItem: one request in the packet module's send queue or reply
// queue: the owned request record, the identifier of the write that
// carried its frame and the time that frame was built.
#pragma once

#include <cstdint>
#include <memory>

#include "imkit/DrxSDK/source/base/CNetworkRequestSO.h"

class CSendQueueItem {
 public:
  explicit CSendQueueItem(std::unique_ptr<CNetworkRequestSO> request)
      : request_(std::move(request)) {}

  CNetworkRequestSO* request() const { return request_.get(); }
  // Hands the request on; the item then holds none.
  std::unique_ptr<CNetworkRequestSO> TakeRequest() { return std::move(request_); }

  int32_t sendId = 0;
  int64_t sendTimeMs = 0;

 private:
  std::unique_ptr<CNetworkRequestSO> request_;
};
