#include "avkit/platform_client/Mobile/Common/VideoCapture/VideoCapture.h"

#include <cstdlib>
#include <cstring>

#include "platform/ConsoleLog.h"
#include "platform/Device.h"
#include "platform/MainLoop.h"

namespace {

constexpr char kCouldNotAdd[] = "Couldn't add video output";

// The major number of the system version ("10.3" -> 10).
int SystemMajor() { return std::atoi(plat::Device::current().systemVersion().c_str()); }

// Configuration changes made between begin and commit count as one.
class ConfigurationBlock {
 public:
  explicit ConfigurationBlock(plat::CaptureSession& session) : session_(session) { session_.beginConfiguration(); }
  ~ConfigurationBlock() { session_.commitConfiguration(); }
  ConfigurationBlock(const ConfigurationBlock&) = delete;
  ConfigurationBlock& operator=(const ConfigurationBlock&) = delete;

 private:
  plat::CaptureSession& session_;
};

}  // namespace

std::shared_ptr<VideoCapture> VideoCapture::initPreset(const std::string& preset, uint32_t format, int fps,
                                                       bool discard, plat::CaptureDevicePosition position) {
  auto capture = std::shared_ptr<VideoCapture>(new VideoCapture());
  std::shared_ptr<plat::CaptureDevice> camera = capture->cameraWithPosition(position);
  if (!camera) camera = plat::CaptureDevice::defaultVideoDevice();
  if (!camera) return nullptr;

  auto session = plat::CaptureSession::create();
  auto input = plat::CaptureDeviceInput::deviceInputWithDevice(camera);
  if (!input || !session->canAddInput(input)) {
    plat::ConsoleLog::log(kCouldNotAdd);
    return nullptr;
  }
  session->addInput(input);
  auto output = plat::CaptureVideoDataOutput::create();
  if (!session->canAddOutput(output)) {
    plat::ConsoleLog::log(kCouldNotAdd);
    return nullptr;
  }
  session->addOutput(output);
  if (SystemMajor() >= 7) session->setUsesApplicationAudioSession(false);

  capture->session_ = session;
  capture->input_ = input;
  capture->output_ = output;
  capture->fps_ = fps;
  output->setAlwaysDiscardsLateVideoFrames(discard);
  output->setPixelFormat(format);
  capture->queue_ = std::make_shared<plat::WorkQueue>(kQueueName);
  output->setSampleBufferDelegate(capture, capture->queue_);
  session->setSessionPreset(preset);
  capture->applyFrameDuration();
  return capture;
}

VideoCapture::~VideoCapture() {
  input_.reset();
  session_.reset();
  if (output_) output_->setSampleBufferDelegate({}, nullptr);
  output_.reset();
  // The last reference may go inside a picture's callback: a queue is not
  // joined from its own thread, so it is let go on the main loop then.
  if (queue_ && queue_->isCurrent()) plat::postToMain([queue = std::move(queue_)] {});
  queue_.reset();
}

void VideoCapture::setDelegate(std::weak_ptr<VideoCaptureDelegate> delegate) {
  std::lock_guard<std::mutex> lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

void VideoCapture::applyFrameDuration() {
  if (!output_ || fps_ <= 0) return;
  const plat::FrameDuration duration{1, fps_};
  plat::CaptureConnection* connection = output_->connectionWithMediaTypeVideo();
  if (connection &&
      (connection->isVideoMinFrameDurationSupported() || connection->isVideoMaxFrameDurationSupported())) {
    if (connection->isVideoMinFrameDurationSupported()) connection->setVideoMinFrameDuration(duration);
    if (connection->isVideoMaxFrameDurationSupported()) connection->setVideoMaxFrameDuration(duration);
    return;
  }
  output_->setMinFrameDuration(duration);
}

void VideoCapture::captureOutputDidOutputSampleBuffer(plat::CaptureVideoDataOutput&, const plat::SampleBuffer& buffer,
                                                      plat::CaptureConnection*) {
  const std::shared_ptr<plat::PixelBuffer>& pixels = buffer.imageBuffer;
  if (!pixels) return;
  pixels->lockBaseAddress();
  const int width = pixels->width();
  const int heights[2] = {pixels->heightOfPlane(0), pixels->heightOfPlane(1)};
  int left = 0;
  int top = 0;
  pixels->extendedPixels(&left, nullptr, &top, nullptr);
  const size_t w = static_cast<size_t>(width);
  const size_t size = w * static_cast<size_t>(heights[0] + heights[1]);
  std::unique_ptr<uint8_t[]> copy = plat::CameraRig::shared().allocateFrame(size);
  if (!copy) {
    plat::ConsoleLog::logf("new buffer exception:captureOutput ;size:%lu", static_cast<unsigned long>(size));
    pixels->unlockBaseAddress();
    return;
  }
  uint8_t* out = copy.get();
  for (int plane = 0; plane < 2; ++plane) {
    const size_t rowBytes = pixels->bytesPerRowOfPlane(plane);
    // The plane's extended rows follow its height: half the luma's for the
    // interleaved chroma.
    const size_t topRows = heights[0] > 0 ? static_cast<size_t>(top) * heights[plane] / heights[0] : 0;
    const uint8_t* in = pixels->baseAddressOfPlane(plane) + topRows * rowBytes + static_cast<size_t>(left);
    const size_t rows = static_cast<size_t>(heights[plane]);
    if (rowBytes == w) {
      std::memcpy(out, in, w * rows);
    } else {
      for (size_t r = 0; r < rows; ++r) std::memcpy(out + r * w, in + r * rowBytes, w);
    }
    out += w * rows;
  }
  pixels->unlockBaseAddress();
  std::shared_ptr<VideoCaptureDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(delegateMutex_);
    delegate = delegate_.lock();
  }
  if (delegate) delegate->transmitVideoData(std::move(copy), size, width, heights[0]);
}

void VideoCapture::startCapture() {
  if (SystemMajor() < 4 || !session_) return;
  if (session_->isRunning()) session_->stopRunning();
  session_->startRunning();
}

void VideoCapture::stopCapture() {
  if (SystemMajor() < 4 || !session_) return;
  if (session_->isRunning()) session_->stopRunning();
}

void VideoCapture::releaseVideo() {
  if (!session_) return;
  ConfigurationBlock block(*session_);
  if (!session_->outputs().empty()) session_->removeOutput(session_->outputs().front());
  if (!session_->inputs().empty()) session_->removeInput(session_->inputs().front());
}

bool VideoCapture::isFrontCamera() const {
  if (SystemMajor() < 4 || !session_) return false;
  const auto& inputs = session_->inputs();
  for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
    const auto& device = (*it)->device();
    if (device && device->hasVideo()) return device->position() == plat::CaptureDevicePosition::Front;
  }
  return false;
}

void VideoCapture::switchTo(plat::CaptureDevicePosition position) {
  auto input = plat::CaptureDeviceInput::deviceInputWithDevice(cameraWithPosition(position));
  // Without a camera on the other side the current one stays in place,
  // rather than leaving the session with no camera at all.
  if (!input) {
    plat::ConsoleLog::log(kCouldNotAdd);
    return;
  }
  const auto previous = session_->inputs();
  for (const auto& old : previous) session_->removeInput(old);
  if (session_->canAddInput(input)) {
    session_->addInput(input);
    input_ = input;
    applyFrameDuration();
  } else {
    plat::ConsoleLog::log(kCouldNotAdd);
    for (const auto& old : previous) session_->addInput(old);
  }
}

void VideoCapture::swapFrontAndBackCameras() {
  if (SystemMajor() < 4 || !session_) return;
  ConfigurationBlock block(*session_);
  const bool front = input_ && input_->device()->position() == plat::CaptureDevicePosition::Front;
  switchTo(front ? plat::CaptureDevicePosition::Back : plat::CaptureDevicePosition::Front);
}

void VideoCapture::setCamera(int frontWanted) {
  if (SystemMajor() < 4 || !session_) return;
  ConfigurationBlock block(*session_);
  const bool front = input_ && input_->device()->position() == plat::CaptureDevicePosition::Front;
  if (front && frontWanted == 0) {
    switchTo(plat::CaptureDevicePosition::Back);
  } else if (!front && (frontWanted & 1)) {
    switchTo(plat::CaptureDevicePosition::Front);
  }
}

void VideoCapture::setCaptureFrameRate(int fps) {
  if (fps == fps_) return;
  fps_ = fps;
  applyFrameDuration();
}

void VideoCapture::setPreset(const std::string& preset) {
  if (!session_) return;
  ConfigurationBlock block(*session_);
  session_->setSessionPreset(preset);
}

void VideoCapture::setFps(int fps) {
  fps_ = fps;
  if (!session_) return;
  ConfigurationBlock block(*session_);
  applyFrameDuration();
}

std::shared_ptr<plat::CaptureDevice> VideoCapture::cameraWithPosition(plat::CaptureDevicePosition position) const {
  if (SystemMajor() < 4) return nullptr;
  for (const auto& device : plat::CaptureDevice::videoDevices()) {
    if (device->hasVideo() && device->position() == position) return device;
  }
  return nullptr;
}

std::shared_ptr<plat::CaptureDevice> VideoCapture::frontFacingCamera() const {
  return cameraWithPosition(plat::CaptureDevicePosition::Front);
}

std::shared_ptr<plat::CaptureDevice> VideoCapture::backFacingCamera() const {
  return cameraWithPosition(plat::CaptureDevicePosition::Back);
}
