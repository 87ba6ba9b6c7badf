// Fuzz target: the big-data server's reading of a transfer connection: the
// stream cut into frames (in two pieces, split where the first byte says)
// and every frame's request head read and answered as the server answers
// it, upload sessions and stored files included, on a server that has no
// sockets. What the cutter hands out must be the stream itself, frame by
// frame, and every answer must name the request's command and sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "open_bdh.pb.h"
#include "platform/WorkQueue.h"
#include "testnet/bdhserver/BdhServerImpl.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (FuzzQuietProtobuf(), FuzzQuietConsole(), true);
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // A fresh server per input, with the keys of the server's tests, so an
  // input means the same thing whenever it runs.
  testnet::BdhServer::Impl server;
  server.options.maxFileSize = 1u << 20;
  server.options.maxStoredBytes = 4u << 20;
  server.transferSig = "transfer-signature-0001";
  server.sessionKey = "0123456789abcdef";
  server.downloadKey = std::string("\x01\xab\x7f\x00\xfe\x10", 6);
  server.downloadKeyHex = "01AB7F00FE10";

  testnet::BdhFrameCutter cutter;
  std::vector<testnet::BdhFrameCutter::Frame> frames;
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  bool ok = cutter.append(bytes.substr(0, cut), &frames);
  if (ok) {
    ok = cutter.append(bytes.substr(cut), &frames);
  } else {
    FUZZ_CHECK(!cutter.append(bytes.substr(cut), &frames));
  }
  FUZZ_CHECK(cutter.pending() <= testnet::BdhFrameCutter::kMaxPending);
  FUZZ_CHECK(ok == (cutter.error() == testnet::BdhFrameCutter::Error::None));

  std::string again;
  for (const auto& frame : frames) again += testnet::BdhFrameCutter::frame(frame.head, frame.body);
  FUZZ_CHECK(again.size() <= size && bytes.substr(0, again.size()) == again);
  if (ok) FUZZ_CHECK(again.size() + cutter.pending() == size);

  for (const auto& frame : frames) {
    testnet::BdhRequestRecord record;
    corvane::im::BdhRspHead reply;
    std::string why;
    if (!server.answerFrame(frame, 1, &record, &reply, &why)) {
      FUZZ_CHECK(!why.empty());
      break;  // the server closes the connection here
    }
    FUZZ_CHECK(reply.has_comm_head());
    FUZZ_CHECK(reply.comm_head().command() == record.command);
    corvane::im::BdhRspHead back;
    FUZZ_CHECK(back.ParseFromString(reply.SerializeAsString()));
    FUZZ_CHECK(back.comm_head().seq() == reply.comm_head().seq());
  }
  FUZZ_CHECK(server.uploadingBytes <= server.options.maxStoredBytes);
  return 0;
}
