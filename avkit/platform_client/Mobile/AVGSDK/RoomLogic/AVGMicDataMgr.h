// The room's mic data manager: owns the mic data read and change jobs and
// the mic data push handler, and hands them the processor holder.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x75_0x76.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x77_0x78.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x79_0x80.h"

class CAVGMicDataMgr : public CRefCountSafe {
 public:
  CAVGMicDataMgr();
  ~CAVGMicDataMgr() override;
  void SetCsProcessor(CRefObjectProxy<IAVGCsProcessor>* proxy);
  bool MicGetData(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, IAVMicGetDataCallback* callback) {
    return m_pGetJob->MicGetData(a, b, c, d, e, callback);
  }
  bool MicChangeData(int32_t value, const uint8_t (&item)[32], IAVMicChangeDataCallback* callback) {
    return m_pSetJob->MicChangeData(value, item, callback);
  }
  Cs0x75_0x76::MicGetDataJop* GetJob() const { return m_pGetJob; }
  Cs0x77_0x78::MicSetDataJop* SetJob() const { return m_pSetJob; }
  // Pushes of 0x79 are handed to it whole; it has no sink.
  Sc0x79_0x80::CScPushJob* PushJob() const { return m_pPushJob; }

 private:
  Cs0x75_0x76::MicGetDataJop* m_pGetJob;
  Cs0x77_0x78::MicSetDataJop* m_pSetJob;
  Sc0x79_0x80::CScPushJob* m_pPushJob;
};
