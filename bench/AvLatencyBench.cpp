// Benchmark: mouth to ear. Two AV kits, each in a process of its own
// (av_peer, as the two-party room test runs them), signed in to the
// loopback IM access point, in one room of a loopback AV room server.
// Alice's microphone plays a click train; Bob's speaker is recorded. A
// click's delay runs from its entry into capture to its arrival at the
// render device: the stand-in microphone hands a buffer over once its last
// sample is in, as a device does, so a click at the start of a buffer
// entered one buffer before the handover; it arrives when the speaker
// buffer holding its onset is handed to the device, plus the onset's place
// in that buffer. Six phases of clicks, each room server running one
// reliable-UDP mode: plain stream frames (a server that never switches) at
// 0 % and at 5 % seeded loss toward Bob; reliable UDP pushed at once (as
// the benches of reliable UDP run it) at the same two; the local server
// set's own policy, which switches only on sustained loss and only the
// direction that loses, at 0 % (it stays plain) and at 5 % (one click
// train, the switch after Bob's reports, a second train: the clicks
// before and after it). Printed per phase: the median and the 95th
// percentile, the stages (medians; how each is measured is printed with
// them), and the floor: the least the path can do: one capture frame (read
// in this run), the least level the listener's jitter node keeps (three
// quarters of its target, which the graph's 160 ms minimum delay bounds
// from below; beside it the least the node's own lines showed in the
// run), and on reliable-UDP data the receiver's fixed 500 ms play-out
// delay. A median below its floor ends
// the bench with an error. Its last line is the lesson on the local set at
// 0 % loss, the path the host's lessons run.
//
// The peers' devices, the room servers and this program read the same
// monotonic clock (CLOCK_MONOTONIC), so their time stamps compare.
//
// Options: --clicks N (clicks a train, 28; a smaller figure for a quick
// run).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/AudioUnit.h"
#include "platform/WavFile.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/imkit/interface/source/e2e/KitProcess.h"

namespace avlatencybench {

using benchtiming::monoNs;
using kitpeer::KitProcess;

constexpr uint32_t kSdkAppId = 1400054321;
constexpr uint32_t kRoomId = 70021;

struct Party {
  const char* name;
  uint64_t tinyId;
};
const Party kAlice{"alice", 10001};
const Party kBob{"bob", 20001};

// The click train: click k is a burst of the frequency kCodes[k % 8] (so
// that an arrival names its click within eight), kClickMs long, starting
// at a multiple of the capture buffer, kGapBuffers buffers apart.
constexpr double kCodes[8] = {500, 750, 1000, 1250, 1500, 1750, 2000, 2250};
constexpr int kDefaultClicks = 28;
constexpr int kGapBuffers = 13;
constexpr int kClickMs = 40;
constexpr double kClickAmplitude = 12000;
constexpr double kLossPercent = 5;
constexpr uint64_t kLossSeed = 213;
// The graph's minimum delay when the media engine passes 0 (printed beside
// the jitter node's target), the reliable-UDP receiver's fixed play-out
// delay for audio (part of the floor on reliable-UDP data), and how long
// the local set may take to switch a lossy direction.
constexpr int kGraphMinimumDelayMs = 160;
constexpr int kReliableFixedDelayMs = 500;
constexpr auto kSwitchWait = std::chrono::seconds(60);

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
// The nearest-rank 95th percentile.
double percentile95(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// --- what the peers report -------------------------------------------------

struct Stamps {
  std::vector<plat::AudioIoStamp> in, out;
};

std::optional<Stamps> readStamps(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  Stamps s;
  std::string kind;
  plat::AudioIoStamp stamp;
  while (file >> kind >> stamp.monoNs >> stamp.firstSample >> stamp.samples) {
    (kind == "in" ? s.in : s.out).push_back(stamp);
  }
  return s;
}

// The stretch of the microphone's stamps that plays the source set at
// `sinceNs`: the first stamp after it that starts at sample 0 and is
// followed by the next samples, then every stamp while they follow on.
std::vector<plat::AudioIoStamp> sourceRun(const std::vector<plat::AudioIoStamp>& in, int64_t sinceNs) {
  std::vector<plat::AudioIoStamp> run;
  for (size_t i = 0; i + 1 < in.size(); ++i) {
    if (in[i].monoNs < sinceNs || in[i].firstSample != 0 || in[i + 1].firstSample != in[i].samples) continue;
    run.push_back(in[i]);
    for (size_t j = i + 1; j < in.size() && in[j].firstSample == run.back().firstSample + run.back().samples; ++j) {
      run.push_back(in[j]);
    }
    break;
  }
  return run;
}

// The stamp whose stretch holds `sample`.
const plat::AudioIoStamp* stampOf(const std::vector<plat::AudioIoStamp>& stamps, int64_t sample) {
  auto it = std::upper_bound(stamps.begin(), stamps.end(), sample,
                             [](int64_t s, const plat::AudioIoStamp& st) { return s < st.firstSample; });
  if (it == stamps.begin()) return nullptr;
  --it;
  return sample < it->firstSample + it->samples ? &*it : nullptr;
}

// The time a sample passed the device: its stamp's time plus its place in
// the stamp's stretch (a buffer handed over at T plays from T on).
std::optional<double> sampleTimeNs(const std::vector<plat::AudioIoStamp>& stamps, int64_t sample, double rate) {
  const plat::AudioIoStamp* st = stampOf(stamps, sample);
  if (!st) return std::nullopt;
  return static_cast<double>(st->monoNs) + static_cast<double>(sample - st->firstSample) * 1e9 / rate;
}

// One of the jitter node's statistics lines ("BufferStatistic", every 2 s,
// in the peer's log): when (monotonic), the least delay it needs, its
// target and the delay its PCM ring held, ms.
struct JitterLine {
  double monoNs = 0;
  int least = 0, target = 0, buffered = 0;
};
std::vector<JitterLine> jitterLines(const std::string& logPath) {
  // The log's stamps are local wall time to the millisecond.
  const double wallMinusMono =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count()) -
      static_cast<double>(monoNs());
  std::vector<JitterLine> out;
  std::ifstream file(logPath);
  for (std::string line; std::getline(file, line);) {
    const size_t at = line.find("BufferStatistic:");
    if (at == std::string::npos) continue;
    std::tm tm{};
    int millis = 0;
    if (std::sscanf(line.c_str(), "%d/%d/%d %d:%d:%d.%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &millis) != 7) {
      continue;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    std::istringstream words(line.substr(at + 16));
    int peak = 0, filtered = 0;
    JitterLine j;
    if (!(words >> peak >> j.least >> j.target >> filtered >> j.buffered)) continue;
    j.monoNs = (static_cast<double>(std::mktime(&tm)) * 1e3 + millis) * 1e6 - wallMinusMono;
    out.push_back(j);
  }
  return out;
}

// --- the clicks ------------------------------------------------------------

std::vector<int16_t> clickTrain(int32_t rate, int32_t bufferSamples, int clicks) {
  const int64_t gap = int64_t{kGapBuffers} * bufferSamples;
  const int32_t length = rate * kClickMs / 1000;
  std::vector<int16_t> s(static_cast<size_t>(gap * (clicks + 8)), 0);
  for (int k = 0; k < clicks; ++k) {
    const double f = kCodes[k % 8];
    for (int32_t i = 0; i < length; ++i) {
      // A sharp start; the last 5 ms fade out.
      const double fade = std::min(1.0, static_cast<double>(length - i) / (rate / 200.0));
      s[static_cast<size_t>(k * gap + i)] =
          static_cast<int16_t>(kClickAmplitude * fade * std::sin(2 * M_PI * f * i / rate));
    }
  }
  return s;
}

// One click heard: the frame (sample per channel) where its onset plays
// and the code it carries.
struct Onset {
  int64_t frame;
  int code;
};

double goertzel(const std::vector<double>& x, double f, double rate) {
  const double c = 2 * std::cos(2 * M_PI * f / rate);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The onsets of the bursts in what was played: a burst starts where the
// signal first rises above a quarter of its peak after at least 100 ms
// below an absolute floor; its code is the strongest of kCodes 5 to 25 ms
// after the onset.
std::vector<Onset> onsets(const plat::WavData& played) {
  const int channels = std::max(1, played.channels);
  const double rate = played.sampleRate;
  std::vector<double> mono(played.samples.size() / channels);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = played.samples[i * channels];
  const double floorLevel = 1500;
  const size_t quiet = static_cast<size_t>(rate / 10);
  const size_t ms5 = static_cast<size_t>(rate / 200);
  std::vector<Onset> out;
  size_t below = quiet;
  for (size_t i = 0; i < mono.size(); ++i) {
    if (std::fabs(mono[i]) < floorLevel) {
      ++below;
      continue;
    }
    const bool starts = below >= quiet;
    below = 0;
    if (!starts) continue;
    const size_t to = std::min(mono.size(), i + static_cast<size_t>(rate * kClickMs / 1000));
    double peak = 0;
    for (size_t j = i; j < to; ++j) peak = std::max(peak, std::fabs(mono[j]));
    size_t onset = i >= ms5 ? i - ms5 : 0;
    while (onset < i && std::fabs(mono[onset]) < peak / 4) ++onset;
    const size_t a = onset + ms5, b = a + 4 * ms5;
    if (b > mono.size()) break;
    const std::vector<double> window(mono.begin() + static_cast<ptrdiff_t>(a), mono.begin() + static_cast<ptrdiff_t>(b));
    int code = 0;
    double best = -1;
    for (int c = 0; c < 8; ++c) {
      const double p = goertzel(window, kCodes[c], rate);
      if (p > best) {
        best = p;
        code = c;
      }
    }
    out.push_back({static_cast<int64_t>(onset), code});
  }
  return out;
}

// --- the phases --------------------------------------------------------------

// Which of the three room servers a phase runs on.
enum class Policy { Plain, AtOnce, Local };

// One click train of a phase: when Alice was given it, and when the time
// for its last clicks to arrive ended.
struct Train {
  int64_t givenNs = 0;
  int64_t endNs = 0;
};

struct Phase {
  const char* path;
  Policy policy;
  double lossPercent;
  std::vector<Train> trains;
  // The local set at loss: the first data-in toward Bob (0: none came).
  int64_t switchNs = 0;
};

// One click's way, each time in monotonic nanoseconds.
struct Trip {
  double entry = 0;      // into capture
  double handed = 0;     // its capture buffer handed to the kit
  double sink = 0;       // Alice's audio network sink sent its packet (the packet's own stamp, ms)
  double serverIn = 0;   // the room server read the packet
  double serverOut = 0;  // the room server wrote it (or its first resend) toward Bob
  double pull = 0;       // Bob's render pull whose buffer holds its onset
  double played = 0;     // its onset at Bob's render device
  bool packetGrew = false;  // its packet was larger than the one before (the click's, not silence)
  bool dataIn = false;      // that write was reliable-UDP data (data-in or its resend), not a stream frame
};

// The figures of a group of clicks.
struct Figures {
  std::vector<double> total, capture, encode, send, network, jitter, filters;
  size_t heard = 0, grew = 0;
};

// What the jitter node's statistics lines showed in a stretch of time.
struct Levels {
  int least = 0;  // the least level the ring held (ms); -1 without a line
  int ring = 0;   // the median level
  int need = 0;   // the highest least delay the node needed
  int target = 0;
};

// The media of Alice's audio packets the room server read: its u32 send
// stamp at the network sink (ms, little-endian) and the media type byte.
constexpr size_t kMediaType = 4;
constexpr uint8_t kAudioMedia = 1;

bool isDataIn(uint16_t sub) {
  const uint16_t base = sub & 0xFF;
  return (sub >> 8) <= 1 && (base == testnet::kAvUdtDataIn || base == testnet::kAvUdtResend);
}
bool isHello(uint16_t sub) { return sub == testnet::kAvHello || sub == testnet::kAvPbHello; }

class Bench {
 public:
  explicit Bench(int clicks) : clicks_(clicks) {}
  bool run();

 private:
  bool setUp();
  KitProcess* launch(const Party& party);
  bool expect(KitProcess& kit, const std::string& command, const std::string& answer);
  bool enterRoom(testnet::AvServer& server);
  bool exitRoom();
  bool tap(KitProcess& kit, const Party& party, Stamps* stamps, plat::WavData* played);
  bool playTrain(Phase& phase, const std::string& clicks, int trainMs);
  std::string folder(const Party& party) const { return home_.path() + "/" + party.name; }
  testnet::AvServer& server(Policy policy) {
    return policy == Policy::Plain ? plain_ : policy == Policy::AtOnce ? atOnce_ : local_;
  }
  std::vector<Trip> trace(const Phase& phase, const Train& train, const Stamps& alice, const Stamps& bob,
                          const plat::WavData& played, const std::vector<Onset>& heard);

  int clicks_;
  plat::ScopedTestHome home_;
  testnet::ImServer im_;
  testnet::AvServer plain_, atOnce_, local_;
  testnet::AppServer config_;
  kitpeer::KitMap kits_;
  KitProcess* alice_ = nullptr;
  KitProcess* bob_ = nullptr;
  double captureRate_ = 0;
  int32_t bufferSamples_ = 0;
};

bool failed(const std::string& what) {
  std::fprintf(stderr, "error: av_latency_bench: %s\n", what.c_str());
  return false;
}

bool Bench::setUp() {
  std::string error;
  if (!im_.start(testnet::ImServerOptions{}, &error) || !config_.start(testnet::AppServerOptions{}, &error)) {
    return failed("servers: " + error);
  }
  testnet::AvServerOptions options;
  // Every frame of the run is kept, for the stages.
  options.maxRecords = size_t{1} << 17;
  for (auto [server, mode] : {std::pair{&plain_, testnet::AvReliableUdp::Never},
                              std::pair{&atOnce_, testnet::AvReliableUdp::Always},
                              std::pair{&local_, testnet::AvReliableUdp::OnLoss}}) {
    options.reliableUdp = mode;
    if (!server->start(options, &error)) return failed("room server: " + error);
    server->setServerList({testnet::AvEntry::Udp});
  }
  testnet::LocalContent content;
  if (!content.load(testnet::LocalContent::defaultFolder(), &error)) return failed("local content: " + error);
  for (const testnet::LocalAnswer& answer : content.answers()) {
    if (answer.path == "/index.php") config_.setRoute(answer.path, answer.route);
  }
  for (const Party* party : {&kAlice, &kBob}) {
    im_.addUserSig(kSdkAppId, party->name, std::string("sig-of-") + party->name, party->tinyId);
    im_.addAccount({"0", kSdkAppId, party->name, party->tinyId, party->tinyId});
  }
  return true;
}

KitProcess* Bench::launch(const Party& party) {
  KitProcess& kit =
      kitpeer::launchKit(kits_, home_.path(), party.name, im_.tcpPort(), im_.httpPort(), kSdkAppId, config_.port());
  kit.send(std::string("login ") + party.name + " sig-of-" + party.name);
  return kit.next("login ") == std::optional<std::string>("login ok") ? &kit : nullptr;
}

bool Bench::expect(KitProcess& kit, const std::string& command, const std::string& answer) {
  kit.send(command);
  const std::string prefix = answer.substr(0, answer.find(' ') + 1);
  const std::optional<std::string> got = kit.next(prefix);
  if (got == answer) return true;
  return failed(command + ": got \"" + got.value_or("(nothing)") + "\", not \"" + answer + "\"");
}

bool Bench::enterRoom(testnet::AvServer& server) {
  im_.setVideoAppRelay([&server](const std::string& request) { return server.appCommand(request); });
  for (KitProcess* kit : {alice_, bob_}) {
    if (!expect(*kit, "enter " + std::to_string(kRoomId), "enterRoom 0")) return false;
  }
  for (KitProcess* kit : {alice_, bob_}) {
    if (kit->next("OnEnterRoomComplete: ") != std::optional<std::string>("OnEnterRoomComplete: 0")) {
      return failed("no room entry");
    }
  }
  return true;
}

bool Bench::exitRoom() {
  for (KitProcess* kit : {alice_, bob_}) {
    if (!expect(*kit, "exit", "exitRoom 0") ||
        kit->next("OnExitRoomComplete: ") != std::optional<std::string>("OnExitRoomComplete: 0")) {
      return failed("no room exit");
    }
  }
  return true;
}

bool Bench::tap(KitProcess& kit, const Party& party, Stamps* stamps, plat::WavData* played) {
  const std::string wav = folder(party) + "/tap.wav", list = folder(party) + "/stamps.txt";
  if (!expect(kit, "tap " + wav + " " + list, "tap ok")) return false;
  std::optional<Stamps> s = readStamps(list);
  if (!s) return failed("no stamps from " + std::string(party.name));
  *stamps = std::move(*s);
  if (played) {
    std::optional<plat::WavData> w = plat::readWavFile(wav);
    if (!w) return failed(std::string(party.name) + " played nothing");
    *played = std::move(*w);
  }
  return true;
}

// Sleeps for `ms` of real time: the phases run on the peers' real clocks.
void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool Bench::playTrain(Phase& phase, const std::string& clicks, int trainMs) {
  Train train;
  train.givenNs = monoNs();
  if (!expect(*alice_, "wav " + clicks + " " + folder(kAlice) + "/played.wav", "wav ok")) return false;
  // The clicks, then time for the last ones to arrive.
  pause(trainMs + 1500);
  train.endNs = monoNs();
  phase.trains.push_back(train);
  return true;
}

std::vector<Trip> Bench::trace(const Phase& phase, const Train& train, const Stamps& alice, const Stamps& bob,
                               const plat::WavData& played, const std::vector<Onset>& heard) {
  const testnet::AvServer& server = this->server(phase.policy);
  const std::vector<plat::AudioIoStamp> run = sourceRun(alice.in, train.givenNs);
  const int64_t gap = int64_t{kGapBuffers} * bufferSamples_;
  const double bufferNs = bufferSamples_ * 1e9 / captureRate_;
  // Bob's speaker stamps in frames (a sample per channel).
  const int channels = std::max(1, played.channels);
  std::vector<plat::AudioIoStamp> out = bob.out;
  for (plat::AudioIoStamp& s : out) {
    s.firstSample /= channels;
    s.samples /= channels;
  }
  // Alice's audio packets as the room server read them, and its first
  // write of each toward Bob (stream frame, data-in or resend, the same
  // head sequence).
  struct Packet {
    double sinkNs, serverIn, serverOut = 0;
    uint32_t seq;
    size_t size;
    bool dataIn = false;
  };
  std::vector<Packet> packets;
  const std::vector<testnet::AvFrameRecord> frames = server.frames();
  for (const testnet::AvFrameRecord& f : frames) {
    if (f.direction != testnet::AvDirection::ToServer || f.uin != kAlice.tinyId) continue;
    const std::optional<std::string> media = testnet::streamMedia(f);
    if (!media || media->size() <= kMediaType || static_cast<uint8_t>((*media)[kMediaType]) != kAudioMedia) continue;
    uint8_t b[4];
    std::memcpy(b, media->data(), 4);
    const uint32_t sinkMs = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    // The stamp is the low 32 bits of the sink's monotonic milliseconds.
    const int64_t readMs = f.monoNs / 1000000;
    const int64_t sinkFull = readMs - static_cast<int32_t>(static_cast<uint32_t>(readMs) - sinkMs);
    packets.push_back({static_cast<double>(sinkFull) * 1e6, static_cast<double>(f.monoNs), 0, f.seq, media->size()});
  }
  for (const testnet::AvFrameRecord& f : frames) {
    if (f.direction != testnet::AvDirection::ToClient || f.uin != kAlice.tinyId || !testnet::streamMedia(f)) continue;
    for (auto it = packets.rbegin(); it != packets.rend(); ++it) {
      if (it->seq != f.seq || it->serverIn > static_cast<double>(f.monoNs)) continue;
      if (it->serverOut == 0) {
        it->serverOut = static_cast<double>(f.monoNs);
        it->dataIn = isDataIn(f.subCmd);
      }
      break;
    }
  }
  std::vector<Trip> trips(static_cast<size_t>(clicks_));
  for (int k = 0; k < clicks_; ++k) {
    Trip& t = trips[k];
    const std::optional<double> handed = sampleTimeNs(run, k * gap, captureRate_);
    if (!handed) continue;
    t.handed = *handed;
    t.entry = t.handed - bufferNs;
    // The click's packet: the first the sink sent in the millisecond of the
    // handover or after it.
    const double fromMs = std::floor(t.handed / 1e6) * 1e6;
    for (size_t i = 0; i < packets.size(); ++i) {
      if (packets[i].sinkNs < fromMs) continue;
      t.sink = packets[i].sinkNs;
      t.serverIn = packets[i].serverIn;
      t.serverOut = packets[i].serverOut;
      t.dataIn = packets[i].dataIn;
      t.packetGrew = i > 0 && packets[i].size > packets[i - 1].size;
      break;
    }
  }
  const double outRate = played.sampleRate;
  for (const Onset& o : heard) {
    const plat::AudioIoStamp* st = stampOf(out, o.frame);
    if (!st) continue;
    const double at = static_cast<double>(st->monoNs) + static_cast<double>(o.frame - st->firstSample) * 1e9 / outRate;
    if (trips[0].entry == 0 || at < trips[0].entry || at > static_cast<double>(train.endNs)) continue;
    // The latest click of this code before the onset, within eight clicks.
    for (int k = clicks_ - 1; k >= 0; --k) {
      Trip& t = trips[k];
      if (k % 8 != o.code || t.entry == 0 || t.entry > at) continue;
      if (at - t.entry < 8.0 * static_cast<double>(gap) * 1e9 / captureRate_ && t.played == 0) {
        t.played = at;
        t.pull = static_cast<double>(st->monoNs);
      }
      break;
    }
  }
  return trips;
}

Figures figuresOf(const std::vector<Trip>& trips) {
  Figures fig;
  const auto ms = [](double ns) { return ns / 1e6; };
  for (const Trip& t : trips) {
    if (t.played == 0) continue;
    ++fig.heard;
    fig.total.push_back(ms(t.played - t.entry));
    fig.capture.push_back(ms(t.handed - t.entry));
    fig.filters.push_back(ms(t.played - t.pull));
    if (t.serverOut == 0) continue;
    fig.grew += t.packetGrew ? 1 : 0;
    fig.encode.push_back(ms(t.sink - t.handed));
    fig.send.push_back(ms(t.serverIn - t.sink));
    fig.network.push_back(ms(t.serverOut - t.serverIn));
    fig.jitter.push_back(ms(t.pull - t.serverOut));
  }
  return fig;
}

Levels levelsIn(const std::vector<JitterLine>& lines, double fromNs, double toNs) {
  Levels l;
  l.least = -1;
  std::vector<double> ring;
  for (const JitterLine& j : lines) {
    if (j.monoNs < fromNs || j.monoNs > toNs) continue;
    ring.push_back(j.buffered);
    l.least = l.least < 0 ? j.buffered : std::min(l.least, j.buffered);
    l.need = std::max(l.need, j.least);
    l.target = j.target;
  }
  l.ring = static_cast<int>(median(ring));
  return l;
}

// The frames the room server wrote toward the member other than `sender`
// carrying `sender`'s media from `fromNs` to `toNs`: stream frames and
// reliable-UDP data (data-in and resends).
struct Carried {
  size_t plain = 0, dataIn = 0;
};
Carried carried(const testnet::AvServer& server, uint64_t sender, int64_t fromNs, int64_t toNs) {
  Carried c;
  for (const testnet::AvFrameRecord& f : server.frames()) {
    if (f.direction != testnet::AvDirection::ToClient || f.uin != sender || f.monoNs < fromNs || f.monoNs > toNs ||
        !testnet::streamMedia(f)) {
      continue;
    }
    (isDataIn(f.subCmd) ? c.dataIn : c.plain) += 1;
  }
  return c;
}

bool Bench::run() {
  if (!setUp()) return false;
  alice_ = launch(kAlice);
  bob_ = launch(kBob);
  if (!alice_ || !bob_) return failed("the peers did not sign in");
  // Silence for both microphones until the clicks; Bob's speaker is what
  // is measured.
  const std::string silence = home_.path() + "/silence.wav";
  if (!plat::writeWavFile(silence, plat::WavData{16000, 1, std::vector<int16_t>(16000, 0)})) {
    return failed("cannot write " + silence);
  }
  for (auto [kit, party] : {std::pair{alice_, &kAlice}, std::pair{bob_, &kBob}}) {
    if (!expect(*kit, "wav " + silence + " " + folder(*party) + "/played.wav", "wav ok") ||
        !expect(*kit, std::string("context ") + party->name, "startContext 0") ||
        kit->next("startContext: ") != std::optional<std::string>("startContext: 0") ||
        !expect(*kit, "mic 1", "enableMic 1")) {
      return false;
    }
  }
  if (!enterRoom(plain_)) return false;
  // The capture's buffer and rate, from its first second of stamps.
  Stamps early;
  for (int tries = 0; tries < 100 && early.in.size() < 50; ++tries) {
    pause(200);
    if (!tap(*alice_, kAlice, &early, nullptr)) return false;
  }
  if (early.in.size() < 50) return failed("the microphone did not start");
  bufferSamples_ = static_cast<int32_t>(early.in.back().samples);
  captureRate_ = static_cast<double>(early.in.size() - 1) * bufferSamples_ /
                 (static_cast<double>(early.in.back().monoNs - early.in.front().monoNs) / 1e9);
  const int32_t clickRate = static_cast<int32_t>(std::lround(captureRate_ / 1000.0) * 1000);
  const std::string clicks = home_.path() + "/clicks.wav";
  if (!plat::writeWavFile(clicks, plat::WavData{clickRate, 1, clickTrain(clickRate, bufferSamples_, clicks_)})) {
    return failed("cannot write " + clicks);
  }
  const int trainMs = static_cast<int>(int64_t{clicks_} * kGapBuffers * bufferSamples_ * 1000 / clickRate);

  std::vector<Phase> phases = {{"plain stream frames", Policy::Plain, 0, {}},
                               {"plain stream frames", Policy::Plain, kLossPercent, {}},
                               {"reliable UDP at once", Policy::AtOnce, 0, {}},
                               {"reliable UDP at once", Policy::AtOnce, kLossPercent, {}},
                               {"lesson on the local set", Policy::Local, 0, {}},
                               {"lesson on the local set", Policy::Local, kLossPercent, {}}};
  for (size_t p = 0; p < phases.size(); ++p) {
    Phase& phase = phases[p];
    testnet::AvServer& server = this->server(phase.policy);
    if (p > 0 && phase.policy != phases[p - 1].policy) {
      if (!exitRoom() || !enterRoom(server)) return false;
      // The server that switches at once pushes reliable UDP at the first
      // hello; each kit answers it as it takes it.
      for (const Party* party : {&kAlice, &kBob}) {
        if (phase.policy != Policy::AtOnce) continue;
        const auto answered = server.waitForFrame(
            [&](const testnet::AvFrameRecord& f) {
              return f.direction == testnet::AvDirection::ToServer && f.uin == party->tinyId &&
                     f.subCmd == testnet::kAvSelectAbilityReply;
            },
            std::chrono::seconds(10));
        if (!answered) return failed(std::string(party->name) + " did not take the reliable-UDP push");
      }
      // The listener's jitter node starts with the room's first packets.
      pause(2000);
    }
    server.clearFaults();
    if (phase.lossPercent > 0) {
      testnet::AvFaults faults;
      faults.seed = kLossSeed;
      faults.lossPercent = phase.lossPercent;
      server.setFaults(kBob.tinyId, testnet::AvDirection::ToClient, faults);
    }
    if (!playTrain(phase, clicks, trainMs)) return false;
    if (phase.policy != Policy::Local || phase.lossPercent == 0) continue;
    // The local set switches Bob's direction after his reports; a second
    // train is heard after the switch.
    const int64_t lossFrom = phase.trains.front().givenNs;
    const auto switched = server.waitForFrame(
        [&](const testnet::AvFrameRecord& f) {
          return f.direction == testnet::AvDirection::ToClient && f.uin == kAlice.tinyId && f.monoNs >= lossFrom &&
                 isDataIn(f.subCmd);
        },
        kSwitchWait);
    if (!switched) {
      std::printf("(the local set did not switch within %lld s of loss toward Bob)\n",
                  static_cast<long long>(kSwitchWait.count()));
      continue;
    }
    phase.switchNs = switched->monoNs;
    if (!playTrain(phase, clicks, trainMs)) return false;
  }
  Stamps alice, bob;
  plat::WavData played;
  if (!tap(*alice_, kAlice, &alice, nullptr) || !tap(*bob_, kBob, &bob, &played)) return false;
  for (KitProcess* kit : {alice_, bob_}) {
    kit->send("quit");
    kit->next("quit");
    kit->waitForExit();
  }

  const std::vector<Onset> heard = onsets(played);
  const std::vector<JitterLine> jitter = jitterLines(home_.path() + "/bob.log");
  const int frameMs = static_cast<int>(std::lround(bufferSamples_ * 1e3 / captureRate_));
  std::printf("capture: %d samples a buffer at %.0f Hz (%.1f ms); playout %d Hz, %d channel(s); %d clicks a train, "
              "%.0f %% loss drawn from seed %llu toward Bob\n",
              bufferSamples_, captureRate_, bufferSamples_ * 1e3 / captureRate_, played.sampleRate, played.channels,
              clicks_, kLossPercent, static_cast<unsigned long long>(kLossSeed));
  std::printf("stages (medians, ms; they need not add up to the total's median):\n"
              "  capture: the click's entry to its buffer's handover (the microphone's stamps)\n"
              "  encode: the handover to the packet's own send stamp at Alice's audio network sink (capture "
              "thread, echo node, encoder, sink thread; to the ms; the click's packet is the first sent from the "
              "handover's millisecond on)\n"
              "  send: the sink to the room server's read (media engine, room logic, command processor, socket)\n"
              "  network: the server's read to its first write toward Bob (the relay; the resend when the first "
              "copy was lost)\n"
              "  jitter: the server's write to Bob's render pull whose speaker buffer holds the onset (the way "
              "in, on reliable UDP the receiver's play-out hold, the jitter node: listed until a pull decodes it, "
              "then its place in the PCM ring); ring, least: what the ring held, the node's own statistics "
              "lines every 2 s (median and least in the phase)\n"
              "  decode, mix, render: run inside that render pull, in the same speaker buffer; codec+filters: "
              "the onset's place in that buffer, the delay of the conversions, the echo node and the codec within "
              "the frames (the click starts its capture frame)\n"
              "  floor: the capture frame, the least level the jitter node's level control keeps, on reliable-UDP "
              "data the receiver's fixed %d ms play-out delay\n",
              kReliableFixedDelayMs);
  // First the figures of every group of clicks, then the floors: the
  // least level the jitter node held on each path (plain stream frames,
  // reliable-UDP data) in the whole run.
  struct Row {
    std::string path;
    double loss;
    Figures fig;
    size_t of = 0;  // clicks of the group
    bool dataIn = false;
    Levels levels;
    std::vector<std::string> after;  // lines printed below the row
    int floorMs = 0;
  };
  std::vector<Row> rows;
  int need = 0, target = 0;
  std::string localSwitch;
  for (const Phase& phase : phases) {
    std::vector<Trip> trips;
    for (const Train& train : phase.trains) {
      const std::vector<Trip> t = trace(phase, train, alice, bob, played, heard);
      trips.insert(trips.end(), t.begin(), t.end());
    }
    const double fromNs = static_cast<double>(phase.trains.front().givenNs);
    const double toNs = static_cast<double>(phase.trains.back().endNs);
    // Groups of clicks by their way toward Bob: one group a phase, two on
    // the local set at loss (before and after the switch).
    struct Group {
      std::string path;
      bool dataIn;
      double fromNs, toNs;
    };
    std::vector<Group> groups;
    if (phase.policy == Policy::Local && phase.lossPercent > 0) {
      const double at = phase.switchNs ? static_cast<double>(phase.switchNs) : toNs;
      groups = {{std::string(phase.path) + ", before", false, fromNs, at},
                {std::string(phase.path) + ", after", true, at, toNs}};
    } else {
      groups = {{phase.path, phase.policy == Policy::AtOnce, fromNs, toNs}};
    }
    for (const Group& g : groups) {
      // Split by the way each click's packet took toward Bob (a click
      // whose packet is not found stays with the plain ones).
      std::vector<Trip> mine;
      for (const Trip& t : trips) {
        if (groups.size() == 1 || t.dataIn == g.dataIn) mine.push_back(t);
      }
      // The node's lines while the group's clicks played.
      std::vector<JitterLine> during;
      for (const Train& train : phase.trains) {
        for (const JitterLine& j : jitter) {
          if (j.monoNs >= std::max<double>(g.fromNs, static_cast<double>(train.givenNs)) &&
              j.monoNs <= std::min<double>(g.toNs, static_cast<double>(train.endNs))) {
            during.push_back(j);
          }
        }
      }
      Row row{g.path, phase.lossPercent, figuresOf(mine), mine.size(), g.dataIn, levelsIn(during, g.fromNs, g.toNs),
              {}, 0};
      if (phase.policy == Policy::Plain && phase.lossPercent == 0) {
        need = row.levels.need;
        target = row.levels.target;
      }
      rows.push_back(std::move(row));
    }
    if (phase.policy != Policy::Local) continue;
    const testnet::AvServer& s = server(phase.policy);
    const int64_t since = phase.switchNs ? phase.switchNs : phase.trains.front().givenNs;
    const Carried toBob = carried(s, kAlice.tinyId, phase.trains.front().givenNs, phase.trains.back().endNs);
    const Carried toAlice = carried(s, kBob.tinyId, since, phase.trains.back().endNs);
    char line[200];
    std::snprintf(line, sizeof(line),
                  "  toward Bob: %zu stream frames, %zu reliable-UDP data; toward Alice%s: %zu stream frames, %zu "
                  "reliable-UDP data",
                  toBob.plain, toBob.dataIn, phase.switchNs ? " after the switch" : "", toAlice.plain, toAlice.dataIn);
    rows.back().after.push_back(line);
    if (phase.lossPercent == 0 || !phase.switchNs) continue;
    // The reports Bob sent from the loss on up to the hello that made the
    // server push Alice (the push goes in the same turn).
    int64_t pushedNs = 0;
    for (const testnet::AvFrameRecord& f : s.frames()) {
      if (f.direction == testnet::AvDirection::ToClient && f.uin == kAlice.tinyId &&
          f.subCmd == testnet::kAvSelectAbilityPush && f.monoNs >= phase.trains.front().givenNs) {
        pushedNs = f.monoNs;
        break;
      }
    }
    int reports = 0;
    for (const testnet::AvFrameRecord& f : s.frames()) {
      reports += f.direction == testnet::AvDirection::ToServer && f.uin == kBob.tinyId && isHello(f.subCmd) &&
                         f.monoNs >= phase.trains.front().givenNs && f.monoNs <= pushedNs
                     ? 1
                     : 0;
    }
    std::snprintf(line, sizeof(line), "switched at Bob's report %d after the loss began, %.1f s into it", reports,
                  static_cast<double>(pushedNs - phase.trains.front().givenNs) / 1e9);
    localSwitch = line;
  }
  // The least level the jitter node's level control keeps: three quarters
  // of its target, which is never below the graph's minimum delay; the
  // lines show what it held on each path while the clicks played.
  const int leastKept = kGraphMinimumDelayMs * 3 / 4;
  int leastPlain = -1, leastDataIn = -1;
  for (const Row& r : rows) {
    int& least = r.dataIn ? leastDataIn : leastPlain;
    if (r.levels.least >= 0) least = least < 0 ? r.levels.least : std::min(least, r.levels.least);
  }
  std::printf("%-34s %5s %6s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n", "path", "loss", "clicks", "median",
              "95th", "capture", "encode", "send", "network", "jitter", "ring", "least", "filters", "floor");
  std::vector<std::string> belowFloor;
  for (Row& r : rows) {
    r.floorMs = frameMs + leastKept + (r.dataIn ? kReliableFixedDelayMs : 0);
    const Figures& f = r.fig;
    std::printf("%-34s %3.0f %% %3zu/%-2zu %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7d %7d %7.1f %7d\n",
                r.path.c_str(), r.loss, f.heard, r.of, median(f.total), percentile95(f.total), median(f.capture),
                median(f.encode), median(f.send), median(f.network), median(f.jitter), r.levels.ring,
                r.levels.least, median(f.filters), r.floorMs);
    if (f.grew * 2 < f.encode.size()) {
      std::printf("  (the packet taken as a click's was larger than the one before for only %zu of %zu)\n", f.grew,
                  f.encode.size());
    }
    for (const std::string& line : r.after) std::printf("%s\n", line.c_str());
    if (!f.total.empty() && median(f.total) < r.floorMs) {
      char line[200];
      std::snprintf(line, sizeof(line), "%s at %.0f %%: median %.1f ms below its floor %d ms", r.path.c_str(), r.loss,
                    median(f.total), r.floorMs);
      belowFloor.push_back(line);
    }
  }
  std::printf("floor: capture frame %d ms + the least level the jitter node keeps, %d ms (three quarters of its "
              "target, which is at least the graph's %d ms minimum delay; the target here: %d ms; the least its "
              "lines showed while clicks played: plain stream frames %d ms, reliable-UDP data %d ms) + on "
              "reliable-UDP data the receiver's fixed %d ms play-out delay\n",
              frameMs, leastKept, kGraphMinimumDelayMs, target, leastPlain, leastDataIn, kReliableFixedDelayMs);
  std::printf("the minimum delay's cost here: the jitter node's own least delay on this path is %d ms, %d ms below "
              "the %d ms it must keep\n",
              need, kGraphMinimumDelayMs - need, kGraphMinimumDelayMs);
  const auto summary = [&](const std::string& path, double loss) -> const Row* {
    for (const Row& r : rows) {
      if (r.path == path && r.loss == loss) return &r;
    }
    return nullptr;
  };
  for (const char* path : {"plain stream frames", "reliable UDP at once"}) {
    if (const Row* r = summary(path, 0)) {
      std::printf("%s: mouth to ear at 0 %% loss: median %.0f ms, 95th percentile %.0f ms, floor %d ms\n", path,
                  median(r->fig.total), percentile95(r->fig.total), r->floorMs);
    }
  }
  const Row* before = summary("lesson on the local set, before", kLossPercent);
  const Row* after = summary("lesson on the local set, after", kLossPercent);
  if (before && after) {
    std::printf("lesson on the local set at %.0f %% loss toward Bob: %s; before: median %.0f ms (%zu clicks), floor "
                "%d ms; after: median %.0f ms (%zu clicks), floor %d ms\n",
                kLossPercent, localSwitch.empty() ? "no switch" : localSwitch.c_str(), median(before->fig.total),
                before->fig.heard, before->floorMs, median(after->fig.total), after->fig.heard, after->floorMs);
  }
  const Row* lesson = summary("lesson on the local set", 0);
  if (lesson) {
    std::printf("lesson on the local set at 0 %% loss: median %.0f ms, 95th percentile %.0f ms, floor %d ms\n",
                median(lesson->fig.total), percentile95(lesson->fig.total), lesson->floorMs);
  }
  std::fflush(stdout);
  for (const std::string& line : belowFloor) failed(line);
  return belowFloor.empty() && lesson != nullptr;
}

}  // namespace avlatencybench

int main(int argc, char** argv) {
  int clicks = avlatencybench::kDefaultClicks;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--clicks") == 0 && i + 1 < argc) {
      clicks = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: av_latency_bench [--clicks N (%d)]\n", avlatencybench::kDefaultClicks);
      return 2;
    }
  }
  benchtiming::printFloor(
      "the least the path can do: the capture frame (from the microphone's buffers in this run), the least level "
      "the listener's jitter node keeps (three quarters of its target, at least of the graph's 160 ms minimum "
      "delay: 120 ms), and on reliable-UDP data the receiver's 500 ms play-out delay");
  avlatencybench::Bench bench(clicks);
  return bench.run() ? 0 : 1;
}
