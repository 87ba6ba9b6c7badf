/*
 * Parses, walks and writes audio packets whose header comes in one of four layouts. Parse fills a
 * QTPacketInfo and leaves its cursor at the frame data; NextFrame then moves that cursor and hands
 * out pointers into the packet, so the buffer must stay alive during the walk. Writing starts with
 * BuildV2 or BuildV3, which set up a QTFrameWriter, goes on with AddFrame and ends with Finish,
 * which closes the list and gives the length. A failed header parse, or a frame that does not fit,
 * leaves its code in the status of the info or writer.
 */
#include "avkit/comp/libKAVO/CQTPacket.h"

#include <cstring>

namespace qt_packet {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Get32(const uint8_t* p) {
  // The bytes are widened before the shift: as an int, a first byte of 0x80 or more shifted by 24
  // would reach the sign bit.
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint64_t Get64(const uint8_t* p) { return (static_cast<uint64_t>(Get32(p)) << 32) | Get32(p + 4); }
// Takes a 32-bit value but stores its low 16 bits, so 0x12345 is written as 23 45.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Bits 6..0 of an extension size byte add these weights.
constexpr int kSizeWeights[7] = {4, 4, 2, 2, 1, 1, 1};  // bit 0 .. bit 6
// The last size byte a writer uses for a remainder of 1..15.
constexpr uint8_t kSizeByte[16] = {0x00, 0x10, 0x04, 0x14, 0x01, 0x11, 0x05, 0x15,
                                   0x03, 0x13, 0x07, 0x17, 0x0F, 0x1F, 0x3F, 0x7F};

// Adds the weights of bits 0 to 6; bit 7 is left out because it says that another size byte
// follows. 0x15 has bits 0, 2 and 4 set and gives 4 + 2 + 1 = 7.
int SizeByteValue(uint8_t b) {
  int value = 0;
  for (int bit = 0; bit < 7; ++bit) {
    if ((b >> bit) & 1) value += kSizeWeights[bit];
  }
  return value;
}

// The frame length prefix of a parsed layout 2 or 3 packet: 0, 1 or 2 bytes.
int PrefixBytes(const QTPacketInfo& info) {
  // In layout 2 bit 0x40 switches the prefix on and 0x20 widens it, so 0x20 alone means no prefix.
  if (info.layout == 2) return (info.flags & 0x40) ? ((info.flags & 0x20) ? 2 : 1) : 0;
  // Layout 3 uses 0x08 for the 2-byte prefix, and it wins over 0x40. In layout 2 that bit belongs
  // to the timestamp.
  if (info.flags & 0x08) return 2;
  return (info.flags & 0x40) ? 1 : 0;
}

// Layout 3 fixed fields after the size bytes.
int Layout3FixedBytes(uint8_t flags) {
  // The length tests of ParseLayout3, BuildV3 and GetMaxPacketSize rest on this sum, so a new
  // optional field must be counted here too. Flags 0x37 give 1 + 1 + 2 + 4 + 4 = 12.
  return ((flags & 0x20) ? 1 : 0) + ((flags & 0x10) ? 1 : 0) + ((flags & 0x04) ? 2 : 0) + ((flags & 0x02) ? 4 : 0) +
         ((flags & 0x01) ? 4 : 0);
}

// Stores the code as well as returning it, so NextFrame refuses the packet from then on.
int32_t Fail(QTPacketInfo* info, int32_t status) {
  info->status = status;
  return status;
}

void AssumeFormat(QTPacketInfo* info) {
  info->channels = 1;
  info->rateIndex = 0;
  info->codecIndex = 5;
  info->framesPerPacket = 1;
}

// These are the indexes that have a rate in SampleRate; the two lists must change together.
bool RateIndexAccepted(int index) { return index == 0 || index == 2 || index == 4 || index == 6 || index == 7; }

// Reads the control code from the first frame of a layout 2 or 3 version 1
// packet, leaving the cursor before it.
int32_t ReadControlCode(QTPacketInfo* info) {
  const int prefix = PrefixBytes(*info);
  const uint8_t* p = info->cursor;
  int32_t left = info->remaining;
  uint32_t frameLength = 0;
  if (prefix == 0) {
    frameLength = static_cast<uint32_t>(left);
  } else {
    if (left < prefix) return Fail(info, -4);
    frameLength = prefix == 2 ? Get16(p) : p[0];
    p += prefix;
    left -= prefix;
  }
  // The control code takes four bytes, so a shorter frame is refused, as is one that claims more
  // than is left.
  if (frameLength < 4 || frameLength > static_cast<uint32_t>(left)) return Fail(info, -4);
  info->controlCode = Get32(p);
  return 0;
}

// Parses the extension items of S bytes at p; 0 or -6.
int32_t ParseExtensionItems(QTPacketInfo* info, const uint8_t* p, int32_t size) {
  int32_t at = 0;
  // Each pass moves on by at least 3 bytes, so the loop cannot stand still. After 256 items the
  // rest is ignored and the result is still 0.
  for (int items = 0; at < size && items < 256; ++items) {
    const int32_t left = size - at;
    if (left < 3) return -6;
    const uint8_t* item = p + at;
    const uint16_t tag = Get16(item);
    int32_t itemBytes = 0;
    if (tag == 0x1001) {
      itemBytes = 4;
      if (itemBytes > left) return -6;
      info->extensionValue = Get16(item + 2);
    } else if (tag == 0x8002) {
      const int32_t n = item[2];
      itemBytes = 3 + n;
      if (itemBytes > left) return -6;
      // A source takes 8 bytes, and at most six are copied. A list of another size is stepped over
      // without being stored; n = 16 gives 2 sources.
      if (n <= 48 && n % 8 == 0) {
        info->sourceCount = static_cast<uint8_t>(n / 8);
        std::memcpy(info->sources, item + 3, static_cast<size_t>(n));
      }
    } else {
      const uint8_t e = item[0];
      if (e & 0x80) {
        // Other items are skipped by their own length. With the top bit set, nonzero bits 4 and 5
        // mean a 2-byte length, low byte first, and zero bits mean a 1-byte length.
        if ((e >> 4) & 3) {
          if (left < 4) return -6;
          itemBytes = 4 + (item[2] | (item[3] << 8));
        } else {
          itemBytes = 3 + item[2];
        }
      } else {
        // Without the top bit, bits 4 and 5 hold the size: a first byte of 0x20 gives 2 + 2 + 1 =
        // 5 bytes in all.
        itemBytes = 2 + ((e >> 4) & 3) + 1;
      }
      if (itemBytes > left) return -6;
    }
    at += itemBytes;
  }
  return 0;
}

int32_t ParseFixedLayouts(const uint8_t* packet, int32_t length, QTPacketInfo* out) {
  const bool layout0 = out->layout == 0;
  // Two leading bytes and a 4-byte timestamp are common to both; the sender id takes 2 bytes in
  // layout 0 and 4 in layout 1.
  const int32_t fixed = layout0 ? 8 : 10;
  if (length < fixed) return Fail(out, -2);
  out->flags = 0x9E;
  if (layout0) {
    out->senderId = Get16(packet + 2);
    out->timestamp = Get32(packet + 4);
  } else {
    out->senderId = Get32(packet + 2);
    out->timestamp = Get32(packet + 6);
  }
  AssumeFormat(out);
  out->cursor = packet + fixed;
  out->remaining = length - fixed;
  if (out->version == 0) return 0;
  if (out->version != 1) return Fail(out, -2);
  if (out->remaining < 8) return Fail(out, -4);
  const uint32_t area = Get32(packet + fixed);
  // area counts the control code but not its own four length bytes. In a 30-byte layout 1 packet
  // it can be at most 30 - 10 - 4 = 16, which leaves 12 bytes after the code.
  if (area < 4 || area > static_cast<uint32_t>(length - fixed - 4)) return Fail(out, -4);
  out->areaLength = area;
  out->controlCode = Get32(packet + fixed + 4);
  out->cursor = packet + fixed + 8;
  out->remaining = static_cast<int32_t>(area - 4);
  return 0;
}

int32_t ParseLayout2(const uint8_t* packet, int32_t length, QTPacketInfo* out) {
  const uint8_t flags = packet[2];
  out->flags = flags;
  out->reservedLow = packet[0] & 0x0F;
  out->reservedHigh = packet[1] >> 4;
  // This sum covers the optional fields below, so they are read without further length tests.
  // Flags 0x96 give 3 + 4 + 2 + 1 + 1 = 11.
  const int32_t minimum = 3 + ((flags & 0x80) ? 4 : 0) + ((flags & 0x10) ? ((flags & 0x08) ? 4 : 2) : 0) +
                          ((flags & 0x04) ? 1 : 0) + ((flags & 0x02) ? 1 : 0);
  if (length < minimum) return Fail(out, -2);
  AssumeFormat(out);
  const uint8_t* p = packet + 3;
  if (flags & 0x80) {
    out->senderId = Get32(p);
    p += 4;
  }
  if (flags & 0x10) {
    if (flags & 0x08) {
      out->timestamp = Get32(p);
      p += 4;
    } else {
      out->timestamp = Get16(p);
      p += 2;
    }
  }
  if (flags & 0x04) {
    out->channels = (*p & 0x80) ? 2 : 1;
    out->rateIndex = (*p >> 4) & 7;
    out->codecIndex = *p & 0x0F;
    ++p;
  }
  if (flags & 0x02) out->framesPerPacket = *p++;
  out->cursor = p;
  out->remaining = length - static_cast<int32_t>(p - packet);
  if (out->version == 0) return 0;
  if (out->version == 1) return ReadControlCode(out);
  return Fail(out, -2);
}

int32_t ParseLayout3(const uint8_t* packet, int32_t length, QTPacketInfo* out) {
  const uint8_t flags = packet[2];
  out->flags = flags;
  const int32_t fixedFields = Layout3FixedBytes(flags);
  if (length < 3 + fixedFields) return Fail(out, -2);
  int32_t at = 3;
  int32_t extension = 0;
  if (flags & 0x80) {
    uint8_t b = 0;
    // The size bytes are added up for as long as bit 7 is set: 0xFF 0x03 gives 15 + 8 = 23.
    do {
      if (at >= length) return Fail(out, -2);
      b = packet[at++];
      extension += SizeByteValue(b);
    } while (b & 0x80);
  }
  // The size bytes are counted in by now; the earlier test came before their number was known.
  if (at + fixedFields + extension > length) return Fail(out, -2);
  out->channels = 1;
  out->rateIndex = 0;
  out->codecIndex = 5;
  out->framesPerPacket = 1;
  // These values stand for absent fields. A packet that really carries them looks the same unless
  // the flags are read as well.
  out->sequence = 0xFFFF;
  out->senderId = 0xFFFFFFFF;
  const uint8_t* p = packet + at;
  if (flags & 0x20) {
    if (*p < 1 || *p > 5) return Fail(out, -3);
    out->framesPerPacket = *p++;
  }
  if (flags & 0x10) {
    const int rate = (*p >> 4) & 7;
    const int codec = *p & 0x0F;
    // Layout 3 checks the format byte, which layout 2 takes as it comes. A rate index of 1, for
    // example, is refused because no sample rate belongs to it.
    if (!RateIndexAccepted(rate) || codec > 9) return Fail(out, -2);
    out->channels = (*p & 0x80) ? 2 : 1;
    out->rateIndex = static_cast<uint8_t>(rate);
    out->codecIndex = static_cast<uint8_t>(codec);
    ++p;
  }
  if (flags & 0x04) {
    out->sequence = Get16(p);
    p += 2;
  }
  if (flags & 0x02) {
    out->timestamp = Get32(p);
    p += 4;
  }
  if (flags & 0x01) {
    out->senderId = Get32(p);
    p += 4;
  }
  // The result is held back until cursor and remaining are set, so they point past the extension
  // even when -6 is stored.
  const int32_t items = ParseExtensionItems(out, p, extension);
  out->cursor = p + extension;
  out->remaining = length - static_cast<int32_t>(out->cursor - packet);
  if (items != 0) return Fail(out, items);
  if (out->version == 1) return ReadControlCode(out);
  // Version 1 has been dealt with above, so this accepts 0 and 2 to 5.
  if (out->version <= 5) return 0;
  return Fail(out, -2);
}

// Ends a frame walk: every later call answers 1.
int32_t EndWalk(QTPacketInfo* info, int32_t result) {
  info->remaining = 0;
  info->wholeFrameTaken = 1;
  return result;
}

int32_t WholeFrame(QTPacketInfo* info, const uint8_t** frame, uint32_t* frameLength) {
  // The flag decides here, not remaining, because a layout 0 or 1 packet without data still hands
  // out one empty frame first.
  if (info->wholeFrameTaken) return 1;
  *frame = info->cursor;
  *frameLength = static_cast<uint32_t>(info->remaining);
  info->cursor += info->remaining;
  EndWalk(info, 0);
  return 0;
}

// Tests the room without moving the cursor; the caller writes its bytes and then calls Advance
// with the same count.
int32_t NeedRoom(QTFrameWriter* writer, int32_t bytes, int32_t failure) {
  if (bytes > writer->left) {
    writer->status = failure;
    return failure;
  }
  return 0;
}

void Advance(QTFrameWriter* writer, int32_t bytes) {
  writer->cursor += bytes;
  writer->left -= bytes;
}

void StartWriter(uint8_t* packet, int32_t capacity, uint8_t flags, QTFrameWriter* out) {
  *out = QTFrameWriter{};
  // AddFrame and Finish refuse a writer that does not carry this mark.
  out->validMark = kQTValidMark;
  out->flags = flags;
  out->packet = packet;
  // A negative capacity counts as 0, so the room tests fail before anything is written.
  out->capacity = capacity < 0 ? 0 : capacity;
  out->cursor = packet;
  out->left = out->capacity;
}

uint8_t FormatByte(const QTHeaderTemplate& header) {
  // Two channels, rate index 7 and codec index 4 give 0x80 | 0x70 | 0x04 = 0xF4.
  return static_cast<uint8_t>((header.channels > 1 ? 0x80 : 0) | ((header.rateIndex & 7) << 4) |
                              (header.codecIndex & 0x0F));
}

// Six sources take 48 bytes, the most ParseExtensionItems stores; further ones are dropped without
// an error.
uint8_t SourceCount(const QTHeaderTemplate& header) { return header.sourceCount > 6 ? 6 : header.sourceCount; }

}  // namespace qt_packet

int32_t CQTPacket::Parse(const uint8_t* packet, int32_t length, QTPacketInfo* out) {
  if (out == nullptr) return -2;
  *out = QTPacketInfo{};
  out->validMark = kQTValidMark;
  // An absent packet is no error: packet stays unset in the info, and NextFrame takes that as the
  // end of the walk.
  if (packet == nullptr || length == 0) return 0;
  out->packet = packet;
  out->length = length;
  if (length <= 2) return qt_packet::Fail(out, -2);
  // The version is the high half of the first byte and the layout the low half of the second: 0x50
  // 0x03 is version 5, layout 3.
  out->version = packet[0] >> 4;
  out->layout = packet[1] & 0x0F;
  if (out->layout > 3) return qt_packet::Fail(out, -3);
  if (out->layout <= 1) return qt_packet::ParseFixedLayouts(packet, length, out);
  if (out->layout == 2) return qt_packet::ParseLayout2(packet, length, out);
  return qt_packet::ParseLayout3(packet, length, out);
}

int32_t CQTPacket::NextFrame(QTPacketInfo* info, const uint8_t** frame, uint32_t* frameLength) {
  if (info == nullptr || frame == nullptr || frameLength == nullptr) return -1;
  *frame = nullptr;
  *frameLength = 0;
  if (info->status != 0) return info->status;
  if (info->packet == nullptr) return 1;
  if (info->layout == 0) {
    if (info->version != 0) return -1;
    return qt_packet::WholeFrame(info, frame, frameLength);
  }
  if (info->layout == 1) {
    if (info->version == 0) return qt_packet::WholeFrame(info, frame, frameLength);
    if (info->version != 1 && info->controlCode != 2) return -1;
    if (info->remaining < 1) return qt_packet::EndWalk(info, 1);
    if (info->remaining < 4) return qt_packet::Fail(info, -2);
    const uint32_t length = qt_packet::Get32(info->cursor);
    // A zero length closes the list. A set top bit does so too, so the lengths used below fit an
    // int32_t.
    if (length == 0 || (length & 0x80000000u) != 0) return qt_packet::EndWalk(info, 1);
    info->cursor += 4;
    info->remaining -= 4;
    if (length > static_cast<uint32_t>(info->remaining)) {
      info->status = -4;
      return 0;
    }
    *frame = info->cursor;
    *frameLength = length;
    info->cursor += length;
    info->remaining -= static_cast<int32_t>(length);
    return 0;
  }
  if (info->layout == 2 || info->layout == 3) {
    if (info->remaining <= 0) return qt_packet::EndWalk(info, 1);
    const int prefix = qt_packet::PrefixBytes(*info);
    if (prefix == 0) return qt_packet::WholeFrame(info, frame, frameLength);
    // The -2 is returned once and not stored in status; after EndWalk the next call answers 1.
    if (info->remaining < prefix) return qt_packet::EndWalk(info, -2);
    const uint32_t length = prefix == 2 ? qt_packet::Get16(info->cursor) : info->cursor[0];
    if (length == 0 && info->version == 5) {
      // A version 5 packet goes on after its list: the part from the
      // closing zero length to the end is handed out once.
      *frame = info->cursor;
      *frameLength = static_cast<uint32_t>(info->remaining);
      info->cursor += info->remaining;
      info->appendedPart = 1;
      return qt_packet::EndWalk(info, 0);
    }
    if (length == 0) return qt_packet::EndWalk(info, 1);
    // length counts the frame alone, so the prefix is taken off first: with 10 bytes left and a
    // 2-byte prefix the longest frame is 8.
    if (length > static_cast<uint32_t>(info->remaining - prefix)) return qt_packet::EndWalk(info, -2);
    *frame = info->cursor + prefix;
    *frameLength = length;
    info->cursor += prefix + static_cast<int32_t>(length);
    info->remaining -= prefix + static_cast<int32_t>(length);
    return 0;
  }
  return -3;
}

int32_t CQTPacket::LengthPrefixBytes(const QTPacketInfo& info) {
  return info.layout == 2 || info.layout == 3 ? qt_packet::PrefixBytes(info) : 0;
}

int32_t CQTPacket::BuildV2(const QTHeaderTemplate* header, uint8_t* packet, int32_t capacity, QTFrameWriter* out) {
  if (header == nullptr || packet == nullptr || out == nullptr) return -1;
  const uint8_t flags = header->flags;
  qt_packet::StartWriter(packet, capacity, flags, out);
  out->lengthPrefix = (flags & 0x40) ? 1 : 0;
  out->twoByteLengths = (flags & 0x20) ? 1 : 0;
  // The same sum as in ParseLayout2. Both the sum and the order of the fields below must stay in
  // step with the parser.
  const int32_t bytes = 3 + ((flags & 0x80) ? 4 : 0) + ((flags & 0x10) ? ((flags & 0x08) ? 4 : 2) : 0) +
                        ((flags & 0x04) ? 1 : 0) + ((flags & 0x02) ? 1 : 0);
  // Room for the whole header is tested before the first byte is written, so a short buffer gets
  // no partial header.
  if (qt_packet::NeedRoom(out, bytes, -1) != 0) return out->status;
  uint8_t* p = packet;
  *p++ = static_cast<uint8_t>(header->version << 4);
  *p++ = 0x02;
  *p++ = flags;
  if (flags & 0x80) {
    qt_packet::Put32(p, header->senderId);
    p += 4;
  }
  if (flags & 0x10) {
    if (flags & 0x08) {
      qt_packet::Put32(p, header->timestamp);
      p += 4;
    } else {
      qt_packet::Put16(p, header->timestamp & 0xFFFF);
      p += 2;
    }
  }
  if (flags & 0x04) *p++ = qt_packet::FormatByte(*header);
  if (flags & 0x02) *p++ = header->framesPerPacket;
  qt_packet::Advance(out, bytes);
  return out->status;
}

int32_t CQTPacket::BuildV3(const QTHeaderTemplate* header, uint8_t* packet, int32_t capacity, QTFrameWriter* out) {
  if (header == nullptr || packet == nullptr || out == nullptr) return -1;
  uint8_t flags = header->flags;
  const uint8_t sources = qt_packet::SourceCount(*header);
  int32_t extension = 0;
  if (flags & 0x80) {
    extension = (header->hasExtensionValue ? 4 : 0) + (sources > 0 ? 8 * sources + 3 : 0);
    // An empty extension loses its flag, because the parser would otherwise look for a size byte
    // that is not written.
    if (extension == 0) flags = static_cast<uint8_t>(flags & ~0x80);
  }
  qt_packet::StartWriter(packet, capacity, flags, out);
  // Layout 3 frames carry a 2-byte length with bit 3 and a 1-byte one with
  // bit 6 alone, as the parser reads them.
  out->lengthPrefix = (flags & (0x40 | 0x08)) ? 1 : 0;
  out->twoByteLengths = (flags & 0x08) ? 1 : 0;
  // Rounds up to one size byte for 15 bytes. An extension value and two sources take 4 + 19 = 23
  // bytes, so the size is written as 0xFF for 15 and kSizeByte[8] for the other 8.
  const int32_t sizeBytes = (extension + 14) / 15;
  const int32_t bytes = 3 + sizeBytes + qt_packet::Layout3FixedBytes(flags);
  if (qt_packet::NeedRoom(out, bytes, -1) != 0) return out->status;
  uint8_t* p = packet;
  *p++ = static_cast<uint8_t>(header->version << 4);
  *p++ = 0x03;
  *p++ = flags;
  for (int32_t i = 0; i < sizeBytes; ++i) {
    *p++ = i + 1 < sizeBytes ? 0xFF : qt_packet::kSizeByte[extension - 15 * (sizeBytes - 1)];
  }
  if (flags & 0x20) *p++ = header->framesPerPacket;
  if (flags & 0x10) *p++ = qt_packet::FormatByte(*header);
  if (flags & 0x04) {
    qt_packet::Put16(p, header->sequence);
    p += 2;
  }
  if (flags & 0x02) {
    qt_packet::Put32(p, header->timestamp);
    p += 4;
  }
  if (flags & 0x01) {
    qt_packet::Put32(p, header->senderId);
    p += 4;
  }
  qt_packet::Advance(out, bytes);
  // The size bytes already announce the extension, so items that do not fit leave -5 in the status
  // and the packet incomplete.
  if (extension == 0) return out->status;
  if (header->hasExtensionValue) {
    if (qt_packet::NeedRoom(out, 4, -5) == 0) {
      qt_packet::Put16(out->cursor, 0x1001);
      qt_packet::Put16(out->cursor + 2, header->extensionValue);
      qt_packet::Advance(out, 4);
    }
  }
  if (sources > 0) {
    const int32_t n = 8 * sources;
    if (qt_packet::NeedRoom(out, n + 3, -5) == 0) {
      qt_packet::Put16(out->cursor, 0x8002);
      out->cursor[2] = static_cast<uint8_t>(n);
      std::memcpy(out->cursor + 3, header->sources, static_cast<size_t>(n));
      qt_packet::Advance(out, n + 3);
    }
  }
  return out->status;
}

int32_t CQTPacket::AddFrame(QTFrameWriter* writer, const void* frame, int32_t length) {
  if (writer == nullptr || writer->validMark != kQTValidMark) return -1;
  const int32_t prefix = writer->lengthPrefix ? (writer->twoByteLengths ? 2 : 1) : 0;
  // The longest frame the prefix can describe is 65535 bytes with two bytes and 255 with one;
  // without a prefix the room left is the real limit.
  const int32_t longest = prefix == 2 ? 0xFFFF : (prefix == 1 ? 0xFF : 0x7FFFFFFF);
  // A zero length would read as the end of the list.
  const bool describable = length >= 0 && length <= longest && (prefix == 0 || length > 0);
  // A refused frame writes nothing but sets the status. A later frame that fits does not clear it,
  // so Finish still reports the failure.
  if (!describable || (length > 0 && frame == nullptr) || length > writer->left - prefix) {
    writer->status = -1;
    return -1;
  }
  if (prefix == 2) qt_packet::Put16(writer->cursor, static_cast<uint32_t>(length));
  if (prefix == 1) writer->cursor[0] = static_cast<uint8_t>(length);
  qt_packet::Advance(writer, prefix);
  if (length > 0) std::memcpy(writer->cursor, frame, static_cast<size_t>(length));
  qt_packet::Advance(writer, length);
  return 0;
}

int32_t CQTPacket::Finish(QTFrameWriter* writer, int32_t* packetLength) {
  if (writer == nullptr || writer->validMark != kQTValidMark) return -1;
  if (writer->lengthPrefix) {
    // This is the zero length at which NextFrame ends the list. Without prefixes there is nothing
    // to close, and the parser hands out the whole rest as one frame.
    const int32_t terminator = writer->twoByteLengths ? 2 : 1;
    if (qt_packet::NeedRoom(writer, terminator, -1) == 0) {
      std::memset(writer->cursor, 0, static_cast<size_t>(terminator));
      qt_packet::Advance(writer, terminator);
    }
  }
  // The length is given on failure too, so the returned status has to be looked at before it is
  // used.
  if (packetLength != nullptr) *packetLength = writer->capacity - writer->left;
  return writer->status;
}

int32_t CQTPacket::GetMaxPacketSize(const QTHeaderTemplate* header, int32_t frames, int32_t payloadBytes) {
  if (header == nullptr) return 0;
  const uint8_t flags = header->flags;
  int32_t fixed = 3 + qt_packet::Layout3FixedBytes(flags);
  if (flags & 0x80) {
    const uint8_t sources = qt_packet::SourceCount(*header);
    const int32_t valueBytes = header->hasExtensionValue ? 4 : 0;
    // 8 * sources leaves the low three bits free, so the ORs add: two sources and a value give 16
    // | 4 | 3 = 23, the size BuildV3 writes.
    const int32_t e = sources > 0 ? ((8 * sources) | valueBytes | 3) : valueBytes;
    fixed += e + (e + 14) / 15;
  }
  const int32_t prefix = (flags & 0x08) ? 2 : ((flags & 0x40) ? 1 : 0);
  const int32_t perFrame = (prefix != 0 || frames < 2) ? prefix : 2;
  // One more entry than there are frames covers the closing zero length: three frames with 2-byte
  // lengths need 2 * 4 = 8 bytes. A count of 0 or less is taken as one frame.
  return payloadBytes + fixed + perFrame * (frames <= 0 ? 2 : frames + 1);
}

int32_t CQTPacket::BuildControlPacket(const QTHeaderTemplate* header, uint8_t* packet, int32_t capacity,
                                      int32_t* packetLength) {
  if (header == nullptr || packet == nullptr) return -1;
  // Works on a copy, so the caller's template keeps its own version.
  QTHeaderTemplate control = *header;
  control.version = 1;
  QTFrameWriter writer;
  BuildV3(&control, packet, capacity, &writer);
  // In a version 1 packet Parse reads the first four bytes of the first frame as the control code,
  // here 1.
  static constexpr uint8_t kEndOfStream[4] = {0x00, 0x00, 0x00, 0x01};
  if (writer.status == 0) AddFrame(&writer, kEndOfStream, sizeof(kEndOfStream));
  int32_t length = 0;
  if (writer.status == 0) Finish(&writer, &length);
  if (writer.status != 0) return -1;
  if (packetLength != nullptr) *packetLength = length;
  return 0;
}

int32_t CQTPacket::ParseReport(const uint8_t* payload, int32_t length, QTReport* out) {
  if (payload == nullptr || length < 4 || out == nullptr) return -1;
  *out = QTReport{};
  if (qt_packet::Get16(payload) != 0x1001 || qt_packet::Get16(payload + 2) != 1) return -1;
  out->version = 1;
  int32_t at = 4;
  while (length - at >= 2) {
    const uint16_t tag = qt_packet::Get16(payload + at);
    // Sizes include the 2-byte tag. An unknown tag is taken to have 8 bytes of data and is stepped
    // over.
    const int32_t itemBytes = tag == 0x0002 ? 3 : 10;
    // A cut-off last item ends the walk without an error, and the values read before it stay.
    if (itemBytes > length - at) break;
    const uint8_t* body = payload + at + 2;
    switch (tag) {
      case 0x0002:
        out->value = body[0];
        break;
      case 0x3004:
        out->firstWord = qt_packet::Get32(body);
        out->secondWord = qt_packet::Get32(body + 4);
        break;
      case 0x3005:
        out->value3005 = qt_packet::Get64(body);
        break;
      case 0x3006:
        out->value3006 = qt_packet::Get64(body);
        break;
      default:
        break;
    }
    at += itemBytes;
  }
  return 0;
}

int32_t CQTPacket::SampleRate(uint8_t rateIndex) {
  switch (rateIndex) {
    case 0: return 8000;
    case 2: return 16000;
    case 4: return 24000;
    case 6: return 32000;
    case 7: return 48000;
    default: return 0;
  }
}

int32_t CQTPacket::StreamType(uint8_t codecIndex) {
  if (codecIndex > 11) return 0;
  if (codecIndex == 4) return 4097;  // PCM
  // PCM takes 4097 out of turn, so indexes 0 to 3 move up by one: 3 gives 4101, 5 gives 4102, and
  // no value occurs twice.
  return codecIndex < 4 ? 4098 + codecIndex : 4097 + codecIndex;
}

int32_t CQTPacket::RateIndex(int32_t sampleRate) {
  for (uint8_t index = 0; index < 8; ++index) {
    // Zero is excluded because SampleRate answers 0 for an unused index, and a rate of 0 would
    // match index 1.
    if (SampleRate(index) == sampleRate && sampleRate != 0) return index;
  }
  return -1;
}

int32_t CQTPacket::CodecIndex(int32_t streamType) {
  for (uint8_t index = 0; index <= 11; ++index) {
    if (StreamType(index) == streamType && streamType != 0) return index;
  }
  return -1;
}

uint32_t CQTPacket::TimeToTicks(uint64_t time100ns, uint8_t rateIndex) {
  // The fraction is the sample rate over the ten million 100 ns units in a second. At 48000 Hz it
  // is 3 / 625, so 20 ms, or 200000 units, gives 960 ticks.
  uint64_t multiplier = 1;
  uint64_t divisor = 1;
  switch (rateIndex) {
    case 0: divisor = 1250; break;
    case 2: divisor = 625; break;
    case 4: multiplier = 3; divisor = 1250; break;
    case 6: multiplier = 2; divisor = 625; break;
    case 7: multiplier = 3; divisor = 625; break;
    default: break;
  }
  // Multiplying first keeps the loss below one tick. The result holds the low 32 bits and wraps
  // for long times.
  return static_cast<uint32_t>(time100ns * multiplier / divisor);
}

uint64_t CQTPacket::TicksToTime(uint32_t ticks, uint8_t rateIndex) {
  // Widened first, because 0xFFFFFFFF * 1250 does not fit in 32 bits.
  const uint64_t t = ticks;
  switch (rateIndex) {
    case 2: return t * 625;
    case 4: return t * 1250 / 3;
    case 6: return t * 625 / 2;
    // Rounds down: one tick gives 208, while three give exactly 625.
    case 7: return t * 625 / 3;
    // Index 0 ends up here, and an index without a rate is also counted at 8000 Hz.
    default: return t * 1250;
  }
}
