// The video QoS strategies: what the room server and the uplink
// measurements say about sending video, turned into encoder settings
// (tagVideoQosParam).
//
// IVideoQosStrategy is the face the video logics use. CVideoQosStrategy is
// the camera picture's: in server mode the QoS push (Sc0x1B) picks rows of
// fixed encoder tables; once a push carries the reliable-UDP QoS block it
// switches for good to local mode, where each hello end runs the local
// flow control and picks from the server's encoder list. It also writes
// the device's video abilities into the ability option of room requests.
//
// Owned by the camera video logic (one reference), which attaches itself;
// every operation runs on that logic's room task thread, without locks.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/LocalFlowCtrl.h"

struct tagVideoQosParam;
struct tagAVGAbilityOption;
struct tagAVGVideoCodecLimit;

// The capture size a screen-share strategy is told of.
using tagVideoEncodeSize = tagSubVideoParam;

class IVideoQosStrategy : public CRefCountSafe {
 public:
  virtual void SetCameraAbility(uint16_t ability) = 0;
  virtual void SetCPUVideoAbility(uint16_t ability) = 0;
  // The owning video logic (camera) or the media engine (screen share).
  virtual void SetVideoLogic(CRefCountSafe* logic) = 0;
  // `list`: 16 codec limit entries, may be null. 1, or 0 when the option
  // (or, for the camera, the logic) is null.
  virtual int FillVideoLimit(const tagAVGVideoCodecLimit* list, tagAVGAbilityOption* option,
                             CRefCountSafe* logic) = 0;
  // 1 when `out` was filled. The screen share turns local control on unless
  // `serverControl`; the camera ignores it.
  virtual int GetVideoQosParam(tagVideoQosParam* out, bool serverControl) = 0;
  // upLoss in units of 0.01 %; 1 when `out` holds new settings.
  virtual int OnHelloEnd(int32_t ping, int32_t upLoss, tagVideoQosParam* out) = 0;
  // 1 when `out` holds settings to apply.
  virtual int OnRecv0x1BScPush(const tagAVGAbilityOption* option, tagVideoQosParam* out) = 0;
  virtual int UpdateEncodeSize(const tagVideoEncodeSize& size, tagVideoQosParam* out) = 0;
  virtual int GetEncodeSize(tagVideoQosParam* out) = 0;
  virtual int GetAdjustState(uint32_t* out) = 0;
};

class CAVGVideoLogic;

class CVideoQosStrategy : public IVideoQosStrategy {
 public:
  // One row of the encoder tables, and an entry of the server's list.
  struct EncRow {
    uint32_t uiWidth;
    uint32_t uiHeight;
    uint32_t uiBitrate;
    uint32_t uiFps;
  };
  struct EncListEntry {
    uint16_t wWidth = 0;
    uint16_t wHeight = 0;
    uint16_t wBitrate = 0;
    uint16_t wFps = 0;
    bool operator==(const EncListEntry&) const = default;
  };
  static constexpr uint32_t kVP8Rows = 16;
  static constexpr uint32_t kH264Rows = 32;
  static const EncRow kVP8Table[kVP8Rows];
  static const EncRow kH264Table[kH264Rows];

  CVideoQosStrategy();

  void SetCameraAbility(uint16_t ability) override;
  void SetCPUVideoAbility(uint16_t ability) override;
  void SetVideoLogic(CRefCountSafe* logic) override;
  int FillVideoLimit(const tagAVGVideoCodecLimit* list, tagAVGAbilityOption* option,
                     CRefCountSafe* logic) override;
  int GetVideoQosParam(tagVideoQosParam* out, bool serverControl) override;
  int OnHelloEnd(int32_t ping, int32_t upLoss, tagVideoQosParam* out) override;
  int OnRecv0x1BScPush(const tagAVGAbilityOption* option, tagVideoQosParam* out) override;
  int UpdateEncodeSize(const tagVideoEncodeSize& size, tagVideoQosParam* out) override;
  int GetEncodeSize(tagVideoQosParam* out) override;
  int GetAdjustState(uint32_t* out) override;

  // The push's parts, each on its own block.
  // Selection bytes against a table of `rows` rows (16: VP8, 32: H.264);
  // 0 when no usable bit is set (out keeps what it held).
  static int Handle0x1BScPush_VP8Enc(const unsigned char* data, uint32_t length,
                                     tagVideoQosParam* out);
  static int Handle0x1BScPush_H264Enc(const unsigned char* data, uint32_t length,
                                      tagVideoQosParam* out);
  static void Handle0x1BScPush_QosParam(tagVideoQosParam* out, const unsigned char* data,
                                        uint32_t length);
  void Handle0x1BScPush_UdtQosParam(const unsigned char* data, uint32_t length);
  // Picks the largest allowed entry of the encoder list at or below
  // `bitrate` into `out`.
  void SetVideoParam(uint32_t bitrate, tagVideoQosParam* out);

  bool UsesLocalFlowCtrl() const { return m_bUseLocalFlowCtrl; }
  bool UdtParamFlag() const { return m_bUdtParam; }
  const CVideoLocalFlowCtrl& LocalFlowCtrl() const { return m_flowCtrl; }
  const tagLocalFlowAdjustParam& UdtQosParam() const { return m_udtParam; }
  const std::vector<EncListEntry>& EncList() const { return m_encList; }

 protected:
  ~CVideoQosStrategy() override;

 private:
  void KeepSettings(const tagVideoQosParam& settings);

  tagVideoQosParam* m_pCached = nullptr;
  uint16_t m_wCameraAbility = 0;
  uint16_t m_wCPUVideoAbility = 12;
  bool m_bUseLocalFlowCtrl = false;
  bool m_bUdtParam = false;
  int32_t m_nLastUpLoss = 0;
  CVideoLocalFlowCtrl m_flowCtrl;
  tagLocalFlowResult m_lastResult;
  tagLocalFlowAdjustParam m_udtParam;
  std::vector<EncListEntry> m_encList;
  CRefCountSafe* m_pVideoLogic = nullptr;
};
