#include "imkit/DrxSDK/source/net/CRequestBase.h"

#include "imkit/DrxSDK/source/net/SsoWire.h"

namespace {
// Total length, version, encryption type, ticket prefix (or sequence),
// account-number type, account-number prefix.
constexpr size_t kFixedSize = 4 + 4 + 1 + 4 + 1 + 4;
}  // namespace

bool CRequestBase::CarriesTicket(uint32_t version) {
  return version == kSsoVersionContent || version == kSsoVersionFrame;
}

size_t CRequestBase::Size() const {
  return kFixedSize + (CarriesTicket(version_) ? ticket_.size() : 0) + uin_.size() + body_.size();
}

std::string CRequestBase::Serialize() const {
  std::string out;
  out.reserve(Size());
  ssowire::SsoWriter w(out);
  w.u32(static_cast<uint32_t>(Size()));
  w.u32(version_);
  w.u8(encryptType_);
  if (CarriesTicket(version_)) {
    w.string32(ticket_);
  } else {
    w.u32(static_cast<uint32_t>(seq_));
  }
  w.u8(uinType_);
  w.string32(uin_);
  w.raw(body_);
  return out;
}

bool CRequestBase::Parse(std::string_view frame) {
  ssowire::SsoReader r(frame);
  uint32_t total = 0;
  if (!r.u32(&total) || total != frame.size()) return false;
  if (!r.u32(&version_) || !r.u8(&encryptType_)) return false;
  ticket_.clear();
  seq_ = 0;
  if (CarriesTicket(version_)) {
    if (!r.string32(&ticket_)) return false;
  } else {
    uint32_t seq = 0;
    if (!r.u32(&seq)) return false;
    seq_ = static_cast<int32_t>(seq);
  }
  if (!r.u8(&uinType_) || !r.string32(&uin_)) return false;
  r.rest(&body_);
  return true;
}
