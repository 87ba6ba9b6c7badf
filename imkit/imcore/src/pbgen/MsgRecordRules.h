// MsgRecordRules: the numbers of a stored message record (imcore::pb::Msg)
// that the IM core derives rather than receives.
//
// A new outgoing message draws its sequence number and random number from
// one process-wide source: a 64-bit counter that starts at a random value
// below 2^32, and a non-zero random 32-bit number, both from "/dev/urandom".
// The message's time, id, unique id, read state and gap mark are derived
// from the record and its conversation. The current server time is the
// caller's to give: the core keeps the offset to the server's clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace imcore {

namespace pb {
class Msg;
}

// Conversation types.
inline constexpr int kMsgSessionTypeC2C = 1;
inline constexpr int kMsgSessionTypeGroup = 2;
inline constexpr int kMsgSessionTypeSystem = 3;

// Values of `status`.
inline constexpr int32_t kMsgStatusSending = 1;
inline constexpr int32_t kMsgStatusSent = 2;
inline constexpr int32_t kMsgStatusFailed = 3;
inline constexpr int32_t kMsgStatusRemoved = 4;

// Values of `flag`.
inline constexpr uint64_t kMsgFlagNone = 0;
inline constexpr uint64_t kMsgFlagGap = 1;
inline constexpr uint64_t kMsgFlagRemovedByServer = 2;

struct MsgSeqRand {
  uint64_t seq = 0;
  uint64_t rand = 0;

  bool operator==(const MsgSeqRand&) const = default;
};

// seq = counter AND 0xFFFF; rand = (seq shifted left by 16) OR (random AND
// 0xFFFF), so the high half of rand repeats seq.
MsgSeqRand msgSeqRandFrom(uint64_t counter, uint32_t random);

// Draws the sequence and random numbers of new messages. Thread-safe.
class MsgSeqRandSource {
 public:
  using RandomFn = std::function<uint32_t()>;

  // The counter starts at the first number that `random` gives.
  explicit MsgSeqRandSource(RandomFn random);
  MsgSeqRandSource(uint64_t counterStart, RandomFn random);

  // The process-wide source, reading "/dev/urandom".
  static MsgSeqRandSource& sharedInstance();

  // Increments the counter and draws a random number until it is non-zero.
  MsgSeqRand next();

 private:
  RandomFn random_;
  std::atomic<uint64_t> counter_;
};

// Fills a new outgoing message: status sending, own message, no flag, no
// server time, fresh seq and rand, client time = the given server time.
// `is_read` stays absent. Returns the numbers drawn.
MsgSeqRand initNewOutgoingMsg(pb::Msg& msg, int64_t serverTimeNow,
                              MsgSeqRandSource& source = MsgSeqRandSource::sharedInstance());

// The message's time: its server time when non-zero, else its client time.
int64_t msgTime(const pb::Msg& msg);

// The message id: `rand` in decimal.
std::string msgIdOf(const pb::Msg& msg);

// (time << 32) | rand for one-to-one and system conversations, (seq << 32) |
// rand for groups; nothing for any other conversation type.
std::optional<uint64_t> msgUniqueId(const pb::Msg& msg, int sessionType);

// Read against the conversation's read mark: for a group its read sequence
// (read when 0 or not below the low 32 bits of seq), for other conversations
// its read time (read when 0 or not below the message's time).
bool msgIsRead(const pb::Msg& msg, int sessionType, uint64_t readMark);

// The local store may lack messages before this one.
bool msgHasGap(const pb::Msg& msg);

}  // namespace imcore
