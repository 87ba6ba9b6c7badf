// Fuzz target: the big-data server's reading of an uploaded picture's size
// from its header, a JPEG's or a PNG's, on a server that has no sockets.
// The bytes are stored as they came; a size is read whole or not at all,
// and the same for a snapshot as for a picture; other kinds get none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/WorkQueue.h"
#include "testnet/bdhserver/BdhServerImpl.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (FuzzQuietConsole(), true);
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  testnet::BdhServer::Impl server;
  testnet::BdhUpload upload;
  upload.tinyid = "10001";
  upload.sessionId = 1;
  uint32_t width = 7;
  uint32_t height = 7;
  const std::string uuid = server.storeFile(testnet::BdhFileKind::Picture, upload, input, &width, &height);
  FUZZ_CHECK((width == 0) == (height == 0));
  const auto stored = server.stored.find(uuid);
  FUZZ_CHECK(stored != server.stored.end());
  FUZZ_CHECK(stored->second.bytes == input);
  FUZZ_CHECK(stored->second.width == width && stored->second.height == height);

  uint32_t snapshotWidth = 0;
  uint32_t snapshotHeight = 0;
  server.storeFile(testnet::BdhFileKind::Snapshot, upload, input, &snapshotWidth, &snapshotHeight);
  FUZZ_CHECK(snapshotWidth == width && snapshotHeight == height);

  uint32_t fileWidth = 7;
  uint32_t fileHeight = 7;
  server.storeFile(testnet::BdhFileKind::File, upload, input, &fileWidth, &fileHeight);
  FUZZ_CHECK(fileWidth == 0 && fileHeight == 0);
  return 0;
}
