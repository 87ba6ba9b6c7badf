// Fuzz target: what the login kit reads of a transfer: the reply envelope
// (and the request envelope, which the loopback access point reads), the
// body opened under a fixed 16-byte key, the OIDB frame of a reply with its
// head and each command body the kit reads (and each request body the
// access point reads), and the command lookups of
// request frames. An envelope that decodes must encode back to its bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "imkit/NalvoSDKForIOS/Nalvo64_TranEnvelope.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0x483.pb.h"
#include "oidb/cmd0x601.pb.h"
#include "oidb/cmd0x602.pb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (FuzzQuietProtobuf(), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string key = "0123456789abcdef";

  if (const auto reply = Nalvo64_TranReplyEnvelope::decode(bytes)) {
    FUZZ_CHECK(reply->encode() == bytes);
    reply->record(Nalvo64_TranReplyEnvelope::kSigRecordTag);
    if (!reply->cipheredBody.empty()) Nalvo64_TranOpen(reply->cipheredBody, key);
  }
  if (const auto request = Nalvo64_TranRequestEnvelope::decode(bytes)) {
    FUZZ_CHECK(request->encode() == bytes);
  }
  Nalvo64_TranOpen(bytes, key);

  if (const auto parts = SGNSplitOidb(bytes)) {
    FUZZ_CHECK(parts->head.size() + parts->body.size() + 10 == bytes.size());
  }
  corvane::im::oidb::OIDBHead head;
  corvane::im::oidb::cmd0xa0b::RspBody exchange;
  corvane::im::oidb::cmd0x601::RspBody bind;
  corvane::im::oidb::cmd0x602::RspBody query;
  corvane::im::oidb::cmd0x483::RspBody token;
  SGNUnpackOidb(bytes, &head, &exchange);
  SGNUnpackOidb(bytes, &head, &bind);
  SGNUnpackOidb(bytes, &head, &query);
  SGNUnpackOidb(bytes, &head, &token);
  // The requests the access point reads.
  corvane::im::oidb::cmd0xa0b::ReqBody signIn;
  corvane::im::oidb::cmd0x601::ReqBody bindRequest;
  corvane::im::oidb::cmd0x602::ReqBody queryRequest;
  corvane::im::oidb::cmd0x483::ReqBody tokenRequest;
  SGNUnpackOidb(bytes, &head, &signIn);
  SGNUnpackOidb(bytes, &head, &bindRequest);
  SGNUnpackOidb(bytes, &head, &queryRequest);
  SGNUnpackOidb(bytes, &head, &tokenRequest);

  Nalvo64_OidbFrameCommand(bytes);
  Nalvo64_RegisterFrameCommand(bytes);
  return 0;
}
