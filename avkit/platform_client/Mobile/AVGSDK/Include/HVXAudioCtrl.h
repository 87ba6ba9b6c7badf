// HVXAudioCtrl: the AV context's audio control. Made by its context when a
// start completes; main thread.
//
// Until the public audio control is built it keeps the switches made of it
// in order (`switches`) and acts on nothing.
#pragma once

#include <string>
#include <vector>

class HVXAudioCtrl {
 public:
  virtual ~HVXAudioCtrl() = default;
  void enableSpeaker(bool on) { switches.push_back(on ? "speaker:1" : "speaker:0"); }
  // The audio-data delegate dropped.
  void clearDelegate() { switches.push_back("clearDelegate"); }

  std::vector<std::string> switches;
};
