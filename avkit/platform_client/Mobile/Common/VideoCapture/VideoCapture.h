// VideoCapture: runs the device camera through the platform's capture
// session and hands every picture, copied into one tightly packed buffer
// (the rows of plane 0, then the rows of plane 1, each exactly the width:
// NV12 of width x height x 3/2 bytes for '420f'), to its delegate on the
// serial queue "cameraProcessingQueue". The camera device of the AV
// context owns one: it creates it with a preset, a pixel format, a frame
// rate and a position, starts and stops it, swaps cameras and changes
// preset and rate while it runs, all from its own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/CaptureSession.h"

class VideoCaptureDelegate {
 public:
  virtual ~VideoCaptureDelegate() = default;
  // One picture; the delegate owns the buffer.
  virtual void transmitVideoData(std::unique_ptr<uint8_t[]> buffer, size_t size, int width, int heightY) = 0;
  // Declared for the camera device; VideoCapture never calls it.
  virtual void drawVideoData(std::unique_ptr<uint8_t[]> /*buffer*/, size_t /*size*/, int /*width*/,
                             int /*heightY*/) {}
};

class VideoCapture : public plat::SampleBufferDelegate, public std::enable_shared_from_this<VideoCapture> {
 public:
  static constexpr const char* kQueueName = "cameraProcessingQueue";

  // None when no camera can be used or the session takes no input or output.
  static std::shared_ptr<VideoCapture> initPreset(const std::string& preset, uint32_t format, int fps, bool discard,
                                                  plat::CaptureDevicePosition position);
  ~VideoCapture() override;

  void setDelegate(std::weak_ptr<VideoCaptureDelegate> delegate);
  void startCapture();
  void stopCapture();
  // Removes the session's first output and first input.
  void releaseVideo();
  bool isFrontCamera() const;
  void swapFrontAndBackCameras();
  void setPreset(const std::string& preset);
  void setFps(int fps);
  std::shared_ptr<plat::CaptureDevice> cameraWithPosition(plat::CaptureDevicePosition position) const;
  // Switches to the front camera when bit 0 is set, to the back one for 0.
  void setCamera(int frontWanted);
  // Applies a new rate at once, outside a configuration block.
  void setCaptureFrameRate(int fps);
  std::shared_ptr<plat::CaptureDevice> frontFacingCamera() const;
  std::shared_ptr<plat::CaptureDevice> backFacingCamera() const;

  const std::shared_ptr<plat::CaptureSession>& captureSession() const { return session_; }
  const std::shared_ptr<plat::CaptureDeviceInput>& videoInput() const { return input_; }
  const std::shared_ptr<plat::CaptureVideoDataOutput>& videoOutput() const { return output_; }
  int fps() const { return fps_; }

  void captureOutputDidOutputSampleBuffer(plat::CaptureVideoDataOutput& output, const plat::SampleBuffer& buffer,
                                          plat::CaptureConnection* connection) override;

 private:
  VideoCapture() = default;
  void applyFrameDuration();
  void switchTo(plat::CaptureDevicePosition position);

  std::shared_ptr<plat::CaptureSession> session_;
  std::shared_ptr<plat::CaptureDeviceInput> input_;
  std::shared_ptr<plat::CaptureVideoDataOutput> output_;
  int fps_ = 0;
  mutable std::mutex delegateMutex_;
  std::weak_ptr<VideoCaptureDelegate> delegate_;
  std::shared_ptr<plat::WorkQueue> queue_;
};
