// The statistics record of one room, filled during the room by the
// context, the session, the room logic and the processors (without a lock,
// from the room task and the media engine's threads) and turned into the
// quality report at its end. It mirrors the report section by section.
//
// A distribution section counts samples in buckets: a sample v goes into
// the first bucket whose bound is >= v, a value above every bound into the
// bucket after the last bound; a section with 6 bounds counts samples that
// had no value in its eighth bucket (AddAbsent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

// N counters and their total.
template <size_t N>
struct tagAVGQualityCounters {
  static constexpr size_t kCounters = N;
  uint32_t dwCount[N] = {};
  uint32_t dwTotal = 0;
};

// N counters, their total, then up to N - 1 ascending upper bounds.
template <size_t N>
struct tagAVGQualityDistribution : tagAVGQualityCounters<N> {
  uint32_t dwBound[N - 1] = {};
  uint32_t dwBoundCount = 0;

  void SetBounds(std::initializer_list<uint32_t> bounds) {
    dwBoundCount = 0;
    for (uint32_t b : bounds) {
      if (dwBoundCount == N - 1) break;
      dwBound[dwBoundCount++] = b;
    }
  }
  void AddSample(uint32_t v) {
    size_t bucket = 0;
    while (bucket < dwBoundCount && dwBound[bucket] < v) ++bucket;
    Count(bucket);
  }
  // A sample without a value (the last bucket).
  void AddAbsent() { Count(N - 1); }

 private:
  void Count(size_t bucket) {
    if (bucket >= N) return;
    this->dwCount[bucket] += 1;
    this->dwTotal += 1;
  }
};

using tagAVGQualityDist8 = tagAVGQualityDistribution<8>;
using tagAVGQualityDist4 = tagAVGQualityDistribution<4>;

// BasicInfo fields 1 to 18, then the client addresses of field 19.
struct tagAVGQualityBasicInfo {
  std::string strDeviceModel;  // 1
  uint32_t dwDeviceType = 0;   // 2
  uint32_t dwPhysicalCpuCount = 0;
  uint32_t dwLogicalCpuCount = 0;
  std::string strCpuFreq;      // 5
  uint32_t dwCpuArch = 0;
  uint32_t dwDeviceAbility = 0;
  std::string strOsVersion;    // 8
  std::string strAccessPoint;  // 9
  uint32_t dwNetworkType = 0;  // 10
  std::string strAppIdAt3rd;   // 11
  std::string strIdentifier;   // 12
  uint64_t u64TinyId = 0;      // 13
  uint32_t dwClientType = 0;   // 14
  uint32_t dwRelationType = 0;
  uint32_t dwSdkAppId = 0;
  uint32_t dwSdkVersionCode = 0;
  uint32_t dwU32_18 = 0;       // 18
  std::set<uint32_t> clientIps;
};

// ConnectInfo fields by their numbers: the u32 fields (2, 4 to 35, 40 to
// 42) in dwValue, the u64 fields (1, 36 to 39) in u64Value; fields 34 and
// 35 hold sums over dwSampleCount samples, reported as their averages.
struct tagAVGQualityConnectInfo {
  static constexpr size_t kFields = 43;
  tagAVGQualityConnectInfo() { u64Value[36] = 10001; }
  uint32_t dwValue[kFields] = {};
  uint64_t u64Value[kFields] = {};
  std::string str3;
  uint32_t dwSampleCount = 0;
};

struct tagAVGQualityAudio {
  // AudioBasicInfo: values 1 to 5, then 6 to 8 (averages kept by the room
  // logic, reported as they are), reported only with dwBasicCount > 0.
  uint32_t dwBasicInfo[8] = {};
  uint32_t dwBasicCount = 0;
  tagAVGQualityDist8 sendBitRate;
  tagAVGQualityDist8 recvBitRate;
  tagAVGQualityDist8 sendLossRate;
  tagAVGQualityDist8 recvLossRate;
  tagAVGQualityDist8 linkDelay;
  uint32_t dwQualityRate[7] = {};
  tagAVGQualityDist4 jitter;
};

struct tagAVGQualityAudioVideo {
  tagAVGQualityDist8 sendBitRate;
  tagAVGQualityDist8 recvBitRate;
  tagAVGQualityDist8 sendLossRate;
  tagAVGQualityDist8 recvLossRate;
  tagAVGQualityDist8 sendLossMode;
  tagAVGQualityDist8 recvLossMode;
};

struct tagAVGQualityVideo {
  tagAVGQualityDist8 sendMainBigBitRate;
  tagAVGQualityDist8 sendMainSmallBitRate;
  tagAVGQualityDist8 sendSubBitRate;
  tagAVGQualityDist8 recvMainBitRate;
  tagAVGQualityDist8 recvMainDecodeBitRate;
  tagAVGQualityDist8 recvSubBitRate;
  tagAVGQualityDist8 recvSubDecodeBitRate;
  tagAVGQualityDist8 sendLossRate;
  tagAVGQualityDist8 recvLossRate;
  tagAVGQualityDist8 sendBigEncodeFps;
  tagAVGQualityDist8 sendSmallEncodeFps;
  tagAVGQualityDist8 sendSubEncodeFps;
  tagAVGQualityDist8 recvMainDecodeFps;
  tagAVGQualityDist8 recvSubDecodeFps;
  tagAVGQualityDist8 encodeResolution;
  tagAVGQualityDist8 captureFps;
  tagAVGQualityCounters<4> sendMainViewCount;
  tagAVGQualityDist4 jitter;
  // Six counters, then the sum of the samples (dwCount[6]) and their count
  // (dwTotal): reported as seven shares, the seventh sum x 200 / count.
  tagAVGQualityCounters<7> audioQualityInAV;
  // Reported as their counters, only when the total is not 0.
  tagAVGQualityDist8 cameraRenderInterval;
  tagAVGQualityDist8 subRenderInterval;
};

struct tagAVGQualityStatisticsRecord {
  // Every section at its default bounds.
  tagAVGQualityStatisticsRecord();

  uint32_t dwReportType = 0;
  tagAVGQualityBasicInfo basic;
  tagAVGQualityConnectInfo connect;
  tagAVGQualityAudio audio;
  tagAVGQualityAudioVideo audioVideo;
  tagAVGQualityVideo video;
  tagAVGQualityDist8 intServerDelay;
  tagAVGQualityDist8 processCpuUsage;
  tagAVGQualityDist8 sysCpuUsage;
  tagAVGQualityDist8 roomMemberCount;
};
