// RequestEncoder: what a request needs of the frame codec to become the
// bytes of one frame: its head from the request's fields and the body
// given. The connection's codec implements it.
#pragma once

#include <cstdint>
#include <vector>

namespace openbdh {

class BdhRequest;

class RequestEncoder {
 public:
  virtual ~RequestEncoder() = default;
  // Writes the whole frame into `frame` (replacing what was there); 0 or a
  // negative code.
  virtual int32_t encode(BdhRequest& request, const uint8_t* body, uint32_t bodyLength,
                         std::vector<uint8_t>* frame) = 0;
};

}  // namespace openbdh
