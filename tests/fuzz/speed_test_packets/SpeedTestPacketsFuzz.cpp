// Fuzz target: the speed test's readers of what peers send: the plan the
// IM service returns (after its 18-byte reply head), an interface
// machine's echo (its markers dropped), the report's reply, and the probe
// head and machine slices inside them. Whatever a reader keeps must agree
// with the lengths it read and with the input bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imkit/Vossa/source/ZELAVSerialization.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    ZELManager::sharedInstance().disableIM();
    FuzzQuietConsole();
    return true;
  }();
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);

  if (const auto plan = ZELAVTestSpeedResp_PKG::serializedFrom(input)) {
    FUZZ_CHECK(plan->buffPkg.empty() || plan->buffPkg.size() == plan->dwPkgLen);
    FUZZ_CHECK(plan->buffReverse.empty() || plan->buffReverse.size() == plan->wReverseLen);
    FUZZ_CHECK(plan->interfaceMachines.empty() ||
               plan->interfaceMachines.size() == plan->cInterfaceNum);
    for (const auto& machine : plan->interfaceMachines) {
      FUZZ_CHECK(machine && machine->speedStatics.empty());
      const std::string host = machine->hostText();
      FUZZ_CHECK(host.size() >= 7 && host.size() <= 15);
    }
  } else {
    FUZZ_CHECK(input.empty());
  }

  if (const auto echo = ZELAV_ClientToInterfaceTestSpeedResp::serializedFrom(input)) {
    FUZZ_CHECK(size >= ZELAV_LongConnUdtDataHeadV2::dataSize() && echo->dataHead);
    // What the head read writes back as the input's first 39 bytes.
    FUZZ_CHECK(echo->dataHead->toSerializedBytes().substr(0, 39) == input.substr(0, 39));
    FUZZ_CHECK(echo->bufferData.empty() ||
               (echo->bufferData.size() == echo->dwTestDataLen &&
                echo->bufferData == input.substr(45, echo->dwTestDataLen)));
  } else {
    FUZZ_CHECK(size < ZELAV_LongConnUdtDataHeadV2::dataSize());
  }

  if (const auto reply = ZELAVTestSpeedResultResp::serializedFrom(input)) {
    FUZZ_CHECK(size >= 2);
    FUZZ_CHECK(reply->buffReverse.empty() ||
               (reply->buffReverse.size() == reply->wReverseLen && size > 4u + reply->wReverseLen));
  } else {
    FUZZ_CHECK(size < 2);
  }

  const auto machine = ZELAVInterfaceMachineItem::serializedFrom(input);
  FUZZ_CHECK(!!machine == (size == 8));
  return 0;
}
