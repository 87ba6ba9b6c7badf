// The network sink's redundancy: the history of the last 50 packets it
// numbered and sent (SentPacketHistory) and the algorithms that pick which
// of them to send again behind each new packet: none, a copy of the
// packets a fixed distance back (CFECDouble) and a resend of packets from
// a start sequence on (CFECResend). Each algorithm hands out a fixed count
// of copies after its Begin and then nothing until it is begun again.
// Owned by the network sink and used on its thread only.
#pragma once

#include <cstdint>

class CDatBuf;

class SentPacketHistory {
 public:
  static constexpr int32_t kSlots = 50;

  SentPacketHistory() = default;
  ~SentPacketHistory();
  SentPacketHistory(const SentPacketHistory&) = delete;
  SentPacketHistory& operator=(const SentPacketHistory&) = delete;

  // Numbers `block` as the packet after the last one (its sequence field
  // gets the number) and keeps it, with a reference of its own, in the
  // next slot, releasing the packet the slot held; the number.
  uint16_t Add(CDatBuf* block);
  // The kept packet numbered `sequence`, with a new reference: 0, or -1
  // when no slot holds it any more.
  int32_t Find(uint16_t sequence, CDatBuf** out) const;
  // Releases every packet; the next one is numbered 0 into slot 0.
  void Clear();

  uint16_t LastSequence() const { return last_; }
  int32_t WriteIndex() const { return write_; }
  // The packet in a slot (no reference added), or null.
  const CDatBuf* Slot(int32_t index) const;

 private:
  uint16_t last_ = 0xFFFF;
  int32_t write_ = kSlots - 1;
  CDatBuf* slots_[kSlots] = {};
};

class CFECAlgo {
 public:
  virtual ~CFECAlgo() = default;
  virtual void Attach(SentPacketHistory* history) = 0;
  // (start sequence, mode, first parameter, second parameter)
  virtual void Begin(int32_t start, int32_t mode, int32_t first, int32_t second) = 0;
  virtual void End() = 0;
  virtual void Update(int32_t start, int32_t mode, int32_t first, int32_t second) = 0;
  // 0 with a kept packet (a reference for the caller) in *out, 1 when
  // nothing more is to be sent, -1 when the wanted packet has left the
  // history (the algorithm moves on all the same).
  virtual int32_t NextPacket(CDatBuf** out) = 0;
  virtual void Reset() = 0;
};

// The common state; by itself it sends nothing.
class CFECAlgoBase : public CFECAlgo {
 public:
  void Attach(SentPacketHistory* history) override { history_ = history; }
  void Begin(int32_t, int32_t, int32_t, int32_t) override {}
  void End() override {}
  void Update(int32_t, int32_t, int32_t, int32_t) override {}
  int32_t NextPacket(CDatBuf** out) override;
  void Reset() override {}

  uint16_t Start() const { return start_; }
  int32_t Count() const { return count_; }

 protected:
  // While copies are left: looks the start sequence up and moves past it,
  // using one copy up (0 or -1); else 1.
  int32_t NextCopy(CDatBuf** out);
  uint16_t LastSequence() const;

  SentPacketHistory* history_ = nullptr;
  uint16_t start_ = 0;
  int32_t count_ = 0;
};

class CFECNone : public CFECAlgoBase {};

// `count` copies from `start` on, one behind each packet sent.
class CFECResend : public CFECAlgoBase {
 public:
  // start = `start`, count = `first`.
  void Begin(int32_t start, int32_t mode, int32_t first, int32_t second) override;
  void End() override { count_ = 0; }
  int32_t NextPacket(CDatBuf** out) override { return NextCopy(out); }
  // Starts at the history's last packet, copies left as they were.
  void Reset() override;
};

// `count` copies of the packets from `distance` behind the last one on.
class CFECDouble : public CFECAlgoBase {
 public:
  // distance = `second`, count = `first`, start = last - distance.
  void Begin(int32_t start, int32_t mode, int32_t first, int32_t second) override;
  void End() override { count_ = 0; }
  void Update(int32_t start, int32_t mode, int32_t first, int32_t second) override;
  int32_t NextPacket(CDatBuf** out) override { return NextCopy(out); }
  // Begins again with the count and distance it has.
  void Reset() override;

  int32_t Distance() const { return distance_; }

 private:
  int32_t distance_ = 0;
};
