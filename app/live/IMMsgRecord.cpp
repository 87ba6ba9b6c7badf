#include "app/live/IMMsgRecord.h"

size_t IMMsgRecord::strToBytes(std::vector<uint8_t>& out, int32_t ct, const std::optional<std::string>& sd,
                               const std::optional<std::string>& txt) {
  const std::string sender = sd.value_or(std::string());
  const std::string text = txt.value_or(std::string());
  out.clear();
  out.reserve(4 + sender.size() + 1 + text.size() + 1);
  const uint32_t type = static_cast<uint32_t>(ct);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(type >> shift));
  out.insert(out.end(), sender.begin(), sender.end());
  out.push_back(0);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return out.size();
}
