// FECDecoder: the decoder state of an audio receive chain's redundancy
// decoder node, and the parts of its work that the node delegates: the
// erasure code's field and generator matrix, and the two bounded stores
// that keep recently received media and parity packets until their group
// is rebuilt or given up.
//
// The code works over GF(2^8) with the AV kit's one set of field tables
// (CFECFieldTables). A group holds k media packets and m parity packets
// (each at most 10); the generator has 20 rows of 10 bytes: rows 0..9 the
// unit rows of the media packets, rows 10..19 the Cauchy rows of the parity
// packets, parity row r column c = 1 / (r XOR (m + c)).
//
// Each store is a first-in first-out list of at most 20 packets of at most
// 2048 bytes (zero-filled after the packet), beside a table of 20 keys in
// arrival order (kEmptyKey marks a free slot). A packet's key is its 16-bit
// header sequence (media) or the key its parity frame carries. A packet
// longer than a slot is not stored; it is counted.
//
// One decoder belongs to one decoder node and is used on that node's
// processing thread only. All storage is made with the decoder, so storing
// allocates nothing.
#pragma once

#include <cstdint>
#include <memory>

class CDatBuf;
struct CFECFieldTables;

class CFECDecoder {
 public:
  static constexpr int kMaxGroup = 10;
  static constexpr int kGeneratorRows = 20;
  static constexpr int kStoreCapacity = 20;
  static constexpr int kGroupSlots = 21;
  static constexpr int kSlotBytes = 2048;
  static constexpr int32_t kEmptyKey = 0x7FFFFFFF;

  // One stored packet.
  struct Packet {
    int32_t key = kEmptyKey;
    int32_t length = 0;
    uint8_t data[kSlotBytes];
    Packet* next = nullptr;
  };

  // One store: the packet list and its key table.
  class PacketStore {
   public:
    PacketStore();
    ~PacketStore();
    PacketStore(const PacketStore&) = delete;
    PacketStore& operator=(const PacketStore&) = delete;

    // Packets in the list, and the list from the oldest on.
    int32_t Count() const { return count_; }
    const Packet* First() const { return head_; }
    // The oldest stored packet with `key`, or null.
    const Packet* Find(int32_t key) const;
    // Key table slot 0..19 (kEmptyKey for a free slot or another index).
    int32_t KeyAt(int slot) const;
    // Slots of the key table that hold a key.
    int32_t OccupiedKeys() const;

   private:
    friend class CFECDecoder;
    void Append(int32_t key, const uint8_t* bytes, int32_t length);
    void DropFirst();
    // Takes the oldest packet with `key` out of the list; false when none.
    bool RemovePacket(int32_t key);
    void RemoveKey(int32_t key);
    void ClearKeys();
    void FreeAll();

    std::unique_ptr<Packet[]> pool_;
    Packet* free_ = nullptr;
    Packet* head_ = nullptr;
    Packet* tail_ = nullptr;
    int32_t count_ = 0;
    int32_t keys_[kStoreCapacity];
  };

  // The current group's figures (k and m at most 10).
  struct Group {
    uint8_t k = 0;
    uint8_t m = 0;
    uint8_t extra = 0;
    int32_t pending = 0;
  };

  CFECDecoder();
  ~CFECDecoder();
  CFECDecoder(const CFECDecoder&) = delete;
  CFECDecoder& operator=(const CFECDecoder&) = delete;

  // Takes the field tables and builds the unit rows and the parity rows
  // for the group's k and m.
  void SetupCode();
  // Frees every stored packet of both lists; the key tables stay.
  void FreePackets();
  // Stores a copy of a received packet: a media packet (isMedia 1) whole
  // under its header sequence, a parity packet (0) as its first frame under
  // the frame's key, taking the group's k and extra figure from the frame.
  // When the store's key table is full the oldest packet gives way.
  void StorePacket(const CDatBuf* packet, uint8_t isMedia);
  // Back to the state before the first packet: group tables, work buffers,
  // field and generator (SetupCode must run again), both stores and the
  // group figures cleared.
  void Reset();
  // After a finished group: completed 1 removes the packets (and keys) the
  // rebuild used; 0 empties both stores, their key tables, the used counts
  // and the pending figure.
  void ReleaseUsed(uint8_t completed);
  // Removes `key` from the media (isMedia 1) or parity (0) key table: the
  // first of slots 0..18 that holds it, the later slots moving down, and
  // slot 19 emptied (only slot 19 is emptied when none of them holds it).
  void RemoveKey(int32_t key, uint8_t isMedia);

  // The field tables, null until SetupCode.
  const CFECFieldTables* Field() const { return field_; }
  // Generator row 0..19 (10 bytes; all zero before SetupCode).
  const uint8_t* GeneratorRow(int row) const;

  const PacketStore& MediaStore() const { return media_; }
  const PacketStore& ParityStore() const { return parity_; }

  Group& CurrentGroup() { return group_; }
  const Group& CurrentGroup() const { return group_; }
  bool Initialised() const { return initialised_; }

  // The keys a finished rebuild used, media first (each count at most 10).
  void SetUsedKeys(const int32_t* mediaKeys, int32_t mediaCount, const int32_t* parityKeys, int32_t parityCount);
  int32_t UsedMediaCount() const { return usedMedia_; }
  int32_t UsedParityCount() const { return usedParity_; }
  const int32_t* UsedKeys() const { return used_; }

  // The per-group tables of the rebuild: 21 sequence figures and 21 work
  // buffers of 2048 bytes.
  int32_t* GroupSequences() { return sequences_; }
  uint8_t* WorkBuffer(int slot);

  // Packets not stored: longer than a slot, or without a readable header
  // (or parity frame). Kept across Reset.
  int32_t OversizedCount() const { return oversized_; }
  int32_t UnreadableCount() const { return unreadable_; }

 private:
  void Initialise();
  void Store(PacketStore* store, int32_t key, const uint8_t* bytes, int32_t length);

  const CFECFieldTables* field_ = nullptr;
  uint8_t generator_[kGeneratorRows][kMaxGroup];
  Group group_;
  bool initialised_ = false;
  int32_t used_[2 * kMaxGroup];
  int32_t usedMedia_ = 0;
  int32_t usedParity_ = 0;
  int32_t sequences_[kGroupSlots];
  std::unique_ptr<uint8_t[]> work_;
  PacketStore media_;
  PacketStore parity_;
  int32_t oversized_ = 0;
  int32_t unreadable_ = 0;
};
