// RequestSignature: the application server's check of a signed request.
//
// A request carries "appkey" (the application key) and "sign": SHA-1, in
// 40 upper-case hexadecimal digits, of the application key, then every other
// parameter's key immediately followed by its value, keys sorted by code
// point (byte order of UTF-8), then the signing secret. Keys and values are
// taken decoded, as the server parsed them. Owned by the app server.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testnet {

class RequestSignature {
 public:
  RequestSignature(std::string appKey, std::string signSecret);

  // The signature over `params` (the common parameters included, "appkey"
  // and "sign" not).
  std::string sign(const std::map<std::string, std::string>& params) const;

  // Checks the decoded fields of a request. A later field of the same name
  // replaces an earlier one; names in `unsignedFields` are left out.
  // On refusal `reason` says why (never the secret).
  bool verify(const std::vector<std::pair<std::string, std::string>>& fields,
              const std::vector<std::string>& unsignedFields, std::string* reason) const;

  const std::string& appKey() const { return appKey_; }

 private:
  std::string appKey_;
  std::string signSecret_;
};

// SHA-1 of `text` as 40 upper-case hexadecimal digits.
std::string sha1UpperHex(const std::string& text);

}  // namespace testnet
