// Fuzz target: the loopback access point's reading of what a client sends
// over TCP: the stream cut into frames (in two pieces, split where the
// first byte says), each frame decoded as a request (outer frame, decryption
// by its type under the default key or a ticket's session key, content
// head), and every decoded request answered, so the reply's writer sees
// whatever the request carried.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imkit/DrxSDK/source/net/DRXFrameReader.h"
#include "testnet/imserver/SsoServerCodec.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const testnet::SsoServerCodec codec(
      "fedcba9876543210", [](const std::string& ticket, const std::string&) {
        // Any non-empty ticket has a session key, so the session form is
        // reached as often as the others.
        return ticket.empty() ? std::nullopt : std::optional<std::string>("0123456789abcdef");
      });
  static const bool quiet = (FuzzQuietProtobuf(), FuzzQuietDrxLog(), true);
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  DRXFrameReader reader;
  std::vector<std::string> frames;
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  if (reader.Append(bytes.substr(0, cut), &frames)) reader.Append(bytes.substr(cut), &frames);
  frames.emplace_back(bytes);
  for (const std::string& frame : frames) {
    testnet::SsoRequestRecord record;
    testnet::SsoSeal seal;
    std::string why;
    if (!codec.decodeRequest(frame, &record, &seal, &why)) {
      FUZZ_CHECK(!why.empty());
      continue;
    }
    testnet::SsoReply reply;
    reply.data = record.body;
    reply.cookie = record.cookie;
    reply.compress = (record.sequence & 1) != 0;
    const std::string answer = codec.encodeResponse(seal, record.sequence, record.command, reply);
    FUZZ_CHECK(answer.size() >= 4);
  }
  return 0;
}
