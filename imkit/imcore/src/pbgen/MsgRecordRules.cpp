#include "imkit/imcore/src/pbgen/MsgRecordRules.h"

#include "msg.pb.h"

#include <cstdio>
#include <mutex>
#include <random>
#include <utility>

namespace imcore {

namespace {

// Reads "/dev/urandom", opened once for the process; falls back to the
// standard library's device when the file cannot be read.
uint32_t urandom32() {
  // Never destroyed: the core's queues make messages until the process
  // ends.
  static auto* mutex = new std::mutex();
  static std::FILE* device = std::fopen("/dev/urandom", "rb");
  std::lock_guard<std::mutex> lock(*mutex);
  uint32_t value = 0;
  if (device != nullptr && std::fread(&value, sizeof value, 1, device) == 1) {
    return value;
  }
  static auto* fallback = new std::random_device();
  return static_cast<uint32_t>((*fallback)());
}

}  // namespace

MsgSeqRand msgSeqRandFrom(uint64_t counter, uint32_t random) {
  MsgSeqRand out;
  out.seq = counter & 0xFFFF;
  out.rand = (out.seq << 16) | (random & 0xFFFF);
  return out;
}

MsgSeqRandSource::MsgSeqRandSource(RandomFn random)
    : random_(std::move(random)), counter_(random_()) {}

MsgSeqRandSource::MsgSeqRandSource(uint64_t counterStart, RandomFn random)
    : random_(std::move(random)), counter_(counterStart) {}

MsgSeqRandSource& MsgSeqRandSource::sharedInstance() {
  // Never destroyed: messages are made on the IM core's queues, which may
  // still run while the process exits.
  static auto* source = new MsgSeqRandSource(urandom32);
  return *source;
}

MsgSeqRand MsgSeqRandSource::next() {
  const uint64_t n = counter_.fetch_add(1) + 1;
  uint32_t r = 0;
  do {
    r = random_();
  } while (r == 0);
  return msgSeqRandFrom(n, r);
}

MsgSeqRand initNewOutgoingMsg(pb::Msg& msg, int64_t serverTimeNow, MsgSeqRandSource& source) {
  const MsgSeqRand ids = source.next();
  msg.set_status(kMsgStatusSending);
  msg.set_is_self(true);
  msg.set_flag(kMsgFlagNone);
  msg.set_server_time(0);
  msg.set_seq(ids.seq);
  msg.set_rand(ids.rand);
  msg.set_client_time(serverTimeNow);
  return ids;
}

int64_t msgTime(const pb::Msg& msg) {
  return msg.server_time() != 0 ? msg.server_time() : msg.client_time();
}

std::string msgIdOf(const pb::Msg& msg) {
  return std::to_string(msg.rand());
}

std::optional<uint64_t> msgUniqueId(const pb::Msg& msg, int sessionType) {
  switch (sessionType) {
    case kMsgSessionTypeC2C:
    case kMsgSessionTypeSystem:
      return (static_cast<uint64_t>(msgTime(msg)) << 32) | msg.rand();
    case kMsgSessionTypeGroup:
      return (msg.seq() << 32) | msg.rand();
    default:
      return std::nullopt;
  }
}

bool msgIsRead(const pb::Msg& msg, int sessionType, uint64_t readMark) {
  if (readMark == 0) {
    return true;
  }
  if (sessionType == kMsgSessionTypeGroup) {
    return readMark >= (msg.seq() & 0xFFFFFFFFull);
  }
  return static_cast<int64_t>(readMark) >= msgTime(msg);
}

bool msgHasGap(const pb::Msg& msg) {
  return msg.flag() == kMsgFlagGap;
}

}  // namespace imcore

