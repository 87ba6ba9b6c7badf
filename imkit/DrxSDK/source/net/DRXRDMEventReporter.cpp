#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"
#include "imkit/DrxSDK/source/net/SSIDMgr.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"

#include <cstring>

namespace {

constexpr int32_t kFetchForTimeout = 1;

bool unhex(const std::string& text, std::string* out) {
  if (text.size() % 2) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]);
    const int lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>((hi << 4) | lo));
  }
  return true;
}

const DRXParamMgr& params() { return DrxCurrentParams(); }

}  // namespace

std::atomic<bool> DRXRDMEventReporter::foreground_{true};

DRXRDMEventReporter& DRXRDMEventReporter::instance() {
  // Never destroyed: its timer fires on "drxthread", which runs until the
  // process ends, also while the process's statics are being destroyed.
  static DRXRDMEventReporter* reporter = new DRXRDMEventReporter();
  return *reporter;
}

DRXRDMEventReporter::DRXRDMEventReporter() {
  timerCallback_ = {&DRXRDMEventReporter::TimeoutThunk, this};
  flushCallback_ = {&DRXRDMEventReporter::FlushThunk, this};
}

void DRXRDMEventReporter::setForeground(bool foreground) {
  foreground_ = foreground;
  if (!foreground) instance().Flush();
}
bool DRXRDMEventReporter::isForeground() { return foreground_; }

void DRXRDMEventReporter::updateConnAndRecvEvent_Conn(const std::string& ip, int32_t port,
                                                      int32_t result, int64_t costMs,
                                                      int32_t netType) {
  // A broken or failed link: what it carried is written now.
  if (result != 0) Flush();
  conn_.Clear();
  conn_.set_str_ip(ip);
  conn_.set_uint32_port(static_cast<uint32_t>(port));
  conn_.set_int32_conn_result(result);
  conn_.set_uint32_conn_cost(static_cast<uint32_t>(costMs < 0 ? 0 : costMs));
  conn_.set_int32_net_type(netType);
}

void DRXRDMEventReporter::updateConnAndRecvEvent_PacketTime(int64_t sendTimeMs,
                                                            int64_t recvTimeMs) {
  if (recvTimeMs == 0) {
    if (open_) return;
    open_ = true;
    awaitingHttp_ = false;
    event_ = conn_;
    event_.set_uint64_time(static_cast<uint64_t>(plat::Clock::current().unixMillis()));
    char ssid[64] = {};
    const bool wifi = SSIDMgr::instance().getSSID(ssid, sizeof ssid, nullptr, 0);
    event_.set_str_net_name(wifi ? std::string(ssid) : DRXDeviceInfo::GetCarrierCode());
    event_.set_uint64_send_time(static_cast<uint64_t>(sendTimeMs));
    event_.set_int32_recv_result(0);
    event_.set_int32_http_result(-1);
    const bool onWifi = conn_.int32_net_type() == 1;
    timer_.Start(false, &timerCallback_, onWifi ? params().wifiPkgTimeout : params().xgPkgTimeout);
    return;
  }
  if (open_ && !awaitingHttp_) event_.set_uint64_recv_time(static_cast<uint64_t>(recvTimeMs));
}

void DRXRDMEventReporter::endConnAndRecvEvent(int32_t result) {
  if (!open_ || awaitingHttp_) return;
  timer_.Stop();
  event_.set_int32_recv_result(result);
  netErrorCount_ = 0;
  Write();
}

void DRXRDMEventReporter::cancelConnAndRecvEvent() {
  timer_.Stop();
  open_ = false;
  awaitingHttp_ = false;
  Flush();  // the link is being dropped
}

void DRXRDMEventReporter::OnTimeout() {
  if (!open_ || awaitingHttp_) return;
  ++netErrorCount_;
  DRX_LOG(1, kDrxTagGeneral, "conn and recv event timeout, net error count:%d", netErrorCount_);
  auto* config = DrxGlobals::shared().configModule;
  if (config && netErrorCount_ < params().regInTimeNetErrorNum) {
    awaitingHttp_ = true;
    config->RequestHttpServerList(kFetchForTimeout);
    return;
  }
  Write();
}

void DRXRDMEventReporter::updateConnAndRecvEvent_HttpRequestRes(int32_t result) {
  if (!open_ || !awaitingHttp_) return;
  event_.set_int32_http_result(result);
  Write();
}

void DRXRDMEventReporter::Write() {
  open_ = false;
  awaitingHttp_ = false;
  event_.set_int32_process_status(foreground_ ? 1 : 2);
  // The file of the data folder the record was made in, even when the host
  // changes folders before the batch is written.
  const std::string path = DRXFileUtil::GetConnReportPath();
  {
    std::lock_guard<std::mutex> lock(reportMutex_);
    if (waitingCount_ > 0 && path != waitingPath_) FlushLocked();
    waitingPath_ = path;
    if (waitingCount_ > 0) waiting_ += kReportSeparator;
    waiting_ += plat::Crypto::hex(event_.SerializeAsString());
    ++waitingCount_;
    if (waitingCount_ >= kFlushRecords) {
      FlushLocked();
      return;
    }
  }
  if (!flushArmed_) {
    flushArmed_ = true;
    flushTimer_.Start(false, &flushCallback_, kFlushDelaySeconds);
  }
}

void DRXRDMEventReporter::Flush() {
  std::lock_guard<std::mutex> lock(reportMutex_);
  FlushLocked();
}

size_t DRXRDMEventReporter::waitingRecords() const {
  std::lock_guard<std::mutex> lock(reportMutex_);
  return waitingCount_;
}

void DRXRDMEventReporter::FlushLocked() {
  if (waitingCount_ == 0) return;
  // Neither write makes a missing folder: records of a data folder that is
  // gone are dropped.
  const std::string& path = waitingPath_;
  const auto attributes = plat::FileManager::attributesOfItem(path);
  const uint64_t size = attributes ? attributes->size : 0;
  const size_t separator = size > 0 ? std::strlen(kReportSeparator) : 0;
  if (size + separator + waiting_.size() <= kMaxFileBytes) {
    DRXFileUtil::Append(path, size > 0 ? kReportSeparator + waiting_ : waiting_);
  } else {
    // Full: keep the newest records, in half the room, so that the next
    // batches append again for a while.
    std::string content;
    DRXFileUtil::DeSerialize(path, false, &content);
    if (!content.empty()) content += kReportSeparator;
    content += waiting_;
    const size_t room = kMaxFileBytes / 2;
    if (content.size() > room) {
      size_t cut = content.find(kReportSeparator, content.size() - room);
      if (cut == std::string::npos) cut = content.rfind(kReportSeparator);
      if (cut != std::string::npos) content.erase(0, cut + std::strlen(kReportSeparator));
    }
    DRXFileUtil::Serialize(path, content, false);
  }
  waiting_.clear();
  waitingCount_ = 0;
}

std::vector<Corvane::Yor::Monitor::Request_Conn> DRXRDMEventReporter::ReadConnReports(
    size_t* pieces) {
  instance().Flush();
  std::vector<Corvane::Yor::Monitor::Request_Conn> records;
  if (pieces) *pieces = 0;
  std::string content;
  if (!DRXFileUtil::DeSerialize(DRXFileUtil::GetConnReportPath(), false, &content)) return records;
  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find(kReportSeparator, start);
    if (end == std::string::npos) end = content.size();
    const std::string piece = content.substr(start, end - start);
    if (pieces) ++*pieces;
    std::string bytes;
    Corvane::Yor::Monitor::Request_Conn record;
    if (unhex(piece, &bytes) && record.ParseFromString(bytes)) records.push_back(record);
    start = end + 2;
  }
  return records;
}

void DRXRDMEventReporter::ClearConnReports() {
  DRXRDMEventReporter& reporter = instance();
  std::lock_guard<std::mutex> lock(reporter.reportMutex_);
  reporter.waiting_.clear();
  reporter.waitingCount_ = 0;
  DRXFileUtil::Serialize(DRXFileUtil::GetConnReportPath(), "", false);
}

void DRXRDMEventReporter::resetForTesting() {
  timer_.Stop();
  flushTimer_.Stop();
  flushArmed_ = false;
  {
    std::lock_guard<std::mutex> lock(reportMutex_);
    waiting_.clear();
    waitingCount_ = 0;
  }
  conn_.Clear();
  event_.Clear();
  open_ = false;
  awaitingHttp_ = false;
  netErrorCount_ = 0;
  foreground_ = true;
}

void DRXRDMEventReporter::TimeoutThunk(void* self) {
  static_cast<DRXRDMEventReporter*>(self)->OnTimeout();
}

void DRXRDMEventReporter::FlushThunk(void* self) {
  auto* reporter = static_cast<DRXRDMEventReporter*>(self);
  reporter->flushArmed_ = false;
  reporter->Flush();
}
