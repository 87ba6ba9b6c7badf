// AudioHelper: looks at and sets the audio session's category and output
// route for recording, and turns the session's route changes into the
// helper's own notices on the default notification centre: "PluggInHeadSet"
// (a new device with a headset connected), "UnPluggingHeadset" (an old
// device gone and no headset left) and "LostMicroPhone" (no suitable route
// for the category, after the settings are reset). Logs on the platform
// console. Made with std::make_shared: the route-change listener holds the
// helper weakly, so a helper that goes away is not called.
#pragma once

#include <memory>
#include <string>

#include "platform/NotificationCenter.h"

class AudioHelper : public std::enable_shared_from_this<AudioHelper> {
 public:
  static const char* const kPluggInHeadSet;
  static const char* const kUnPluggingHeadset;
  static const char* const kLostMicroPhone;
  static constexpr long kReasonNewDeviceAvailable = 1;
  static constexpr long kReasonOldDeviceUnavailable = 2;
  static constexpr long kReasonNoSuitableRouteForCategory = 7;

  AudioHelper() = default;
  ~AudioHelper();
  AudioHelper(const AudioHelper&) = delete;
  AudioHelper& operator=(const AudioHelper&) = delete;

  bool hasMicphone() const;
  // The current route's name (its outputs, then its inputs, joined by
  // "And"), empty when there is none.
  static std::string currentRouteName();
  static bool hasHeadset();
  void setHeadSet();
  void setSpeaker();
  void resetOutputTarget();
  bool checkAndPrepareCategoryForRecording();
  void resetCategory();
  void resetSettings();
  void cleanUpForEndRecording();
  void printCurrentCategory() const;
  // The line of printCurrentCategory for a category text.
  static void printCategory(const std::string& category);
  void initSession();
  void unInitSession();

  bool recording() const { return recording_; }

 private:
  void routeChanged(const plat::Notification& notification);

  bool recording_ = false;
  plat::ObserverToken listener_;
};
