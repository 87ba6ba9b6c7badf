/*
 * Keeps received media and parity packets for forward error correction, and prepares the generator
 * matrix and work buffers for a recovery step driven from outside. StorePacket parses each packet
 * and files it under its media sequence or parity key. Each store pairs a linked list of packets
 * with a separate key array, and the two are updated by separate calls, so code that changes one
 * must consider the other. After a recovery attempt the caller names the keys it used through
 * SetUsedKeys, and ReleaseUsed then removes them or, on failure, empties both stores.
 */
#include "avkit/comp/libSpeechEngine/FECDecoder.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libSpeechEngine/FECFieldTables.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"

namespace fec_decoder {

// Bytes of a parity frame this store reads: k, the extra figure and the key.
constexpr int kParityK = 6;
constexpr int kParityExtra = 7;
constexpr int kParityKey = 8;
// Ten bytes cover the last one read, the key's low byte at index 9.
constexpr uint32_t kParityFrameMinimum = 10;

// k and m index fixed-size tables, so values read from the network are capped before use.
uint8_t Clamped(uint8_t value) {
  return value > CFECDecoder::kMaxGroup ? static_cast<uint8_t>(CFECDecoder::kMaxGroup) : value;
}

}  // namespace fec_decoder

// All packets are allocated once and chained into a free list; storing and dropping only relink
// them.
CFECDecoder::PacketStore::PacketStore() : pool_(new Packet[kStoreCapacity]) {
  for (int i = 0; i < kStoreCapacity; ++i) {
    pool_[i].next = i + 1 < kStoreCapacity ? &pool_[i + 1] : nullptr;
  }
  free_ = &pool_[0];
  ClearKeys();
}

CFECDecoder::PacketStore::~PacketStore() = default;

// Searches from the oldest. A key stored twice has two entries, and the older is found.
const CFECDecoder::Packet* CFECDecoder::PacketStore::Find(int32_t key) const {
  for (const Packet* p = head_; p != nullptr; p = p->next) {
    if (p->key == key) return p;
  }
  return nullptr;
}

int32_t CFECDecoder::PacketStore::KeyAt(int slot) const {
  return slot >= 0 && slot < kStoreCapacity ? keys_[slot] : kEmptyKey;
}

// Store uses this count as the index of the next free slot, which works only while the keys stay
// packed at the front.
int32_t CFECDecoder::PacketStore::OccupiedKeys() const {
  int32_t occupied = 0;
  for (int32_t key : keys_) {
    if (key != kEmptyKey) ++occupied;
  }
  return occupied;
}

// The caller must ensure a free node and a length within kSlotBytes; Store does both.
void CFECDecoder::PacketStore::Append(int32_t key, const uint8_t* bytes, int32_t length) {
  Packet* p = free_;
  free_ = p->next;
  p->key = key;
  p->length = length;
  std::memcpy(p->data, bytes, static_cast<size_t>(length));
  // Clears what an earlier, longer packet left in the reused slot, so the bytes past length read
  // as zero.
  std::memset(p->data + length, 0, static_cast<size_t>(kSlotBytes - length));
  p->next = nullptr;
  if (tail_ != nullptr) tail_->next = p;
  else head_ = p;
  tail_ = p;
  ++count_;
}

// Recycles the oldest packet but leaves keys_ alone, so callers adjust the keys themselves.
void CFECDecoder::PacketStore::DropFirst() {
  Packet* p = head_;
  if (p == nullptr) return;
  head_ = p->next;
  if (head_ == nullptr) tail_ = nullptr;
  p->next = free_;
  free_ = p;
  --count_;
}

bool CFECDecoder::PacketStore::RemovePacket(int32_t key) {
  Packet* before = nullptr;
  for (Packet* p = head_; p != nullptr; before = p, p = p->next) {
    if (p->key != key) continue;
    if (before != nullptr) before->next = p->next;
    else head_ = p->next;
    // If the last packet goes, the one before it becomes the tail, or null when the list is now
    // empty.
    if (tail_ == p) tail_ = before;
    p->next = free_;
    free_ = p;
    --count_;
    return true;
  }
  return false;
}

void CFECDecoder::PacketStore::RemoveKey(int32_t key) {
  int slot = 0;
  while (slot < kStoreCapacity - 1 && keys_[slot] != key) ++slot;
  // Closes the gap to keep the keys packed: removing 6 from 5, 6, 7 leaves 5, 7.
  for (; slot < kStoreCapacity - 1; ++slot) keys_[slot] = keys_[slot + 1];
  keys_[kStoreCapacity - 1] = kEmptyKey;
}

void CFECDecoder::PacketStore::ClearKeys() { std::fill(keys_, keys_ + kStoreCapacity, kEmptyKey); }

// The key array is untouched; whoever empties the list also calls ClearKeys.
void CFECDecoder::PacketStore::FreeAll() {
  while (head_ != nullptr) DropFirst();
}

CFECDecoder::CFECDecoder() : work_(new uint8_t[static_cast<size_t>(kGroupSlots) * kSlotBytes]) { Reset(); }

CFECDecoder::~CFECDecoder() = default;

// Builds the matrix for the current group, so group_ must be filled first. Media rows form an
// identity and parity rows start at kMaxGroup whatever k is. With k = 2 and m = 1, rows 0 and 1
// are identity, row kMaxGroup holds two coefficients and the rows between stay zero.
void CFECDecoder::SetupCode() {
  field_ = &CFECFieldTables::Instance();
  std::memset(generator_, 0, sizeof(generator_));
  const int k = fec_decoder::Clamped(group_.k);
  const int m = fec_decoder::Clamped(group_.m);
  for (int j = 0; j < k; ++j) generator_[j][j] = 1;
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < k; ++c) generator_[kMaxGroup + r][c] = field_->Cauchy(r, m, c);
  }
}

const uint8_t* CFECDecoder::GeneratorRow(int row) const {
  return row >= 0 && row < kGeneratorRows ? generator_[row] : nullptr;
}

void CFECDecoder::FreePackets() {
  media_.FreeAll();
  parity_.FreeAll();
}

void CFECDecoder::Initialise() {
  group_ = Group{};
  media_.ClearKeys();
  parity_.ClearKeys();
  usedMedia_ = 0;
  usedParity_ = 0;
  FreePackets();
  initialised_ = true;
}

void CFECDecoder::Store(PacketStore* store, int32_t key, const uint8_t* bytes, int32_t length) {
  if (length > kSlotBytes) {
    ++oversized_;
    return;
  }
  // With every key slot taken, the oldest packet and the first key leave together to make room.
  if (store->OccupiedKeys() == kStoreCapacity) {
    store->DropFirst();
    std::memmove(store->keys_, store->keys_ + 1, sizeof(int32_t) * (kStoreCapacity - 1));
    store->keys_[kStoreCapacity - 1] = kEmptyKey;
  }
  // A list that kept packets whose keys were removed on their own still
  // never holds more than 20: its oldest packet goes, and its key with it.
  if (store->count_ == kStoreCapacity) {
    const int32_t oldest = store->head_->key;
    store->DropFirst();
    // The key may have been removed on its own earlier, so RemoveKey is called only once it is
    // found.
    for (int slot = 0; slot < kStoreCapacity; ++slot) {
      if (store->keys_[slot] != oldest) continue;
      store->RemoveKey(oldest);
      break;
    }
  }
  // Taken after the evictions above, so it points at the first empty slot.
  const int32_t slot = store->OccupiedKeys();
  store->Append(key, bytes, length);
  if (slot < kStoreCapacity) store->keys_[slot] = key;
}

void CFECDecoder::StorePacket(const CDatBuf* packet, uint8_t isMedia) {
  const uint8_t* bytes = packet != nullptr ? packet->Payload() : nullptr;
  // The valid bytes must lie inside the buffer's block.
  if (bytes == nullptr || packet->length <= 0 || packet->offset < 0 ||
      packet->length > packet->Block()->Size() - packet->offset) {
    ++unreadable_;
    return;
  }
  // Media is stored whole, so its full length counts. For parity only the inner frame is stored,
  // and that is measured after parsing.
  if (isMedia && packet->length > kSlotBytes) {
    ++oversized_;
    return;
  }
  QTPacketInfo info;
  if (CQTPacket::Parse(bytes, packet->length, &info) != 0) {
    ++unreadable_;
    return;
  }
  // Reset leaves the object uninitialised; the first packet that parses sets it up again.
  if (!initialised_) Initialise();
  if (isMedia) {
    Store(&media_, info.sequence, bytes, packet->length);
    return;
  }
  const uint8_t* frame = nullptr;
  uint32_t frameLength = 0;
  if (CQTPacket::NextFrame(&info, &frame, &frameLength) != 0 || frame == nullptr ||
      frameLength < fec_decoder::kParityFrameMinimum) {
    ++unreadable_;
    return;
  }
  if (frameLength > static_cast<uint32_t>(kSlotBytes)) {
    ++oversized_;
    return;
  }
  // The group figures follow the parity frame received last.
  group_.k = fec_decoder::Clamped(frame[fec_decoder::kParityK]);
  group_.extra = frame[fec_decoder::kParityExtra];
  group_.m = fec_decoder::Clamped(group_.m);
  // The key is big-endian: bytes 0x01 and 0x2C give 300.
  const int32_t key = (frame[fec_decoder::kParityKey] << 8) | frame[fec_decoder::kParityKey + 1];
  Store(&parity_, key, frame, static_cast<int32_t>(frameLength));
}

// Also drops the field pointer and the generator, so SetupCode must run again before the matrix is
// used. The oversized_ and unreadable_ counters carry on.
void CFECDecoder::Reset() {
  std::memset(sequences_, 0, sizeof(sequences_));
  std::memset(work_.get(), 0, static_cast<size_t>(kGroupSlots) * kSlotBytes);
  field_ = nullptr;
  std::memset(generator_, 0, sizeof(generator_));
  initialised_ = false;
  FreePackets();
  media_.ClearKeys();
  parity_.ClearKeys();
  std::memset(used_, 0, sizeof(used_));
  usedMedia_ = 0;
  usedParity_ = 0;
  group_ = Group{};
}

// A completed group gives up only the packets named by SetUsedKeys; otherwise everything stored is
// discarded and nothing stays pending.
void CFECDecoder::ReleaseUsed(uint8_t completed) {
  if (!completed) {
    FreePackets();
    media_.ClearKeys();
    parity_.ClearKeys();
    usedMedia_ = 0;
    usedParity_ = 0;
    group_.pending = 0;
    return;
  }
  for (int32_t i = 0; i < usedMedia_; ++i) {
    media_.RemovePacket(used_[i]);
    media_.RemoveKey(used_[i]);
  }
  for (int32_t i = 0; i < usedParity_; ++i) {
    parity_.RemovePacket(used_[usedMedia_ + i]);
    parity_.RemoveKey(used_[usedMedia_ + i]);
  }
}

// Removes the key alone. The packet stays in its list until it is evicted or released, which is
// why Store also checks the list's own count.
void CFECDecoder::RemoveKey(int32_t key, uint8_t isMedia) { (isMedia ? media_ : parity_).RemoveKey(key); }

// Both sets share used_, media first: with three media keys the parity keys start at used_[3]. A
// null array counts as empty.
void CFECDecoder::SetUsedKeys(const int32_t* mediaKeys, int32_t mediaCount, const int32_t* parityKeys,
                              int32_t parityCount) {
  usedMedia_ = mediaKeys != nullptr ? std::clamp(mediaCount, 0, kMaxGroup) : 0;
  usedParity_ = parityKeys != nullptr ? std::clamp(parityCount, 0, kMaxGroup) : 0;
  std::copy(mediaKeys, mediaKeys + usedMedia_, used_);
  std::copy(parityKeys, parityKeys + usedParity_, used_ + usedMedia_);
}

// Slots lie kSlotBytes apart in one block; an index outside the group gives null.
uint8_t* CFECDecoder::WorkBuffer(int slot) {
  return slot >= 0 && slot < kGroupSlots ? work_.get() + static_cast<size_t>(slot) * kSlotBytes : nullptr;
}
