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
// "||" (docs/wire/sso-frames.md). One process-wide instance, used on
// "drxthread".
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "monitor.pb.h"

class DRXRDMEventReporter {
 public:
  static constexpr const char* kReportSeparator = "||";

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
  // background); the WiFi web-authentication detector keeps it.
  static void setForeground(bool foreground);
  static bool isForeground();

  // The records of the file; pieces that do not parse are skipped.
  static std::vector<Corvane::Yor::Monitor::Request_Conn> ReadConnReports(size_t* pieces = nullptr);
  // Writes an empty file.
  static void ClearConnReports();

  int32_t netErrorCount() const { return netErrorCount_; }
  bool hasOpenEvent() const { return open_; }
  void resetForTesting();

 private:
  DRXRDMEventReporter();
  void Write();
  void OnTimeout();
  static void TimeoutThunk(void* self);

  Corvane::Yor::Monitor::Request_Conn conn_;  // the connection of the events
  Corvane::Yor::Monitor::Request_Conn event_;
  bool open_ = false;
  bool awaitingHttp_ = false;
  int32_t netErrorCount_ = 0;
  CDRXTimer timer_;
  TTimerCallBack timerCallback_;
  static std::atomic<bool> foreground_;
};
