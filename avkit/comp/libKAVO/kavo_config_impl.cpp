/*
 * Turns feature names into bits through one table and edits the working mask with them; the
 * realised mask changes only when Realise copies the working one over it.
 */
#include "avkit/comp/libKAVO/kavo_config_impl.h"

#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"

namespace kavo_config {

struct FeatureName {
  const char* name;
  uint32_t bit;
};

// Each entry needs a non-zero bit of its own, because FeatureBit returns 0 to mean an unknown
// name.
constexpr FeatureName kFeatures[] = {
    {"kavo_feature_indev_wrap", 0x001},       {"kavo_feature_outdev_wrap", 0x002},
    {"kavo_feature_ap", 0x004},               {"kavo_feature_ecm", 0x008},
    {"kavo_feature_agcw", 0x010},             {"kavo_feature_rsfec", 0x020},
    {"kavo_feature_SpeechBreakDetect", 0x100}, {"kavo_feature_aecmaec", 0x200},
    {"kavo_feature_ModuleReport", 0x400},
};

}  // namespace kavo_config

uint32_t CKAVOConfigImpl::FeatureBit(const char* name) {
  if (name == nullptr) return 0;
  for (const auto& feature : kavo_config::kFeatures) {
    if (std::strcmp(feature.name, name) == 0) return feature.bit;
  }
  return 0;
}

int32_t CKAVOConfigImpl::ResetConfiguration() {
  // Before the first Realise the realised mask is 0, so this clears every included feature.
  working_ = realised_;
  return 0;
}

int32_t CKAVOConfigImpl::ChangeFeature(const char* name, bool include, const char* operation) {
  const uint32_t bit = FeatureBit(name);
  // An unknown or null name leaves the working mask untouched.
  if (bit == 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING] CKAVOConfigImpl::%s -- Unknown Feature [%s]\n", operation,
                 name != nullptr ? name : "(null)");
    return -1;
  }
  // Repeating a call changes nothing more. Excluding "kavo_feature_agcw" (0x010) from 0x011 leaves
  // 0x001.
  working_ = include ? (working_ | bit) : (working_ & ~bit);
  return 0;
}

int32_t CKAVOConfigImpl::IncludeFeature(const char* name) { return ChangeFeature(name, true, "IncludeFeature"); }

int32_t CKAVOConfigImpl::ExcludeFeature(const char* name) { return ChangeFeature(name, false, "ExcludeFeature"); }

int32_t CKAVOConfigImpl::Realise() {
  realised_ = working_;
  return 0;
}
