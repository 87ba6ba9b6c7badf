/*
 * Simulates a camera pipeline around one process-wide rig, which holds the cameras, paints the
 * pictures and keeps weak references to sessions. shoot() asks the live sessions for pictures; a
 * running session with an input stamps the time and hands a buffer to each output, which passes it
 * to its delegate on the delegate's queue. Starting, stopping or destroying a running session
 * makes the rig work out the size in use and tell its watcher. The rig's mutex is released before
 * sessions, picture sources or the watcher are called, since these may come back to the rig.
 */
#include "platform/CaptureSession.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace plat {

const char* const kCaptureSessionPreset640x480 = "640x480";
const char* const kCaptureSessionPreset1280x720 = "1280x720";
const char* const kCaptureSessionPreset960x540 = "960x540";
const char* const kCaptureSessionPresetMedium = "medium";

namespace {
constexpr size_t kMaxCameras = 3;
// Picture times count in this many units a second.
constexpr int32_t kPictureTimescale = 600;
}  // namespace

// ---- Devices and inputs ----

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::videoDevices() { return CameraRig::shared().cameras(); }

std::shared_ptr<CaptureDevice> CaptureDevice::defaultVideoDevice() {
  auto devices = videoDevices();
  return devices.empty() ? nullptr : devices.front();
}

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(std::shared_ptr<CaptureDevice> device) {
  if (!device) return nullptr;
  // Compared by pointer: setCameras() makes new device objects, so a device kept from before that
  // call is refused even if its position is the same.
  const auto attached = CameraRig::shared().cameras();
  if (std::find(attached.begin(), attached.end(), device) == attached.end()) return nullptr;
  return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(std::move(device)));
}

// ---- Pixel buffers ----

PixelBuffer::PixelBuffer(int width, int height, size_t bytesPerRow0, size_t bytesPerRow1, int left, int top,
                         int right, int bottom)
    : width_(width), height_(height), bytesPerRow_{bytesPerRow0, bytesPerRow1}, left_(left), top_(top),
      right_(right), bottom_(bottom) {
  for (int plane = 0; plane < 2; ++plane) {
    // Chroma has one row for two luma rows, margins included: height 480 with 2 rows above and
    // below gives 484 and 242 rows.
    const int rows = plane == 0 ? top + height + bottom : (top + height + bottom) / 2;
    planes_[plane].assign(bytesPerRow_[plane] * static_cast<size_t>(rows), 0);
  }
}

int PixelBuffer::heightOfPlane(int plane) const { return plane == 0 ? height_ : height_ / 2; }

uint8_t* PixelBuffer::baseAddressOfPlane(int plane) { return planes_[plane == 0 ? 0 : 1].data(); }

void PixelBuffer::extendedPixels(int* left, int* right, int* top, int* bottom) const {
  if (left) *left = left_;
  if (right) *right = right_;
  if (top) *top = top_;
  if (bottom) *bottom = bottom_;
}

uint8_t* PixelBuffer::pictureStart(int plane) {
  const int p = plane == 0 ? 0 : 1;
  // The chroma plane skips half the top margin's rows but the full left_ in bytes: a chroma pair
  // is two bytes for two pixels, so 8 pixels of margin take 8 bytes in either plane.
  const size_t rows = p == 0 ? static_cast<size_t>(top_) : static_cast<size_t>(top_) / 2;
  return planes_[p].data() + rows * bytesPerRow_[p] + static_cast<size_t>(left_);
}

// ---- Output ----

std::shared_ptr<CaptureVideoDataOutput> CaptureVideoDataOutput::create() {
  auto output = std::shared_ptr<CaptureVideoDataOutput>(new CaptureVideoDataOutput());
  CameraRig& rig = CameraRig::shared();
  if (rig.connectionOffered()) {
    output->connection_.reset(new CaptureConnection(rig.connectionTakesFrameDurations()));
  }
  return output;
}

void CaptureVideoDataOutput::setSampleBufferDelegate(std::weak_ptr<SampleBufferDelegate> delegate,
                                                     std::shared_ptr<WorkQueue> queue) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
  queue_ = std::move(queue);
}

std::shared_ptr<WorkQueue> CaptureVideoDataOutput::sampleBufferCallbackQueue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_;
}

CaptureConnection* CaptureVideoDataOutput::connectionWithMediaTypeVideo() {
  return connected_ ? connection_.get() : nullptr;
}

int CaptureVideoDataOutput::droppedFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

// Runs on the caller's thread and only queues the callback. inFlight_ counts pictures queued or
// being handled: with discard_ set, a second picture arriving before the first is done is dropped
// and counted in dropped_. Without a queue or a living delegate the picture is ignored and not
// counted.
void CaptureVideoDataOutput::deliver(std::shared_ptr<PixelBuffer> picture, FrameDuration time) {
  std::shared_ptr<WorkQueue> queue;
  std::weak_ptr<SampleBufferDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_ || delegate_.expired()) return;
    if (discard_ && inFlight_ > 0) {
      ++dropped_;
      return;
    }
    ++inFlight_;
    queue = queue_;
    delegate = delegate_;
  }
  auto self = shared_from_this();
  // self keeps the output alive until the callback has run; the delegate is held weakly and may go
  // first, and inFlight_ still comes down. The delegate is called without mutex_, so it may call
  // droppedFrames() or set another delegate.
  queue->async([self, delegate, picture = std::move(picture), time] {
    if (auto d = delegate.lock()) {
      SampleBuffer buffer{picture, time};
      d->captureOutputDidOutputSampleBuffer(*self, buffer, self->connectionWithMediaTypeVideo());
    }
    std::lock_guard<std::mutex> lock(self->mutex_);
    --self->inFlight_;
  });
}

// ---- Session ----

std::shared_ptr<CaptureSession> CaptureSession::create() {
  auto session = std::shared_ptr<CaptureSession>(new CaptureSession());
  CameraRig::shared().enrol(session);
  return session;
}

// By now the rig's weak reference has expired, so this session no longer counts in the size the
// watcher is told.
CaptureSession::~CaptureSession() {
  // A session that goes while it runs stops with it.
  if (running_) CameraRig::shared().runningChanged();
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  if (!input) return false;
  // One camera at a time.
  return inputs_.empty();
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
  if (!canAddInput(input)) return;
  inputs_.push_back(std::move(input));
  refreshConnections();
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
  refreshConnections();
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const {
  return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CaptureSession::addOutput(std::shared_ptr<CaptureVideoDataOutput> output) {
  if (!canAddOutput(output)) return;
  outputs_.push_back(std::move(output));
  refreshConnections();
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) {
  if (output) output->connected_ = false;
  outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
}

// Run after inputs or outputs are added and after an input is removed, so connections come out the
// same whichever is added first.
void CaptureSession::refreshConnections() {
  for (auto& output : outputs_) output->connected_ = !inputs_.empty();
}

// A size of {0, 0} marks an unknown preset; canSetSessionPreset() tests for it, and
// setSessionPreset() then keeps the current preset.
std::pair<int, int> CaptureSession::presetSize(const std::string& preset) {
  if (preset == kCaptureSessionPreset640x480) return {640, 480};
  if (preset == kCaptureSessionPreset1280x720) return {1280, 720};
  if (preset == kCaptureSessionPreset960x540) return {960, 540};
  if (preset == kCaptureSessionPresetMedium) return {480, 360};
  return {0, 0};
}

bool CaptureSession::canSetSessionPreset(const std::string& preset) const { return presetSize(preset).first > 0; }

void CaptureSession::setSessionPreset(const std::string& preset) {
  if (canSetSessionPreset(preset)) preset_ = preset;
}

void CaptureSession::startRunning() {
  if (running_) return;
  // Set before the rig is told, because runningChanged() reads the flag back.
  running_ = true;
  CameraRig::shared().runningChanged();
}

void CaptureSession::stopRunning() {
  if (!running_) return;
  running_ = false;
  CameraRig::shared().runningChanged();
}

void CaptureSession::takePicture() {
  if (!running_ || inputs_.empty()) return;
  const auto [width, height] = presetSize(preset_);
  if (width == 0) return;
  const int64_t n = pictures_++;
  // Time follows the session's picture count, not a clock: 600 / 30 gives 20 units a picture, so
  // picture 3 is stamped 60 of 600, a tenth of a second.
  const FrameDuration time{n * kPictureTimescale / 30, kPictureTimescale};
  for (auto& output : outputs_) output->deliver(CameraRig::shared().picture(width, height, n), time);
}

// ---- Rig ----

CameraRig::CameraRig() { setCameras({CaptureDevicePosition::Back, CaptureDevicePosition::Front}); }

CameraRig& CameraRig::shared() {
  // Never deleted, so a session that ends during program exit can still reach the rig.
  static CameraRig* rig = new CameraRig();
  return *rig;
}

void CameraRig::setCameras(const std::vector<CaptureDevicePosition>& positions) {
  std::lock_guard<std::mutex> lock(mutex_);
  cameras_.clear();
  for (size_t i = 0; i < positions.size() && i < kMaxCameras; ++i) {
    // Ids go on counting across calls, so a new camera does not take the id of one it replaces.
    // Positions past kMaxCameras are ignored.
    cameras_.push_back(std::make_shared<CaptureDevice>("camera-" + std::to_string(nextCameraId_++), positions[i]));
  }
}

std::vector<std::shared_ptr<CaptureDevice>> CameraRig::cameras() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cameras_;
}

void CameraRig::setRowPadding(size_t padding) {
  std::lock_guard<std::mutex> lock(mutex_);
  padding_ = padding;
}

// Negative margins become 0 and odd ones are rounded down, so 5 gives 4. ext_ holds left, right,
// top, bottom in that order.
void CameraRig::setExtendedPixels(int left, int right, int top, int bottom) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The chroma plane covers pixel pairs: keep every margin even.
  ext_[0] = std::max(left, 0) & ~1;
  ext_[1] = std::max(right, 0) & ~1;
  ext_[2] = std::max(top, 0) & ~1;
  ext_[3] = std::max(bottom, 0) & ~1;
}

void CameraRig::failFrameAllocations(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_ = std::max(count, 0);
}

// Null means a failed allocation, simulated or real. After failFrameAllocations(2) two calls
// return null and the third tries to allocate. The bytes are not initialised.
std::unique_ptr<uint8_t[]> CameraRig::allocateFrame(size_t size) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failures_ > 0) {
      --failures_;
      return nullptr;
    }
  }
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

// The cast keeps the low eight bits, so the pattern wraps at 256: n 1, x 250, y 10 gives 273,
// stored as 17.
uint8_t CameraRig::lumaAt(int64_t n, int x, int y) { return static_cast<uint8_t>(x + 2 * y + 3 * n); }

uint8_t CameraRig::chromaAt(int64_t n, int cx, int cy, int component) {
  return static_cast<uint8_t>(component == 0 ? 64 + cx - n : 192 - cy + n);
}

std::shared_ptr<PixelBuffer> CameraRig::picture(int width, int height, int64_t n) const {
  size_t padding;
  int ext[4];
  std::shared_ptr<CameraPictureSource> source;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    padding = padding_;
    std::copy(std::begin(ext_), std::end(ext_), ext);
    source = source_;
  }
  // One row length serves both planes, as half as many two-byte chroma pairs fill the same width:
  // 8 + 640 + 8 pixels and 16 of padding give 672.
  const size_t rowBytes = static_cast<size_t>(ext[0] + width + ext[1]) + padding;
  // PixelBuffer takes left, top, right, bottom, unlike the order in ext, hence the swapped
  // indices.
  auto buffer = std::make_shared<PixelBuffer>(width, height, rowBytes, rowBytes, ext[0], ext[2], ext[1], ext[3]);
  // Margins and padding carry a mark that must never reach a copy.
  for (int plane = 0; plane < 2; ++plane) {
    const int rows = plane == 0 ? ext[2] + height + ext[3] : (ext[2] + height + ext[3]) / 2;
    std::memset(buffer->baseAddressOfPlane(plane), 0xEE, rowBytes * static_cast<size_t>(rows));
  }
  uint8_t* y0 = buffer->pictureStart(0);
  // When the source returns false, the generated pattern is painted over whatever it wrote.
  if (source && source->fill(y0, rowBytes, buffer->pictureStart(1), rowBytes, width, height)) return buffer;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) y0[static_cast<size_t>(y) * rowBytes + x] = lumaAt(n, x, y);
  }
  uint8_t* c0 = buffer->pictureStart(1);
  for (int cy = 0; cy < height / 2; ++cy) {
    for (int cx = 0; cx < width / 2; ++cx) {
      c0[static_cast<size_t>(cy) * rowBytes + 2 * cx] = chromaAt(n, cx, cy, 0);
      c0[static_cast<size_t>(cy) * rowBytes + 2 * cx + 1] = chromaAt(n, cx, cy, 1);
    }
  }
  return buffer;
}

void CameraRig::enrol(const std::shared_ptr<CaptureSession>& session) {
  std::lock_guard<std::mutex> lock(mutex_);
  sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(), [](const auto& w) { return w.expired(); }),
                  sessions_.end());
  sessions_.push_back(session);
}

void CameraRig::shoot(int count) {
  // Strong references are gathered under the lock and used after it, since takePicture() calls
  // picture(), which takes the same non-recursive mutex. They also keep the sessions alive through
  // all rounds.
  std::vector<std::shared_ptr<CaptureSession>> live;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& w : sessions_) {
      if (auto s = w.lock()) live.push_back(std::move(s));
    }
  }
  for (int i = 0; i < count; ++i) {
    for (auto& session : live) session->takePicture();
  }
}

void CameraRig::setPictureSource(std::shared_ptr<CameraPictureSource> source) {
  std::lock_guard<std::mutex> lock(mutex_);
  source_ = std::move(source);
}

void CameraRig::setRunningWatcher(std::function<void(int width, int height)> watcher) {
  std::lock_guard<std::mutex> lock(mutex_);
  runningWatcher_ = std::move(watcher);
}

void CameraRig::runningChanged() {
  // Declared outside the locked block: dropping a last reference destroys the session, whose
  // destructor may call runningChanged() and lock mutex_ again.
  std::vector<std::shared_ptr<CaptureSession>> live;
  std::function<void(int, int)> watcher;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    watcher = runningWatcher_;
    for (auto& w : sessions_) {
      if (auto s = w.lock()) live.push_back(std::move(s));
    }
  }
  if (!watcher) return;
  int width = 0;
  int height = 0;
  for (const auto& session : live) {
    if (!session->running_) continue;
    const auto [w, h] = CaptureSession::presetSize(session->preset_);
    // The largest area wins: 960x540 (518400) beats 640x480 (307200), and on a tie the earlier
    // session stays. With none running the watcher gets 0 and 0.
    if (w * h > width * height) {
      width = w;
      height = h;
    }
  }
  watcher(width, height);
}

void CameraRig::resetForTesting() {
  // Called before the lock is taken, because setCameras() locks the same mutex itself.
  setCameras({CaptureDevicePosition::Back, CaptureDevicePosition::Front});
  std::lock_guard<std::mutex> lock(mutex_);
  source_.reset();
  runningWatcher_ = nullptr;
  padding_ = 0;
  std::fill(std::begin(ext_), std::end(ext_), 0);
  connectionOffered_ = true;
  connectionDurations_ = true;
  failures_ = 0;
}

}  // namespace plat
