// CameraRecorder: the camera capture and recording component the camera
// screens use through its shared instance: a preview of the back or the
// front camera (plat::CaptureSession over the rig's cameras), and the
// recording of what it sees into a movie file (MPEG-4 pictures in an MP4
// container, readable by MovieAsset). The delegate hears that the preview
// started or will stop, and how a recording ended: with the file's path,
// or with an error and no file. Pictures are encoded on the recorder's
// own queue as the camera hands them over; every report arrives on the
// main loop. Used from the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/CaptureSession.h"

namespace plat::ui {

class CameraRecorder;
class CaptureVideoPreviewLayer;

enum class CameraRecorderMode { Photo = 0, Video = 1 };
enum class CameraRecorderOrientation { Portrait = 0, Landscape = 1 };

// What a finished recording is: the movie file's path and its length.
struct CameraRecording {
  std::string path;
  double seconds = 0;
  int frames = 0;
};

class CameraRecorderDelegate {
 public:
  virtual ~CameraRecorderDelegate() = default;
  virtual void cameraRecorderDidStartPreview(CameraRecorder& recorder) { (void)recorder; }
  virtual void cameraRecorderWillStopPreview(CameraRecorder& recorder) { (void)recorder; }
  // A recording ended: `error` empty and the recording's file, or an
  // error and an empty recording.
  virtual void cameraRecorderDidFinishRecording(CameraRecorder& recorder, const CameraRecording& recording,
                                                const std::string& error) {
    (void)recorder;
    (void)recording;
    (void)error;
  }
};

class CameraRecorder : public SampleBufferDelegate, public std::enable_shared_from_this<CameraRecorder> {
 public:
  static CameraRecorder& shared();
  ~CameraRecorder() override;

  void setDelegate(std::weak_ptr<CameraRecorderDelegate> delegate) { delegate_ = std::move(delegate); }
  CameraRecorderDelegate* delegate() const { return delegate_.lock().get(); }

  CameraRecorderMode cameraMode() const { return mode_; }
  void setCameraMode(CameraRecorderMode mode) { mode_ = mode; }
  // Portrait recordings are tagged to show turned upright.
  CameraRecorderOrientation orientation() const { return orientation_; }
  void setOrientation(CameraRecorderOrientation o) { orientation_ = o; }
  bool autoFocus() const { return autoFocus_; }
  void setAutoFocus(bool on) { autoFocus_ = on; }
  // The camera in use; changing it while previewing switches at once. A
  // position the rig has no camera for leaves the preview without
  // pictures.
  CaptureDevicePosition cameraPosition() const { return position_; }
  void setCameraPosition(CaptureDevicePosition position);

  // The layer that shows the preview (the same one for the recorder's
  // whole life).
  const std::shared_ptr<CaptureVideoPreviewLayer>& previewLayer() const { return previewLayer_; }
  void startPreview();
  void stopPreview();
  bool isPreviewing() const;
  // A finished recording leaves the preview frozen on its last picture
  // until the screen lets it go on.
  bool isPreviewFrozen() const { return frozen_; }
  void unfreezePreview() { frozen_ = false; }

  // Starts recording into a new file of the recordings folder; false when
  // it records already or the preview does not run.
  bool startVideoCapture();
  // Ends the recording: the file is finished on the recorder's queue and
  // the delegate hears of it. Nothing when it does not record.
  void endVideoCapture();
  bool isRecording() const { return recording_; }

  // Where recordings are written (the temporary folder by default).
  void setRecordingsFolder(const std::string& folder) { folder_ = folder; }
  const std::string& recordingsFolder() const { return folder_; }

  // Waits until every picture handed over and every ending is done (tests).
  void drainForTesting();

  void captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput& output, const SampleBuffer& buffer,
                                          CaptureConnection* connection) override;

 private:
  struct Writer;
  CameraRecorder();
  void attachCamera();

  std::weak_ptr<CameraRecorderDelegate> delegate_;
  CameraRecorderMode mode_ = CameraRecorderMode::Video;
  CameraRecorderOrientation orientation_ = CameraRecorderOrientation::Portrait;
  bool autoFocus_ = true;
  CaptureDevicePosition position_ = CaptureDevicePosition::Back;
  std::shared_ptr<CaptureSession> session_;
  std::shared_ptr<CaptureVideoDataOutput> output_;
  std::shared_ptr<CaptureDeviceInput> input_;
  std::shared_ptr<CaptureVideoPreviewLayer> previewLayer_;
  std::shared_ptr<WorkQueue> queue_;
  std::string folder_;
  bool recording_ = false;
  bool frozen_ = false;
  int64_t fileNumber_ = 0;
  // The file being written, set and cleared on the queue.
  std::mutex mutex_;
  std::shared_ptr<Writer> writer_;
};

}  // namespace plat::ui
