// Benchmark: audio through the loopback AV room server between two command
// processors of one room, in real time, one packet every 20 ms. The
// sender's packets go either as plain stream frames (0x17, relayed as 0x18:
// nothing asks for a lost one; the floor) or over reliable UDP (version 2:
// 0x1A1, relayed as 0x1A4, gaps asked for with 0x1A5 and resent by the
// server as 0x1A8, handed on by the receiver at its fixed 500 ms play-out
// line), with seeded loss injected by the server toward the receiver. The
// receiver is set up as the room logic sets up the processor on the
// server's reliable-UDP push (mode 1, send on, version 2, the push's
// parameters), once with the receiver's own timing (first re-get 300 ms,
// a request pass every 250 ms) and once with the quickest a server may
// push (200 ms and 100 ms, the receiver's floors), and once as the
// loopback server's own push sets it: the server pushes every member
// reliable UDP at its first hello in the room (its reliable-UDP mode
// `Always`), the receiver answers
// and keeps the push as its room logic would, and for that run hands the
// push's values to the processor through the room logic's own conversion.
// The receiver is this program run again as a process of its own (a
// process carries one signed-in user), on two pipes. Prints, per run, the
// share delivered at all and the share delivered on time (see kOnTimeMs),
// the order, the delay's percentiles and the packets that never came, then
// each reliable run's on-time share beside the floor's, measured in the
// same run. Decides nothing.
//
//   av_room_bench [packets per lossy run (500)]
#include <arpa/inet.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushUDT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/PBCmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"
#include "bench/BenchTiming.h"
#include "testnet/avserver/AvServer.h"

namespace {

constexpr uint64_t kSenderUin = 30001;
constexpr uint64_t kReceiverUin = 30002;
constexpr uint32_t kRelation = 4242;
constexpr uint32_t kPayloadBytes = 60;
// A payload is the media a stream carries: the sender's u32 counter (the
// packet's index in its run) and the media type (audio: relayed to every
// member; a camera type would go only to the members viewing the sender),
// then the run and the sending time (u32 and i64, host order).
constexpr char kMediaAudio = 1;
constexpr uint32_t kPayloadHead = 17;
// The stream index, which version 2 carries as the media subtype: audio,
// whose gaps the receiver asks for.
constexpr uint32_t kAudioStream = 1;
constexpr auto kPacketGap = std::chrono::milliseconds(20);
// The run is over when every packet is in or nothing came for this long.
constexpr auto kDrainLimit = std::chrono::milliseconds(1500);
// On time: handed on by the receiver within its play-out. The receiver
// hands an audio packet on at the first pass of its 10 ms loop at or after
// the packet's play-out point (its sending plus the least transit plus the
// fixed 500 ms delay), and it asks for a lost packet only while the resend
// is due at least 100 ms before that point, so a resend that comes at all
// comes before it. Beyond the fixed delay and the pass, the margin covers
// the machine: the sender's and the receiver's threads woken late on a
// loaded machine. It is half the lead the requests keep, so a packet
// handed on later than that reached the receiver after its play-out point.
constexpr int64_t kFixedDelayMs = 500;
constexpr int64_t kPassMs = 10;
constexpr int64_t kMarginMs = 50;
constexpr int64_t kOnTimeMs = kFixedDelayMs + kPassMs + kMarginMs;
// The packets that never came, named by their index in the run (the first
// few).
constexpr uint32_t kMissingShown = 8;

// The room request and the hello: a four-byte body, the reply's body kept
// raw.
template <uint16_t Sub, uint16_t ReplySub>
struct BenchSend : public tagCsCmdDataSend {
  BenchSend() : tagCsCmdDataSend(Sub, ReplySub) {}
};
template <uint16_t ReplySub>
struct BenchReply : public tagCsCmdDataReply {
  BenchReply() : tagCsCmdDataReply(ReplySub) {}
};
template <uint16_t Sub, uint16_t ReplySub>
class BenchCodec : public CBICmdCodecBase<BenchSend<Sub, ReplySub>, BenchReply<ReplySub>> {
  using Base = CBICmdCodecBase<BenchSend<Sub, ReplySub>, BenchReply<ReplySub>>;
  using Base::m_pDecPack;
  using Base::m_pEncPack;
  using Base::m_pReply;

 protected:
  bool EncodeBody() override { return m_pEncPack->AddDWord(0, true); }
  void DecodeBody(tag_st_obj*) override {
    const uint32_t n = m_pDecPack->GetLeftLen();
    const unsigned char* p = nullptr;
    if (n && m_pDecPack->GetBufPtr(&p, n)) m_pReply->bufData.SetBuf(p, n);
  }
};

class BenchCallback : public IAVGCsCmdCallback {
 public:
  void OnCallback(int32_t result, tagCsCmdDataSend*, tagCsCmdDataReply* reply) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_result = result;
    if (reply && reply->bufData.GetSize() >= 12) {
      const uint8_t* b = reply->bufData.GetBuf();
      m_roomId = (uint32_t{b[4]} << 24) | (uint32_t{b[5]} << 16) | (uint32_t{b[6]} << 8) | b[7];
      m_roomWord = (uint32_t{b[8]} << 24) | (uint32_t{b[9]} << 16) | (uint32_t{b[10]} << 8) | b[11];
    }
    m_done = true;
  }
  std::mutex m_lock;
  bool m_done = false;
  int32_t m_result = -9;
  uint32_t m_roomId = 0;
  uint32_t m_roomWord = 0;
};

struct Arrival {
  uint32_t run;
  uint32_t index;
  int64_t sentNs;
  int64_t recvNs;
};

class BenchSink : public IAVGCsSink {
 public:
  void OnCsStateChanged(uint32_t, uint32_t) override {}
  void OnRecvScPush(tagScPushPacketRecv*) override {}
  // The server's ability selection: decoded and answered as the room
  // logic does; its reliable-UDP parameters are kept.
  void OnRecvScPBPush(tagPBCmdPacket* packet) override {
    if (!packet || packet->dwSubCmd != testnet::kAvSelectAbilityPush || !m_proc) return;
    Sc0x11B_0x11C::tagDataRecv* record = nullptr;
    if (!Sc0x11B_0x11C::HandlePush(m_proc, packet, &record) || !record) return;
    if (record->pUDTParam) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_pushed = *record->pUDTParam;
      m_hasPush = true;
    }
    record->Release();
  }
  void OnRecvStream(tagStreamPacket* packet, int) override {
    if (packet->bufBody.GetSize() < kPayloadHead) return;
    Arrival a{};
    std::memcpy(&a.index, packet->bufBody.GetBuf(), 4);
    std::memcpy(&a.run, packet->bufBody.GetBuf() + 5, 4);
    std::memcpy(&a.sentNs, packet->bufBody.GetBuf() + 9, 8);
    a.recvNs = benchtiming::monoNs();
    std::lock_guard<std::mutex> lock(m_lock);
    m_arrivals.push_back(a);
  }
  void OnOcStateChange(uint32_t, uint32_t, uint16_t, uint32_t, uint16_t) override {}
  ICoreCsProcessor* m_proc = nullptr;
  std::mutex m_lock;
  std::vector<Arrival> m_arrivals;
  bool m_hasPush = false;
  Sc0x11B_0x11C::tagUDTParam m_pushed;
};

template <class F>
bool waitFor(F done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// A processor of `uin` connected over UDP and admitted to the room.
struct Member {
  CAVGCsProcessor* proc = nullptr;
  CCmdCoder* coder = nullptr;
  CPBCmdCoder* pbCoder = nullptr;
  tagRoomInfo* info = nullptr;
  BenchSink* sink = nullptr;

  bool Open(uint16_t port, const std::string& signature) {
    info = new tagRoomInfo();
    info->bufKey.SetData(signature.data(), static_cast<uint32_t>(signature.size()));
    coder = new CCmdCoder();
    coder->SetRoomInfo(info);
    pbCoder = new CPBCmdCoder(info);
    sink = new BenchSink();
    proc = new CAVGCsProcessor();
    sink->m_proc = proc;
    tagAVGServerAddr address;
    address.dwIP = htonl(INADDR_LOOPBACK);
    address.wPort = port;
    address.cTcp = 0;
    if (!proc->CreateChannel(&address, sink)) return false;
    proc->SetCmdCoder(coder);
    proc->SetPBCmdCoder(pbCoder);
    proc->AsynConnect();
    if (!waitFor([&] { return proc->GetCsState() == kCsStateConnected; }, std::chrono::seconds(5)))
      return false;
    auto* callback = new BenchCallback();
    const bool done = Ask<testnet::kAvRoomRequest, testnet::kAvRoomReply>(callback);
    const bool ok = done && callback->m_result == 0 && callback->m_roomId != 0;
    info->dwRoomID = callback->m_roomId;
    info->dwRoomWord = callback->m_roomWord;
    callback->Release();
    return ok;
  }
  // A hello, which says the member is in the room: answered.
  bool Hello() {
    auto* callback = new BenchCallback();
    const bool ok = Ask<testnet::kAvHello, testnet::kAvHelloReply>(callback) && callback->m_result == 0;
    callback->Release();
    return ok;
  }
  // Sends one command with a four-byte body and waits for its callback.
  template <uint16_t Sub, uint16_t ReplySub>
  bool Ask(BenchCallback* callback) {
    auto* send = new BenchSend<Sub, ReplySub>();
    const bool sent = proc->SendCsCmd(send, new BenchCodec<Sub, ReplySub>(), 0, callback);
    send->Release();
    return sent && waitFor(
                       [&] {
                         std::lock_guard<std::mutex> lock(callback->m_lock);
                         return callback->m_done;
                       },
                       std::chrono::seconds(5));
  }
  void Close() {
    if (proc) {
      proc->Destroy();
      proc->Release();
    }
    if (coder) coder->Release();
    if (pbCoder) pbCoder->Release();
    if (info) info->Release();
    if (sink) sink->Release();
  }
};

bool writeAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}
bool readAll(int fd, void* data, size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// What the parent tells the receiver before a run (run 0 ends it).
struct RunOrder {
  uint32_t run = 0;
  uint32_t packets = 0;
  uint16_t firstReGetMs = 0;
  uint16_t requestIntervalMs = 0;
  // The timing is the server's push (the two values above unused).
  uint8_t asPushed = 0;
};

// What the receiver reports for one run.
struct RunFigures {
  // The request timing the run had.
  uint32_t firstReGetMs = 0;
  uint32_t requestIntervalMs = 0;
  uint32_t delivered = 0;
  uint32_t onTime = 0;
  uint32_t inOrder = 1;
  // Delay percentiles (nearest rank) of the delivered packets.
  int64_t delayP50Ns = 0;
  int64_t delayP95Ns = 0;
  int64_t delayP99Ns = 0;
  int64_t delayMaxNs = 0;
  uint32_t missingShown = 0;
  uint32_t missing[kMissingShown] = {};
};

int64_t rankNs(const std::vector<int64_t>& sorted, double percent) {
  if (sorted.empty()) return 0;
  const size_t rank = static_cast<size_t>(percent / 100.0 * static_cast<double>(sorted.size()) + 0.999999);
  return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

// The child: the receiving member. Reads (port, signature), joins, is set
// up as the room logic sets up a processor on the server's reliable-UDP
// push, answers "ready", then per run order takes the run's receiver
// parameters, collects until the run's packets are in (or the drain limit
// passes) and writes its figures.
int receiverMain(int in, int out) {
  uint16_t port = 0;
  uint32_t sigLength = 0;
  if (!readAll(in, &port, sizeof port) || !readAll(in, &sigLength, sizeof sigLength)) return 1;
  std::string signature(sigLength, '\0');
  if (!readAll(in, signature.data(), sigLength)) return 1;
  AVGAPI_SetSDKEnv(kReceiverUin, 14, 0x010203, tag_bi_stru16(u"/data"));
  Member me;
  // In the room, it says hello, which brings the server's push.
  const uint8_t ready = me.Open(port, signature) && me.Hello() ? 1 : 0;
  if (ready) {
    me.proc->SetUDTMode(1);
    me.proc->EnableUDTSend(true);
    me.proc->SetUDTV2(1);
    me.proc->SetUDTRoomState(3);
  }
  if (!writeAll(out, &ready, 1) || !ready) return 1;
  RunOrder order;
  while (readAll(in, &order, sizeof order) && order.run != 0) {
    RunFigures f;
    if (order.asPushed) {
      // The room logic's handling of the push, with the time-line delta it
      // takes when no limits are held.
      waitFor(
          [&] {
            std::lock_guard<std::mutex> lock(me.sink->m_lock);
            return me.sink->m_hasPush;
          },
          std::chrono::seconds(10));
      Sc0x11B_0x11C::tagUDTParam pushed;
      {
        std::lock_guard<std::mutex> lock(me.sink->m_lock);
        pushed = me.sink->m_pushed;
      }
      tagUDTSendParams send;
      tagUDTRecvParams recv;
      if (AVGUDTParamsFromQosPush(pushed, 1500, &send, &recv)) {
        AVGApplyUDTParams(me.proc, 2, send, recv);
        f.firstReGetMs = recv.wFirstReGetTime;
        f.requestIntervalMs = recv.wDataRequestInterval;
      }
    } else {
      tagUDTRecvParams params;
      params.wFirstReGetTime = order.firstReGetMs;
      params.wDataRequestInterval = order.requestIntervalMs;
      me.proc->SetUDTParams(nullptr, &params);
      f.firstReGetMs = order.firstReGetMs;
      f.requestIntervalMs = order.requestIntervalMs;
    }
    if (!writeAll(out, &order.run, sizeof order.run)) return 1;
    const uint32_t run = order.run;
    const auto collect = [&] {
      std::lock_guard<std::mutex> lock(me.sink->m_lock);
      uint32_t n = 0;
      for (const Arrival& a : me.sink->m_arrivals) n += a.run == run ? 1 : 0;
      return n;
    };
    uint32_t seen = 0;
    auto quietSince = std::chrono::steady_clock::now();
    while (true) {
      const uint32_t now = collect();
      if (now >= order.packets) break;
      if (now != seen) {
        seen = now;
        quietSince = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - quietSince > kDrainLimit) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    {
      std::lock_guard<std::mutex> lock(me.sink->m_lock);
      int64_t lastIndex = -1;
      std::vector<int64_t> delays;
      std::vector<bool> came(order.packets, false);
      for (const Arrival& a : me.sink->m_arrivals) {
        if (a.run != run) continue;
        ++f.delivered;
        if (static_cast<int64_t>(a.index) <= lastIndex) f.inOrder = 0;
        lastIndex = std::max<int64_t>(lastIndex, a.index);
        if (a.index < order.packets) came[a.index] = true;
        const int64_t delay = a.recvNs - a.sentNs;
        if (delay <= kOnTimeMs * 1000000) ++f.onTime;
        delays.push_back(delay);
      }
      std::sort(delays.begin(), delays.end());
      f.delayP50Ns = rankNs(delays, 50);
      f.delayP95Ns = rankNs(delays, 95);
      f.delayP99Ns = rankNs(delays, 99);
      f.delayMaxNs = delays.empty() ? 0 : delays.back();
      for (uint32_t i = 0; i < order.packets && f.missingShown < kMissingShown; ++i)
        if (!came[i]) f.missing[f.missingShown++] = i;
    }
    if (!writeAll(out, &f, sizeof f)) return 1;
  }
  me.Close();
  return 0;
}

struct Run {
  const char* path;
  bool reliable;
  double lossPercent;
  uint32_t packets;
  // The receiver's timing (a plain run asks for nothing either way).
  uint16_t firstReGetMs;
  uint16_t requestIntervalMs;
  bool asPushed;
};

// Runs this program again as the receiver, reading its orders from
// `in` and writing its figures to `out` (the child's ends of the pipes,
// the only descriptors it inherits besides the standard ones).
pid_t spawnReceiver(int in, int out) {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  if (::fcntl(in, F_SETFD, 0) != 0 || ::fcntl(out, F_SETFD, 0) != 0) return -1;
  const std::string inText = std::to_string(in);
  const std::string outText = std::to_string(out);
  char* argv[] = {self, const_cast<char*>("--receiver"), const_cast<char*>(inText.c_str()),
                  const_cast<char*>(outText.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, self, nullptr, nullptr, argv, environ);
  return spawned == 0 ? pid : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--receiver") == 0)
    return receiverMain(std::atoi(argv[2]), std::atoi(argv[3]));
  const uint32_t lossyPackets =
      argc > 1 ? std::max<uint32_t>(20, static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10))) : 500;
  benchtiming::printFloor(
      "plain stream frames (0x17, relayed as 0x18; no requests, no resends) through the same server at the "
      "same seeded 5% loss, measured in this run");
  int toChild[2];
  int fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return 1;
  // A process of its own, started by exec: this one may have threads
  // (the kits' queues, the server's), and a child forked from it without
  // exec could find a lock held by a thread it does not have.
  const pid_t child = spawnReceiver(toChild[0], fromChild[1]);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (child < 0) {
    std::fprintf(stderr, "error: the receiver did not start\n");
    return 1;
  }

  testnet::AvServer server;
  testnet::AvServerOptions options;
  options.secret = "bench-room-secret";
  options.resendHistory = 4096;
  options.reliableUdp = testnet::AvReliableUdp::Always;
  std::string why;
  if (!server.start(options, &why)) {
    std::fprintf(stderr, "error: server: %s\n", why.c_str());
    return 1;
  }
  const uint16_t port = server.udpPort();
  const std::string receiverSig = server.signatureFor(kReceiverUin, kRelation);
  const uint32_t sigLength = static_cast<uint32_t>(receiverSig.size());
  uint8_t ready = 0;
  if (!writeAll(toChild[1], &port, sizeof port) || !writeAll(toChild[1], &sigLength, sizeof sigLength) ||
      !writeAll(toChild[1], receiverSig.data(), sigLength) || !readAll(fromChild[0], &ready, 1) || !ready) {
    std::fprintf(stderr, "error: the receiver did not join\n");
    return 1;
  }
  AVGAPI_SetSDKEnv(kSenderUin, 14, 0x010203, tag_bi_stru16(u"/data"));
  Member sender;
  if (!sender.Open(port, server.signatureFor(kSenderUin, kRelation))) {
    std::fprintf(stderr, "error: the sender did not join\n");
    return 1;
  }
  sender.proc->SetUDTV2(1);

  // The floor first; every lossy run draws its losses from the same seed.
  const uint32_t n = lossyPackets;
  const Run runs[] = {{"stream 0x17/0x18", false, 5, n, 300, 250, false},
                      {"reliable 300/250", true, 0, n / 5, 300, 250, false},
                      {"reliable 300/250", true, 5, n, 300, 250, false},
                      {"reliable 200/100", true, 5, n, 200, 100, false},
                      {"reliable as pushed", true, 5, n, 0, 0, true}};
  constexpr uint32_t kRuns = sizeof runs / sizeof runs[0];
  RunFigures figures[kRuns];
  std::printf("audio packets of %u bytes, one every %lld ms; on time = handed on within %lld ms of sending: "
              "the fixed %lld ms play-out delay, the receiver's %lld ms pass and a margin of %lld ms for the "
              "machine (the requests keep a lead of 100 ms before the play-out point)\n",
              kPayloadBytes, static_cast<long long>(kPacketGap.count()), static_cast<long long>(kOnTimeMs),
              static_cast<long long>(kFixedDelayMs), static_cast<long long>(kPassMs),
              static_cast<long long>(kMarginMs));
  for (uint32_t r = 0; r < kRuns; ++r) {
    const Run& run = runs[r];
    server.clearFaults();
    if (run.lossPercent > 0) {
      testnet::AvFaults faults;
      faults.seed = 11;
      faults.lossPercent = run.lossPercent;
      server.setFaults(kReceiverUin, testnet::AvDirection::ToClient, faults);
    }
    sender.proc->SetUDTMode(run.reliable ? 1 : 0);
    sender.proc->EnableUDTSend(run.reliable);
    RunOrder order;
    order.run = r + 1;
    order.packets = run.packets;
    order.firstReGetMs = run.firstReGetMs;
    order.requestIntervalMs = run.requestIntervalMs;
    order.asPushed = run.asPushed ? 1 : 0;
    uint32_t taken = 0;
    if (!writeAll(toChild[1], &order, sizeof order) || !readAll(fromChild[0], &taken, sizeof taken)) return 1;
    std::string payload(kPayloadBytes, 'p');
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < run.packets; ++i) {
      const int64_t sent = benchtiming::monoNs();
      std::memcpy(payload.data(), &i, 4);
      payload[4] = kMediaAudio;
      std::memcpy(payload.data() + 5, &order.run, 4);
      std::memcpy(payload.data() + 9, &sent, 8);
      sender.proc->SendStreamData(reinterpret_cast<const uint8_t*>(payload.data()), kPayloadBytes, kAudioStream);
      std::this_thread::sleep_until(start + kPacketGap * (i + 1));
    }
    if (!readAll(fromChild[0], &figures[r], sizeof figures[r])) return 1;
  }
  const RunOrder stop;
  writeAll(toChild[1], &stop, sizeof stop);
  int status = 0;
  ::waitpid(child, &status, 0);

  const auto share = [&](uint32_t count, uint32_t r) { return 100.0 * count / runs[r].packets; };
  const auto ms = [](int64_t ns) { return static_cast<double>(ns) / 1e6; };
  std::printf("%-18s %5s %7s %10s %9s %9s %9s %9s %9s %9s\n", "path", "loss", "packets", "delivered", "on time",
              "in order", "delay p50", "p95", "p99", "max");
  for (uint32_t r = 0; r < kRuns; ++r) {
    const RunFigures& f = figures[r];
    std::printf("%-18s %4.0f%% %7u %9.1f%% %8.1f%% %9s %6.1f ms %6.1f ms %6.1f ms %6.1f ms\n", runs[r].path,
                runs[r].lossPercent, runs[r].packets, share(f.delivered, r), share(f.onTime, r),
                f.inOrder ? "yes" : "no", ms(f.delayP50Ns), ms(f.delayP95Ns), ms(f.delayP99Ns), ms(f.delayMaxNs));
  }
  for (uint32_t r = 0; r < kRuns; ++r) {
    const RunFigures& f = figures[r];
    if (runs[r].asPushed) {
      std::printf("%s: the server's push set the first re-get to %u ms and a request pass every %u ms\n",
                  runs[r].path, f.firstReGetMs, f.requestIntervalMs);
    }
    if (!runs[r].reliable || f.missingShown == 0) continue;
    std::string missing;
    for (uint32_t i = 0; i < f.missingShown; ++i) missing += " " + std::to_string(f.missing[i]);
    std::printf("%s at %.0f%%: %u packets never came, the first by index in the run:%s\n", runs[r].path,
                runs[r].lossPercent, runs[r].packets - f.delivered, missing.c_str());
  }
  const RunFigures& floor = figures[0];
  for (uint32_t r = 1; r < kRuns; ++r) {
    if (runs[r].lossPercent != runs[0].lossPercent) continue;
    std::printf("at %.0f%% loss, %s / floor: on time %.1f%% / %.1f%% = %.3f\n", runs[r].lossPercent, runs[r].path,
                share(figures[r].onTime, r), share(floor.onTime, 0),
                floor.onTime ? static_cast<double>(figures[r].onTime) / floor.onTime : 0.0);
  }
  sender.Close();
  server.stop();
  return 0;
}
