/*
 * Builds signed request text. serializeURL splits and re-escapes an address, lays the caller's
 * parameters over the address's own pairs and hands the result to getFormatObjWithDic, which adds
 * the common parameters, sorts the keys and builds signature and query in one pass. The signature
 * covers plain values while the query carries encoded ones, so a receiver has to decode before it
 * compares. Addresses and query pieces pass through maskSecrets before they are logged here.
 */
#include "app/core/ApiRequest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/core/VersionMgr.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/Crypto.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/HttpFormRequest.h"

namespace {

constexpr const char* kAppKeySetting = "appServer.appKey";
constexpr const char* kSignSecretSetting = "appServer.signSecret";

constexpr const char* kServerTimeKey = "qrzt_ct";
constexpr const char* kPlatformKey = "platform";
constexpr const char* kVersionParam = "version";
constexpr const char* kPlatformValue = "1";
constexpr const char* kMask = "***";
// Secrets that travel in GET queries besides the token and the signature
// (the SMS code, and a withdrawal's card and certificate numbers, among
// them).
constexpr const char* kMaskedFields[] = {"login_token", ApiRequest::kSignField, "password",      "access_token",
                                         "key_token",   "auth_code",            "card_no", "certificate_no"};

std::string valueText(const Json::Value& value) { return plat::json::textForm(value); }

// The parts are held without their separators: no colon in `port`, no question mark in `query`.
// `hasQuery` is true as soon as a "?" is present, even with nothing after it.
struct ParsedUrl {
  std::string scheme;
  std::string host;
  std::string port;
  std::string path;
  std::string query;
  bool hasQuery = false;
};

// An escaped absolute address split into its parts.
ParsedUrl parseUrl(const std::string& text) {
  ParsedUrl url;
  std::string rest = text;
  const auto schemeEnd = rest.find("://");
  if (schemeEnd != std::string::npos) {
    url.scheme = rest.substr(0, schemeEnd);
    rest = rest.substr(schemeEnd + 3);
  }
  const auto authorityEnd = rest.find_first_of("/?");
  std::string authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string::npos ? std::string() : rest.substr(authorityEnd);
  // A user part before the last "@" is dropped, so it appears neither in the log line nor in the
  // rebuilt address.
  const auto at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  const auto colon = authority.rfind(':');
  // A "]" after the last colon means that the colon belongs to a bracketed IPv6 host: "[::1]"
  // stays whole, while "[::1]:81" splits into "[::1]" and "81".
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    url.host = authority.substr(0, colon);
    url.port = authority.substr(colon + 1);
  } else {
    url.host = authority;
  }
  const auto question = rest.find('?');
  url.path = rest.substr(0, question);
  if (question != std::string::npos) {
    url.hasQuery = true;
    url.query = rest.substr(question + 1);
  }
  return url;
}

// Falls back to the text as it stands when its escapes cannot be removed, so a malformed escape
// does not lose the value.
std::string decodeOrKeep(const std::string& text) {
  auto decoded = plat::text::removePercentEscapes(text);
  return decoded ? *decoded : text;
}

}  // namespace

std::string ApiRequest::appKey() { return plat::BuildSettings::shared().string(kAppKeySetting); }

ApiFormatObject ApiRequest::getFormatObjWithDic(Json::Value& dic) {
  // `dic` is the caller's variable: a value that is not an object is replaced there too.
  if (!dic.isObject()) dic = Json::Value(Json::objectValue);
  const double serverTime = LoginMgr::sharedInstance().getServerTime();
  // The fraction is cut off, not rounded: 1234.9 is written as "1234".
  dic[kServerTimeKey] = plat::text::format("%ld", static_cast<long>(std::trunc(serverTime)));
  dic[kPlatformKey] = kPlatformValue;
  dic[kVersionParam] = VersionMgr::sharedInstance().getAppCurrentVersion();

  // Gathered after the common parameters are written, so that these are sorted and signed with the
  // rest.
  std::vector<std::string> keys = dic.getMemberNames();
  // Byte order of UTF-8 is code-point order.
  std::sort(keys.begin(), keys.end());

  const std::string key = appKey();
  // With key "K", secret "S" and the entries b=2 and a=1 alone, the signed text would be "Ka1b2S".
  // No separators stand between the parts.
  std::string signedText = key;
  std::string query = std::string(ApiRequest::kAppKeyField) + "=" + plat::net::httpFormEncode(key);
  for (const auto& name : keys) {
    // Formed once for both uses, because the signature holds only if the signed text and the sent
    // text agree.
    const std::string value = valueText(dic[name]);
    signedText += name + value;
    query += "&" + plat::net::httpFormEncode(name) + "=" + plat::net::httpFormEncode(value);
  }
  signedText += plat::BuildSettings::shared().string(kSignSecretSetting);

  ApiFormatObject result;
  result.sign = plat::text::uppercaseAscii(plat::Crypto::sha1Hex(signedText));
  // The signature goes last and is not part of what it signs.
  result.paramString = query + "&" + ApiRequest::kSignField + "=" + result.sign;
  return result;
}

std::string ApiRequest::serializeURL(const std::string& url, const Json::Value& params) {
  const ParsedUrl parsed = parseUrl(plat::text::addPercentEscapes(url));
  const std::string port = parsed.port.empty() ? std::string() : ":" + parsed.port;
  std::string path = decodeOrKeep(parsed.path);
  // Takes off one closing slash, "/a/" becoming "/a"; the size check leaves a path of just "/"
  // alone.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  path = plat::text::addPercentEscapes(path);
  plat::ConsoleLog::logf(" baseUrl: %s",
                         maskSecrets(parsed.scheme + "://" + parsed.host + port + path).c_str());

  Json::Value merged = parsed.hasQuery ? parseQueryString(parsed.query)
                                       : Json::Value(Json::objectValue);
  if (params.isObject()) {
    for (const auto& name : params.getMemberNames()) {
      const Json::Value& value = params[name];
      // Removed before signing, so the pair is missing from signature and query alike: "a=1&b=2"
      // with a null and b 3 leaves only b=3.
      if (value.isNull()) {
        merged.removeMember(name);
      } else {
        merged[name] = value;
      }
    }
  }
  // Works on `merged`, so the common parameters do not show up in the caller's `params`.
  const ApiFormatObject format = getFormatObjWithDic(merged);
  return plat::text::format("%s://%s%s%s?%s", parsed.scheme.c_str(), parsed.host.c_str(), port.c_str(),
                            path.c_str(), format.paramString.c_str());
}

Json::Value ApiRequest::parseQueryString(const std::string& query) {
  Json::Value pairs(Json::objectValue);
  // Split before decoding, so that an escaped "&" or "=" inside a value does not cut it.
  for (const auto& piece : plat::text::componentsSeparatedByString(query, "&")) {
    if (piece.empty()) continue;
    plat::ConsoleLog::logf(" pair : %s", maskSecrets(piece).c_str());
    // Only the first "=" divides: "t=ab==" gives key "t" and value "ab==".
    const auto equals = piece.find('=');
    const std::string key = decodeOrKeep(piece.substr(0, equals));
    const std::string value =
        equals == std::string::npos ? std::string() : decodeOrKeep(piece.substr(equals + 1));
    pairs[key] = value;
  }
  return pairs;
}

std::string ApiRequest::maskSecrets(const std::string& text) {
  std::string out = text;
  for (const char* field : kMaskedFields) {
    const std::string marker = std::string(field) + "=";
    size_t from = 0;
    while ((from = out.find(marker, from)) != std::string::npos) {
      // The name must start a field. In "x_sign=1" the match for "sign=" follows "_", so that
      // value stays.
      const bool atStart = from == 0 || out[from - 1] == '&' || out[from - 1] == '?' ||
                           out[from - 1] == ' ' || out[from - 1] == '\n';
      const size_t valueStart = from + marker.size();
      if (!atStart) {
        from = valueStart;
        continue;
      }
      // Line ends and spaces also close a value, so in a report of several lines the text after
      // the secret survives.
      size_t valueEnd = out.find_first_of("& \r\n", valueStart);
      if (valueEnd == std::string::npos) valueEnd = out.size();
      out.replace(valueStart, valueEnd - valueStart, kMask);
      // Goes on behind the mask, so each round moves forward: "sign=AB&x=1" becomes
      // "sign=***&x=1".
      from = valueStart + std::string(kMask).size();
    }
  }
  return out;
}
