/*
 * Builds outgoing WebSocket frames and turns a peer's byte stream, cut at arbitrary points, back
 * into whole messages. The writing functions keep no state: a close frame is built as a plain
 * frame, which is a fragment with FIN set. On the reading side, feed() appends bytes to a buffer
 * and runs readFrame() until a frame is incomplete or the stream fails. Data fragments gather in
 * message_ while control frames go straight to the caller, so a ping can come out before the
 * message it interrupted. A failure is permanent for that reader.
 */
#include "tools/host/liveview/WebSocketReader.h"

#include "platform/Crypto.h"

namespace host {

namespace {
namespace websocketreader {
// The protocol's GUID, appended to the client's key.
constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr size_t kKeyBytes = 16;
// The largest length that fits the second header byte without the 126 or 127 escape.
constexpr size_t kControlPayloadMax = 125;
// The code a close frame stands for when it carries none.
constexpr uint16_t kNoStatus = 1005;

// Whether an endpoint may send the close code: the protocol's own (RFC
// 6455 7.4) and those registered since (1012 to 1014: a restart, try
// again later, a bad gateway).
bool sendableCloseCode(uint16_t code) {
  if (code >= 3000 && code <= 4999) return true;
  // 1004 to 1006 fall in the gap, so a peer that puts 1005 on the wire is refused, although the
  // reader itself reports 1005 for an empty close.
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014);
}

// Picks the shortest length form, high byte first. An unmasked payload of 300 bytes (0x012C) gives
// 126, 0x01, 0x2C after the first byte; with masking the 126 becomes 254.
void appendLength(std::string* out, uint8_t first, bool masked, size_t length) {
  out->push_back(static_cast<char>(first));
  const uint8_t maskBit = masked ? 0x80 : 0;
  if (length < 126) {
    out->push_back(static_cast<char>(maskBit | length));
  } else if (length <= 0xFFFF) {
    out->push_back(static_cast<char>(maskBit | 126));
    out->push_back(static_cast<char>(length >> 8));
    out->push_back(static_cast<char>(length & 0xFF));
  } else {
    out->push_back(static_cast<char>(maskBit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) {
      // Widened first because shifting a 32-bit size_t by 56 would be undefined.
      out->push_back(static_cast<char>((static_cast<uint64_t>(length) >> shift) & 0xFF));
    }
  }
}
}  // namespace websocketreader
}  // namespace

std::string webSocketAccept(std::string_view key) {
  std::string joined(key);
  joined += websocketreader::kAcceptGuid;
  const auto digest = plat::Crypto::sha1(joined);
  return plat::Crypto::base64(plat::ByteView(digest.data(), digest.size()));
}

bool isWebSocketKey(std::string_view key) {
  // Sixteen bytes encode to exactly 24 characters, padding included, so both sizes are checked
  // along with the decoding.
  const auto bytes = plat::Crypto::base64Decode(key);
  // Decoding passes line breaks over; a key has none.
  return bytes && bytes->size() == websocketreader::kKeyBytes && key.size() == 24 &&
         key.find_first_of("\r\n") == std::string_view::npos;
}

std::string webSocketFragment(uint8_t opcode, bool fin, std::string_view payload, std::optional<uint32_t> mask) {
  std::string out;
  // 14 is the largest header: 2 bytes, 8 of extended length and 4 of mask key.
  out.reserve(payload.size() + 14);
  websocketreader::appendLength(&out, static_cast<uint8_t>((fin ? 0x80 : 0) | (opcode & 0x0F)), mask.has_value(),
                                payload.size());
  if (!mask) {
    out.append(payload);
    return out;
  }
  // The key goes out high byte first, and payload byte i is XORed with key byte i % 4. The reader
  // undoes this by applying the same XOR.
  const uint8_t key[4] = {static_cast<uint8_t>(*mask >> 24), static_cast<uint8_t>(*mask >> 16),
                          static_cast<uint8_t>(*mask >> 8), static_cast<uint8_t>(*mask)};
  out.append(reinterpret_cast<const char*>(key), 4);
  for (size_t i = 0; i < payload.size(); ++i) {
    out.push_back(static_cast<char>(static_cast<uint8_t>(payload[i]) ^ key[i % 4]));
  }
  return out;
}

std::string webSocketFrame(uint8_t opcode, std::string_view payload, std::optional<uint32_t> mask) {
  return webSocketFragment(opcode, true, payload, mask);
}

std::string webSocketCloseFrame(uint16_t code, std::string_view reason, std::optional<uint32_t> mask) {
  std::string payload;
  payload.push_back(static_cast<char>(code >> 8));
  payload.push_back(static_cast<char>(code & 0xFF));
  // The code takes two of the 125 bytes, so a reason is cut after 123.
  payload.append(reason.substr(0, websocketreader::kControlPayloadMax - 2));
  return webSocketFrame(kWebSocketClose, payload, mask);
}

bool isUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      code = c & 0x1F;
      least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      code = c & 0x0F;
      least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      code = c & 0x07;
      least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid, which also keeps the loop below within
    // bounds.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // `least` catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte sequence
    // must reach.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

WebSocketReader::WebSocketReader(Side side, size_t maxMessageBytes) : side_(side), max_(maxMessageBytes) {}

// Always returns false so that readFrame() can fail and stop in one statement. Clearing the buffer
// invalidates pointers into it, so callers return at once.
bool WebSocketReader::fail(uint16_t code) {
  failCode_ = code;
  buffer_.clear();
  message_.clear();
  at_ = 0;
  return false;
}

// Messages completed before a bad frame stay in `out` even when this returns false.
bool WebSocketReader::feed(const uint8_t* data, size_t size, std::vector<Message>* out) {
  if (failed()) return false;
  buffer_.append(reinterpret_cast<const char*>(data), size);
  while (readFrame(out)) {
  }
  if (failed()) return false;
  // What was read goes once it is most of the buffer.
  if (at_ > 0 && at_ * 2 >= buffer_.size()) {
    // Waiting until at least half is consumed means the bytes moved down never outnumber those
    // removed, so many small frames don't each cost a full copy.
    buffer_.erase(0, at_);
    at_ = 0;
  }
  return true;
}

bool WebSocketReader::readFrame(std::vector<Message>* out) {
  const size_t have = buffer_.size() - at_;
  // An incomplete frame leaves at_ where it was, so its header is parsed again from the start on
  // the next feed().
  if (have < 2) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data() + at_);
  const bool fin = (p[0] & 0x80) != 0;
  const uint8_t opcode = p[0] & 0x0F;
  const bool masked = (p[1] & 0x80) != 0;
  // No extension was agreed, so no reserved bit may be set.
  if ((p[0] & 0x70) != 0) return fail(kWebSocketProtocolError);
  if (masked != (side_ == Side::Server)) return fail(kWebSocketProtocolError);
  const bool control = (opcode & 0x08) != 0;
  if (control) {
    if (opcode != kWebSocketClose && opcode != kWebSocketPing && opcode != kWebSocketPong) {
      return fail(kWebSocketProtocolError);
    }
    if (!fin) return fail(kWebSocketProtocolError);
  } else if (opcode == kWebSocketContinuation) {
    // Zero can mark "no open message" because it is the continuation opcode, which never starts
    // one. Control frames leave messageOpcode_ alone and may therefore come between fragments.
    if (messageOpcode_ == 0) return fail(kWebSocketProtocolError);
  } else if (opcode == kWebSocketText || opcode == kWebSocketBinary) {
    if (messageOpcode_ != 0) return fail(kWebSocketProtocolError);
  } else {
    return fail(kWebSocketProtocolError);
  }
  size_t header = 2;
  uint64_t length = p[1] & 0x7F;
  if (length == 126) {
    if (have < 4) return false;
    length = (static_cast<uint64_t>(p[2]) << 8) | p[3];
    header = 4;
  } else if (length == 127) {
    if (have < 10) return false;
    length = 0;
    for (int i = 0; i < 8; ++i) length = (length << 8) | p[2 + i];
    // The most significant bit must be 0.
    if (length >> 63) return fail(kWebSocketProtocolError);
    header = 10;
  }
  if (control && length > websocketreader::kControlPayloadMax) return fail(kWebSocketProtocolError);
  // Refused from the header: nothing of a message over the limit is kept.
  if (!control && length > max_ - std::min(max_, message_.size())) return fail(kWebSocketTooBig);
  if (masked) header += 4;
  // Subtracting avoids the wraparound that header + length could have. By now length is within the
  // control or message limit: with max_ at 100 and 60 bytes joined, a fragment of 41 has already
  // been refused. That bound also lets length be cast to size_t.
  if (have < header || have - header < length) return false;
  const uint8_t* key = masked ? p + header - 4 : nullptr;
  std::string payload(reinterpret_cast<const char*>(p + header), static_cast<size_t>(length));
  if (key) {
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ key[i % 4]);
  }
  // The payload is already a copy, so the frame counts as consumed before its content is judged.
  at_ += header + static_cast<size_t>(length);

  if (control) {
    Message m;
    m.opcode = opcode;
    if (opcode == kWebSocketClose) {
      if (payload.size() == 1) return fail(kWebSocketProtocolError);
      m.closeCode = websocketreader::kNoStatus;
      if (payload.size() >= 2) {
        // High byte first: 0x03 0xE8 is 1000. The casts to unsigned stop a negative char from
        // spoiling the result.
        m.closeCode = static_cast<uint16_t>((static_cast<uint8_t>(payload[0]) << 8) | static_cast<uint8_t>(payload[1]));
        if (!websocketreader::sendableCloseCode(m.closeCode)) return fail(kWebSocketProtocolError);
        payload.erase(0, 2);
        if (!isUtf8(payload)) return fail(kWebSocketInvalidData);
      }
    }
    m.payload = std::move(payload);
    out->push_back(std::move(m));
    return true;
  }
  // Continuations keep the first fragment's opcode, which becomes the type of the whole message.
  if (opcode != kWebSocketContinuation) messageOpcode_ = opcode;
  message_ += payload;
  if (!fin) return true;
  Message m;
  m.opcode = messageOpcode_;
  m.payload = std::move(message_);
  // A moved-from string has unspecified content, and the next message is appended to this one.
  message_.clear();
  messageOpcode_ = 0;
  // Checked only on the joined text, since a character may be split across two fragments.
  if (m.opcode == kWebSocketText && !isUtf8(m.payload)) return fail(kWebSocketInvalidData);
  out->push_back(std::move(m));
  return true;
}

}  // namespace host
