// The engine's feature configuration: a set of named optional features that
// a client includes or excludes before the engine builds its graph. The
// working set changes with include and exclude; Realise copies it into the
// realised set, which the graph is handed. The engine object derives from
// CKAVOConfigImpl and replaces Realise with its own.
#pragma once

#include <cstdint>

class CKAVOConfiguration {
 public:
  virtual int32_t ResetConfiguration() = 0;
  virtual int32_t Reserved1() = 0;
  virtual int32_t IncludeFeature(const char* name) = 0;
  virtual int32_t ExcludeFeature(const char* name) = 0;
  virtual int32_t Reserved2() = 0;
  virtual int32_t Realise() = 0;

 protected:
  virtual ~CKAVOConfiguration() = default;
};

class CKAVOConfigImpl : public CKAVOConfiguration {
 public:
  CKAVOConfigImpl() = default;
  ~CKAVOConfigImpl() override = default;

  // Working set := realised set.
  int32_t ResetConfiguration() override;
  int32_t Reserved1() override { return 0; }
  // 0, or -1 with a warning line for a name that is not a feature (names
  // compare exactly).
  int32_t IncludeFeature(const char* name) override;
  int32_t ExcludeFeature(const char* name) override;
  int32_t Reserved2() override { return 0; }
  // Realised set := working set.
  int32_t Realise() override;

  uint32_t WorkingFeatures() const { return working_; }
  uint32_t RealisedFeatures() const { return realised_; }

  // The bit of a feature name, 0 for an unknown one.
  static uint32_t FeatureBit(const char* name);

 protected:
  int32_t ChangeFeature(const char* name, bool include, const char* operation);

  uint32_t working_ = 0;
  uint32_t realised_ = 0;
};
