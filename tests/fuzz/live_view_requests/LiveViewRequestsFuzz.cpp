// Fuzz target: what anyone on the machine sends the live view's server as
// a request, read by its request reader in pieces whose size the input's
// first byte sets. The stages only go forward; a failure carries a status
// the server answers with; the request line, once read, is a method token,
// a path and a version; the head and the line keep their bounds; fields
// are a token and a value without control characters, one Host at most;
// read whole, the same stage, status, fields and rest.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/host/liveview/LiveViewRequest.h"

namespace {
int rank(host::LiveViewRequest::Stage s) {
  switch (s) {
    case host::LiveViewRequest::Stage::Line: return 0;
    case host::LiveViewRequest::Stage::Fields: return 1;
    default: return 2;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using host::LiveViewRequest;
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) + 1;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  LiveViewRequest request;
  LiveViewRequest::Stage stage = request.stage();
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const LiveViewRequest::Stage next = request.feed(std::string_view(bytes).substr(at, piece));
    FUZZ_CHECK(rank(next) >= rank(stage));
    FUZZ_CHECK(stage != LiveViewRequest::Stage::Failed || next == LiveViewRequest::Stage::Failed);
    FUZZ_CHECK(stage != LiveViewRequest::Stage::Done || next == LiveViewRequest::Stage::Done);
    stage = next;
  }
  if (stage == LiveViewRequest::Stage::Failed) {
    const int s = request.failStatus();
    FUZZ_CHECK(s == 400 || s == 414 || s == 431 || s == 505);
  } else {
    FUZZ_CHECK(request.failStatus() == 0);
  }
  if (stage == LiveViewRequest::Stage::Fields || stage == LiveViewRequest::Stage::Done) {
    FUZZ_CHECK(!request.method().empty() && request.method().size() <= 32);
    FUZZ_CHECK(!request.path().empty() && request.path()[0] == '/');
    FUZZ_CHECK(request.path().find_first_of(" ?\r\n") == std::string::npos);
    FUZZ_CHECK(request.version() == "HTTP/1.1" || request.version() == "HTTP/1.0");
    FUZZ_CHECK(request.method().size() + request.path().size() <= LiveViewRequest::kLineBytes);
  }
  if (stage == LiveViewRequest::Stage::Done) {
    FUZZ_CHECK(request.fields().size() <= LiveViewRequest::kFields);
    size_t hosts = 0;
    size_t head = 0;
    for (const auto& [name, value] : request.fields()) {
      FUZZ_CHECK(!name.empty() && name.find_first_of(": \t\r\n") == std::string::npos);
      for (const char c : value) FUZZ_CHECK(c == '\t' || static_cast<unsigned char>(c) >= 0x20);
      FUZZ_CHECK(value.find('\x7f') == std::string::npos);
      if (name.size() == 4 && (name[0] | 0x20) == 'h' && (name[1] | 0x20) == 'o' && (name[2] | 0x20) == 's' &&
          (name[3] | 0x20) == 't') {
        ++hosts;
      }
      head += name.size() + value.size();
    }
    FUZZ_CHECK(hosts <= 1);
    FUZZ_CHECK(head <= LiveViewRequest::kHeadBytes);
  }
  // Whole, the same.
  LiveViewRequest whole;
  FUZZ_CHECK(whole.feed(bytes) == stage);
  FUZZ_CHECK(whole.failStatus() == request.failStatus());
  FUZZ_CHECK(whole.fields() == request.fields());
  FUZZ_CHECK(whole.query("t") == request.query("t"));
  if (stage == LiveViewRequest::Stage::Done) FUZZ_CHECK(whole.takeRest() == request.takeRest());
  return 0;
}
