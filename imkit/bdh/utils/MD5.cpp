/*
 * Feeds the platform's MD5 stream step by step and keeps the finished digest as a string, so that
 * getDigest can be called repeatedly without touching the stream.
 */
#include "imkit/bdh/utils/MD5.h"

#include "platform/Crypto.h"
#include "platform/Text.h"

namespace openbdh {

struct MD5::Context {
  plat::Md5Stream stream;
};

MD5::MD5() : context_(std::make_unique<Context>()) {}

// Defined here because unique_ptr can delete Context only where its type is complete.
MD5::~MD5() = default;

void MD5::init() {
  digest_.clear();
  context_->stream.restart();
}

void MD5::update(const void* bytes, size_t length) {
  if (length == 0) return;
  context_->stream.update(plat::ByteView(bytes, length));
}

void MD5::final() {
  const auto out = context_->stream.finish();
  digest_.assign(reinterpret_cast<const char*>(out.data()), out.size());
}

std::string MD5::toHexUpper(const std::string& bytes) {
  return plat::text::uppercaseAscii(plat::Crypto::hex(bytes));
}

}  // namespace openbdh
