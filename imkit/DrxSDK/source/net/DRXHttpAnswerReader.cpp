#include "imkit/DrxSDK/source/net/DRXHttpAnswerReader.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "imkit/DrxSDK/source/DrxLog.h"

namespace drx_http_answer {
namespace {

constexpr const char* kAnswerTag = "@NH";

std::atomic<bool>& PrintHeadLinesFlag() {
  static std::atomic<bool> on{false};
  return on;
}

bool IsLeadingBlank(char c) { return c == '\0' || c == '\t' || c == ' '; }
bool IsTrailingBlank(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

std::string TrimHeadLine(const std::string& line) {
  size_t begin = 0, end = line.size();
  while (begin < end && IsLeadingBlank(line[begin])) ++begin;
  while (end > begin && IsTrailingBlank(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool StartsWithExactly(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace
}  // namespace drx_http_answer

void DRXHttpAnswerReader::SetPrintHeadLines(bool on) {
  drx_http_answer::PrintHeadLinesFlag().store(on);
}
bool DRXHttpAnswerReader::PrintHeadLines() { return drx_http_answer::PrintHeadLinesFlag().load(); }

void DRXHttpAnswerReader::Reset() {
  error_ = "";
  badLength_ = 0;
  readingHead_ = true;
  statusChecked_ = false;
  statusSeen_ = false;
  line_.clear();
  headSoFar_.clear();
  readingLength_ = true;
  frame_.clear();
  frameLength_ = 0;
}

DRXHttpAnswerReader::Step DRXHttpAnswerReader::Read(std::string_view data, size_t* pos,
                                                    std::string* frame) {
  while (*pos < data.size()) {
    const Step step = readingHead_ ? ReadHead(data, pos) : ReadBody(data, pos, frame);
    if (step != Step::kMore) return step;
  }
  return Step::kMore;
}

DRXHttpAnswerReader::Step DRXHttpAnswerReader::ReadHead(std::string_view data, size_t* pos) {
  while (*pos < data.size() && readingHead_) {
    const char c = data[(*pos)++];
    headSoFar_.push_back(c);
    if (!statusChecked_ && headSoFar_.size() == 4) {
      statusChecked_ = true;
      if (!drx_http_answer::StartsWithNoCase(headSoFar_, "HTTP")) {
        error_ = "first 4 bytes is not HTTP";
        return Step::kIllegalHead;
      }
    }
    if (c == '\n') {
      std::string line = std::move(line_);
      line_.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!HeadLine(line)) return Step::kIllegalHead;
      continue;
    }
    line_.push_back(c);
    if (line_.size() > kMaxHeadLine) {
      error_ = "read buf is too large";
      return Step::kIllegalHead;
    }
  }
  return Step::kMore;
}

bool DRXHttpAnswerReader::HeadLine(const std::string& raw) {
  const std::string line = drx_http_answer::TrimHeadLine(raw);
  if (PrintHeadLines()) {
    DRX_LOG(1, drx_http_answer::kAnswerTag, "## Http resp head(%d):%s", connId_, line.c_str());
  }
  if (!statusSeen_) {
    if (line.size() < 12 || !drx_http_answer::StartsWithNoCase(line, "HTTP/1.1 200")) {
      error_ = "parse head - resp is not 200";
      return false;
    }
    statusSeen_ = true;
    return true;
  }
  if (line.empty()) {
    readingHead_ = false;
    return true;
  }
  if (line.size() < 7) return true;
  if (drx_http_answer::StartsWithExactly(line, "Server:")) {
    if (drx_http_answer::TrimHeadLine(line.substr(7)).size() < 2) {
      error_ = "parse head - Server is not SSO";
      return false;
    }
  } else if (line.size() >= 15 && drx_http_answer::StartsWithExactly(line, "Content-Length:")) {
    const std::string value = drx_http_answer::TrimHeadLine(line.substr(15));
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || n <= 0) {
      error_ = "parse head - Content-Length is not valid";
      return false;
    }
  }
  return true;
}

DRXHttpAnswerReader::Step DRXHttpAnswerReader::ReadBody(std::string_view data, size_t* pos,
                                                        std::string* frame) {
  if (readingLength_) {
    const size_t take = std::min(data.size() - *pos, size_t(4) - frame_.size());
    frame_.append(data.substr(*pos, take));
    *pos += take;
    if (frame_.size() < 4) return Step::kMore;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | uint8_t(frame_[size_t(i)]);
    if (length < 4 || length > kMaxFrameLength) {
      badLength_ = length;
      return Step::kBadLength;
    }
    try {
      frame_.reserve(length);
    } catch (const std::bad_alloc&) {
      DRX_LOG(1, drx_http_answer::kAnswerTag, "!!!memory alloc error, size = %d", int32_t(length));
      return Step::kNoMemory;
    }
    frameLength_ = length;
    readingLength_ = false;
  }
  const size_t take = std::min(data.size() - *pos, size_t(frameLength_) - frame_.size());
  frame_.append(data.substr(*pos, take));
  *pos += take;
  if (frame_.size() < frameLength_) return Step::kMore;
  *frame = std::move(frame_);
  Reset();
  return Step::kFrame;
}
