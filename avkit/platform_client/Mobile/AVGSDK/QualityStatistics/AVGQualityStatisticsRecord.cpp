/*
 * Gives each distribution of a fresh record its bucket bounds, which AddSample searches from the
 * front and which therefore must ascend. An eight-counter section takes at most 7 bounds and a
 * four-counter one at most 3; SetBounds drops any beyond that.
 */
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatisticsRecord.h"

// The plain counter sections, sendMainViewCount and audioQualityInAV, have no bounds to set. The u
// suffixes matter: they make each shared list an initializer_list of unsigned values, the type
// SetBounds takes.
tagAVGQualityStatisticsRecord::tagAVGQualityStatisticsRecord() {
  // Bit rates with 6 bounds count samples without a value in their last
  // bucket.
  const auto audioBitRate = {0u, 10u, 30u, 50u, 100u, 150u};
  // A first bound of 0 reserves bucket 0 for samples of exactly 0.
  const auto audioLoss = {0u, 2u, 4u, 7u, 10u, 15u, 20u};
  const auto jitter = {60u, 120u, 300u};
  const auto sendBitRate = {0u, 100u, 150u, 250u, 500u, 1000u};
  const auto recvBitRate = {0u, 100u, 150u, 250u, 500u, 1000u, 1500u};
  const auto lossRate = {0u, 200u, 500u, 1000u, 1500u, 2000u, 3000u};
  const auto lossMode = {100u, 200u, 300u, 500u, 700u, 1000u, 2000u};
  const auto frameRate = {0u, 10u, 30u, 50u, 70u, 100u, 150u};
  const auto renderInterval = {100u, 150u, 200u, 300u, 400u, 500u, 1000u};

  audio.sendBitRate.SetBounds(audioBitRate);
  audio.recvBitRate.SetBounds(audioBitRate);
  audio.sendLossRate.SetBounds(audioLoss);
  audio.recvLossRate.SetBounds(audioLoss);
  audio.linkDelay.SetBounds({50, 100, 200, 300, 500, 700, 1000});
  audio.jitter.SetBounds(jitter);

  audioVideo.sendBitRate.SetBounds(sendBitRate);
  audioVideo.recvBitRate.SetBounds(recvBitRate);
  audioVideo.sendLossRate.SetBounds(lossRate);
  audioVideo.recvLossRate.SetBounds(lossRate);
  audioVideo.sendLossMode.SetBounds(lossMode);
  audioVideo.recvLossMode.SetBounds(lossMode);

  video.sendMainBigBitRate.SetBounds(sendBitRate);
  video.sendMainSmallBitRate.SetBounds(sendBitRate);
  video.sendSubBitRate.SetBounds(sendBitRate);
  video.recvMainBitRate.SetBounds(recvBitRate);
  video.recvMainDecodeBitRate.SetBounds(recvBitRate);
  video.recvSubBitRate.SetBounds(recvBitRate);
  video.recvSubDecodeBitRate.SetBounds(recvBitRate);
  video.sendLossRate.SetBounds(lossRate);
  video.recvLossRate.SetBounds(lossRate);
  // Frame rates are counted x 10.
  video.sendBigEncodeFps.SetBounds(frameRate);
  // A rate of 15 frames per second is counted as 150 and falls into bucket 6; 16 becomes 160 and
  // goes to the last bucket.
  video.sendSmallEncodeFps.SetBounds(frameRate);
  video.sendSubEncodeFps.SetBounds(frameRate);
  video.recvMainDecodeFps.SetBounds(frameRate);
  video.recvSubDecodeFps.SetBounds(frameRate);
  video.captureFps.SetBounds(frameRate);
  // By width.
  video.encodeResolution.SetBounds({160, 192, 320, 480, 640, 960, 1280});
  // Three bounds make four buckets: 120 falls into bucket 1, 301 into bucket 3.
  video.jitter.SetBounds(jitter);
  video.cameraRenderInterval.SetBounds(renderInterval);
  video.subRenderInterval.SetBounds(renderInterval);

  intServerDelay.SetBounds({50, 100, 150, 300, 500, 1000, 1500});
  // Percent.
  processCpuUsage.SetBounds({10, 20, 30, 40, 50, 70, 90});
  sysCpuUsage.SetBounds({10, 20, 30, 40, 50, 70, 90});
  roomMemberCount.SetBounds({5, 10, 30, 50, 100, 500, 1000});
}
