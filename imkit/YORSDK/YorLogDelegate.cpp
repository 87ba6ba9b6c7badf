#include "imkit/YORSDK/YorLogDelegate.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imkit/YORSDK/YorLogger.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "logparams.pb.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "platform/net/HttpRequest.h"

namespace {

namespace lp = Corvane::YOR::LogParams;

constexpr size_t kLengthPrefix = 4;
constexpr int64_t kHour = 3600;
constexpr int32_t kNetWifi = 1;
constexpr int32_t kNetLte = 113;
constexpr int kZipLevel = 9;

constexpr const char* kLogBegin = "log report begin";
constexpr const char* kLogParseFailed = "parse log resp failed";
constexpr const char* kLogRequireWifi = "log not upload,require wifi";
constexpr const char* kLogRequireWifiOr4g = "log not upload,require wifi or 4g";
constexpr const char* kLogBadUrl = "log not upload,url is not http";
constexpr const char* kLogNoArchive = "log not upload,zip failed";

void UploadLog(const std::string& text) {
  YorSDKProxy::sharedInstance().log(yor::kLogInfo, yor::kTag, text);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ChannelOfUpload {
  const char* base;   // below the folder
  const char* entry;  // the entry's prefix
};
constexpr ChannelOfUpload kSdkUpload{yor::kSdkLogBase, "sdk."};
constexpr ChannelOfUpload kAppUpload{yor::kAppLogBase, "app."};

}  // namespace

bool YorLogDelegate::decodeParams(const std::string& body, lp::LogParams* params) {
  if (body.size() < kLengthPrefix) return false;
  return params->ParseFromArray(body.data() + kLengthPrefix, int(body.size() - kLengthPrefix));
}

std::optional<std::string> YorLogDelegate::refusal(int32_t apn, int32_t netType) {
  if (apn == lp::LogParams::APN_WIFI && netType != kNetWifi) return std::string(kLogRequireWifi);
  if (apn == lp::LogParams::APN_4G && netType != kNetWifi && netType != kNetLte) {
    return std::string(kLogRequireWifiOr4g);
  }
  return std::nullopt;
}

std::vector<int64_t> YorLogDelegate::hoursOf(int64_t begtime, int64_t endtime) {
  std::vector<int64_t> hours;
  const int64_t last = YorLogger::periodStart(endtime, kHour) + kHour;
  // A pushed range is bounded by the hours a file can still exist for:
  // without the bound a range over decades would make the upload look
  // for hundreds of thousands of files.
  const int64_t first = std::max(YorLogger::periodStart(begtime, kHour), last - kMaxUploadHours * kHour);
  for (int64_t h = first; h < last; h += kHour) hours.push_back(h);
  return hours;
}

std::optional<std::vector<std::string>> YorLogDelegate::writeArchive(
    const std::string& folder, const std::vector<int64_t>& hours, int32_t logtype,
    const std::string& archivePath) {
  std::vector<ChannelOfUpload> channels;
  if (logtype == lp::LogParams::TYPE_SDK) {
    channels = {kSdkUpload};
  } else if (logtype == lp::LogParams::TYPE_APP) {
    channels = {kAppUpload};
  } else {
    channels = {kSdkUpload, kAppUpload};
  }
  zipFile zip = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return std::nullopt;
  std::vector<std::string> entries;
  bool ok = true;
  for (const ChannelOfUpload& channel : channels) {
    for (int64_t h : hours) {
      const std::string stamp = YorLogger::stamp(h);
      const std::string content = ReadWhole(folder + channel.base + "." + stamp);
      if (content.empty()) continue;
      const std::string entry = channel.entry + stamp + ".txt";
      zip_fileinfo info{};
      if (zipOpenNewFileInZip(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, kZipLevel) != ZIP_OK) {
        ok = false;
        break;
      }
      const bool written =
          zipWriteInFileInZip(zip, content.data(), unsigned(content.size())) == ZIP_OK;
      if (zipCloseFileInZip(zip) != ZIP_OK || !written) {
        ok = false;
        break;
      }
      entries.push_back(entry);
    }
    if (!ok) break;
  }
  if (zipClose(zip, nullptr) != ZIP_OK || !ok) return std::nullopt;
  return entries;
}

std::vector<uint8_t> YorLogDelegate::formBody(const std::string& archive) {
  const std::string separator = std::string("\r\n--") + kBoundary + "\r\n";
  std::string body = separator;
  body += "Content-Disposition: form-data; name=\"op\"\r\n\r\n";
  body += "upload";
  body += separator;
  body += "Content-Disposition: form-data; name=\"filecontent\";filename=\"testfile4\"\r\n\r\n";
  body += archive;
  body += separator;
  return std::vector<uint8_t>(body.begin(), body.end());
}

std::optional<std::string> YorLogDelegate::hostOf(const std::string& url) {
  size_t start = 0;
  for (const char* scheme : {"http://", "https://"}) {
    const std::string s = scheme;
    if (url.compare(0, s.size(), s) == 0) start = s.size();
  }
  if (start == 0) return std::nullopt;
  const size_t end = url.find_first_of("/?#", start);
  std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Credentials in the address are not part of the host.
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  if (host.empty()) return std::nullopt;
  return host;
}

std::string YorLogDelegate::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void YorLogDelegate::onPushSucc(const std::string& body, const std::string&,
                                const std::optional<std::string>&) {
  UploadLog(kLogBegin);
  lp::LogParams params;
  if (!decodeParams(body, &params)) {
    UploadLog(kLogParseFailed);
    return;
  }
  if (std::optional<std::string> refused =
          refusal(params.apn(), YorSDKProxy::sharedInstance().getNetType())) {
    UploadLog(*refused);
    return;
  }
  std::optional<std::string> host = hostOf(params.url());
  if (!host) {
    UploadLog(kLogBadUrl);
    return;
  }
  const std::string folder = plat::AppPaths::caches();
  const std::string archivePath = folder + kArchiveName;
  std::error_code ec;
  std::filesystem::remove(archivePath, ec);
  if (!writeArchive(folder, hoursOf(params.begtime(), params.endtime()), params.logtype(),
                    archivePath)) {
    UploadLog(kLogNoArchive);
    return;
  }
  upload(params.url(), *host, params.authorization(), ReadWhole(archivePath));
}

void YorLogDelegate::upload(const std::string& url, const std::string& host,
                            const std::string& authorization, const std::string& archive) {
  std::vector<uint8_t> body = formBody(archive);
  std::weak_ptr<YorLogDelegate> weak = weak_from_this();
  // The platform's requests are made and started on the main thread.
  plat::MainLoop::main().post([weak, url, host, authorization, body = std::move(body)]() mutable {
    auto request = plat::net::HttpRequest::requestWithURL(url);
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(kUploadTimeout);
    request->addRequestHeader("Content-Type",
                              std::string("multipart/form-data; boundary=") + kBoundary);
    request->addRequestHeader("Host", host);
    request->addRequestHeader("Authorization", authorization);
    request->addRequestHeader("Content-Length", std::to_string(body.size()));
    request->setPostBody(std::move(body));
    request->setCompletionBlock([weak](plat::net::HttpRequest& r) {
      UploadLog("request response:" + std::to_string(r.responseStatusCode()));
      const std::string text = r.responseString();
      if (auto self = weak.lock()) {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->received_ = text;
      }
      UploadLog("request finished:" + text);
    });
    request->setFailedBlock([](plat::net::HttpRequest& r) {
      UploadLog("request error:" + (r.error() ? r.error()->description : std::string()));
    });
    request->startAsynchronous();
  });
}
