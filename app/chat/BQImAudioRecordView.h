// BQImAudioRecordView: the full-screen overlay of voice recording, a dark
// 150-point box in the middle of the screen with three panes: recording
// (microphone and input level), release to cancel, and too short. It owns
// the recorder: one file per signed-in user, "<Documents>/<login uid>.mp4",
// AAC at 44100 Hz, mono, replaced by every recording. While recording a
// 0.1 s ticker reads the peak power and shows it in ten level steps. The
// input bar decides when to start, stop, cancel and send. make() adds it
// to the key window; owned by the input bar; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/MainLoop.h"
#include "platform/ui/View.h"

namespace plat {
class AudioRecorder;
}
namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

// "%@/%@.mp4": the Documents folder and the login uid.
inline constexpr const char* kVoiceRecordingFormat = "%s/%s.mp4";
inline constexpr double kVoiceMeterSeconds = 0.1;
inline constexpr int kVoiceLevelSteps = 7;
inline constexpr double kVoiceBoxSide = 150;

class BQImAudioRecordView : public plat::ui::View {
 public:
  using StopBlock = std::function<void(const std::string& path, uint64_t seconds)>;

  // A new overlay, added to the key window at once.
  static std::shared_ptr<BQImAudioRecordView> make();
  BQImAudioRecordView();
  ~BQImAudioRecordView() override;

  // Prepares a new recorder for the signed-in user's file.
  bool initRecord();
  // Starts the meter ticker and the recording.
  bool startRecord();
  // Stops; a block gets the file and the length in whole seconds, halves
  // rounded up. Without a block (cancel) nothing is produced.
  void stopRecordWithBlock(StopBlock block);
  void setIsOut(bool isOut);
  void setIsSmall(bool isSmall);
  // Shows a level of 0 to 10 steps (at least one step high).
  void setVoice(double level);
  // The level a peak power in decibels shows: 10 × 10^(p / 20), rounded.
  static int levelForPower(double decibels);

  bool isOut() const { return isOut_; }
  bool isSmall() const { return isSmall_; }
  double mh() const { return mh_; }
  const std::string& recordUrlKey() const { return recordUrlKey_; }
  const std::shared_ptr<plat::AudioRecorder>& recorder() const { return recorder_; }
  bool isMetering() const { return timer_.isValid(); }
  const std::shared_ptr<plat::ui::View>& mutableView() const { return mutableView_; }
  const std::shared_ptr<plat::ui::View>& view1() const { return view1_; }
  const std::shared_ptr<plat::ui::View>& view2() const { return view2_; }
  const std::shared_ptr<plat::ui::View>& view3() const { return view3_; }
  const std::shared_ptr<plat::ui::View>& bgView() const { return bgView_; }

 private:
  void meter();
  std::shared_ptr<plat::ui::View> pane(const char* image, const char* captionKey, bool selected,
                                       bool centredImage);

  std::shared_ptr<plat::ui::View> mutableView_;
  std::shared_ptr<plat::ui::ImageView> levelImage_;
  plat::Timer timer_;
  double mh_ = 0;
  bool isOut_ = false;
  bool isSmall_ = false;
  std::shared_ptr<plat::AudioRecorder> recorder_;
  std::string recordUrlKey_;
  std::shared_ptr<plat::ui::View> view1_;
  std::shared_ptr<plat::ui::View> view2_;
  std::shared_ptr<plat::ui::View> view3_;
  std::shared_ptr<plat::ui::View> bgView_;
};
