#include "imkit/imcore/src/pbgen/SsoFraming.h"

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <limits>

namespace imcore {

namespace {

constexpr std::size_t kMaxFramedSize = std::numeric_limits<uint32_t>::max();

void writePrefix(char* out, std::size_t framedSize) {
  const auto n = static_cast<uint32_t>(framedSize);
  out[0] = static_cast<char>((n >> 24) & 0xFF);
  out[1] = static_cast<char>((n >> 16) & 0xFF);
  out[2] = static_cast<char>((n >> 8) & 0xFF);
  out[3] = static_cast<char>(n & 0xFF);
}

}  // namespace

std::optional<std::string> frameSsoBody(std::string_view body) {
  if (body.size() > kMaxFramedSize - kSsoLengthPrefixSize) {
    return std::nullopt;
  }
  std::string framed(kSsoLengthPrefixSize + body.size(), '\0');
  writePrefix(framed.data(), framed.size());
  framed.replace(kSsoLengthPrefixSize, body.size(), body.data(), body.size());
  return framed;
}

std::optional<std::string> serializeExactly(const google::protobuf::MessageLite& message) {
  const std::size_t size = message.ByteSizeLong();
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  std::string out(size, '\0');
  auto* begin = reinterpret_cast<uint8_t*>(out.data());
  // The size computed above is cached in the message; writing must fill
  // exactly that many bytes, or a length written beside the bytes would lie.
  uint8_t* end = message.SerializeWithCachedSizesToArray(begin);
  if (static_cast<std::size_t>(end - begin) != size) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> frameSsoMessage(const google::protobuf::MessageLite& message) {
  const auto body = serializeExactly(message);
  if (!body) {
    return std::nullopt;
  }
  return frameSsoBody(*body);
}

std::optional<std::string_view> unframeSsoBody(std::string_view framed) {
  if (framed.size() < kSsoLengthPrefixSize) {
    return std::nullopt;
  }
  return framed.substr(kSsoLengthPrefixSize);
}

bool parseFramedSsoMessage(std::string_view framed, google::protobuf::MessageLite& message) {
  const auto body = unframeSsoBody(framed);
  if (!body || body->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return false;
  }
  return message.ParseFromArray(body->data(), static_cast<int>(body->size()));
}

}  // namespace imcore
