// Fuzz target: what a live view's page sends the host, as its viewer's
// thread reads it: the WebSocket stream (in pieces whose size the input's
// first byte sets) through a server's reader, then each message as the
// live view takes it: a text as a page's event, a microphone's samples, a
// camera's JPEG picture. Every message keeps the protocol's bounds and
// frames again to itself; the stream read whole gives the same messages
// and the same failure as in pieces; a failed reader reads nothing more;
// an event's points are finite and its text within its bound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/host/liveview/LiveViewEvent.h"
#include "tools/host/liveview/LiveViewMedia.h"
#include "tools/host/liveview/WebSocketReader.h"

namespace {
constexpr size_t kLimit = 64 * 1024;

bool sendable(uint16_t code) {
  return code == 1005 || (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) ||
         (code >= 3000 && code <= 4999);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) + 1;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  host::WebSocketReader reader(host::WebSocketReader::Side::Server, kLimit);
  std::vector<host::WebSocketReader::Message> messages;
  bool ok = true;
  for (size_t at = 0; at < bytes.size() && ok; at += piece) {
    ok = reader.feed(std::string_view(bytes).substr(at, piece), &messages);
    FUZZ_CHECK(ok == !reader.failed());
  }
  if (!ok) {
    FUZZ_CHECK(reader.buffered() == 0);
    std::vector<host::WebSocketReader::Message> none;
    FUZZ_CHECK(!reader.feed(host::webSocketFrame(host::kWebSocketText, "x", 1), &none) && none.empty());
  }
  // Whole, the same.
  host::WebSocketReader whole(host::WebSocketReader::Side::Server, kLimit);
  std::vector<host::WebSocketReader::Message> again;
  FUZZ_CHECK(whole.feed(bytes, &again) == ok);
  FUZZ_CHECK(whole.failCode() == reader.failCode());
  FUZZ_CHECK(again.size() == messages.size());

  host::LiveViewMicrophone microphone;
  host::LiveViewCamera camera;
  for (size_t i = 0; i < messages.size(); ++i) {
    const auto& m = messages[i];
    FUZZ_CHECK(m.opcode == again[i].opcode && m.payload == again[i].payload && m.closeCode == again[i].closeCode);
    const bool control = m.opcode >= host::kWebSocketClose;
    FUZZ_CHECK(control ? m.payload.size() <= 125 : m.payload.size() <= kLimit);
    if (m.opcode == host::kWebSocketText) FUZZ_CHECK(host::isUtf8(m.payload));
    if (m.opcode == host::kWebSocketClose) FUZZ_CHECK(sendable(m.closeCode) && host::isUtf8(m.payload));
    // Framed again, masked, a fresh reader gives it back.
    if (m.opcode != host::kWebSocketClose) {
      host::WebSocketReader back(host::WebSocketReader::Side::Server, kLimit);
      std::vector<host::WebSocketReader::Message> one;
      FUZZ_CHECK(back.feed(host::webSocketFrame(m.opcode, m.payload, 0x5a5a1234u), &one));
      FUZZ_CHECK(one.size() == 1 && one[0].opcode == m.opcode && one[0].payload == m.payload);
    }
    if (m.opcode == host::kWebSocketText) {
      if (const auto event = host::parseLiveViewEvent(m.payload)) {
        FUZZ_CHECK(std::isfinite(event->at.x) && std::isfinite(event->at.y));
        FUZZ_CHECK(std::isfinite(event->delta.x) && std::isfinite(event->delta.y));
        if (event->kind == host::LiveViewEvent::Kind::Text) {
          FUZZ_CHECK(!event->text.empty() && event->text.size() <= host::kLiveViewTextMax);
        }
      }
    } else if (m.opcode == host::kWebSocketBinary && !m.payload.empty()) {
      if (m.payload[0] == 'M' && m.payload.size() >= 5) {
        const uint32_t rate = (uint32_t(uint8_t(m.payload[1])) << 24) | (uint32_t(uint8_t(m.payload[2])) << 16) |
                              (uint32_t(uint8_t(m.payload[3])) << 8) | uint8_t(m.payload[4]);
        std::vector<int16_t> samples((m.payload.size() - 5) / 2);
        for (size_t k = 0; k < samples.size(); ++k) {
          samples[k] = int16_t(uint16_t(uint8_t(m.payload[5 + 2 * k])) | uint16_t(uint8_t(m.payload[6 + 2 * k])) << 8);
        }
        const bool heard = microphone.hear(samples.data(), samples.size(), static_cast<int>(rate));
        FUZZ_CHECK(heard == (rate >= 8000 && rate <= 96000));
        FUZZ_CHECK(microphone.waitingSeconds() <= host::LiveViewMicrophone::kKeptSeconds + 1e-9);
        std::vector<float> out(2 * 160);
        microphone.read(out.data(), 160, 16000, 2);
        for (const float v : out) FUZZ_CHECK(v >= -1.0f && v <= 1.0f);
      } else if (m.payload[0] == 'C') {
        if (camera.take(m.payload.substr(1), 64, 48)) {
          std::vector<uint8_t> luma(64 * 48), chroma(64 * 24);
          FUZZ_CHECK(camera.fill(luma.data(), 64, chroma.data(), 64, 64, 48));
        }
      }
    }
  }
  return 0;
}
