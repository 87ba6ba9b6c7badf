// Fuzz target: the transport's reading of what an access point sends over
// TCP. The bytes are cut into frames by the stream reader (in two pieces,
// split where the first byte says), every frame goes through the packet
// module's response reading (outer frame, decryption by its type under the
// server set's default key, content head, inflation), and the bytes are read
// directly as an outer frame and as a response content as well, so that the
// content's head is reached without a cipher in the way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imkit/DrxSDK/source/net/CResponseBase.h"
#include "imkit/DrxSDK/source/net/CResponseContent.h"
#include "imkit/DrxSDK/source/net/DRXFrameReader.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One module for the whole run, as the transport has; never destroyed.
  static DRXPacketModule* const module = [] {
    FuzzQuietDrxLog();
    FuzzQuietProtobuf();
    return new DRXPacketModule();
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  DRXFrameReader reader;
  std::vector<std::string> frames;
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  if (reader.Append(bytes.substr(0, cut), &frames)) reader.Append(bytes.substr(cut), &frames);
  for (const std::string& frame : frames) {
    FUZZ_CHECK(frame.size() >= 4 && frame.size() <= 2048000);
    module->CanParseRespPacket(reinterpret_cast<const uint8_t*>(frame.data()),
                               int32_t(frame.size()));
  }

  CResponseBase base;
  if (base.Parse(bytes)) {
    // The outer frame has no optional field: what parses writes back whole.
    FUZZ_CHECK(base.Serialize() == bytes);
  }

  CResponseContent content;
  if (content.Parse(bytes)) {
    FUZZ_CHECK(content.data().size() <= CResponseContent::kMaxInflatedSize);
    CResponseContent back;
    FUZZ_CHECK(back.Parse(content.Serialize()));
    FUZZ_CHECK(back.seq() == content.seq() && back.retCode() == content.retCode());
    FUZZ_CHECK(back.errMsg() == content.errMsg() && back.cmd() == content.cmd());
    FUZZ_CHECK(back.cookie() == content.cookie() && back.data() == content.data());
  }
  return 0;
}
