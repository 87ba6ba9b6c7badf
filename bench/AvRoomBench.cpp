// Benchmark: media through the loopback AV room server between two command
// processors of one room, in real time. The sender's packets go either as
// plain stream frames (0x17, relayed as 0x18; the floor) or over reliable
// UDP (0x1A1, relayed as 0x1A4, gaps asked for with 0x1A5 and resent as
// 0x1A8, delivered in order by the receiver), each at 0 % and 5 % loss
// injected by the server toward the receiver. The receiver runs in a child
// process, since a process carries one signed-in user. Prints throughput,
// delivered share and added delay of each path, and the reliable path's
// ratios to the plain one measured in the same run. Decides nothing.
#include <arpa/inet.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "testnet/avserver/AvServer.h"

namespace {

constexpr uint64_t kSenderUin = 30001;
constexpr uint64_t kReceiverUin = 30002;
constexpr uint32_t kRelation = 4242;
constexpr uint32_t kPackets = 1500;
constexpr uint32_t kPayloadBytes = 600;
// The stream index, which version 2 carries as the media subtype: audio,
// whose gaps the receiver asks for.
constexpr uint32_t kAudioStream = 1;
constexpr auto kPacketGap = std::chrono::microseconds(1000);
constexpr auto kDrainLimit = std::chrono::seconds(6);

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The room request: a four-byte body, the reply's body kept raw.
struct BenchSend : public tagCsCmdDataSend {
  BenchSend() : tagCsCmdDataSend(testnet::kAvRoomRequest, testnet::kAvRoomReply) {}
};
struct BenchReply : public tagCsCmdDataReply {
  BenchReply() : tagCsCmdDataReply(testnet::kAvRoomReply) {}
};
class BenchCodec : public CBICmdCodecBase<BenchSend, BenchReply> {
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
  void OnRecvScPBPush(tagPBCmdPacket*) override {}
  void OnRecvStream(tagStreamPacket* packet, int) override {
    if (packet->bufBody.GetSize() < 16) return;
    Arrival a{};
    std::memcpy(&a.run, packet->bufBody.GetBuf(), 4);
    std::memcpy(&a.index, packet->bufBody.GetBuf() + 4, 4);
    std::memcpy(&a.sentNs, packet->bufBody.GetBuf() + 8, 8);
    a.recvNs = nowNs();
    std::lock_guard<std::mutex> lock(m_lock);
    m_arrivals.push_back(a);
  }
  void OnOcStateChange(uint32_t, uint32_t, uint16_t, uint32_t, uint16_t) override {}
  std::mutex m_lock;
  std::vector<Arrival> m_arrivals;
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
  tagRoomInfo* info = nullptr;
  BenchSink* sink = nullptr;

  bool Open(uint16_t port, const std::string& signature) {
    info = new tagRoomInfo();
    info->bufKey.SetData(signature.data(), static_cast<uint32_t>(signature.size()));
    coder = new CCmdCoder();
    coder->SetRoomInfo(info);
    sink = new BenchSink();
    proc = new CAVGCsProcessor();
    tagAVGServerAddr address;
    address.dwIP = htonl(INADDR_LOOPBACK);
    address.wPort = port;
    address.cTcp = 0;
    if (!proc->CreateChannel(&address, sink)) return false;
    proc->SetCmdCoder(coder);
    proc->AsynConnect();
    if (!waitFor([&] { return proc->GetCsState() == kCsStateConnected; }, std::chrono::seconds(5)))
      return false;
    auto* callback = new BenchCallback();
    auto* send = new BenchSend();
    const bool sent = proc->SendCsCmd(send, new BenchCodec(), 0, callback);
    send->Release();
    const bool done = sent && waitFor(
                                  [&] {
                                    std::lock_guard<std::mutex> lock(callback->m_lock);
                                    return callback->m_done;
                                  },
                                  std::chrono::seconds(5));
    const bool ok = done && callback->m_result == 0 && callback->m_roomId != 0;
    info->dwRoomID = callback->m_roomId;
    info->dwRoomWord = callback->m_roomWord;
    callback->Release();
    return ok;
  }
  void Close() {
    if (proc) {
      proc->Destroy();
      proc->Release();
    }
    if (coder) coder->Release();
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

// What the receiver reports for one run.
struct RunFigures {
  uint32_t delivered = 0;
  uint32_t inOrder = 1;
  int64_t firstRecvNs = 0;
  int64_t lastRecvNs = 0;
  int64_t delaySumNs = 0;
  int64_t delayMaxNs = 0;
};

// The child: the receiving member. Reads (port, signature), joins, answers
// "ready", then per run number collects until the run's packets are in
// (or the drain limit passes) and writes its figures.
int receiverMain(int in, int out) {
  uint16_t port = 0;
  uint32_t sigLength = 0;
  if (!readAll(in, &port, sizeof port) || !readAll(in, &sigLength, sizeof sigLength)) return 1;
  std::string signature(sigLength, '\0');
  if (!readAll(in, signature.data(), sigLength)) return 1;
  AVGAPI_SetSDKEnv(kReceiverUin, 14, 0x010203, tag_bi_stru16(u"/data"));
  Member me;
  const uint8_t ready = me.Open(port, signature) ? 1 : 0;
  me.proc->SetUDTRoomState(3);
  if (!writeAll(out, &ready, 1) || !ready) return 1;
  uint32_t run = 0;
  while (readAll(in, &run, sizeof run) && run != 0) {
    const auto collect = [&] {
      std::lock_guard<std::mutex> lock(me.sink->m_lock);
      uint32_t n = 0;
      for (const Arrival& a : me.sink->m_arrivals) n += a.run == run ? 1 : 0;
      return n;
    };
    // Until every packet is in or nothing came for the drain limit.
    uint32_t seen = 0;
    auto quietSince = std::chrono::steady_clock::now();
    while (true) {
      const uint32_t now = collect();
      if (now >= kPackets) break;
      if (now != seen) {
        seen = now;
        quietSince = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - quietSince > kDrainLimit) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    RunFigures f;
    {
      std::lock_guard<std::mutex> lock(me.sink->m_lock);
      int64_t lastIndex = -1;
      for (const Arrival& a : me.sink->m_arrivals) {
        if (a.run != run) continue;
        if (f.delivered == 0) f.firstRecvNs = a.recvNs;
        f.lastRecvNs = a.recvNs;
        ++f.delivered;
        if (static_cast<int64_t>(a.index) <= lastIndex) f.inOrder = 0;
        lastIndex = a.index;
        const int64_t delay = a.recvNs - a.sentNs;
        f.delaySumNs += delay;
        f.delayMaxNs = std::max(f.delayMaxNs, delay);
      }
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
};

}  // namespace

int main() {
  int toChild[2];
  int fromChild[2];
  if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return 1;
  // The child is made before any thread exists in this process.
  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::_exit(receiverMain(toChild[0], fromChild[1]));
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);

  testnet::AvServer server;
  testnet::AvServerOptions options;
  options.secret = "bench-room-secret";
  options.resendHistory = 4096;
  std::string why;
  if (!server.start(options, &why)) {
    std::fprintf(stderr, "server: %s\n", why.c_str());
    return 1;
  }
  const uint16_t port = server.udpPort();
  const std::string receiverSig = server.signatureFor(kReceiverUin, kRelation);
  const uint32_t sigLength = static_cast<uint32_t>(receiverSig.size());
  uint8_t ready = 0;
  if (!writeAll(toChild[1], &port, sizeof port) || !writeAll(toChild[1], &sigLength, sizeof sigLength) ||
      !writeAll(toChild[1], receiverSig.data(), sigLength) || !readAll(fromChild[0], &ready, 1) || !ready) {
    std::fprintf(stderr, "the receiver did not join\n");
    return 1;
  }
  AVGAPI_SetSDKEnv(kSenderUin, 14, 0x010203, tag_bi_stru16(u"/data"));
  Member sender;
  if (!sender.Open(port, server.signatureFor(kSenderUin, kRelation))) {
    std::fprintf(stderr, "the sender did not join\n");
    return 1;
  }
  sender.proc->SetUDTV2(1);

  const Run runs[] = {{"stream 0x17/0x18", false, 0},
                      {"stream 0x17/0x18", false, 5},
                      {"reliable UDP", true, 0},
                      {"reliable UDP", true, 5}};
  RunFigures figures[4];
  std::printf("%u packets of %u bytes, one every %lld us, per run\n", kPackets, kPayloadBytes,
              static_cast<long long>(kPacketGap.count()));
  for (uint32_t r = 0; r < 4; ++r) {
    const Run& run = runs[r];
    server.clearFaults();
    if (run.lossPercent > 0) {
      testnet::AvFaults faults;
      faults.seed = 11 + r;
      faults.lossPercent = run.lossPercent;
      server.setFaults(kReceiverUin, testnet::AvDirection::ToClient, faults);
    }
    sender.proc->SetUDTMode(run.reliable ? 1 : 0);
    sender.proc->EnableUDTSend(run.reliable);
    const uint32_t number = r + 1;
    if (!writeAll(toChild[1], &number, sizeof number)) return 1;
    std::string payload(kPayloadBytes, 'p');
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < kPackets; ++i) {
      const int64_t sent = nowNs();
      std::memcpy(payload.data(), &number, 4);
      std::memcpy(payload.data() + 4, &i, 4);
      std::memcpy(payload.data() + 8, &sent, 8);
      sender.proc->SendStreamData(reinterpret_cast<const uint8_t*>(payload.data()), kPayloadBytes, kAudioStream);
      std::this_thread::sleep_until(start + kPacketGap * (i + 1));
    }
    if (!readAll(fromChild[0], &figures[r], sizeof figures[r])) return 1;
  }
  const uint32_t stop = 0;
  writeAll(toChild[1], &stop, sizeof stop);
  int status = 0;
  ::waitpid(child, &status, 0);

  const auto throughput = [](const RunFigures& f) {
    const double seconds = static_cast<double>(f.lastRecvNs - f.firstRecvNs) / 1e9;
    return seconds > 0 ? f.delivered * static_cast<double>(kPayloadBytes) / seconds / 1024.0 : 0.0;
  };
  const auto meanDelayMs = [](const RunFigures& f) {
    return f.delivered ? static_cast<double>(f.delaySumNs) / f.delivered / 1e6 : 0.0;
  };
  std::printf("%-18s %5s %10s %9s %12s %12s %9s\n", "path", "loss", "delivered", "in order", "KiB/s",
              "mean delay", "max delay");
  for (uint32_t r = 0; r < 4; ++r) {
    const RunFigures& f = figures[r];
    std::printf("%-18s %4.0f%% %9.1f%% %9s %12.1f %9.2f ms %6.1f ms\n", runs[r].path, runs[r].lossPercent,
                100.0 * f.delivered / kPackets, f.inOrder ? "yes" : "no", throughput(f), meanDelayMs(f),
                static_cast<double>(f.delayMaxNs) / 1e6);
  }
  for (uint32_t loss = 0; loss < 2; ++loss) {
    const RunFigures& plain = figures[loss];
    const RunFigures& reliable = figures[2 + loss];
    std::printf("at %.0f%% loss: reliable / stream floor: throughput %.2f, delivered %.2f, added delay %+.2f ms\n",
                runs[loss].lossPercent, throughput(plain) > 0 ? throughput(reliable) / throughput(plain) : 0.0,
                plain.delivered ? static_cast<double>(reliable.delivered) / plain.delivered : 0.0,
                meanDelayMs(reliable) - meanDelayMs(plain));
  }
  sender.Close();
  server.stop();
  return 0;
}
