// MD5 (RFC 1321) in steps, for whole files and segments: init, any number
// of updates, final; then getDigest gives the raw 16-byte digest (empty
// before final). toHexUpper writes bytes as upper-case hex, as the upload
// reports show the file digest.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace openbdh {

class MD5 {
 public:
  MD5();
  ~MD5();
  MD5(const MD5&) = delete;
  MD5& operator=(const MD5&) = delete;

  // Starts a new digest; also after a final.
  void init();
  void update(const void* bytes, size_t length);
  void update(const std::string& bytes) { update(bytes.data(), bytes.size()); }
  void final();
  std::string getDigest() const { return digest_; }

  // Two upper-case hexadecimal digits per byte.
  static std::string toHexUpper(const std::string& bytes);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  std::string digest_;
};

}  // namespace openbdh
