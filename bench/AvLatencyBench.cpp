// Benchmark: mouth to ear. Two AV kits, each in a process of its own
// (av_peer, as the two-party room test runs them), signed in to the
// loopback IM access point, in one room of the loopback AV room server.
// Alice's microphone plays a click train; Bob's speaker is recorded. A
// click's delay runs from its entry into capture to its arrival at the
// render device: the stand-in microphone hands a buffer over once its last
// sample is in, as a device does, so a click at the start of a buffer
// entered one buffer before the handover; it arrives when the speaker
// buffer holding its onset is handed to the device, plus the onset's place
// in that buffer. Four phases of 28 clicks: plain stream frames at 0 % and
// at 5 % seeded loss toward Bob, then, entered again through a second room
// server that pushes reliable UDP as the host's local server set does, the
// same two. Printed per phase: the median and the 95th percentile, the
// stages (medians; how each is measured is printed with them), and the
// floor: the fixed delays the rules set on that path, each counted once,
// read in this run where the run shows them. Its last line is the path the
// host's lessons run (reliable UDP as pushed) at 0 % loss. Decides nothing.
//
// The peers' devices, the room servers and this program read the same
// monotonic clock (CLOCK_MONOTONIC), so their time stamps compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
constexpr int kClicks = 28;
constexpr int kGapBuffers = 13;
constexpr int kClickMs = 40;
constexpr double kClickAmplitude = 12000;
constexpr double kLossPercent = 5;
constexpr uint64_t kLossSeed = 213;
// The rules' fixed delays that no part of this run shows: the jitter
// node's minimum when the media engine passes 0 (a minimum delay base of
// 160 ms, of which the buffer's prefill is derived: min(base, 400) less a
// packet, plus 10, in whole 20 ms frames), and the reliable-UDP receiver's
// fixed play-out delay for audio.
constexpr int kGraphMinimumDelayMs = 160;
constexpr int kReliableFixedDelayMs = 500;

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

std::vector<int16_t> clickTrain(int32_t rate, int32_t bufferSamples) {
  const int64_t gap = int64_t{kGapBuffers} * bufferSamples;
  const int32_t length = rate * kClickMs / 1000;
  std::vector<int16_t> s(static_cast<size_t>(gap * (kClicks + 8)), 0);
  for (int k = 0; k < kClicks; ++k) {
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

struct Phase {
  const char* path;
  bool reliable;
  double lossPercent;
  int64_t givenNs = 0;  // when Alice was given the phase's clicks
  int64_t endNs = 0;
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
};

// The figures of one phase.
struct PhaseFigures {
  std::vector<double> total, capture, encode, send, network, jitter, filters;
  double ring = 0;  // the jitter node's own figure
  size_t heard = 0, grew = 0;
  int least = 0, target = 0;
};

// The media of Alice's audio packets the room server read: its u32 send
// stamp at the network sink (ms, little-endian) and the media type byte.
constexpr size_t kMediaType = 4;
constexpr uint8_t kAudioMedia = 1;

class Bench {
 public:
  bool run();

 private:
  bool setUp();
  KitProcess* launch(const Party& party);
  bool expect(KitProcess& kit, const std::string& command, const std::string& answer);
  bool enterRoom(testnet::AvServer& server);
  bool exitRoom();
  bool tap(KitProcess& kit, const Party& party, Stamps* stamps, plat::WavData* played);
  std::string folder(const Party& party) const { return home_.path() + "/" + party.name; }
  PhaseFigures measure(const Phase& phase, const Stamps& alice, const Stamps& bob, const plat::WavData& played,
                       const std::vector<Onset>& heard, const std::vector<JitterLine>& jitter) const;

  plat::ScopedTestHome home_;
  testnet::ImServer im_;
  testnet::AvServer plain_, reliable_;
  testnet::AppServer config_;
  kitpeer::KitMap kits_;
  KitProcess* alice_ = nullptr;
  KitProcess* bob_ = nullptr;
  double captureRate_ = 0;
  int32_t bufferSamples_ = 0;
};

bool failed(const std::string& what) {
  std::fprintf(stderr, "av_latency_bench: %s\n", what.c_str());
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
  if (!plain_.start(options, &error)) return failed("room server: " + error);
  options.pushReliableUdp = true;
  if (!reliable_.start(options, &error)) return failed("room server: " + error);
  testnet::LocalContent content;
  if (!content.load(testnet::LocalContent::defaultFolder(), &error)) return failed("local content: " + error);
  for (const testnet::LocalAnswer& answer : content.answers()) {
    if (answer.path == "/index.php") config_.setRoute(answer.path, answer.route);
  }
  for (const Party* party : {&kAlice, &kBob}) {
    im_.addUserSig(kSdkAppId, party->name, std::string("sig-of-") + party->name, party->tinyId);
    im_.addAccount({"0", kSdkAppId, party->name, party->tinyId, party->tinyId});
  }
  plain_.setServerList({testnet::AvEntry::Udp});
  reliable_.setServerList({testnet::AvEntry::Udp});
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

PhaseFigures Bench::measure(const Phase& phase, const Stamps& alice, const Stamps& bob, const plat::WavData& played,
                            const std::vector<Onset>& heard, const std::vector<JitterLine>& jitter) const {
  PhaseFigures fig;
  const testnet::AvServer& server = phase.reliable ? reliable_ : plain_;
  const std::vector<plat::AudioIoStamp> run = sourceRun(alice.in, phase.givenNs);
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
  // write of each toward Bob (data or resend, the same head sequence).
  struct Packet {
    double sinkNs, serverIn, serverOut = 0;
    uint32_t seq;
    size_t size;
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
      if (it->serverOut == 0) it->serverOut = static_cast<double>(f.monoNs);
      break;
    }
  }
  std::vector<Trip> trips(kClicks);
  for (int k = 0; k < kClicks; ++k) {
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
      t.packetGrew = i > 0 && packets[i].size > packets[i - 1].size;
      break;
    }
  }
  const double outRate = played.sampleRate;
  for (const Onset& o : heard) {
    const plat::AudioIoStamp* st = stampOf(out, o.frame);
    if (!st) continue;
    const double at = static_cast<double>(st->monoNs) + static_cast<double>(o.frame - st->firstSample) * 1e9 / outRate;
    if (trips[0].entry == 0 || at < trips[0].entry || at > static_cast<double>(phase.endNs)) continue;
    // The latest click of this code before the onset, within eight clicks.
    for (int k = kClicks - 1; k >= 0; --k) {
      Trip& t = trips[k];
      if (k % 8 != o.code || t.entry == 0 || t.entry > at) continue;
      if (at - t.entry < 8.0 * static_cast<double>(gap) * 1e9 / captureRate_ && t.played == 0) {
        t.played = at;
        t.pull = static_cast<double>(st->monoNs);
      }
      break;
    }
  }
  std::vector<double> ring;
  for (const JitterLine& j : jitter) {
    if (j.monoNs < static_cast<double>(phase.givenNs) || j.monoNs > static_cast<double>(phase.endNs)) continue;
    ring.push_back(j.buffered);
    fig.least = std::max(fig.least, j.least);
    fig.target = j.target;
  }
  fig.ring = median(ring);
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
  if (!plat::writeWavFile(clicks, plat::WavData{clickRate, 1, clickTrain(clickRate, bufferSamples_)})) {
    return failed("cannot write " + clicks);
  }
  const int phaseMs = static_cast<int>(int64_t{kClicks} * kGapBuffers * bufferSamples_ * 1000 / clickRate);

  std::vector<Phase> phases = {{"plain stream frames", false, 0},
                               {"plain stream frames", false, kLossPercent},
                               {"reliable UDP as pushed", true, 0},
                               {"reliable UDP as pushed", true, kLossPercent}};
  for (size_t p = 0; p < phases.size(); ++p) {
    Phase& phase = phases[p];
    testnet::AvServer& server = phase.reliable ? reliable_ : plain_;
    if (phase.reliable && !phases[p - 1].reliable) {
      // The second server's push turns reliable UDP on at the first hello;
      // each kit answers it as it takes it.
      if (!exitRoom() || !enterRoom(reliable_)) return false;
      for (const Party* party : {&kAlice, &kBob}) {
        const auto answered = reliable_.waitForFrame(
            [&](const testnet::AvFrameRecord& f) {
              return f.direction == testnet::AvDirection::ToServer && f.uin == party->tinyId &&
                     f.subCmd == testnet::kAvSelectAbilityReply;
            },
            std::chrono::seconds(10));
        if (!answered) return failed(std::string(party->name) + " did not take the reliable-UDP push");
      }
    }
    server.clearFaults();
    if (phase.lossPercent > 0) {
      testnet::AvFaults faults;
      faults.seed = kLossSeed;
      faults.lossPercent = phase.lossPercent;
      server.setFaults(kBob.tinyId, testnet::AvDirection::ToClient, faults);
    }
    phase.givenNs = monoNs();
    if (!expect(*alice_, "wav " + clicks + " " + folder(kAlice) + "/played.wav", "wav ok")) return false;
    // The clicks, then time for the last ones to arrive.
    pause(phaseMs + 1500);
    phase.endNs = monoNs();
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
  std::printf("capture: %d samples a buffer at %.0f Hz (%.1f ms); playout %d Hz, %d channel(s); %d clicks a phase, "
              "%.0f %% loss drawn from seed %llu toward Bob\n",
              bufferSamples_, captureRate_, bufferSamples_ * 1e3 / captureRate_, played.sampleRate, played.channels,
              kClicks, kLossPercent, static_cast<unsigned long long>(kLossSeed));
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
              "then its place in the PCM ring); ring: what the ring held, the node's own statistics lines "
              "(median in the phase)\n"
              "  decode, mix, render: run inside that render pull, in the same speaker buffer; codec+filters: "
              "the onset's place in that buffer, the delay of the conversions, the echo node and the codec within "
              "the frames (the click starts its capture frame)\n");
  std::printf("%-24s %5s %6s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n", "path", "loss", "clicks", "median",
              "95th", "capture", "encode", "send", "network", "jitter", "ring", "filters", "floor");
  struct Summary {
    double median, p95;
    int floor;
  };
  Summary plainSummary{}, reliableSummary{};
  int least = 0, target = 0;
  // The floor: one capture frame (the buffer, which is the codec's 20 ms
  // frame), the graph's minimum delay, the prefill beyond it, and on
  // reliable UDP the receiver's fixed delay.
  const int frameMs = static_cast<int>(std::lround(bufferSamples_ * 1e3 / captureRate_));
  const int base = std::min(kGraphMinimumDelayMs, 400);
  const int prefillMs = base > frameMs ? (base - frameMs + 10) / 20 * 20 : 20;
  const int beyondMs = std::max(0, prefillMs - kGraphMinimumDelayMs);
  for (const Phase& phase : phases) {
    const PhaseFigures f = measure(phase, alice, bob, played, heard, jitter);
    const int floorMs = frameMs + kGraphMinimumDelayMs + beyondMs + (phase.reliable ? kReliableFixedDelayMs : 0);
    std::printf("%-24s %3.0f %% %3zu/%-2d %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7d\n", phase.path,
                phase.lossPercent, f.heard, kClicks, median(f.total), percentile95(f.total), median(f.capture),
                median(f.encode), median(f.send), median(f.network), median(f.jitter), f.ring, median(f.filters),
                floorMs);
    if (f.grew * 2 < f.encode.size()) {
      std::printf("  (the packet taken as a click's was larger than the one before for only %zu of %zu)\n", f.grew,
                  f.encode.size());
    }
    if (phase.lossPercent == 0) (phase.reliable ? reliableSummary : plainSummary) = {median(f.total), percentile95(f.total), floorMs};
    if (phase.lossPercent == 0 && !phase.reliable) {
      least = f.least;
      target = f.target;
    }
  }
  std::printf("floor: capture frame %d ms + the graph's minimum delay %d ms (the jitter node's target here: %d "
              "ms) + the prefill beyond it %d ms (%d frames, %d ms) = %d ms; reliable UDP adds the receiver's fixed "
              "%d ms play-out delay\n",
              frameMs, kGraphMinimumDelayMs, target, beyondMs, prefillMs / 20, prefillMs, plainSummary.floor,
              kReliableFixedDelayMs);
  std::printf("the minimum delay's cost here: the jitter node's own least delay on this path is %d ms, %d ms below "
              "the %d ms it must keep\n",
              least, kGraphMinimumDelayMs - least, kGraphMinimumDelayMs);
  std::printf("plain stream frames: mouth to ear at 0 %% loss: median %.0f ms, 95th percentile %.0f ms, floor %d ms\n",
              plainSummary.median, plainSummary.p95, plainSummary.floor);
  std::printf("mouth to ear at 0 %% loss: median %.0f ms, 95th percentile %.0f ms, floor %d ms\n",
              reliableSummary.median, reliableSummary.p95, reliableSummary.floor);
  return true;
}

}  // namespace avlatencybench

int main() {
  benchtiming::printFloor(
      "the fixed delays the rules set on the path, each counted once: the capture frame (read from the "
      "microphone's buffers), the graph's 160 ms minimum delay, the prefill beyond it, and on reliable UDP the "
      "receiver's 500 ms play-out delay");
  avlatencybench::Bench bench;
  return bench.run() ? 0 : 1;
}
