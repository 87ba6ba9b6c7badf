// The byte writer and bounded reader of the bridge's fixed-layout packets
// (the multi-video packets and the speed-test packets): big-endian numbers
// of 1 to 8 bytes, and a reader that stops for good at the first field that
// does not fit, leaving what it did not read at 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace vossabytes {

inline void putBE(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

struct Reader {
  const std::string& data;
  size_t pos = 0;
  bool ok = true;
  bool has(size_t n) {
    if (ok && data.size() - pos < n) ok = false;
    return ok;
  }
  // True when `n` more bytes are there, without stopping the reader.
  bool fits(size_t n) const { return ok && data.size() - pos >= n; }
  void skip(size_t n) {
    if (has(n)) pos += n;
  }
  uint64_t number(int bytes) {
    if (!has(static_cast<size_t>(bytes))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(data[pos++]);
    return v;
  }
  // A length-prefixed byte string: taken when non-empty and inside the
  // data; otherwise nothing is taken and the position stays.
  std::string optionalBytes(size_t n) {
    if (n == 0 || !fits(n)) return {};
    std::string out = data.substr(pos, n);
    pos += n;
    return out;
  }
  template <class M>
  void message(size_t n, M& m) {
    if (!has(n)) return;
    if (n > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        !m.ParseFromArray(data.data() + pos, static_cast<int>(n))) {
      ok = false;
      return;
    }
    pos += n;
  }
};

}  // namespace vossabytes
