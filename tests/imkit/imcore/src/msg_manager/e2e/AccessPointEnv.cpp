#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointEnv.h"

#include "imkit/imcore/src/pbgen/SsoFraming.h"

namespace imcore::testing {

AccessPointEnv::AccessPointEnv(TestEnv& base, uint16_t port, std::string account)
    : base_(base), account_(std::move(account)), socket_(ssotest::Socket::connect(port)) {}

bool AccessPointEnv::HttpRequest(const std::string& identifier, int method, const std::string& url,
                                 const std::string& body, EnvRequestClosure* closure) {
  return base_.HttpRequest(identifier, method, url, body, closure);
}

bool AccessPointEnv::Send(const std::string& command, const std::string& body, uint32_t sequence) {
  const std::optional<std::string> framed = frameSsoBody(body);
  if (!socket_ || !framed) return false;
  ssotest::Request request;
  request.account = account_;
  request.sequence = sequence;
  request.command = command;
  request.data = *framed;
  return socket_->send(ssotest::buildFrame(request));
}

std::optional<ssotest::Response> AccessPointEnv::ReadReply(uint32_t sequence) {
  for (;;) {
    std::optional<std::string> frame = socket_->readFrame();
    if (!frame) return std::nullopt;
    std::optional<ssotest::Response> response = ssotest::decodeFrame(*frame, "");
    if (!response) return std::nullopt;
    if (static_cast<uint32_t>(response->content.seq()) == sequence) return response;
    const std::optional<std::string_view> body = unframeSsoBody(response->content.data());
    pushes_.push_back({response->content.cmd(), body ? std::string(*body) : std::string()});
  }
}

int AccessPointEnv::SSORequest(const std::string& /*identifier*/, const std::string& command,
                               const std::string& body, EnvRequestClosure* closure,
                               uint32_t /*timeout*/) {
  // Without a closure nobody waits for an answer (a push acknowledgement).
  if (closure == nullptr) return SendOneWay(command, body) ? 1 : 0;
  std::optional<ssotest::Response> response;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t sequence = nextSequence_++;
    if (Send(command, body, sequence)) response = ReadReply(sequence);
  }
  if (!response) {
    closure->OnError(-1, "no reply from the access point");
  } else if (response->content.retCode() != 0) {
    closure->OnError(response->content.retCode(), response->content.errMsg());
  } else {
    const std::optional<std::string_view> reply = unframeSsoBody(response->content.data());
    closure->OnSuccess(reply ? std::string(*reply) : std::string());
  }
  closure->Release();
  return 1;
}

bool AccessPointEnv::SendOneWay(const std::string& command, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Send(command, body, nextSequence_++);
}

std::optional<ReceivedPush> AccessPointEnv::NextPush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pushes_.empty() && socket_) {
    std::optional<std::string> frame = socket_->readFrame();
    if (!frame) return std::nullopt;
    std::optional<ssotest::Response> response = ssotest::decodeFrame(*frame, "");
    if (!response) return std::nullopt;
    const std::optional<std::string_view> body = unframeSsoBody(response->content.data());
    pushes_.push_back({response->content.cmd(), body ? std::string(*body) : std::string()});
  }
  if (pushes_.empty()) return std::nullopt;
  ReceivedPush push = pushes_.front();
  pushes_.pop_front();
  return push;
}

bool AccessPointEnv::StartThread(Closure<ThreadEntry>* entry) { return base_.StartThread(entry); }

bool AccessPointEnv::RunOnMainThread(Closure<RunClosure>* closure) {
  return base_.RunOnMainThread(closure);
}

bool AccessPointEnv::UploadLogFile(const std::string& identifier, const std::string& file,
                                   const std::string& tag) {
  return base_.UploadLogFile(identifier, file, tag);
}

void AccessPointEnv::SetLoginStatus(const std::string& identifier, int status) {
  base_.SetLoginStatus(identifier, status);
}

}  // namespace imcore::testing
