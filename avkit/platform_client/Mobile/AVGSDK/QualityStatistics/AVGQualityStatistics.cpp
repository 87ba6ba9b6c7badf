/*
 * Collects the quality figures of a room and turns them into one serialised protobuf message.
 * Renderers add frame timings through RecordRenderedFrame, while other figures go straight into
 * the record that GetRecord exposes. DoReport settles the last values in that record, copies the
 * device description into it, rebuilds the message section by section and passes the bytes to the
 * reporter. Reset replaces the record and the entry fields, so it belongs after the former room's
 * DoReport and before the next room's first sample.
 */
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"

#include <cstdlib>
#include <string>
#include <thread>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include "AVQualityReport.pb.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"
#include "platform/Device.h"

namespace qualitystats {

namespace rpt = corvane::av::quality::report;

constexpr const char* kSource = "platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics";
constexpr const char* kModule = "AVGSDK";
// Connection values above this are not believed and reported as 0.
constexpr uint32_t kMaxDeviceValue = 100000;
constexpr uint32_t kShareOfAll = 200;

using google::protobuf::internal::WireFormatLite;

// Appends one varint field to `out`; a zero is written like any other value. The coded stream is
// declared last so that it is destroyed first and gives back the unused tail of its buffer: `out`
// has its true length only once this function has returned.
void putUint(std::string& out, uint32_t number, uint64_t value) {
  google::protobuf::io::StringOutputStream stream(&out);
  google::protobuf::io::CodedOutputStream coded(&stream);
  WireFormatLite::WriteUInt64(static_cast<int>(number), value, &coded);
}

void putText(std::string& out, uint32_t number, const std::string& text) {
  google::protobuf::io::StringOutputStream stream(&out);
  google::protobuf::io::CodedOutputStream coded(&stream);
  WireFormatLite::WriteString(static_cast<int>(number), text, &coded);
}

// Fields 1..count of `message` from `values`, all uint32 at numbers 1 to n.
template <class M>
void fillNumbered(M* message, const uint32_t* values, size_t count) {
  // The array is written as wire bytes and parsed back, so values[i] lands in field i + 1 without
  // a setter for each. This holds only while the message numbers its fields from 1 in the order of
  // the array. ParseFromString clears the message first, so nothing from an earlier fill survives.
  std::string bytes;
  for (size_t i = 0; i < count; ++i) putUint(bytes, static_cast<uint32_t>(i + 1), values[i]);
  message->ParseFromString(bytes);
}

// Field i: counter i x 200 / total; no field at all without samples.
template <class M, size_t N>
void fillShares(M* message, const tagAVGQualityCounters<N>& section) {
  // N is deduced through the base class, so a distribution is accepted too and its bounds are not
  // sent. The early return also keeps a zero total out of the division below.
  if (section.dwTotal == 0) {
    message->Clear();
    return;
  }
  uint32_t shares[N];
  // Multiplying before dividing keeps the fraction: 3 samples of 8 give 3 x 200 / 8 = 75, that is
  // 37.5 percent. The quotient is cut, so the shares may add up to less than 200: three buckets
  // with one sample each give 66 + 66 + 66 = 198.
  for (size_t i = 0; i < N; ++i) shares[i] = section.dwCount[i] * kShareOfAll / section.dwTotal;
  fillNumbered(message, shares, N);
}

// The counters as they are, only when there were samples.
template <class M, size_t N>
void fillCounters(M* message, const tagAVGQualityCounters<N>& section) {
  if (section.dwTotal == 0) {
    message->Clear();
    return;
  }
  fillNumbered(message, section.dwCount, N);
}

void fillBasic(rpt::BasicInfo* m, const tagAVGQualityBasicInfo& b) {
  m->set_device_model(b.strDeviceModel);
  m->set_device_type(b.dwDeviceType);
  m->set_physical_cpu_count(b.dwPhysicalCpuCount);
  m->set_logical_cpu_count(b.dwLogicalCpuCount);
  m->set_cpu_freq(b.strCpuFreq);
  m->set_cpu_arch(b.dwCpuArch);
  m->set_device_ability(b.dwDeviceAbility);
  m->set_os_version(b.strOsVersion);
  m->set_access_point(b.strAccessPoint);
  m->set_network_type(b.dwNetworkType);
  m->set_app_id_at3rd(b.strAppIdAt3rd);
  m->set_identifier(b.strIdentifier);
  m->set_tiny_id(b.u64TinyId);
  m->set_client_type(b.dwClientType);
  m->set_relation_type(b.dwRelationType);
  m->set_sdk_app_id(b.dwSdkAppId);
  m->set_sdk_version_code(b.dwSdkVersionCode);
  m->set_u32_18(b.dwU32_18);
  // A std::set iterates in ascending order.
  for (uint32_t ip : b.clientIps) m->add_client_ips(ip);
}

// The field number is also the index into the value arrays, so a further field has to join the
// loop that reads the array of its width.
void fillConnect(rpt::ConnectInfo* m, const tagAVGQualityConnectInfo& c) {
  std::string bytes;
  putUint(bytes, 1, c.u64Value[1]);
  putUint(bytes, 2, c.dwValue[2]);
  putText(bytes, 3, c.str3);
  for (uint32_t n = 4; n <= 33; ++n) {
    // Fields 16 and 18 are not this client's to write.
    if (n == 16 || n == 18) continue;
    putUint(bytes, n, c.dwValue[n]);
  }
  for (uint32_t n = 36; n <= 39; ++n) putUint(bytes, n, c.u64Value[n]);
  for (uint32_t n = 40; n <= 42; ++n) putUint(bytes, n, c.dwValue[n]);
  // The two averages come last.
  if (c.dwSampleCount) {
    // Averages are cut to whole numbers: a sum of 250 over 4 samples is sent as 62. Without
    // samples both fields stay out, which avoids dividing by zero. Writing them after field 42 is
    // harmless, as the parser takes fields in any order.
    putUint(bytes, 34, c.dwValue[34] / c.dwSampleCount);
    putUint(bytes, 35, c.dwValue[35] / c.dwSampleCount);
  }
  m->ParseFromString(bytes);
}

void fillAudio(rpt::AudioQuality* m, const tagAVGQualityAudio& a) {
  // Values 6 to 8 only when they were sampled.
  fillNumbered(m->mutable_audio_basic_info(), a.dwBasicInfo, a.dwBasicCount ? 8 : 5);
  fillShares(m->mutable_send_bit_rate(), a.sendBitRate);
  fillShares(m->mutable_recv_bit_rate(), a.recvBitRate);
  fillShares(m->mutable_send_loss_rate(), a.sendLossRate);
  fillShares(m->mutable_recv_loss_rate(), a.recvLossRate);
  fillShares(m->mutable_link_delay(), a.linkDelay);
  fillNumbered(m->mutable_quality_rate(), a.dwQualityRate, 7);
  fillShares(m->mutable_jitter(), a.jitter);
}

void fillAudioVideo(rpt::AudioVideoQuality* m, const tagAVGQualityAudioVideo& av) {
  fillShares(m->mutable_send_bit_rate(), av.sendBitRate);
  fillShares(m->mutable_recv_bit_rate(), av.recvBitRate);
  fillShares(m->mutable_send_loss_rate(), av.sendLossRate);
  fillShares(m->mutable_recv_loss_rate(), av.recvLossRate);
  fillShares(m->mutable_send_loss_mode(), av.sendLossMode);
  fillShares(m->mutable_recv_loss_mode(), av.recvLossMode);
}

void fillVideo(rpt::VideoQuality* m, const tagAVGQualityVideo& v) {
  fillShares(m->mutable_send_main_big_bit_rate(), v.sendMainBigBitRate);
  fillShares(m->mutable_send_main_small_bit_rate(), v.sendMainSmallBitRate);
  fillShares(m->mutable_send_sub_bit_rate(), v.sendSubBitRate);
  fillShares(m->mutable_recv_main_bit_rate(), v.recvMainBitRate);
  fillShares(m->mutable_recv_main_decode_bit_rate(), v.recvMainDecodeBitRate);
  fillShares(m->mutable_recv_sub_bit_rate(), v.recvSubBitRate);
  fillShares(m->mutable_recv_sub_decode_bit_rate(), v.recvSubDecodeBitRate);
  fillShares(m->mutable_send_loss_rate(), v.sendLossRate);
  fillShares(m->mutable_recv_loss_rate(), v.recvLossRate);
  fillShares(m->mutable_send_big_encode_fps(), v.sendBigEncodeFps);
  fillShares(m->mutable_send_small_encode_fps(), v.sendSmallEncodeFps);
  fillShares(m->mutable_send_sub_encode_fps(), v.sendSubEncodeFps);
  fillShares(m->mutable_recv_main_decode_fps(), v.recvMainDecodeFps);
  fillShares(m->mutable_recv_sub_decode_fps(), v.recvSubDecodeFps);
  fillShares(m->mutable_encode_resolution(), v.encodeResolution);
  fillShares(m->mutable_capture_fps(), v.captureFps);
  fillShares(m->mutable_send_main_view_count(), v.sendMainViewCount);
  fillShares(m->mutable_jitter(), v.jitter);
  // The seventh counter is a sum, so its result may exceed 200: a sum of 12 over 4 samples gives
  // 12 x 200 / 4 = 600, the average 3 times 200.
  fillShares(m->mutable_audio_quality_in_av(), v.audioQualityInAV);
  fillCounters(m->mutable_camera_render_interval(), v.cameraRenderInterval);
  fillCounters(m->mutable_sub_render_interval(), v.subRenderInterval);
}

}  // namespace qualitystats

tagAVGDeviceInfo tagAVGDeviceInfo::FromPlatform() {
  tagAVGDeviceInfo info;
  const plat::Device& device = plat::Device::current();
  info.strModel = CTerminalInfo::GetMachine();
  // The standard library counts logical processors here and may answer 0 when it cannot tell; both
  // fields receive the same number.
  const unsigned cpus = std::thread::hardware_concurrency();
  info.dwPhysicalCpuCount = cpus;
  info.dwLogicalCpuCount = cpus;
  info.strCpuMHz = CTerminalInfo::GetCpuFrequency();
  const std::string arch = device.machineArchitecture().value_or("");
  // "86" matches "x86_64" as well as "i386", and "aarch64" needs its own test because it does not
  // contain "arm". An absent architecture is the empty text here and leaves the code at 0.
  if (arch.find("86") != std::string::npos) info.dwCpuArch = 1;
  else if (arch.find("arm") != std::string::npos || arch.find("aarch") != std::string::npos)
    info.dwCpuArch = 2;
  info.strOsVersion = device.systemName() + device.systemVersion();
  info.TakeNetwork();
  // The device table's row of this model: its code and ability word (a
  // model outside the table keeps 0 and 0).
  CDeviceModel::tagDeviceRow row{};
  if (CDeviceModel::GetTableRow(CDeviceModel().Code(), &row)) {
    info.dwTableId = static_cast<uint32_t>(row.nModel);
    info.dwTableAbility = static_cast<uint32_t>(row.nCpuFlags);
  }
  return info;
}

void tagAVGDeviceInfo::TakeNetwork() {
  dwNetworkType = static_cast<uint32_t>(GetNetworkType());
  strAccessPoint = GetNetworkTypeText();
}

// The initialisation of a local static runs once even when several threads make the first call
// together, so they all get the same object.
AVGQualityStatistics* AVGQualityStatistics::GetInstance() {
  // Never destroyed: the AV task threads, which run until the process ends,
  // record into it while the statics are destroyed.
  static AVGQualityStatistics* const instance = new AVGQualityStatistics();
  return instance;
}

AVGQualityStatistics::AVGQualityStatistics()
    : m_pRecord(std::make_unique<tagAVGQualityStatisticsRecord>()),
      m_pReport(std::make_unique<qualitystats::rpt::AllReportContent>()),
      m_deviceInfo(tagAVGDeviceInfo::FromPlatform()) {}

// The destructor has to stay in this file: m_pReport points to a message type that the header only
// declares, and deleting it needs the full definition.
AVGQualityStatistics::~AVGQualityStatistics() { SetReporter(nullptr); }

// The new reporter is retained before the old one is released, so installing the same reporter
// again cannot drop its count to zero in between.
void AVGQualityStatistics::SetReporter(IAVGQualityStatisticsReporter* reporter) {
  if (reporter) reporter->AddRef();
  IAVGQualityStatisticsReporter* old = m_pReporter;
  m_pReporter = reporter;
  if (old) old->Release();
}

// A pointer taken earlier from GetRecord is invalid afterwards, whereas a reference from
// EntryFields stays good because m_entry is assigned in place. The lock keeps RecordRenderedFrame
// from writing to the record while it is exchanged. The reporter, the device info, the room ID and
// the server values are kept.
void AVGQualityStatistics::Reset() {
  std::lock_guard<std::mutex> lock(m_renderLock);
  m_pRecord = std::make_unique<tagAVGQualityStatisticsRecord>();
  m_entry = tagAVGRoomEntryFields();
  m_pReport->Clear();
}

void AVGQualityStatistics::RecordRenderedFrame(const std::string& identifier, uint32_t kind, uint32_t nowMs,
                                               bool semiAuto) {
  constexpr uint32_t kArmedAbove = 10000;
  std::lock_guard<std::mutex> lock(m_renderLock);
  tagAVGRoomEntryFields& e = m_entry;
  // A start of 0 means that nothing is awaited. With a start of 20000, a frame at 20350 stores a
  // delay of 350 and clears the start, so the next frame cannot overwrite it.
  if (e.strAwaitedViewId == identifier && e.dwAwaitedViewKind == kind && e.dwAwaitedViewStartMs > kArmedAbove) {
    e.dwFirstFrameDelayMs = nowMs - e.dwAwaitedViewStartMs;
    e.dwAwaitedViewStartMs = 0;
  }
  if (semiAuto && e.u64SemiAutoStartMs > kArmedAbove) {
    // The 64-bit start is cut to its low 32 bits to match nowMs; unsigned subtraction then gives
    // the right delay even if the 32-bit clock wrapped once in between.
    e.dwSemiAutoFirstFrameDelayMs = nowMs - static_cast<uint32_t>(e.u64SemiAutoStartMs);
    e.u64SemiAutoStartMs = 0;
  }
  tagAVGQualityDist8& histogram = kind == 3 ? m_pRecord->video.subRenderInterval : m_pRecord->video.cameraRenderInterval;
  bool matched = false;
  for (tagAVGRoomEntryFields::RenderInterval& entry : e.renderIntervals) {
    if (entry.strIdentifier != identifier || entry.dwKind != kind) continue;
    // An interval of 250 ms passes the bounds 100, 150 and 200 and is counted in bucket 3, whose
    // bound is 300. A pause in the stream counts as one long interval.
    histogram.AddSample(nowMs - entry.dwLastFrameMs);
    entry.dwLastFrameMs = nowMs;
    matched = true;
  }
  // The first frame of an identifier and kind only sets the starting time and adds no sample.
  // Entries stay until Reset.
  if (!matched) e.renderIntervals.push_back({identifier, nowMs, kind});
}

uint32_t AVGQualityStatistics::DeviceTypeOf(const std::string& model) {
  if (model.find("iPhone") != std::string::npos) return 2;
  if (model.find("iPod") != std::string::npos || model.find("iTouch") != std::string::npos) return 4;
  if (model.find("iPad") != std::string::npos) return 3;
  return 0;
}

void AVGQualityStatistics::FillDeviceInfo() {
  tagAVGQualityBasicInfo& b = m_pRecord->basic;
  const tagAVGDeviceInfo& d = m_deviceInfo;
  b.strDeviceModel = d.strModel;
  b.dwDeviceType = DeviceTypeOf(d.strModel);
  b.dwPhysicalCpuCount = d.dwPhysicalCpuCount;
  b.dwLogicalCpuCount = d.dwLogicalCpuCount;
  b.strCpuFreq = d.strCpuMHz + "MHz";
  b.dwCpuArch = d.dwCpuArch;
  const uint32_t w = d.dwTableAbility;
  // Bit 8 is kept and bits 2 and 4 are merged into bit 1, so the result is 0, 1, 8 or 9: a word of
  // 14 gives 9, a word of 4 gives 1.
  b.dwDeviceAbility = (w & 8) | ((w & 6) ? 1u : 0u);
  b.strOsVersion = d.strOsVersion;
  b.dwNetworkType = d.dwNetworkType;
  b.strAccessPoint = d.strAccessPoint;
  const uint32_t id = d.dwTableId;
  const bool lowLatency = (id >= 1 && id <= 4) || (id >= 50 && id <= 53);
  // Overwrites whatever the record held in connection value 26. A model outside the table has id 0
  // and so gets 5000.
  m_pRecord->connect.dwValue[26] = lowLatency ? 100 : 5000;
}

// Only reads the record, so whatever the report should carry must be stored there before this
// call.
void AVGQualityStatistics::FillReport() {
  qualitystats::rpt::AllReportContent& r = *m_pReport;
  // Refilled whole: a second report of the same room repeats nothing.
  r.Clear();
  r.set_report_type(m_pRecord->dwReportType);
  qualitystats::fillBasic(r.mutable_basic_info(), m_pRecord->basic);
  qualitystats::fillConnect(r.mutable_connect_info(), m_pRecord->connect);
  qualitystats::fillAudio(r.mutable_audio_quality(), m_pRecord->audio);
  qualitystats::fillAudioVideo(r.mutable_audio_video_quality(), m_pRecord->audioVideo);
  qualitystats::fillVideo(r.mutable_video_quality(), m_pRecord->video);
  qualitystats::fillShares(r.mutable_int_server_delay(), m_pRecord->intServerDelay);
  qualitystats::fillShares(r.mutable_process_cpu_usage(), m_pRecord->processCpuUsage);
  qualitystats::fillShares(r.mutable_sys_cpu_usage(), m_pRecord->sysCpuUsage);
  qualitystats::fillShares(r.mutable_room_member_count(), m_pRecord->roomMemberCount);
}

void AVGQualityStatistics::DoReport() {
  for (uint32_t ip : m_pRecord->basic.clientIps) {
    LogWriter::Print(LogWriter::Instance(), 4, qualitystats::kModule, qualitystats::kSource, __LINE__,
                     "DoReport", "clientIP:%d", static_cast<int>(ip));
  }
  tagAVGQualityConnectInfo& connect = m_pRecord->connect;
  for (size_t n : {40u, 41u}) {
    // The record itself is changed: 100000 stays, 100001 becomes 0.
    if (connect.dwValue[n] > qualitystats::kMaxDeviceValue) connect.dwValue[n] = 0;
  }
  m_pRecord->dwReportType = 2;
  // The network is the one of the moment the report is built.
  m_deviceInfo.TakeNetwork();
  // Has to follow TakeNetwork and precede FillReport, since it carries the device info into the
  // record that FillReport reads.
  FillDeviceInfo();
  FillReport();

  const size_t size = m_pReport->ByteSizeLong();
  if (size == 0) return;
  auto* buffer = static_cast<unsigned char*>(std::malloc(size));
  if (!buffer) return;
  if (m_pReport->SerializeToArray(buffer, static_cast<int>(size)) && m_pReporter) {
    // The buffer is freed right after this call, so a reporter that needs the bytes later must
    // copy them.
    m_pReporter->OnReport(buffer, static_cast<uint32_t>(size));
  }
  std::free(buffer);
}

void AVGQualityStatistics::AddServerValue(uint32_t value) {
  std::lock_guard<std::mutex> lock(m_serverValuesLock);
  m_serverValues.insert(value);
}

std::set<uint32_t> AVGQualityStatistics::ServerValues() const {
  std::lock_guard<std::mutex> lock(m_serverValuesLock);
  // Returns a copy made under the lock, so the caller can walk it while other threads add values.
  return m_serverValues;
}
