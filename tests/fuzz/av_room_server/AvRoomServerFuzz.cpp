// Fuzz target: the AV room server's reading of client bytes, on a server
// that has no sockets: the input cut as the TCP channel cuts it (every frame
// the cut hands out lies inside the input and has the length its head
// says), each frame read and handled as a frame of an admitted member's
// UDP client, by a server that pushes reliable UDP at once and by one
// that does on loss (reading the hellos' reports and turning data into
// stream frames), the whole input as an OC datagram and as an
// application command packet, whose reply must carry the request's
// sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testnet/avserver/AvServerImpl.h"
#include "testnet/avserver/AvWire.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace {

// Members 10001 and 10002 in room 42 (room word 0x01020304), as the seeds
// address them; the seeds carry no key, so the empty key is the one each
// member was given. Under the on-loss policy 10003 has switched to
// reliable-UDP data while the others listen plainly, so data is relayed
// both ways, and hellos carry the reports the policy reads.
void feed(testnet::AvReliableUdp mode, const std::string& input) {
  testnet::AvServer::Impl server;
  server.secret = "fuzz-secret";
  server.options.resendHistory = 16;
  server.options.reliableUdp = mode;
  testnet::AvRoom& room = server.rooms[42];
  room.roomWord = 0x01020304;
  for (const uint64_t uin : {uint64_t{10001}, uint64_t{10002}, uint64_t{10003}}) {
    room.members[uin].peerId = uin - 10000;
    room.members[uin].keys.insert("");
  }
  room.members[10003].dataIn = mode == testnet::AvReliableUdp::OnLoss;

  std::string_view rest(input);
  while (rest.size() >= testnet::avwire::kFrameHeadMin) {
    const uint64_t length = testnet::avwire::frameLength(rest);
    if (length < testnet::avwire::kFrameHeadMin + 1 || length > rest.size()) break;
    const std::string frame(rest.substr(0, static_cast<size_t>(length)));
    FUZZ_CHECK(testnet::avwire::frameLength(frame) == frame.size());
    // Reliable-UDP data becomes a stream frame of the same sequence and
    // payload, never longer than the data.
    if (const auto plain = testnet::avframe::streamFromData(frame)) {
      testnet::AvHead data, stream;
      FUZZ_CHECK(testnet::avframe::readHead(*plain, stream) && testnet::avframe::readHead(frame, data));
      FUZZ_CHECK(stream.subCmd == testnet::kAvStreamDown && stream.seq == data.seq && stream.uin == data.uin);
      FUZZ_CHECK(plain->size() <= frame.size() && plain->substr(29, plain->size() - 30) == data.body);
    }
    server.onFrame(1, testnet::AvLink::Udp, frame);
    rest.remove_prefix(static_cast<size_t>(length));
  }
  server.onFrame(2, testnet::AvLink::Udp, input);
  server.onOc(9, input);
  FUZZ_CHECK(server.rooms[42].history.size() <= 16);
  size_t copies = 0;
  for (const auto& [key, n] : server.rooms[42].historyCopies) copies += n;
  FUZZ_CHECK(copies == server.rooms[42].history.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (FuzzQuietConsole(), true);
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);

  // Room requests and accepts also make the reliable-UDP push.
  feed(testnet::AvReliableUdp::Always, input);
  feed(testnet::AvReliableUdp::OnLoss, input);
  // The report readers on any bytes.
  (void)testnet::avframe::helloReport(input);
  (void)testnet::avframe::pbHelloReport(input);

  testnet::AvServer app;
  const std::string reply = app.appCommand(input);
  FUZZ_CHECK(reply.size() >= 18);
  if (size >= 6) FUZZ_CHECK(reply.substr(4, 2) == input.substr(4, 2));
  return 0;
}
