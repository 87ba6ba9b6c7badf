#include "imkit/DrxSDK/source/net/CResponseContent.h"

#include <zlib.h>

#include "imkit/DrxSDK/source/net/SsoWire.h"

namespace {

// Head length, sequence, return code, three u32 prefixes, the flag.
constexpr size_t kResponseFixedHead = 4 + 4 + 4 + 3 * 4 + 4;

std::string deflateBytes(std::string_view plain) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

// The whole zlib stream must inflate, end exactly at the end of the input
// and stay within the size limit.
bool inflateBytes(std::string_view packed, std::string* plain) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  char chunk[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - zs.avail_out);
    if (out.size() > CResponseContent::kMaxInflatedSize) {
      rc = Z_MEM_ERROR;
      break;
    }
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      rc = Z_DATA_ERROR;  // the stream stops short of its end
      break;
    }
  }
  const bool ok = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (ok) *plain = std::move(out);
  return ok;
}

}  // namespace

size_t CResponseContent::HeadLength() const {
  return kResponseFixedHead + errMsg_.size() + cmd_.size() + cookie_.size();
}

std::string CResponseContent::Serialize(bool compress) const {
  const std::string body = compress ? deflateBytes(data_) : data_;
  std::string out;
  out.reserve(HeadLength() + body.size());
  ssowire::SsoWriter w(out);
  w.u32(static_cast<uint32_t>(HeadLength()));
  w.u32(static_cast<uint32_t>(seq_));
  w.u32(static_cast<uint32_t>(retCode_));
  w.string32(errMsg_);
  w.string32(cmd_);
  w.string32(cookie_);
  w.u32(compress ? kSsoDataZlib : kSsoDataPlain);
  w.raw(body);
  return out;
}

bool CResponseContent::Parse(std::string_view bytes) {
  ssowire::SsoReader r(bytes);
  uint32_t head = 0;
  if (!r.u32(&head) || head < kResponseFixedHead || head > bytes.size()) return false;
  ssowire::SsoReader h(bytes.substr(0, head));
  h.skip(4);
  uint32_t seq = 0;
  uint32_t ret = 0;
  uint32_t flag = 0;
  if (!h.u32(&seq) || !h.u32(&ret) || !h.string32(&errMsg_) || !h.string32(&cmd_) ||
      !h.string32(&cookie_) || !h.u32(&flag) || h.remaining() != 0) {
    return false;
  }
  seq_ = static_cast<int32_t>(seq);
  retCode_ = static_cast<int32_t>(ret);
  const std::string_view body = bytes.substr(head);
  if (flag == kSsoDataPlain) {
    data_.assign(body);
    compressed_ = false;
    return true;
  }
  if (flag != kSsoDataZlib || !inflateBytes(body, &data_)) return false;
  compressed_ = true;
  return true;
}
