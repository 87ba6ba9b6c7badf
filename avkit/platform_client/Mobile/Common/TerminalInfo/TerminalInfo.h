// CTerminalInfo: the AV kit's process-wide terminal information (two texts
// and a number that the kit sets and reads), the device's machine model
// and its CPU frequency; GetDocumentDir: the documents folder the AV log
// and the encoder override file live in.
//
// The instance is made with `new` on first use and never destroyed (AV
// threads read it until the process ends). Its texts are set on the main
// thread before rooms exist.
#pragma once

#include <cstdint>
#include <string>

class CTerminalInfo {
 public:
  static CTerminalInfo* Instance();

  std::string GetFirstText() const { return first_; }
  void SetFirstText(const std::string& text) { first_ = text; }
  std::string GetSecondText() const { return second_; }
  void SetSecondText(const std::string& text) { second_ = text; }
  void SetNumber(int32_t value) { number_ = value; }
  int32_t GetNumber() const { return number_; }

  // The "hw.machine" model text of the device.
  static std::string GetMachine();
  // The highest CPU frequency as decimal MHz text; "0" when the host does
  // not tell it.
  static std::string GetCpuFrequency();
  // The MHz figure read from a /proc/cpuinfo text (the highest "cpu MHz"
  // line, whole MHz), 0 when there is none.
  static uint64_t CpuMhzFromCpuInfo(const std::string& cpuInfo);

 private:
  CTerminalInfo() = default;
  ~CTerminalInfo() = delete;

  std::string first_;
  std::string second_;
  int32_t number_ = 0;
};

// Copies the documents folder's UTF-8 path into a 256-byte buffer that the
// caller has zeroed, without a terminating zero of its own; a path longer
// than 255 bytes, or a null buffer, copies nothing.
void GetDocumentDir(char* buffer);
