#include "imkit/DrxSDK/source/net/DRXFrameReader.h"

#include "imkit/DrxSDK/source/net/DRXTcpConnection.h"

bool DRXFrameReader::Append(std::string_view bytes, std::vector<std::string>* frames) {
  buffer_.append(bytes);
  size_t at = 0;
  while (buffer_.size() - at >= 4) {
    uint32_t length = 0;
    for (size_t i = 0; i < 4; ++i) length = (length << 8) | static_cast<uint8_t>(buffer_[at + i]);
    if (length < kTcpMinFrameLength || length > kTcpMaxFrameLength) {
      badLength_ = length;
      buffer_.clear();
      return false;
    }
    if (buffer_.size() - at < length) break;
    frames->push_back(buffer_.substr(at, length));
    at += length;
  }
  buffer_.erase(0, at);
  return true;
}
