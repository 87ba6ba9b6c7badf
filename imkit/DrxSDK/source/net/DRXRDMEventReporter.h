// DRXRDMEventReporter: the transport's connection reports. It records one
// connect-and-receive event at a time (the connection it went over, the
// send time of its first request and the receive time of its answer) and
// appends each closed event to the connection-report file ".connreport",
// which the connection-report upload sends with "CliLogSvc.YorUpload".
// When no answer comes within the receive time-out while fewer network
// errors than the parameter regInTimeNetErrorNum have been counted, it asks
// the configuration module for the server list (type 1) and records the
// fetch's result in the event.
//
// File format: each record is the lowercase hexadecimal text of a
// serialised Corvane.Yor.Monitor.Request.Conn, records are separated by
// "||" (docs/wire/sso-frames.md).
//
// The report is telemetry and a closed event is on the request path, so the
// file is not written there: closed records wait in memory and are appended
// to the file in batches (after kFlushDelaySeconds, at kFlushRecords
// waiting records, when the link breaks or is dropped, when the process
// goes to the background, when the transport ends, and before the file is
// read). The file is never flushed to the disk and is kept below
// kMaxFileBytes by dropping its oldest records. The waiting records and the
// file together are the report: reading sees both, emptying empties both.
//
// One process-wide instance; events are recorded on "drxthread", the report
// itself may be flushed, read and emptied from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "monitor.pb.h"

class DRXRDMEventReporter {
 public:
  static constexpr const char* kReportSeparator = "||";
  static constexpr double kFlushDelaySeconds = 5;
  static constexpr size_t kFlushRecords = 64;
  static constexpr size_t kMaxFileBytes = 256 * 1024;

  static DRXRDMEventReporter& instance();

  // `recvTimeMs` 0: a request was sent (opens the event when none is
  // open); otherwise its answer arrived at that time.
  void updateConnAndRecvEvent_PacketTime(int64_t sendTimeMs, int64_t recvTimeMs);
  // Closes the event as received (1).
  void endConnAndRecvEvent(int32_t result);
  void cancelConnAndRecvEvent();
  // The result of the server-list fetch of kind 2: 0 success, 1 failure.
  void updateConnAndRecvEvent_HttpRequestRes(int32_t result);
  // The connection the next events go over: `result` 0 connected, else
  // its failure or error state.
  void updateConnAndRecvEvent_Conn(const std::string& ip, int32_t port, int32_t result,
                                   int64_t costMs, int32_t netType);

  // The process status written into each record (1 foreground, 2
  // background); the WiFi web-authentication detector keeps it. Going to
  // the background also writes the waiting records.
  static void setForeground(bool foreground);
  static bool isForeground();

  // The records of the report (written first); pieces that do not parse
  // are skipped.
  static std::vector<Corvane::Yor::Monitor::Request_Conn> ReadConnReports(size_t* pieces = nullptr);
  // Drops the waiting records and writes an empty file.
  static void ClearConnReports();
  // Appends the waiting records to the file now.
  void Flush();
  size_t waitingRecords() const;

  int32_t netErrorCount() const { return netErrorCount_; }
  bool hasOpenEvent() const { return open_; }
  void resetForTesting();

 private:
  DRXRDMEventReporter();
  void Write();
  void OnTimeout();
  static void TimeoutThunk(void* self);
  static void FlushThunk(void* self);
  void FlushLocked();

  Corvane::Yor::Monitor::Request_Conn conn_;  // the connection of the events
  Corvane::Yor::Monitor::Request_Conn event_;
  bool open_ = false;
  bool awaitingHttp_ = false;
  int32_t netErrorCount_ = 0;
  CDRXTimer timer_;
  TTimerCallBack timerCallback_;
  CDRXTimer flushTimer_;
  TTimerCallBack flushCallback_;
  bool flushArmed_ = false;  // on "drxthread"

  mutable std::mutex reportMutex_;
  std::string waiting_;  // hex records joined by the separator
  std::string waitingPath_;  // the file they belong to
  size_t waitingCount_ = 0;
  static std::atomic<bool> foreground_;
};
