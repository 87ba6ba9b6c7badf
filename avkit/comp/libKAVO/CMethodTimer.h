// Traces how long an engine operation took: made at the start of the
// operation with its source place and signature (__PRETTY_FUNCTION__), it
// logs "[Method - <method>] [Target - <target>] -- <ms> (MS)." when it goes
// out of scope. The method is the signature without its return type and
// parameters ("CEngine::InitEngine"); the target is the given text, else
// the method's last name ("InitEngine").
#pragma once

#include <cstdint>
#include <string>

class CMethodTimer {
 public:
  CMethodTimer(const char* file, int line, const char* signature, const char* target);
  ~CMethodTimer();
  CMethodTimer(const CMethodTimer&) = delete;
  CMethodTimer& operator=(const CMethodTimer&) = delete;

  const std::string& Method() const { return method_; }
  const std::string& Target() const { return target_; }

 private:
  const char* file_;
  int line_;
  std::string method_;
  std::string target_;
  int64_t startMs_;
};
