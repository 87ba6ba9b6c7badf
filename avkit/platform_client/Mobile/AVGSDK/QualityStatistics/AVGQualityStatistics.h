// AVGQualityStatistics: the process-wide collector of a room's quality.
// It keeps the statistics record of the current room (Reset at room
// entry, filled during the room) and, at the room's end, builds the
// AllReportContent message from it and hands the serialised bytes to the
// reporter that the AV context installs, which sends them over the IM
// channel's quality-report request.
//
// IAVGQualityStatisticsReporter is that reporter's interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatisticsRecord.h"

namespace corvane::av::quality::report {
class AllReportContent;
}

class IAVGQualityStatisticsReporter : public CRefCountSafe {
 public:
  // The serialised report.
  virtual void OnReport(const unsigned char* data, uint32_t length) = 0;
};

// What the report says about the device.
struct tagAVGDeviceInfo {
  std::string strModel;  // "hw.machine"
  uint32_t dwPhysicalCpuCount = 0;
  uint32_t dwLogicalCpuCount = 0;
  std::string strCpuMHz;  // decimal MHz
  uint32_t dwCpuArch = 0;  // 1 x86, 2 ARM, else 0
  std::string strOsVersion;  // system name and version
  uint32_t dwNetworkType = 0;  // reachability type 1-4, else 0
  std::string strAccessPoint = "AP_UNKNOWN";
  // The device's entry in the device table: its id (0: not in the table)
  // and ability word.
  uint32_t dwTableId = 0;
  uint32_t dwTableAbility = 0;

  // From the platform: the machine, its CPUs and the system, the network
  // type and access point of the moment, and the machine's device-table row.
  static tagAVGDeviceInfo FromPlatform();
  // The network type and access-point name of the moment (each report
  // takes them again when it is built).
  void TakeNetwork();
};

// What the AV context keeps of a room's entry and exit beside the record
// (no report field carries them): the entry state (2 while a room is
// entered), the two entry flags, the exit code (121 once an exit starts),
// the exit start (wall clock, ms) and duration (ms), the end time (s), the
// result kind (1 success, 2 failure) and the numeric SDK version; the
// member record (count and "identifier|" per member; absent until members
// are known); the awaited view {identifier, start ms, kind 1 camera, 3
// screen}; the semi-automatic receive start (ms); the AV mark an AV state
// answer sets.
struct tagAVGRoomEntryFields {
  uint32_t dwEntryState = 0;
  uint32_t dwEntryFlag1 = 0;
  uint32_t dwEntryFlag2 = 0;
  uint32_t dwExitCode = 0;
  uint64_t u64ExitStartMs = 0;
  uint32_t dwExitDurationMs = 0;
  uint32_t dwEndTime = 0;
  uint32_t dwResultKind = 0;
  uint32_t dwSdkVersion = 0;
  bool bHasMembers = false;
  uint32_t dwMemberCount = 0;
  std::string strMembers;
  std::string strAwaitedViewId;
  uint32_t dwAwaitedViewStartMs = 0;
  uint32_t dwAwaitedViewKind = 0;
  uint64_t u64SemiAutoStartMs = 0;
  uint32_t dwAVMark = 0;
  // What the renderers write (under RenderLock): the first-frame delay of
  // the awaited view and of a semi-automatic entry (ms; each once per
  // arming: the start is cleared when the delay is taken) and the last
  // frame time of each {identifier, kind} rendered.
  uint32_t dwFirstFrameDelayMs = 0;
  uint32_t dwSemiAutoFirstFrameDelayMs = 0;
  struct RenderInterval {
    std::string strIdentifier;
    uint32_t dwLastFrameMs = 0;
    uint32_t dwKind = 0;
  };
  std::vector<RenderInterval> renderIntervals;
};

class AVGQualityStatistics : public CRefCountSafe {
 public:
  // The process-wide object, made on first call, destroyed at exit.
  static AVGQualityStatistics* GetInstance();

  AVGQualityStatistics();
  ~AVGQualityStatistics() override;

  // Holds `reporter` (null: none), releasing the former one.
  virtual void SetReporter(IAVGQualityStatisticsReporter* reporter);
  // Builds, serialises and hands over the report of the current record.
  virtual void DoReport();
  // A fresh record with the default bounds; the report message cleared.
  virtual void Reset();

  tagAVGQualityStatisticsRecord* GetRecord() { return m_pRecord.get(); }
  // Main thread (the context's); Reset starts them over.
  tagAVGRoomEntryFields& EntryFields() { return m_entry; }
  // A frame a renderer delivered, from any decode thread: completes the
  // awaited view of this identifier and kind (1 camera, 3 screen) and, with
  // `semiAuto`, the semi-automatic first frame (starts above 10000 ms
  // only), and counts the interval since the identifier's last frame of
  // the kind in the camera or screen render histogram.
  void RecordRenderedFrame(const std::string& identifier, uint32_t kind, uint32_t nowMs, bool semiAuto);
  // Guards the render fields above against the decode threads; Reset takes
  // it too.
  std::mutex& RenderLock() { return m_renderLock; }
  void SetDeviceInfo(const tagAVGDeviceInfo& info) { m_deviceInfo = info; }
  const tagAVGDeviceInfo& GetDeviceInfo() const { return m_deviceInfo; }

  // Kept here for the context, which fills them.
  std::list<std::string>& Strings() { return m_strings; }
  std::string m_strModeText;
  uint32_t m_dwMode = 0;
  std::string m_strEntryText;
  uint32_t m_dwEntryTimeMs = 0;
  // The two counters the room's statistics record carries beside the
  // record's audio and connection words (0 until something fills them).
  uint32_t m_dwExtraCounters[2] = {};
  // The room the statistics are of, set when the room is requested or
  // accepted.
  std::atomic<uint32_t> m_dwRoomID{0};

  // The server values the hello replies brought, each kept once.
  void AddServerValue(uint32_t value);
  std::set<uint32_t> ServerValues() const;

  // 2 for an "iPhone" model, 4 for "iPod" or "iTouch", 3 for "iPad",
  // else 0 (tested in this order).
  static uint32_t DeviceTypeOf(const std::string& model);

 private:
  void FillDeviceInfo();
  void FillReport();

  std::unique_ptr<tagAVGQualityStatisticsRecord> m_pRecord;
  tagAVGRoomEntryFields m_entry;
  IAVGQualityStatisticsReporter* m_pReporter = nullptr;
  std::list<std::string> m_strings;
  std::unique_ptr<corvane::av::quality::report::AllReportContent> m_pReport;
  tagAVGDeviceInfo m_deviceInfo;
  std::mutex m_renderLock;
  mutable std::mutex m_serverValuesLock;
  std::set<uint32_t> m_serverValues;
};
