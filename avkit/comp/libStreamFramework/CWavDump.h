// A 16-bit PCM WAV file written by nodes that dump audio for diagnosis.
// Open writes a header with a data count of 0; Write appends samples;
// WriteHeader rewrites the header with the bytes written so far, which
// Close does before closing.
#pragma once

#include <cstdint>
#include <cstdio>

class CWavDump {
 public:
  CWavDump() = default;
  ~CWavDump();
  CWavDump(const CWavDump&) = delete;
  CWavDump& operator=(const CWavDump&) = delete;

  // 0 when the file was opened, -1 otherwise.
  int32_t Open(const char* path, int32_t channels, int32_t sampleRate);
  void WriteHeader();
  // Appends `length` bytes of PCM; the count of bytes written.
  int32_t Write(const void* data, int32_t length);
  // Final header, then closes.
  void Close();

  bool IsActive() const { return active_; }
  uint32_t DataBytes() const { return dataBytes_; }

 private:
  int16_t channels_ = 0;
  int32_t sampleRate_ = 0;
  std::FILE* file_ = nullptr;
  bool active_ = false;
  uint32_t dataBytes_ = 0;
};
