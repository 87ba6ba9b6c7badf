// The records of the AV configuration system: what the AV context says of
// the client (tagConfigClientInfo, sent in the client-info request) and the
// configuration unpacked from the server's reply (tagConfigSysSt). Plain
// records, copied by value; owned by ConfigPBProtocol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The client information the AV context fills.
struct tagConfigClientInfo {
  // The application's own id (the context's "app id at third party").
  std::string strAccount;
  // The application's short version string.
  std::string strAppVersion;
  // The OS version string ("ios_" is put in front of it).
  std::string strSysVersion;
  // 1-199 an iOS device of the device-name table, 201 Android, 301 WP8,
  // 500 simulator, 0 unknown.
  uint32_t uDeviceCode = 0;
  // What the context detected of the hardware, and one more number; the
  // request sends the fixed values the server expects instead.
  uint32_t uHardware1 = 0;
  uint32_t uHardware2 = 0;
  uint32_t uHardware3 = 0;
  // Sent for codes outside 1-199.
  std::string strDeviceName;
  uint32_t uExtra = 0;
};

// Ten camera values (the reply's camera fields 1 to 10, in order).
struct tagConfigCameraInfo {
  static constexpr int kCount = 10;
  bool bPresent = false;
  uint32_t values[kCount] = {};
};

// Eight audio-engine values (the reply's fields 1 to 8, in order).
struct tagConfigSharpKavoInfo {
  static constexpr int kCount = 8;
  bool bPresent = false;
  uint32_t values[kCount] = {};
};

// Seven on/off switches, bit 0 of the reply's switch word first. A
// configuration without the word keeps the defaults below.
struct tagConfigSwitchInfo {
  static constexpr int kCount = 7;
  bool bPresent = false;
  bool switches[kCount] = {true, false, true, true, true, false, false};
};

// One audio switch-point entry (the reply's fields by number).
struct tagConfigAudioPoint {
  uint32_t u32_1 = 0;
  uint32_t u32_2 = 0;
  uint32_t u32_3 = 0;
  uint32_t u32_4 = 0;
  std::string bytes_6;
  uint32_t u32_7 = 0;
  uint32_t u32_8 = 0;
  uint32_t u32_9 = 0;
  uint32_t u32_10 = 0;
  std::string bytes_12;
};

struct tagConfigTransBuffer {
  uint32_t type = 0;
  std::string content;
};

// The unpacked client configuration, as reset before each unpacking.
struct tagConfigSysSt {
  bool m_bIsWriteLocalLog = true;
  tagConfigCameraInfo m_cameraInfo;
  tagConfigSharpKavoInfo m_sharpKavoInfo;
  tagConfigSwitchInfo m_SwitchInfo;
  // Empty until a reply carries a switch point.
  std::vector<tagConfigAudioPoint> m_audioPointInfo;
  std::vector<tagConfigTransBuffer> transBufferList;
  // Set once a reply has been unpacked into it.
  bool bUnpacked = false;
};
