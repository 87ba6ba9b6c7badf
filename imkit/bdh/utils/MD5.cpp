#include "imkit/bdh/utils/MD5.h"

#include <mbedtls/md5.h>
#include <mbedtls/version.h>

#include <cstdint>

#include "platform/Crypto.h"
#include "platform/Text.h"

namespace openbdh {

namespace md5_steps {
#if MBEDTLS_VERSION_MAJOR >= 3
inline void starts(mbedtls_md5_context* c) { mbedtls_md5_starts(c); }
inline void update(mbedtls_md5_context* c, const unsigned char* in, size_t n) {
  mbedtls_md5_update(c, in, n);
}
inline void finish(mbedtls_md5_context* c, unsigned char* out) { mbedtls_md5_finish(c, out); }
#else
inline void starts(mbedtls_md5_context* c) { mbedtls_md5_starts_ret(c); }
inline void update(mbedtls_md5_context* c, const unsigned char* in, size_t n) {
  mbedtls_md5_update_ret(c, in, n);
}
inline void finish(mbedtls_md5_context* c, unsigned char* out) { mbedtls_md5_finish_ret(c, out); }
#endif
}  // namespace md5_steps

struct MD5::Context {
  Context() { mbedtls_md5_init(&md5); }
  ~Context() { mbedtls_md5_free(&md5); }
  mbedtls_md5_context md5;
};

MD5::MD5() : context_(std::make_unique<Context>()) { md5_steps::starts(&context_->md5); }

MD5::~MD5() = default;

void MD5::init() {
  digest_.clear();
  md5_steps::starts(&context_->md5);
}

void MD5::update(const void* bytes, size_t length) {
  if (length == 0) return;
  md5_steps::update(&context_->md5, static_cast<const unsigned char*>(bytes), length);
}

void MD5::final() {
  unsigned char out[plat::Crypto::kMd5Length];
  md5_steps::finish(&context_->md5, out);
  digest_.assign(reinterpret_cast<const char*>(out), sizeof out);
}

std::string MD5::toHexUpper(const std::string& bytes) {
  return plat::text::uppercaseAscii(plat::Crypto::hex(bytes));
}

}  // namespace openbdh
