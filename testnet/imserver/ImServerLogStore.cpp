// The log store's upload path on the access point's HTTP listener:
// "POST /files/v1/<app id>/sdklog/vossa/<name>" with a multipart form signed
// by the build's "im.logUpload.*" settings. The store checks the content
// type and the authorization (recomputed from the signing string it
// carries), gunzips the part "filecontent" and keeps every upload.
#include <zlib.h>

#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

constexpr const char* kStorePrefix = "/files/v1/";
constexpr const char* kStoreFolder = "/sdklog/vossa/";
constexpr const char* kMultipartType = "multipart/form-data; boundary=";
constexpr const char* kSigningEnd = "&r=0&f=&b=sdklog";
// base64 of a 20-byte HMAC-SHA1.
constexpr size_t kSignatureLength = 28;

std::string storeAnswer(int status, const char* reason, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Nothing for data that is not gzip or unpacks to more than `limit` bytes
// (`overLimit` then set).
std::optional<std::string> gunzip(const std::string& data, size_t limit, bool* overLimit) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char chunk[64 * 1024];
  int rc = Z_OK;
  while (rc == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof(chunk);
    rc = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof(chunk) - stream.avail_out);
    if (out.size() > limit) {
      *overLimit = true;
      rc = Z_DATA_ERROR;
      break;
    }
    if (rc == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// The parts of a multipart body by name.
std::optional<std::map<std::string, std::string>> formParts(const std::string& body,
                                                            const std::string& boundary) {
  const std::string dash = "--" + boundary;
  std::map<std::string, std::string> parts;
  size_t at = body.find(dash);
  if (at != 0) return std::nullopt;
  while (true) {
    at += dash.size();
    if (body.compare(at, 2, "--") == 0) return parts;
    if (body.compare(at, 2, "\r\n") != 0) return std::nullopt;
    at += 2;
    const size_t headEnd = body.find("\r\n\r\n", at);
    if (headEnd == std::string::npos) return std::nullopt;
    const std::string head = body.substr(at, headEnd - at);
    const std::string key = "name=\"";
    const size_t name = head.find(key);
    if (name == std::string::npos) return std::nullopt;
    const size_t nameEnd = head.find('"', name + key.size());
    if (nameEnd == std::string::npos) return std::nullopt;
    const size_t content = headEnd + 4;
    const size_t next = body.find("\r\n" + dash, content);
    if (next == std::string::npos) return std::nullopt;
    parts[head.substr(name + key.size(), nameEnd - name - key.size())] =
        body.substr(content, next - content);
    at = next + 2;
  }
}

}  // namespace

void ImServer::Impl::readLogStoreSettings() {
  const plat::BuildSettings& settings = plat::BuildSettings::shared();
  logStoreAppId = settings.string("im.logUpload.appId");
  logStoreKeyId = settings.string("im.logUpload.accessKeyId");
  logStoreSecret = settings.string("im.logUpload.secretKey");
}

bool isLogStorePath(const std::string& path) { return path.rfind(kStorePrefix, 0) == 0; }

std::string ImServer::Impl::handleLogUpload(const std::string& path,
                                            const std::map<std::string, std::string>& headers,
                                            const std::string& body) {
  const std::string& appId = logStoreAppId;
  const std::string& keyId = logStoreKeyId;
  const std::string& secret = logStoreSecret;

  LogStoreUpload upload;
  upload.path = path;
  auto header = [&](const char* name) {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  };
  upload.contentType = header("content-type");
  upload.authorization = header("authorization");
  const std::string folder = kStorePrefix + appId + kStoreFolder;
  auto refuse = [&](int status, const char* reason, const std::string& why) {
    upload.refusal = why;
    std::lock_guard<std::mutex> lock(mutex);
    logUploads.push_back(upload);
    return storeAnswer(status, reason, "{\"code\":" + std::to_string(status) + "}");
  };
  if (path.rfind(folder, 0) != 0 || path.size() == folder.size()) {
    return refuse(404, "Not Found", "no such object path");
  }
  upload.objectName = path.substr(folder.size());
  const std::string typePrefix = kMultipartType;
  if (upload.contentType.rfind(typePrefix, 0) != 0) {
    return refuse(400, "Bad Request", "not a multipart form");
  }
  const std::string boundary = upload.contentType.substr(typePrefix.size());
  if (upload.authorization.size() <= kSignatureLength) {
    return refuse(403, "Forbidden", "no signature");
  }
  upload.signing = upload.authorization.substr(kSignatureLength);
  const std::string expected =
      plat::Crypto::base64(plat::Crypto::hmacSha1(secret, upload.signing));
  const std::string signingStart = "a=" + appId + "&k=" + keyId + "&e=";
  const std::string end = kSigningEnd;
  if (upload.authorization.compare(0, kSignatureLength, expected) != 0 ||
      upload.signing.rfind(signingStart, 0) != 0 || upload.signing.size() < end.size() ||
      upload.signing.compare(upload.signing.size() - end.size(), end.size(), end) != 0) {
    return refuse(403, "Forbidden", "signature does not match");
  }
  const auto parts = formParts(body, boundary);
  if (!parts || !parts->count("op") || !parts->count("filecontent")) {
    return refuse(400, "Bad Request", "form does not parse");
  }
  upload.op = parts->at("op");
  bool overLimit = false;
  const auto content = gunzip(parts->at("filecontent"), options.maxLogFileSize, &overLimit);
  if (overLimit) {
    return refuse(413, "Payload Too Large",
                  "filecontent unpacks to more than " + std::to_string(options.maxLogFileSize) +
                      " bytes");
  }
  if (!content) return refuse(400, "Bad Request", "filecontent is not gzip data");
  upload.fileContent = *content;
  upload.accepted = true;
  {
    std::lock_guard<std::mutex> lock(mutex);
    logUploads.push_back(upload);
  }
  return storeAnswer(200, "OK", "{\"code\":0}");
}

std::vector<LogStoreUpload> ImServer::logUploads() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->logUploads.list();
}

}  // namespace testnet
