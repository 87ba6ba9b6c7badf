// Fuzz target: the redundancy decoder's stores fed with packets as peers
// send them, between the operations the decoder runs on them. The input is
// a list of records: an operation byte, a 16-bit big-endian figure and, for
// the two store operations, that many packet bytes:
//   0 store a media packet, 1 store a parity packet,
//   2 remove the figure as a key (bit 4 of the operation: media store),
//   3 release a group (figure bit 0: completed) with up to ten used keys of
//     each kind taken from the figure's bytes onward,
//   4 reset, 5 set k and m from the figure's bytes and build the code.
//
// Whatever the bytes: neither store ever holds more than 20 packets or keys,
// a stored packet is at most 2048 bytes, zero-filled after its length; a
// packet that is not stored is counted and leaves the store as it was; one
// that is stored is the store's newest, exactly the packet (media, under its
// header sequence) or its first frame (parity, under the frame's key); k and
// m stay at most 10, and every parity row element is the inverse of its
// (r XOR (m + c)).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libSpeechEngine/FECDecoder.h"
#include "avkit/comp/libSpeechEngine/FECFieldTables.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "tests/fuzz/FuzzCheck.h"

namespace fec_receive_store_fuzz {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>((byte() << 8) | byte()); }
};

std::vector<int32_t> Keys(const CFECDecoder::PacketStore& s) {
  std::vector<int32_t> keys;
  for (const CFECDecoder::Packet* p = s.First(); p != nullptr; p = p->next) keys.push_back(p->key);
  return keys;
}

const CFECDecoder::Packet* Newest(const CFECDecoder::PacketStore& s) {
  const CFECDecoder::Packet* last = nullptr;
  for (const CFECDecoder::Packet* p = s.First(); p != nullptr; p = p->next) last = p;
  return last;
}

void CheckStore(const CFECDecoder::PacketStore& s) {
  FUZZ_CHECK(s.Count() >= 0 && s.Count() <= CFECDecoder::kStoreCapacity);
  FUZZ_CHECK(static_cast<int32_t>(Keys(s).size()) == s.Count());
  FUZZ_CHECK(s.OccupiedKeys() <= CFECDecoder::kStoreCapacity);
  for (const CFECDecoder::Packet* p = s.First(); p != nullptr; p = p->next) {
    FUZZ_CHECK(p->length > 0 && p->length <= CFECDecoder::kSlotBytes);
    for (int32_t i = p->length; i < CFECDecoder::kSlotBytes; ++i) FUZZ_CHECK(p->data[i] == 0);
  }
}

// Stores `length` bytes as a packet from a peer: an exact heap copy in a
// block, so that a read past it is a fault the sanitizer sees.
void StoreOne(CFECDecoder* d, const uint8_t* bytes, int32_t length, uint8_t isMedia) {
  CDatBuf* buf = new CDatBuf();
  buf->AddRef();
  CDatBlk* blk = new CDatBlk(length);
  blk->AddRef();
  if (length > 0) std::memcpy(blk->Data(), bytes, static_cast<size_t>(length));
  buf->SetBlock(blk);
  blk->Release();
  buf->length = length;

  const CFECDecoder::PacketStore& s = isMedia ? d->MediaStore() : d->ParityStore();
  const int32_t refusedBefore = d->OversizedCount() + d->UnreadableCount();
  const std::vector<int32_t> keysBefore = Keys(s);
  d->StorePacket(buf, isMedia);
  const int32_t refused = d->OversizedCount() + d->UnreadableCount() - refusedBefore;
  FUZZ_CHECK(refused == 0 || refused == 1);
  if (refused == 1) {
    FUZZ_CHECK(Keys(s) == keysBefore);
  } else {
    QTPacketInfo info;
    FUZZ_CHECK(CQTPacket::Parse(blk->Data(), length, &info) == 0);
    const uint8_t* expect = blk->Data();
    uint32_t expectLength = static_cast<uint32_t>(length);
    int32_t key = info.sequence;
    if (!isMedia) {
      FUZZ_CHECK(CQTPacket::NextFrame(&info, &expect, &expectLength) == 0);
      FUZZ_CHECK(expectLength >= 10);
      key = (expect[8] << 8) | expect[9];
      FUZZ_CHECK(d->CurrentGroup().k == (expect[6] > 10 ? 10 : expect[6]));
      FUZZ_CHECK(d->CurrentGroup().extra == expect[7]);
      FUZZ_CHECK(d->CurrentGroup().m <= 10);
    }
    const CFECDecoder::Packet* newest = Newest(s);
    FUZZ_CHECK(newest != nullptr && newest->key == key);
    FUZZ_CHECK(newest->length == static_cast<int32_t>(expectLength));
    FUZZ_CHECK(std::memcmp(newest->data, expect, expectLength) == 0);
  }
  buf->Release();
}

void CheckCode(const CFECDecoder& d) {
  const CFECFieldTables* t = d.Field();
  FUZZ_CHECK(t != nullptr);
  const int k = d.CurrentGroup().k > 10 ? 10 : d.CurrentGroup().k;
  const int m = d.CurrentGroup().m > 10 ? 10 : d.CurrentGroup().m;
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < k; ++c) {
      const uint8_t g = d.GeneratorRow(10 + r)[c];
      FUZZ_CHECK(g != 0);
      FUZZ_CHECK(t->exp[(t->log[g] + t->log[r ^ (m + c)]) % 255] == 1);
    }
  }
}

}  // namespace fec_receive_store_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fec_receive_store_fuzz::Input in{data, size};
  CFECDecoder d;
  for (int records = 0; in.more() && records < 256; ++records) {
    const uint8_t op = in.byte();
    const uint16_t figure = in.word();
    switch (op % 6) {
      case 0:
      case 1: {
        const size_t length = figure < in.size - in.at ? figure : in.size - in.at;
        fec_receive_store_fuzz::StoreOne(&d, in.data + in.at, static_cast<int32_t>(length), op % 6 == 0);
        in.at += length;
        break;
      }
      case 2:
        d.RemoveKey(figure, op & 0x10 ? 1 : 0);
        break;
      case 3: {
        int32_t media[10];
        int32_t parity[10];
        const int32_t mediaCount = (figure >> 8) % 11;
        const int32_t parityCount = (figure >> 4) % 11;
        for (int32_t i = 0; i < mediaCount; ++i) media[i] = in.word();
        for (int32_t i = 0; i < parityCount; ++i) parity[i] = in.word();
        d.SetUsedKeys(media, mediaCount, parity, parityCount);
        d.ReleaseUsed(figure & 1);
        if ((figure & 1) == 0) {
          FUZZ_CHECK(d.MediaStore().Count() == 0 && d.ParityStore().Count() == 0);
          FUZZ_CHECK(d.MediaStore().OccupiedKeys() == 0 && d.ParityStore().OccupiedKeys() == 0);
        }
        break;
      }
      case 4:
        d.Reset();
        FUZZ_CHECK(d.Field() == nullptr && !d.Initialised());
        break;
      default:
        d.CurrentGroup().k = static_cast<uint8_t>(figure >> 8);
        d.CurrentGroup().m = static_cast<uint8_t>(figure);
        d.SetupCode();
        fec_receive_store_fuzz::CheckCode(d);
        break;
    }
    fec_receive_store_fuzz::CheckStore(d.MediaStore());
    fec_receive_store_fuzz::CheckStore(d.ParityStore());
  }
  return 0;
}
