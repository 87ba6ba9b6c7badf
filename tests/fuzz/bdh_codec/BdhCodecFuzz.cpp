// Fuzz target: the transfer client's frame codec reading what a big-data
// server sends (TcpCodec::decode and decodePackage, and through them the
// six reply readers, with abstracts deciphered under the session key).
// The first input byte chooses where the stream is cut into two reads; the
// rest is the stream. Read whole or in two pieces, a stream must give the
// same answers, the same pending tail and the same verdict. The answers of
// the whole read then go to an upload of a 10000-byte file (the first byte
// also chooses the blocks each answer names): it hears at most one
// outcome, never more than 100 percent, and a success only with every
// download address.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/codec/TcpCodec.h"
#include "imkit/bdh/config/SessionKeys.h"
#include "imkit/bdh/layerFileTransaction/BdhUpTransaction.h"
#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace bdh_codec_fuzz {

constexpr char kSessionKey[] = "0123456789abcdef";

// A codec whose key copy is the session key: a download request encoded.
std::unique_ptr<openbdh::TcpCodec> keyedCodec(const openbdh::SessionKeys& keys) {
  auto codec = std::make_unique<openbdh::TcpCodec>(nullptr, &keys, nullptr);
  openbdh::BdhRequestArgs args;
  args.command = "IMBDH.PicDown";
  openbdh::DataDownRequest request(nullptr, std::move(args));
  std::vector<uint8_t> frame;
  FUZZ_CHECK(codec->encode(request, nullptr, 0, &frame) == 0);
  FUZZ_CHECK(codec->keyCopy() == kSessionKey);
  return codec;
}

struct Outcome {
  int32_t verdict = 0;
  std::vector<uint32_t> seqs;
  size_t pending = 0;
  std::vector<std::unique_ptr<openbdh::BdhResponse>> answers;
};

constexpr size_t kUploadSize = 10000;

// The file the upload sends, written once per process.
const std::string& uploadFile() {
  static const std::string* path = [] {
    auto* made = new std::string("/tmp/bdh_codec_fuzz_upload_" + std::to_string(getpid()));
    FILE* file = std::fopen(made->c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    const std::string bytes(kUploadSize, 'u');
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);
    return made;
  }();
  return *path;
}

class CountingCallback final : public openbdh::ITransCallback {
 public:
  void onError(int32_t, const std::string&) override { ++outcomes; }
  void onSuccess(openbdh::DownloadInfo* info) override {
    ++outcomes;
    FUZZ_CHECK(info != nullptr && !info->entries.empty());
    for (const openbdh::DownloadEntry& entry : info->entries) FUZZ_CHECK(!entry.url.empty());
  }
  void onProgress(uint32_t percent) override { FUZZ_CHECK(percent <= 100); }
  int outcomes = 0;
};

// Hands every answer to one upload, each naming blocks that `choice`
// picks (some of them past the file's three).
void upload(const std::vector<std::unique_ptr<openbdh::BdhResponse>>& answers, uint8_t choice) {
  static openbdh::BdhMgr* manager = new openbdh::BdhMgr();
  openbdh::TransactionWorker worker(manager);
  CountingCallback callback;
  openbdh::BdhUpTransaction transaction(&worker, worker.getRequestWorker(), 1, uploadFile(), 7,
                                        &callback, openbdh::kUpTypePicture, 0, 0, nullptr);
  FUZZ_CHECK(transaction.initTransaction() == 0);
  uint32_t step = choice;
  for (const auto& answer : answers) {
    openbdh::DataTransInfo info;
    info.transaction = &transaction;
    info.first_block = step & 3;
    info.last_block = info.first_block + ((step >> 2) & 7);
    step = step * 33 + 7;
    transaction.onResponse(*answer, &info);
    const int32_t progress = transaction.getProgress();
    FUZZ_CHECK(progress >= 0 && progress <= 100);
    FUZZ_CHECK(callback.outcomes <= 1);
    FUZZ_CHECK(callback.outcomes == 0 ||
               transaction.getState() == openbdh::kTransStateFinished);
  }
  transaction.cancel(true);
  FUZZ_CHECK(callback.outcomes == 1);
}

void collect(openbdh::TcpCodec& codec, size_t streamSize, Outcome* outcome) {
  for (const auto& answer : codec.responses()) {
    FUZZ_CHECK(answer != nullptr);
    FUZZ_CHECK(answer->pic_kind == openbdh::kPicKindUnknown ||
               (answer->pic_kind >= 1 && answer->pic_kind <= 4));
    FUZZ_CHECK(answer->body.size() + 10 <= streamSize);
    FUZZ_CHECK(answer->conn_id == 0);
    outcome->seqs.push_back(answer->seq);
  }
}

Outcome readIn(const openbdh::SessionKeys& keys, const uint8_t* stream, size_t size,
               size_t cut) {
  auto codec = keyedCodec(keys);
  Outcome outcome;
  const size_t pieces[2][2] = {{0, cut}, {cut, size}};
  for (const auto& piece : pieces) {
    const size_t length = piece[1] - piece[0];
    if (length == 0) continue;
    const int32_t rc = codec->decode(stream + piece[0], static_cast<uint32_t>(length));
    FUZZ_CHECK(rc == 0 || rc == openbdh::kCodecErrBrokenStream);
    if (rc != 0) {
      // Nothing of a broken read is handed on, nothing stays pending.
      FUZZ_CHECK(codec->responses().empty());
      FUZZ_CHECK(codec->pendingLength() == 0);
      outcome.verdict = rc;
      return outcome;
    }
    collect(*codec, size, &outcome);
    for (auto& answer : codec->responses()) outcome.answers.push_back(std::move(answer));
    codec->responses().clear();
  }
  outcome.pending = codec->pendingLength();
  FUZZ_CHECK(outcome.pending <= size);
  return outcome;
}

}  // namespace bdh_codec_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace bcf = bdh_codec_fuzz;
  static const bool quiet = (FuzzQuietProtobuf(), true);
  (void)quiet;
  static openbdh::SessionKeys* keys = [] {
    auto* made = new openbdh::SessionKeys();
    made->setSigAndKey("sig", bcf::kSessionKey);
    return made;
  }();
  if (size < 1) return 0;
  const uint8_t* stream = data + 1;
  const size_t length = size - 1;
  if (length == 0 || length > openbdh::kMaxPendingBytes) return 0;

  const bcf::Outcome whole = bcf::readIn(*keys, stream, length, length);
  const size_t cut = length * data[0] / 256;
  const bcf::Outcome split = bcf::readIn(*keys, stream, length, cut);
  FUZZ_CHECK(whole.verdict == split.verdict);
  if (whole.verdict == 0) {
    FUZZ_CHECK(whole.seqs == split.seqs);
    FUZZ_CHECK(whole.pending == split.pending);
    bcf::upload(whole.answers, data[0]);
  } else {
    // A broken read hands nothing on.
    FUZZ_CHECK(whole.seqs.empty());
  }

  // One frame from the front: its length or a verdict, and one answer for
  // a frame.
  auto codec = bcf::keyedCodec(*keys);
  const int32_t front = codec->decodePackage(stream, static_cast<uint32_t>(length));
  FUZZ_CHECK(front >= -13 && front <= static_cast<int32_t>(length));
  FUZZ_CHECK(codec->responses().size() == (front > 0 ? 1u : 0u));
  return 0;
}
