#include "imkit/Vossa/source/ZELLogUpload.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "imkit/imcore/src/pbgen/LogUploadPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

namespace {

constexpr size_t kDateLength = 8;
constexpr size_t kTempSuffixBytes = 8;
constexpr const char* kObjectFolder = "vossa";
constexpr const char* kCrLf = "\r\n";

}  // namespace

ZELLogUploadSettings ZELLogUploadSettings::fromBuildSettings() {
  const plat::BuildSettings& build = plat::BuildSettings::shared();
  ZELLogUploadSettings settings;
  settings.appId = build.string("im.logUpload.appId");
  settings.accessKeyId = build.string("im.logUpload.accessKeyId");
  settings.secretKey = build.string("im.logUpload.secretKey");
  settings.fileEndpoint = build.string("im.logUpload.fileEndpoint");
  return settings;
}

std::optional<std::string> ZELLogUpload::dateOfPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < kDateLength) return std::nullopt;
  const std::string_view date = path.substr(dot - kDateLength, kDateLength);
  if (!imcore::isLogUploadDate(date)) return std::nullopt;
  return std::string(date);
}

std::string ZELLogUpload::objectName(const std::string& tag, const std::string& date,
                                     uint64_t tinyId) {
  std::string name = plat::text::format("%s_%s_%llu.lz4", tag.c_str(), date.c_str(),
                                        static_cast<unsigned long long>(tinyId));
  if (name.size() > zel::kLogObjectNameMax) name.resize(zel::kLogObjectNameMax);
  return name;
}

std::string ZELLogUpload::objectUrl(const ZELLogUploadSettings& settings, const std::string& name) {
  return settings.fileEndpoint + "/files/v1/" + settings.appId + "/" + zel::kLogUploadBucket +
         "/" + kObjectFolder + "/" + name;
}

std::string ZELLogUpload::signingString(const ZELLogUploadSettings& settings, int64_t now) {
  return "a=" + settings.appId + "&k=" + settings.accessKeyId +
         "&e=" + std::to_string(now + zel::kLogUploadExpiry) + "&t=" + std::to_string(now) +
         "&r=0&f=&b=" + zel::kLogUploadBucket;
}

std::string ZELLogUpload::authorization(const std::string& secretKey, const std::string& signing) {
  return plat::Crypto::base64(plat::Crypto::hmacSha1(secretKey, signing)) + signing;
}

std::string ZELLogUpload::multipartBody(const std::string& gzipBytes) {
  const std::string dash = std::string("--") + zel::kLogUploadBoundary;
  std::string body;
  body.reserve(gzipBytes.size() + 256);
  body += dash + kCrLf;
  body += std::string("Content-Disposition: form-data; name=\"op\"") + kCrLf;
  body += kCrLf;
  body += std::string("upload") + kCrLf;
  body += dash + kCrLf;
  body += std::string("Content-Disposition: form-data; name=\"filecontent\"") + kCrLf;
  body += kCrLf;
  body += gzipBytes;
  body += kCrLf;
  body += dash + "--" + kCrLf;
  return body;
}

std::string ZELLogUpload::contentType() {
  return std::string("multipart/form-data; boundary=") + zel::kLogUploadBoundary;
}

std::optional<std::string> ZELLogUpload::readTail(const std::string& path) {
  return readLast(path, zel::kLogUploadMaxBytes);
}

std::optional<std::string> ZELLogUpload::readLast(const std::string& path, uint64_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  const auto total = static_cast<uint64_t>(size);
  const uint64_t offset = total > maxBytes ? total - maxBytes : 0;
  std::string bytes(static_cast<size_t>(total - offset), '\0');
  in.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::optional<std::string> ZELLogUpload::gzip(const std::string& bytes, const std::string& tmpPath) {
  gzFile file = gzopen(tmpPath.c_str(), "wb");
  if (file == nullptr) {
    std::remove(tmpPath.c_str());
    return std::nullopt;
  }
  const int written =
      bytes.empty() ? 0 : gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  const int closed = gzclose(file);
  if (written <= 0 || closed != Z_OK) {
    std::remove(tmpPath.c_str());
    return std::nullopt;
  }
  // Read back whole: the gzip form of a full 10 MiB tail that does not
  // compress is a little larger, and cutting it would spoil the stream.
  std::optional<std::string> compressed = readLast(tmpPath, UINT64_MAX);
  std::remove(tmpPath.c_str());
  return compressed;
}

std::string ZELLogUpload::tempPath(const std::string& logFolder, int64_t now) {
  return logFolder + std::to_string(now) + "_" +
         plat::Crypto::hex(plat::Crypto::randomBytes(kTempSuffixBytes)) + "_tmp.gz";
}
