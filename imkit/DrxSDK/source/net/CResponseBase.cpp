#include "imkit/DrxSDK/source/net/CResponseBase.h"

#include "imkit/DrxSDK/source/net/SsoWire.h"

namespace {
// Total length, version, encryption type, account-number type and prefix.
constexpr size_t kResponseFixedSize = 4 + 4 + 1 + 1 + 4;
}  // namespace

size_t CResponseBase::Size() const { return kResponseFixedSize + uin_.size() + body_.size(); }

std::string CResponseBase::Serialize() const {
  std::string out;
  out.reserve(Size());
  ssowire::SsoWriter w(out);
  w.u32(static_cast<uint32_t>(Size()));
  w.u32(version_);
  w.u8(encryptType_);
  w.u8(uinType_);
  w.string32(uin_);
  w.raw(body_);
  return out;
}

bool CResponseBase::Parse(std::string_view frame) {
  ssowire::SsoReader r(frame);
  uint32_t total = 0;
  if (!r.u32(&total) || total != frame.size()) return false;
  if (!r.u32(&version_) || !r.u8(&encryptType_) || !r.u8(&uinType_) || !r.string32(&uin_)) {
    return false;
  }
  // The body is what the total leaves after the head; the checks above make
  // that exactly the rest of the frame.
  r.rest(&body_);
  return body_.size() == total - kResponseFixedSize - uin_.size();
}
