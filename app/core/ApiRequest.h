// ApiRequest: signing of application-server requests. It completes a
// parameter dictionary with the common parameters ("qrzt_ct", "platform",
// "version"), signs it (SHA-1 over the application key, every key followed
// by its value in code-point order, and the signing secret; both are build
// settings) and writes the query text; for GET it turns an address and
// parameters into the complete signed address. Each key and value is
// percent-encoded on its own in the query, so that user text can never
// change which parameters the server sees. Stateless; used by BaseMgr.
#pragma once

#include <string>

#include <json/value.h>

struct ApiFormatObject {
  // 40 upper-case hexadecimal digits.
  std::string sign;
  // "appkey=...&<key>=<value>...&sign=...", keys and values encoded.
  std::string paramString;
};

class ApiRequest {
 public:
  // The names of the parameters that carry the application key and the
  // signature.
  static constexpr const char* kAppKeyField = "appkey";
  static constexpr const char* kSignField = "sign";

  // Writes the common parameters into `dic` (replacing the caller's own),
  // then signs every entry of it.
  static ApiFormatObject getFormatObjWithDic(Json::Value& dic);
  // The signed GET address of `url` (ending in "?", possibly with a query
  // of its own) and `params` (entries over the address's own pairs; a null
  // value removes the pair).
  static std::string serializeURL(const std::string& url, const Json::Value& params);
  // The pairs of a query text, percent escapes removed; a later key
  // replaces an earlier one, and a piece without "=" is a key with an empty
  // value.
  static Json::Value parseQueryString(const std::string& query);

  // The text (an address, a query, a report) with the values of
  // "login_token", "sign", "password", "access_token", "key_token",
  // "auth_code", "card_no" and "certificate_no" replaced by "***", for log
  // lines and reports.
  static std::string maskSecrets(const std::string& text);

  // The application key and signing secret of the build.
  static std::string appKey();
};
