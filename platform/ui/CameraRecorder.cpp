/*
 * Runs a capture session for the preview and, while recording, encodes its pictures into a movie
 * file on one work queue. The main thread flips the recording flag at once, while jobs on that
 * queue put the writer in place and take it out again, so starts, pictures and endings keep their
 * order. The first picture opens the file, because its size is not known before. The ending
 * flushes the encoder, closes the file and posts the outcome to the main loop.
 */
#include "platform/ui/CameraRecorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/MovieCodec.h"

namespace plat::ui {

namespace camerarecorder {
// Pictures are stamped in thirtieths of a second from the recording's
// first picture.
constexpr int kRecordRate = 30;
}  // namespace camerarecorder

// One movie file being written; touched only on the recorder's queue.
struct CameraRecorder::Writer {
  std::string path;
  bool portrait = true;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* enc = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* sws = nullptr;
  bool opened = false;  // the file is open for writing
  bool headerWritten = false;
  int frames = 0;
  int64_t firstTime = -1;  // presentation time of the first picture, as the camera stamps it
  // Units per second of firstTime; later stamps are compared with the first only when they use the
  // same scale.
  int32_t timescale = 0;
  // In ticks of 1/30 second; starting at -1 makes the first picture's time 0.
  int64_t lastPts = -1;
  // The first failure sticks: once this is set, add() ignores further pictures and finish()
  // removes the file.
  std::string error;

  // Copes with an open() that stopped halfway, since the free functions accept null. The stream
  // belongs to fmt and goes with it. The file is closed here only if finish() has not done so
  // already.
  ~Writer() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (fmt) {
      if (opened) avio_closep(&fmt->pb);
      avformat_free_context(fmt);
    }
  }

  // Called by add() for the first picture. On failure it leaves what it has allocated to the
  // destructor and the reason in `error`.
  bool open(int width, int height) {
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", path.c_str()) < 0 || !fmt) {
      error = "no movie container";
      return false;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
      error = "no picture encoder";
      return false;
    }
    enc = avcodec_alloc_context3(codec);
    frame = av_frame_alloc();
    if (!enc || !frame) {
      error = "out of memory";
      return false;
    }
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, camerarecorder::kRecordRate};
    enc->framerate = AVRational{camerarecorder::kRecordRate, 1};
    // Three bits per pixel each second, with a floor: 640x480 gives 921600, while 160x120 would
    // give 57600 and is raised to 64000. The cast makes the product 64 bits wide.
    enc->bit_rate = std::max<int64_t>(64000, static_cast<int64_t>(width) * height * 3);
    enc->gop_size = camerarecorder::kRecordRate;
    enc->max_b_frames = 0;
    // MP4 keeps the encoder's setup data in the file header instead of in the packets, so the flag
    // must be set before the encoder opens.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, codec, nullptr) < 0) {
      error = "the picture encoder refused its settings";
      return false;
    }
    stream = avformat_new_stream(fmt, nullptr);
    // Copied only after the encoder is open, so that the setup data it produced reaches the
    // stream.
    if (!stream || avcodec_parameters_from_context(stream->codecpar, enc) < 0) {
      error = "no picture stream";
      return false;
    }
    // Only a wish: writing the header may replace it, which is why drainPackets() rescales every
    // packet.
    stream->time_base = enc->time_base;
    if (portrait) {
      // The camera lies on its side in a phone held upright: the movie
      // asks to be shown turned a quarter clockwise.
      if (uint8_t* side = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t))) {
        // Has to be in place before the header is written. If the side data cannot be allocated,
        // the recording goes on without the turn.
        av_display_rotation_set(reinterpret_cast<int32_t*>(side), -90);
      }
    }
    frame->format = enc->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
      error = "out of memory";
      return false;
    }
    if (avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
      error = "the movie file cannot be written";
      return false;
    }
    opened = true;
    if (avformat_write_header(fmt, nullptr) < 0) {
      error = "the movie header cannot be written";
      return false;
    }
    headerWritten = true;
    return true;
  }

  // Writes every packet the encoder has ready.
  bool drainPackets() {
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
      error = "out of memory";
      return false;
    }
    bool ok = true;
    // One picture may yield no packet or several. EAGAIN means the encoder wants more input, and
    // EOF that a flush is complete; neither is a failure.
    while (true) {
      const int got = avcodec_receive_packet(enc, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
      if (got < 0) {
        error = "the picture encoder failed";
        ok = false;
        break;
      }
      // With a stream base of 1/15360, for example, tick 1 of the encoder becomes 512.
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, so the loop can use it again.
      if (av_interleaved_write_frame(fmt, packet) < 0) {
        error = "the movie file cannot be written";
        ok = false;
        break;
      }
    }
    av_packet_free(&packet);
    return ok;
  }

  void add(PixelBuffer& picture, FrameDuration time) {
    if (!error.empty()) return;
    // 4:2:0 colour covers blocks of two by two pixels, so odd sizes are cut to even ones: 641
    // becomes 640.
    const int width = picture.width() & ~1;
    const int height = picture.heightOfPlane(0) & ~1;
    if (width <= 0 || height <= 0) return;
    if (!enc && !open(width, height)) return;
    if (width != enc->width || height != enc->height) return;  // a camera of another size mid-recording
    // The encoder may still hold the previous picture's buffer; writing into it directly would
    // alter a picture not yet encoded.
    if (av_frame_make_writable(frame) < 0) {
      error = "out of memory";
      return;
    }
    picture.lockBaseAddress();
    const uint8_t* src[4] = {picture.pictureStart(0), picture.pictureStart(1), nullptr, nullptr};
    const int strides[4] = {static_cast<int>(picture.bytesPerRowOfPlane(0)),
                            static_cast<int>(picture.bytesPerRowOfPlane(1)), 0, 0};
    // The size stays the same; only the interleaved colour plane is split into two. The context is
    // made once and reused for later pictures.
    sws = sws_getCachedContext(sws, width, height, AV_PIX_FMT_NV12, width, height, AV_PIX_FMT_YUV420P,
                               SWS_POINT, nullptr, nullptr, nullptr);
    if (sws) sws_scale(sws, src, strides, 0, height, frame->data, frame->linesize);
    picture.unlockBaseAddress();
    if (!sws) {
      error = "no picture converter";
      return;
    }
    // Times must rise strictly. With a scale of 600 and a first stamp of 1000, stamp 1020 gives
    // tick 1; stamp 1025 rounds to 1 as well and is moved to 2. A picture without a usable stamp
    // takes the next tick.
    int64_t pts = lastPts + 1;
    if (time.valid()) {
      if (firstTime < 0) {
        firstTime = time.value;
        timescale = time.timescale;
      }
      if (time.timescale == timescale) {
        const double seconds = static_cast<double>(time.value - firstTime) / timescale;
        pts = std::max(pts, static_cast<int64_t>(std::llround(seconds * camerarecorder::kRecordRate)));
      }
    }
    frame->pts = pts;
    lastPts = pts;
    if (avcodec_send_frame(enc, frame) < 0) {
      error = "the picture encoder failed";
      return;
    }
    if (drainPackets()) ++frames;
  }

  // Finishes the file; false (and the file removed) when it holds no
  // picture or could not be written.
  bool finish() {
    if (error.empty() && frames == 0) error = "no pictures were recorded";
    if (error.empty()) {
      // A null frame starts the flush. The packets still inside the encoder must be written before
      // the trailer, which completes the file's index.
      if (avcodec_send_frame(enc, nullptr) < 0 || !drainPackets()) {
        if (error.empty()) error = "the picture encoder failed";
      } else if (av_write_trailer(fmt) < 0) {
        error = "the movie file cannot be finished";
      }
    }
    // Closed before a possible removal, and marked so that the destructor does not close it twice.
    if (fmt && opened) {
      avio_closep(&fmt->pb);
      opened = false;
    }
    if (!error.empty()) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      return false;
    }
    return true;
  }

  // The last picture counts for one full tick: a lastPts of 59 gives 2 seconds.
  double seconds() const { return frames == 0 ? 0.0 : static_cast<double>(lastPts + 1) / camerarecorder::kRecordRate; }
};

CameraRecorder& CameraRecorder::shared() {
  // Owned by a shared pointer because the queue jobs call shared_from_this(). The constructor is
  // private, which rules out make_shared.
  static std::shared_ptr<CameraRecorder> recorder(new CameraRecorder());
  return *recorder;
}

CameraRecorder::CameraRecorder()
    : session_(CaptureSession::create()),
      output_(CaptureVideoDataOutput::create()),
      queue_(std::make_shared<WorkQueue>("camera-record")) {
  previewLayer_ = CaptureVideoPreviewLayer::layerWithSession(session_);
  // A recording keeps every picture; the encoder is quick enough for the
  // preview's sizes.
  output_->setAlwaysDiscardsLateVideoFrames(false);
  output_->setPixelFormat(kPixelFormat420f);
  session_->addOutput(output_);
}

CameraRecorder::~CameraRecorder() = default;

// Swaps the input inside one configuration change. Without a device at the wanted position, input_
// stays null and the session has no camera.
void CameraRecorder::attachCamera() {
  session_->beginConfiguration();
  if (input_) session_->removeInput(input_);
  input_.reset();
  for (const auto& device : CaptureDevice::videoDevices()) {
    if (device->position() != position_) continue;
    input_ = CaptureDeviceInput::deviceInputWithDevice(device);
    break;
  }
  if (input_ && session_->canAddInput(input_)) session_->addInput(input_);
  session_->commitConfiguration();
}

void CameraRecorder::setCameraPosition(CaptureDevicePosition position) {
  if (position == position_) return;
  position_ = position;
  // While stopped only the position is kept; startPreview() attaches the camera.
  if (session_->isRunning()) attachCamera();
}

bool CameraRecorder::isPreviewing() const { return session_->isRunning(); }

void CameraRecorder::startPreview() {
  if (session_->isRunning()) return;
  // The output's delegate is set once the recorder is owned by its
  // shared pointer.
  if (!output_->sampleBufferCallbackQueue()) output_->setSampleBufferDelegate(weak_from_this(), queue_);
  attachCamera();
  session_->startRunning();
  frozen_ = false;
  auto self = shared_from_this();
  postToMain([self] {
    if (auto* d = self->delegate()) d->cameraRecorderDidStartPreview(*self);
  });
}

// The delegate hears first, while the session still runs. A recording in progress is ended as
// well, and its report follows later.
void CameraRecorder::stopPreview() {
  if (!session_->isRunning()) return;
  if (auto* d = delegate()) d->cameraRecorderWillStopPreview(*this);
  if (recording_) endVideoCapture();
  session_->stopRunning();
}

bool CameraRecorder::startVideoCapture() {
  if (recording_ || !session_->isRunning()) return false;
  std::string folder = folder_.empty() ? AppPaths::temporary() : folder_;
  std::error_code ec;
  // A failure is not reported here; it shows when the first picture tries to open the file.
  std::filesystem::create_directories(folder, ec);
  auto writer = std::make_shared<Writer>();
  // The process id and a running number keep names apart, as in recording-412-3.mp4.
  writer->path = folder + "/recording-" + std::to_string(::getpid()) + "-" + std::to_string(++fileNumber_) + ".mp4";
  writer->portrait = orientation_ == CameraRecorderOrientation::Portrait;
  // Through the queue, so that the pictures shot before the start stay
  // out of the file.
  auto self = shared_from_this();
  queue_->async([self, writer] {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->writer_ = writer;
  });
  recording_ = true;
  return true;
}

void CameraRecorder::endVideoCapture() {
  if (!recording_) return;
  recording_ = false;
  frozen_ = true;
  auto self = shared_from_this();
  // Behind every picture shot so far, which all go into the file.
  queue_->async([self] {
    std::shared_ptr<Writer> writer;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      // Emptying writer_ makes later pictures fall through in the output callback, and leaves this
      // job to finish the file outside the lock.
      writer.swap(self->writer_);
    }
    if (!writer) return;
    CameraRecording recording;
    std::string error;
    if (writer->finish()) {
      recording.path = writer->path;
      recording.frames = writer->frames;
      recording.seconds = writer->seconds();
    } else {
      error = writer->error;
    }
    // The delegate is looked up when the report runs, so one that has gone by then is skipped.
    postToMain([self, recording, error] {
      if (auto* d = self->delegate()) d->cameraRecorderDidFinishRecording(*self, recording, error);
    });
  });
}

void CameraRecorder::captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput& output, const SampleBuffer& buffer,
                                                        CaptureConnection* connection) {
  (void)output;
  (void)connection;
  // Copies the pointer under the lock and encodes without it. No writer means nothing is being
  // recorded, and the picture is dropped.
  std::shared_ptr<Writer> writer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    writer = writer_;
  }
  if (!writer || !buffer.imageBuffer) return;
  writer->add(*buffer.imageBuffer, buffer.presentationTime);
}

void CameraRecorder::drainForTesting() { queue_->drain(); }

}  // namespace plat::ui
