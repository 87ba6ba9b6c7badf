// BdhFrameCutter: cuts the byte stream of one transfer connection into
// frames. A frame is "(" (0x28), the head length H and the body length B as
// big-endian 32-bit numbers, H head bytes, B body bytes and ")" (0x29):
// H + B + 10 bytes. The cutter never holds more than 1,048,576 unconsumed
// bytes, so a frame longer than that breaks the stream as soon as its
// lengths have arrived, before its bytes do. A broken stream stays broken:
// the connection that owns the cutter is to be closed. Pure; owned by one
// connection of the big-data server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testnet {

class BdhFrameCutter {
 public:
  static constexpr size_t kMaxPending = 1048576;
  static constexpr size_t kMinFrame = 10;  // empty head and body
  static constexpr char kStart = '(';
  static constexpr char kEnd = ')';

  enum class Error {
    None,
    FirstByte,  // a frame does not start with "("
    LastByte,   // a frame does not end with ")"
    TooLong,    // H + B + 10 exceeds kMaxPending
  };

  struct Frame {
    std::string head;
    std::string body;
  };

  // Takes `bytes` and appends every frame they complete to `frames`, in
  // order. False when the stream breaks (the frames before the break are
  // still handed out); every later call then answers false at once.
  bool append(std::string_view bytes, std::vector<Frame>* frames);

  Error error() const { return error_; }
  // Bytes of the incomplete frame held for the next call.
  size_t pending() const { return pending_.size(); }

  // The frame's bytes: "(", H, B, head, body, ")".
  static std::string frame(std::string_view head, std::string_view body);
  static const char* describe(Error error);

 private:
  std::string pending_;
  Error error_ = Error::None;
};

}  // namespace testnet
