#include "imkit/DrxSDK/source/net/CRequestContent.h"

#include "imkit/DrxSDK/source/net/SsoWire.h"

namespace {
constexpr size_t kReservedBytes = 11;
// Head length, sequence, application id, open application id, network
// type, reserved bytes, five u32 prefixes and the u16 prefix.
constexpr size_t kFixedHead = 4 + 4 + 4 + 4 + 1 + kReservedBytes + 5 * 4 + 2;
constexpr size_t kMaxExtra = 0xffff - 2;
}  // namespace

void CRequestContent::setExtra(std::string v) {
  if (v.size() > kMaxExtra) v.resize(kMaxExtra);
  extra_ = std::move(v);
}

size_t CRequestContent::HeadLength() const {
  return kFixedHead + a2_.size() + cmd_.size() + cookie_.size() + imei_.size() + ksid_.size() +
         extra_.size();
}

std::string CRequestContent::Serialize() const {
  std::string out;
  out.reserve(HeadLength() + data_.size());
  ssowire::SsoWriter w(out);
  w.u32(static_cast<uint32_t>(HeadLength()));
  w.u32(static_cast<uint32_t>(seq_));
  w.u32(appId_);
  w.u32(openAppId_);
  w.u8(netType_);
  w.zeros(kReservedBytes);
  w.string32(a2_);
  w.string32(cmd_);
  w.string32(cookie_);
  w.string32(imei_);
  w.string32(ksid_);
  w.string16(extra_);
  w.raw(data_);
  return out;
}

bool CRequestContent::Parse(std::string_view bytes) {
  ssowire::SsoReader r(bytes);
  uint32_t head = 0;
  uint32_t seq = 0;
  if (!r.u32(&head) || head < kFixedHead || head > bytes.size()) return false;
  if (!r.u32(&seq) || !r.u32(&appId_) || !r.u32(&openAppId_) || !r.u8(&netType_) ||
      !r.skip(kReservedBytes)) {
    return false;
  }
  seq_ = static_cast<int32_t>(seq);
  ssowire::SsoReader h(bytes.substr(0, head));
  h.skip(r.pos());
  if (!h.string32(&a2_) || !h.string32(&cmd_) || !h.string32(&cookie_) || !h.string32(&imei_) ||
      !h.string32(&ksid_) || !h.string16(&extra_) || h.remaining() != 0) {
    return false;
  }
  data_.assign(bytes.substr(head));
  return true;
}
