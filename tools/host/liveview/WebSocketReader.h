// WebSocketReader: the WebSocket protocol (RFC 6455) as the live view
// speaks it: the opening handshake's accept key, frames written (a
// server's unmasked, a client's masked), and a reader of a peer's byte
// stream into whole messages (fragments joined, control frames between
// them) that fails the connection on any breach of the protocol, with the
// close code the protocol names: a server's reader takes masked frames
// only, a client's unmasked only; reserved bits and opcodes, a control
// frame fragmented or over 125 bytes, a continuation with no message to
// continue, a new message inside one, a close frame of one byte or with a
// code no endpoint may send (1002; the codes registered since the RFC,
// 1012 to 1014, may be sent); a text message that is not UTF-8 or a
// close reason that is not (1007); a message longer than the reader's
// limit, refused from its frame's header before anything is kept of it
// (1009). No extension is offered, so none is read. Plain object, one
// stream each; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Opcodes.
inline constexpr uint8_t kWebSocketContinuation = 0x0;
inline constexpr uint8_t kWebSocketText = 0x1;
inline constexpr uint8_t kWebSocketBinary = 0x2;
inline constexpr uint8_t kWebSocketClose = 0x8;
inline constexpr uint8_t kWebSocketPing = 0x9;
inline constexpr uint8_t kWebSocketPong = 0xA;

// Close codes.
inline constexpr uint16_t kWebSocketNormalClosure = 1000;
inline constexpr uint16_t kWebSocketGoingAway = 1001;
inline constexpr uint16_t kWebSocketProtocolError = 1002;
inline constexpr uint16_t kWebSocketInvalidData = 1007;
inline constexpr uint16_t kWebSocketPolicyViolation = 1008;
inline constexpr uint16_t kWebSocketTooBig = 1009;
// The server cannot take the peer now (all its places are taken); the
// peer may try again later.
inline constexpr uint16_t kWebSocketTryAgainLater = 1013;

// The Sec-WebSocket-Accept value for a client's Sec-WebSocket-Key: the
// base64 SHA-1 of the key followed by the protocol's GUID.
std::string webSocketAccept(std::string_view key);
// Whether a Sec-WebSocket-Key is one: the base64 of 16 bytes.
bool isWebSocketKey(std::string_view key);

// One whole frame (FIN set) of `opcode` carrying `payload`; masked with
// `mask` (a client's frames), else unmasked (a server's).
std::string webSocketFrame(uint8_t opcode, std::string_view payload,
                           std::optional<uint32_t> mask = std::nullopt);
// The same with FIN as given (the first frame of a fragmented message and
// its continuations).
std::string webSocketFragment(uint8_t opcode, bool fin, std::string_view payload,
                              std::optional<uint32_t> mask = std::nullopt);
// A close frame with its code and reason.
std::string webSocketCloseFrame(uint16_t code, std::string_view reason = {},
                                std::optional<uint32_t> mask = std::nullopt);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isUtf8(std::string_view text);

class WebSocketReader {
 public:
  // Whose frames the reader takes: a server reads a client's (masked).
  enum class Side { Server, Client };
  struct Message {
    uint8_t opcode = 0;    // text, binary, close, ping or pong
    std::string payload;   // a close's reason without its code
    uint16_t closeCode = 0;  // a close's code; 1005 when it gave none
  };

  WebSocketReader(Side side, size_t maxMessageBytes);

  // Reads the next bytes of the stream: the messages they complete go to
  // `out` in order. False once the stream broke the protocol: failCode()
  // says how, and nothing more is read.
  bool feed(const uint8_t* data, size_t size, std::vector<Message>* out);
  bool feed(std::string_view bytes, std::vector<Message>* out) {
    return feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
  }
  bool failed() const { return failCode_ != 0; }
  uint16_t failCode() const { return failCode_; }
  // Bytes held of frames not yet whole.
  size_t buffered() const { return buffer_.size() - at_ + message_.size(); }

 private:
  // Reads one frame from the buffer; false when it is not whole yet or the
  // stream failed.
  bool readFrame(std::vector<Message>* out);
  bool fail(uint16_t code);

  Side side_;
  size_t max_;
  std::string buffer_;
  size_t at_ = 0;
  // The message being joined from fragments, and its opcode (0: none).
  std::string message_;
  uint8_t messageOpcode_ = 0;
  uint16_t failCode_ = 0;
};

}  // namespace host
