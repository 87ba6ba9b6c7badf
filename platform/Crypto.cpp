/*
 * Gives one-shot digests, HMAC, base64 and single DES on top of mbed TLS, and random bytes on top
 * of the kernel. Inputs come as borrowed byte views and results leave in buffers the caller owns,
 * so the static calls share no state. The hexadecimal digests go through one common hex writer and
 * UUID texts through the random source. Md5Stream keeps a library context alive between calls and
 * rebuilds it when it is gone.
 */
#include "platform/Crypto.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

#include <mbedtls/des.h>
#include <mbedtls/md5.h>
#include <mbedtls/base64.h>
#include <mbedtls/md.h>
#include <mbedtls/sha1.h>
#include <mbedtls/version.h>

namespace plat {
namespace {

#if MBEDTLS_VERSION_MAJOR >= 3
// mbed TLS 3 dropped the _ret suffix that version 2 put on these names; the adapters give the rest
// of the code one spelling for both.
int sha1Digest(const uint8_t* in, size_t n, uint8_t* out) { return mbedtls_sha1(in, n, out); }
int md5Digest(const uint8_t* in, size_t n, uint8_t* out) { return mbedtls_md5(in, n, out); }
void md5Starts(mbedtls_md5_context* c) { mbedtls_md5_starts(c); }
void md5Update(mbedtls_md5_context* c, const uint8_t* in, size_t n) { mbedtls_md5_update(c, in, n); }
void md5Finish(mbedtls_md5_context* c, uint8_t* out) { mbedtls_md5_finish(c, out); }
#else
int sha1Digest(const uint8_t* in, size_t n, uint8_t* out) { return mbedtls_sha1_ret(in, n, out); }
int md5Digest(const uint8_t* in, size_t n, uint8_t* out) { return mbedtls_md5_ret(in, n, out); }
void md5Starts(mbedtls_md5_context* c) { mbedtls_md5_starts_ret(c); }
void md5Update(mbedtls_md5_context* c, const uint8_t* in, size_t n) {
  mbedtls_md5_update_ret(c, in, n);
}
void md5Finish(mbedtls_md5_context* c, uint8_t* out) { mbedtls_md5_finish_ret(c, out); }
#endif

// One DES context for one call, wiped afterwards so no key schedule stays
// in memory.
class DesContext {
 public:
  DesContext() { mbedtls_des_init(&ctx_); }
  // As a destructor this also covers the early returns of a call that fails halfway.
  ~DesContext() { mbedtls_des_free(&ctx_); }
  mbedtls_des_context* get() { return &ctx_; }

 private:
  mbedtls_des_context ctx_;
};

// Kernels without getrandom(2) still have the device.
bool readUrandom(uint8_t* at, size_t count) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A read may deliver fewer bytes than asked, so the loop goes on behind what has arrived. An
  // interrupted read is tried again, while an end of file counts as failure, since it would bring
  // no progress.
  while (count > 0) {
    const ssize_t n = ::read(fd, at, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    at += n;
    count -= static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

}  // namespace

std::array<uint8_t, Crypto::kSha1Length> Crypto::sha1(ByteView bytes) {
  std::array<uint8_t, kSha1Length> digest{};
  sha1Digest(bytes.data, bytes.size, digest.data());
  return digest;
}

std::string Crypto::sha1Hex(ByteView bytes) { return hex(sha1(bytes)); }

std::array<uint8_t, Crypto::kSha1Length> Crypto::hmacSha1(ByteView key, ByteView bytes) {
  std::array<uint8_t, kSha1Length> mac{};
  mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA1), key.data, key.size, bytes.data,
                  bytes.size, mac.data());
  return mac;
}

std::string Crypto::base64(ByteView bytes) {
  size_t needed = 0;
  // With no buffer this call only reports the size, which includes a closing NUL; the resize below
  // drops it. Three bytes ask for 5 and leave 4 characters.
  mbedtls_base64_encode(nullptr, 0, &needed, bytes.data, bytes.size);
  std::string out(needed, '\0');
  size_t written = 0;
  if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                            bytes.data, bytes.size) != 0) {
    return std::string();
  }
  out.resize(written);
  return out;
}

std::optional<std::vector<uint8_t>> Crypto::base64Decode(std::string_view text) {
  // mbed TLS takes a last group of two or three digits without its "="
  // filling; standard base64 comes in whole groups of four.
  size_t digits = 0;
  for (char c : text) {
    // "=" counts as a digit here, so "TQ==" makes 4 and passes while "TQ" makes 2 and is refused.
    if (c != '\r' && c != '\n' && c != ' ') ++digits;
  }
  if (digits % 4 != 0) return std::nullopt;
  size_t needed = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  // The sizing pass already checks the characters. Only a too-small buffer or success lets the
  // decoding go on; an empty text succeeds and gives an empty vector, not a failure.
  const int rc = mbedtls_base64_decode(nullptr, 0, &needed, in, text.size());
  if (rc != 0 && rc != MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL) return std::nullopt;
  std::vector<uint8_t> bytes(needed);
  size_t written = 0;
  if (mbedtls_base64_decode(bytes.data(), bytes.size(), &written, in, text.size()) != 0) {
    return std::nullopt;
  }
  bytes.resize(written);
  return bytes;
}

std::array<uint8_t, Crypto::kMd5Length> Crypto::md5(ByteView bytes) {
  std::array<uint8_t, kMd5Length> digest{};
  md5Digest(bytes.data, bytes.size, digest.data());
  return digest;
}

std::string Crypto::md5Hex(ByteView bytes) { return hex(md5(bytes)); }

struct Md5Stream::State {
  State() {
    mbedtls_md5_init(&context);
    md5Starts(&context);
  }
  ~State() { mbedtls_md5_free(&context); }
  mbedtls_md5_context context;
};

Md5Stream::Md5Stream() : state_(std::make_unique<State>()) {}
Md5Stream::~Md5Stream() = default;
Md5Stream::Md5Stream(Md5Stream&&) noexcept = default;
Md5Stream& Md5Stream::operator=(Md5Stream&&) noexcept = default;

void Md5Stream::update(ByteView bytes) {
  if (bytes.size == 0) return;
  // A stream that was moved from has no state; a new one lets it be used again as if just
  // constructed.
  if (!state_) state_ = std::make_unique<State>();
  md5Update(&state_->context, bytes.data, bytes.size);
}

std::array<uint8_t, Crypto::kMd5Length> Md5Stream::finish() {
  if (!state_) state_ = std::make_unique<State>();
  std::array<uint8_t, Crypto::kMd5Length> digest{};
  md5Finish(&state_->context, digest.data());
  // Without this restart the context could not take the next message. A second finish() in a row
  // gives the digest of no bytes.
  md5Starts(&state_->context);
  return digest;
}

void Md5Stream::restart() {
  if (!state_) state_ = std::make_unique<State>();
  md5Starts(&state_->context);
}

std::optional<std::vector<uint8_t>> Crypto::desEcbEncrypt(ByteView plain, ByteView key) {
  if (key.size != kDesKeyLength) return std::nullopt;
  const size_t pad = kDesBlockLength - plain.size % kDesBlockLength;  // 1 to 8
  std::vector<uint8_t> out(plain.data, plain.data + plain.size);
  // 13 plain bytes leave 5 in the last block, so three bytes of value 3 bring the total to 16.
  out.insert(out.end(), pad, static_cast<uint8_t>(pad));
  DesContext ctx;
  if (mbedtls_des_setkey_enc(ctx.get(), key.data) != 0) return std::nullopt;
  for (size_t at = 0; at < out.size(); at += kDesBlockLength) {
    if (mbedtls_des_crypt_ecb(ctx.get(), out.data() + at, out.data() + at) != 0) {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<std::vector<uint8_t>> Crypto::desEcbDecrypt(ByteView cipher, ByteView key) {
  if (key.size != kDesKeyLength) return std::nullopt;
  if (cipher.size == 0 || cipher.size % kDesBlockLength != 0) return std::nullopt;
  std::vector<uint8_t> out(cipher.data, cipher.data + cipher.size);
  DesContext ctx;
  if (mbedtls_des_setkey_dec(ctx.get(), key.data) != 0) return std::nullopt;
  for (size_t at = 0; at < out.size(); at += kDesBlockLength) {
    if (mbedtls_des_crypt_ecb(ctx.get(), out.data() + at, out.data() + at) != 0) {
      return std::nullopt;
    }
  }
  const uint8_t pad = out.back();
  // The range check has to come before the loop: out holds at least 8 bytes, so a count of 8 or
  // less keeps the start index from falling below zero.
  if (pad == 0 || pad > kDesBlockLength) return std::nullopt;
  for (size_t i = out.size() - pad; i < out.size(); ++i) {
    // A block ending in 03 03 03 loses three bytes; one ending in 01 02 03 is refused.
    if (out[i] != pad) return std::nullopt;
  }
  out.resize(out.size() - pad);
  return out;
}

bool Crypto::randomBytes(void* out, size_t count) {
  auto* at = static_cast<uint8_t*>(out);
  while (count > 0) {
    const ssize_t n = ::getrandom(at, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The fallback gets only the part that is still open, and its answer is final.
      if (errno == ENOSYS) return readUrandom(at, count);
      return false;
    }
    at += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

std::vector<uint8_t> Crypto::randomBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  if (!randomBytes(bytes.data(), count)) {
    // Handing out predictable bytes as secure ones would be worse than
    // stopping: keys and identifiers are made from them.
    std::abort();
  }
  return bytes;
}

std::string Crypto::uuidString() {
  std::vector<uint8_t> b = randomBytes(16);
  // The two masks fix six bits and leave 122 random ones.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // Room for 32 digits, 4 hyphens and the closing NUL.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return text;
}

std::string Crypto::hex(ByteView bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size * 2);
  for (size_t i = 0; i < bytes.size; ++i) {
    text.push_back(kDigits[bytes.data[i] >> 4]);
    text.push_back(kDigits[bytes.data[i] & 0x0F]);
  }
  return text;
}

}  // namespace plat
