// CaptureSession: the phone's camera capture, as the camera code expects
// it of the system: video capture devices by position, a session with a
// preset, device inputs, a video data output that hands sample buffers to
// its delegate on a serial queue (late pictures dropped when asked), the
// output's video connection with its frame durations, and two-plane pixel
// buffers with bytes per row and extended pixels.
//
// The cameras are synthetic (CameraRig): zero to three of them, each
// making moving test pictures at the session's preset size, always in the
// two-plane '420f' layout. Pictures are taken when a test tells the rig to
// (`CameraRig::shoot`), by every running session at once. Tests set the
// cameras, the rows' padding, the extended pixels, what the connection
// offers and failing frame-copy allocations. Sessions are used from one
// configuring thread; pictures go out on the output's queue.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WorkQueue.h"

namespace plat {

// Session presets.
extern const char* const kCaptureSessionPreset640x480;
extern const char* const kCaptureSessionPreset1280x720;
extern const char* const kCaptureSessionPreset960x540;
extern const char* const kCaptureSessionPresetMedium;  // 480 x 360

// Device positions, as the system numbers them.
enum class CaptureDevicePosition : int { Unspecified = 0, Back = 1, Front = 2 };

// Full-range 4:2:0, luma plane then interleaved chroma ('420f').
constexpr uint32_t kPixelFormat420f = 0x34323066;

// A duration of value / timescale seconds.
struct FrameDuration {
  int64_t value = 0;
  int32_t timescale = 0;
  bool valid() const { return timescale > 0; }
  double seconds() const { return valid() ? static_cast<double>(value) / timescale : 0.0; }
  bool operator==(const FrameDuration&) const = default;
};

class CaptureDevice {
 public:
  CaptureDevice(std::string uniqueID, CaptureDevicePosition position)
      : uniqueID_(std::move(uniqueID)), position_(position) {}
  // The video devices, in the rig's order, and the default one (the first).
  static std::vector<std::shared_ptr<CaptureDevice>> videoDevices();
  static std::shared_ptr<CaptureDevice> defaultVideoDevice();

  const std::string& uniqueID() const { return uniqueID_; }
  CaptureDevicePosition position() const { return position_; }
  bool hasVideo() const { return true; }

 private:
  std::string uniqueID_;
  CaptureDevicePosition position_;
};

class CaptureDeviceInput {
 public:
  // None for a device that is no longer attached.
  static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(std::shared_ptr<CaptureDevice> device);
  const std::shared_ptr<CaptureDevice>& device() const { return device_; }

 private:
  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
  std::shared_ptr<CaptureDevice> device_;
};

// A picture: two planes, each with its rows' byte count; the picture sits
// `extended` pixels in from the buffer's top-left corner (rows of plane 1
// scaled by its height).
class PixelBuffer {
 public:
  PixelBuffer(int width, int height, size_t bytesPerRow0, size_t bytesPerRow1, int left, int top,
              int right, int bottom);
  void lockBaseAddress() { ++locks_; }
  void unlockBaseAddress() { --locks_; }
  int lockCount() const { return locks_; }
  int width() const { return width_; }
  int heightOfPlane(int plane) const;
  uint8_t* baseAddressOfPlane(int plane);
  size_t bytesPerRowOfPlane(int plane) const { return plane == 0 ? bytesPerRow_[0] : bytesPerRow_[1]; }
  void extendedPixels(int* left, int* right, int* top, int* bottom) const;
  // The first byte of the picture in a plane.
  uint8_t* pictureStart(int plane);

 private:
  int width_;
  int height_;
  size_t bytesPerRow_[2];
  int left_, top_, right_, bottom_;
  std::vector<uint8_t> planes_[2];
  int locks_ = 0;
};

struct SampleBuffer {
  std::shared_ptr<PixelBuffer> imageBuffer;
  FrameDuration presentationTime;
};

class CaptureConnection {
 public:
  bool isVideoMinFrameDurationSupported() const { return supported_; }
  bool isVideoMaxFrameDurationSupported() const { return supported_; }
  void setVideoMinFrameDuration(FrameDuration d) { min_ = d; }
  void setVideoMaxFrameDuration(FrameDuration d) { max_ = d; }
  FrameDuration videoMinFrameDuration() const { return min_; }
  FrameDuration videoMaxFrameDuration() const { return max_; }

 private:
  friend class CaptureVideoDataOutput;
  explicit CaptureConnection(bool supported) : supported_(supported) {}
  bool supported_;
  FrameDuration min_;
  FrameDuration max_;
};

class CaptureVideoDataOutput;

class SampleBufferDelegate {
 public:
  virtual ~SampleBufferDelegate() = default;
  virtual void captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput& output, const SampleBuffer& buffer,
                                                  CaptureConnection* connection) = 0;
};

class CaptureVideoDataOutput : public std::enable_shared_from_this<CaptureVideoDataOutput> {
 public:
  static std::shared_ptr<CaptureVideoDataOutput> create();

  void setAlwaysDiscardsLateVideoFrames(bool discard) { discard_ = discard; }
  bool alwaysDiscardsLateVideoFrames() const { return discard_; }
  // The video settings: the pixel format asked for.
  void setPixelFormat(uint32_t format) { pixelFormat_ = format; }
  uint32_t pixelFormat() const { return pixelFormat_; }
  void setSampleBufferDelegate(std::weak_ptr<SampleBufferDelegate> delegate, std::shared_ptr<WorkQueue> queue);
  std::shared_ptr<WorkQueue> sampleBufferCallbackQueue() const;
  // The video connection once the output is in a session with an input;
  // none otherwise (or when the rig offers none).
  CaptureConnection* connectionWithMediaTypeVideo();
  void setMinFrameDuration(FrameDuration d) { minFrameDuration_ = d; }
  FrameDuration minFrameDuration() const { return minFrameDuration_; }
  // Pictures dropped because the delegate was still busy.
  int droppedFrames() const;

 private:
  friend class CaptureSession;
  CaptureVideoDataOutput() = default;
  void deliver(std::shared_ptr<PixelBuffer> picture, FrameDuration time);

  bool discard_ = true;
  uint32_t pixelFormat_ = kPixelFormat420f;
  FrameDuration minFrameDuration_;
  std::unique_ptr<CaptureConnection> connection_;
  std::atomic<bool> connected_{false};  // also read on the output's queue
  mutable std::mutex mutex_;
  std::weak_ptr<SampleBufferDelegate> delegate_;
  std::shared_ptr<WorkQueue> queue_;
  int inFlight_ = 0;
  int dropped_ = 0;
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
 public:
  static std::shared_ptr<CaptureSession> create();
  ~CaptureSession();

  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  void addInput(std::shared_ptr<CaptureDeviceInput> input);
  void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
  const std::vector<std::shared_ptr<CaptureDeviceInput>>& inputs() const { return inputs_; }
  bool canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const;
  void addOutput(std::shared_ptr<CaptureVideoDataOutput> output);
  void removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
  const std::vector<std::shared_ptr<CaptureVideoDataOutput>>& outputs() const { return outputs_; }

  bool canSetSessionPreset(const std::string& preset) const;
  void setSessionPreset(const std::string& preset);
  const std::string& sessionPreset() const { return preset_; }
  // The picture size of a preset; {0, 0} for an unknown one.
  static std::pair<int, int> presetSize(const std::string& preset);

  void setUsesApplicationAudioSession(bool uses) { usesAppAudio_ = uses; }
  bool usesApplicationAudioSession() const { return usesAppAudio_; }

  // Configuration blocks nest; changes made inside one count as one.
  void beginConfiguration() { ++configDepth_; ++configurations_; }
  void commitConfiguration() { if (configDepth_ > 0) --configDepth_; }
  bool isConfiguring() const { return configDepth_ > 0; }
  int configurationCount() const { return configurations_; }

  void startRunning();
  void stopRunning();
  bool isRunning() const { return running_; }

 private:
  friend class CameraRig;
  CaptureSession() = default;
  void takePicture();
  void refreshConnections();

  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
  std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs_;
  std::string preset_ = kCaptureSessionPresetMedium;
  bool usesAppAudio_ = true;
  int configDepth_ = 0;
  int configurations_ = 0;
  bool running_ = false;
  int64_t pictures_ = 0;
};

// Pictures from elsewhere in place of the rig's test pictures (the host's
// live view hands on a browser's camera). fill() writes one picture of
// `width` x `height` in the rig's layout: the luma rows, then the
// interleaved chroma rows (half as many, half as wide in pairs); false
// when it has none yet, and the test picture is taken. Called on the
// thread that shoots.
class CameraPictureSource {
 public:
  virtual ~CameraPictureSource() = default;
  virtual bool fill(uint8_t* luma, size_t lumaRowBytes, uint8_t* chroma, size_t chromaRowBytes, int width,
                    int height) = 0;
};

// The synthetic cameras and what tests set about them. Process-wide.
class CameraRig {
 public:
  static CameraRig& shared();

  // Zero to three cameras at the given positions ("camera-N" ids).
  void setCameras(const std::vector<CaptureDevicePosition>& positions);
  std::vector<std::shared_ptr<CaptureDevice>> cameras() const;
  // Extra bytes at the end of every row of each plane.
  void setRowPadding(size_t padding);
  // Pixels around the picture in the buffer (left, right, top, bottom).
  void setExtendedPixels(int left, int right, int top, int bottom);
  // Whether outputs get a video connection, and whether it takes frame
  // durations.
  void setConnectionOffered(bool offered) { connectionOffered_ = offered; }
  bool connectionOffered() const { return connectionOffered_; }
  void setConnectionTakesFrameDurations(bool takes) { connectionDurations_ = takes; }
  bool connectionTakesFrameDurations() const { return connectionDurations_; }
  // The next `count` frame copies cannot be allocated.
  void failFrameAllocations(int count);
  // Memory for a copy of a picture: none while failures are pending.
  std::unique_ptr<uint8_t[]> allocateFrame(size_t size);

  // Every running session takes `count` pictures now.
  void shoot(int count = 1);
  // While set, the pictures come from `source` (null: the test pictures).
  void setPictureSource(std::shared_ptr<CameraPictureSource> source);
  // Hears, on the configuring thread, the size of the pictures the running
  // sessions take (the largest) whenever a session starts or stops
  // running: 0 x 0 once none runs. Empty: none.
  void setRunningWatcher(std::function<void(int width, int height)> watcher);
  // A test picture: the value of luma sample (x, y) and of chroma pair
  // (cx, cy) in picture number n.
  static uint8_t lumaAt(int64_t n, int x, int y);
  static uint8_t chromaAt(int64_t n, int cx, int cy, int component);

  void resetForTesting();

 private:
  friend class CaptureSession;
  friend class CaptureVideoDataOutput;
  CameraRig();
  std::shared_ptr<PixelBuffer> picture(int width, int height, int64_t n) const;
  void enrol(const std::shared_ptr<CaptureSession>& session);
  // A session started or stopped running: the watcher hears the new size.
  void runningChanged();

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<CaptureDevice>> cameras_;
  std::vector<std::weak_ptr<CaptureSession>> sessions_;
  size_t padding_ = 0;
  int ext_[4] = {0, 0, 0, 0};
  bool connectionOffered_ = true;
  bool connectionDurations_ = true;
  int failures_ = 0;
  int64_t nextCameraId_ = 0;
  std::shared_ptr<CameraPictureSource> source_;
  std::function<void(int, int)> runningWatcher_;
};

}  // namespace plat
