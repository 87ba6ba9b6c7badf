/*
 * Wraps libx264 and libavcodec in sessions that take pictures or samples on the caller's thread
 * and deliver results on a worker thread owned by the session. A call checks its arguments, may
 * answer an injected fault, then posts a job; the job codes one item and ends in one call of the
 * output function, so results keep the order of submission. Codec handles are used by the jobs
 * alone, while properties cross between threads under a mutex. Invalidating a session refuses new
 * work but still runs what was queued, and the state's destructor joins the worker before it frees
 * the codec. Fault counters, the hold switch and the session counts are shared by the whole
 * process.
 */
#include "platform/VideoCodecSession.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <x264.h>
}

namespace plat {

namespace videosession_detail {

// Counts of session objects: create() raises them on success and the session destructors lower
// them. The third counter is never lowered.
std::atomic<int32_t> g_liveCompression{0};
std::atomic<int32_t> g_liveDecompression{0};
std::atomic<int64_t> g_madeDecompression{0};

// One injected failure: how many calls are left and their status.
struct Fault {
  std::atomic<int32_t> count{0};
  std::atomic<VideoStatus> status{0};
  // The status to answer when a failure is due, else kVideoNoErr.
  VideoStatus take() {
    // Each successful exchange claims one failure, so threads racing here never use up more than
    // was set. With a count of 2 and three callers, two get the status and the third gets
    // kVideoNoErr. A failed exchange reloads left, and the loop tries again until it reaches 0.
    int32_t left = count.load();
    while (left > 0) {
      if (count.compare_exchange_weak(left, left - 1)) return status.load();
    }
    return kVideoNoErr;
  }
  void set(int32_t n, VideoStatus s) {
    // The status goes in before the count, so a take() that sees the new count also reads the new
    // status.
    status = s;
    count = n;
  }
};

Fault g_encodeCall, g_decodeCall, g_encodeOutput, g_decodeOutput, g_dropAttachments;

// Held outputs: every worker waits on this while it is set.
std::mutex g_holdMutex;
std::condition_variable g_holdChanged;
bool g_hold = false;

// Called by a worker between taking a job and running it, so under a hold not even the coding has
// begun. It must be called without the worker's own mutex, or post() would block for as long as
// the hold lasts.
void waitWhileHeld() {
  std::unique_lock<std::mutex> lock(g_holdMutex);
  g_holdChanged.wait(lock, [] { return !g_hold; });
}

// The output thread of one session: runs queued jobs in order.
class OutputThread {
 public:
  OutputThread() : thread_([this] { run(); }) {}
  ~OutputThread() { stop(); }

  // False once stop() has begun; the job is then discarded without running, and the caller has to
  // report that no output will follow.
  bool post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
    changed_.notify_all();
    return true;
  }
  // Returns once every job queued so far has run.
  void drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // An output function may call this from the worker itself. Its own job still counts as busy,
    // so waiting here would never end; it returns at once instead.
    if (std::this_thread::get_id() == thread_.get_id()) return;
    // An empty queue is not enough, since the last job has been taken out while it still runs;
    // busy_ covers that time, including a hold. exited_ lets waiters go when the thread is gone.
    idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || exited_; });
  }
  // Refuses new jobs, then waits for the worker to finish the queued ones. While outputs are held
  // with a job pending, this blocks until the hold is released. Called from an output function it
  // only marks the stop, because a thread cannot join itself; a later call from another thread
  // does the join.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_ && !thread_.joinable()) return;
      stopping_ = true;
      changed_.notify_all();
    }
    // Released holds let the thread finish what it was given.
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Woken by stop() with jobs left, the loop goes on; it ends only when the queue is empty, so
      // accepted jobs are still delivered.
      if (jobs_.empty()) break;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      // The job runs unlocked so that it may post or drain on its own session, and so that callers
      // can queue more meanwhile.
      lock.unlock();
      waitWhileHeld();
      job();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
    exited_ = true;
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  bool exited_ = false;
  // Declared last: the thread starts in the constructor and uses the mutex, conditions and flags
  // above at once, so they must be built before it.
  std::thread thread_;
};

// The type is the low five bits of a unit's first byte: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS),
// 0x65 gives 5 (IDR slice). An empty unit gives -1, which matches no type.
int nalType(const VideoBytes& unit) { return unit.empty() ? -1 : unit[0] & 0x1F; }

}  // namespace videosession_detail

using namespace videosession_detail;

// ---- Pixel buffers ----

VideoPixelBuffer::VideoPixelBuffer(int32_t width, int32_t height, uint32_t pixelFormat, int32_t lumaStride)
    : width_(width), height_(height), format_(pixelFormat) {
  // The planes lie one after another in a single block. For 180x120 with a luma stride of 192,
  // luma takes 192 * 120 = 23040 bytes and each chroma plane 96 * 60 = 5760, so the offsets are 0,
  // 23040 and 28800 and the block holds 34560 bytes. A stride below the width is raised to the
  // width.
  stride_[0] = std::max(lumaStride, width);
  stride_[1] = stride_[2] = stride_[0] / 2;
  const size_t luma = static_cast<size_t>(stride_[0]) * static_cast<size_t>(height);
  // An odd height rounds the chroma rows up: 121 luma rows get 61 chroma rows.
  const size_t chroma = static_cast<size_t>(stride_[1]) * static_cast<size_t>((height + 1) / 2);
  offset_[0] = 0;
  offset_[1] = luma;
  offset_[2] = luma + chroma;
  data_.assign(luma + 2 * chroma, 0);
}

uint8_t* VideoPixelBuffer::planeBaseAddress(size_t plane) {
  return plane < 3 ? data_.data() + offset_[plane] : nullptr;
}

int32_t VideoPixelBuffer::planeBytesPerRow(size_t plane) const { return plane < 3 ? stride_[plane] : 0; }

VideoStatus VideoPixelBuffer::lockBaseAddress() {
  // Locks nest as a count. The block is sized once in the constructor, so plane addresses do not
  // depend on the lock.
  ++locks_;
  return kVideoNoErr;
}

VideoStatus VideoPixelBuffer::unlockBaseAddress() {
  // An unlock without an outstanding lock is refused, and the count is left as it is.
  if (locks_.load() == 0) return kVideoParamErr;
  --locks_;
  return kVideoNoErr;
}

VideoStatus VideoPixelBufferPool::create(int32_t width, int32_t height, uint32_t pixelFormat,
                                         std::shared_ptr<VideoPixelBufferPool>* out) {
  if (!out || width <= 0 || height <= 0 || pixelFormat != kPixelFormat420Planar) return kVideoParamErr;
  auto pool = std::shared_ptr<VideoPixelBufferPool>(new VideoPixelBufferPool());
  pool->width_ = width;
  pool->height_ = height;
  pool->format_ = pixelFormat;
  *out = std::move(pool);
  return kVideoNoErr;
}

// Allocates a fresh zeroed buffer on each call; the pool keeps only the dimensions and format and
// takes no buffer back.
VideoStatus VideoPixelBufferPool::createPixelBuffer(std::shared_ptr<VideoPixelBuffer>* out) const {
  if (!out) return kVideoParamErr;
  *out = std::make_shared<VideoPixelBuffer>(width_, height_, format_, (width_ + 15) / 16 * 16);
  return kVideoNoErr;
}

// ---- Format descriptions and samples ----

VideoStatus VideoFormatDescription::createFromH264ParameterSets(const std::vector<VideoBytes>& sets,
                                                                int32_t nalLengthSize,
                                                                std::shared_ptr<VideoFormatDescription>* out) {
  if (!out || sets.size() < 2) return kVideoParamErr;
  if (nalLengthSize != 1 && nalLengthSize != 2 && nalLengthSize != 4) return kVideoParamErr;
  // Empty units fail here and in the loop below too, since their type is -1. After the leading
  // SPS, further SPS and PPS units may come in any order.
  if (nalType(sets[0]) != 7) return kVideoFormatDescriptionErr;
  for (size_t i = 1; i < sets.size(); ++i) {
    if (nalType(sets[i]) != 8 && nalType(sets[i]) != 7) return kVideoFormatDescriptionErr;
  }
  auto d = std::shared_ptr<VideoFormatDescription>(new VideoFormatDescription());
  d->sets_ = sets;
  d->nalLength_ = nalLengthSize;
  *out = std::move(d);
  return kVideoNoErr;
}

VideoStatus VideoSampleBuffer::create(const uint8_t* data, size_t length,
                                      std::shared_ptr<VideoFormatDescription> format, VideoTime duration,
                                      VideoTime presentation, std::shared_ptr<VideoSampleBuffer>* out) {
  if (!out || !data || length == 0 || !format) return kVideoParamErr;
  auto s = std::shared_ptr<VideoSampleBuffer>(new VideoSampleBuffer());
  // A non-null data_ is what makes data() and length() answer the caller's memory; makeOwned()
  // leaves it null, so they answer owned_ instead.
  s->data_ = data;
  s->length_ = length;
  s->format_ = std::move(format);
  s->duration_ = duration;
  s->pts_ = presentation;
  *out = std::move(s);
  return kVideoNoErr;
}

std::shared_ptr<VideoSampleBuffer> VideoSampleBuffer::makeOwned(VideoBytes bytes,
                                                                std::shared_ptr<VideoFormatDescription> format,
                                                                std::optional<VideoSampleAttachments> att,
                                                                VideoTime pts) {
  auto s = std::shared_ptr<VideoSampleBuffer>(new VideoSampleBuffer());
  s->owned_ = std::move(bytes);
  s->format_ = std::move(format);
  s->attachments_ = att;
  s->pts_ = pts;
  return s;
}

// ---- Compression ----

struct VideoCompressionSession::State {
  int32_t width = 0;
  int32_t height = 0;
  Output output;
  std::mutex mutex;  // props, invalid
  VideoCompressionProperties props;
  // Starts true so that the first picture opens the encoder; setProperties() sets it again.
  bool changed = true;
  bool invalid = false;
  // Touched only on the output thread.
  x264_t* encoder = nullptr;
  std::shared_ptr<VideoFormatDescription> format;
  OutputThread thread;

  ~State() {
    // The worker must be finished before the encoder is closed, as a queued job may still be
    // coding with it.
    thread.stop();
    if (encoder) x264_encoder_close(encoder);
  }

  void buildParam(const VideoCompressionProperties& p, x264_param_t* x) const {
    // Without lookahead, frame threads or B pictures the encoder returns each picture from the
    // call that took it. encode() relies on this: it counts a call that yields no bytes as a
    // failure.
    x264_param_default_preset(x, "ultrafast", "zerolatency");
    x->i_log_level = X264_LOG_NONE;
    x->i_width = width;
    x->i_height = height;
    x->i_csp = X264_CSP_I420;
    x->i_threads = 1;
    x->b_sliced_threads = 0;
    x->i_bframe = 0;
    // Units come behind a 4-byte length instead of a start code, and parameter sets stay out of
    // the samples; configure() puts them in the format description.
    x->b_annexb = 0;
    x->b_repeat_headers = 0;
    // A key picture comes at the latest after this many pictures, 250 by default. With scene-cut
    // detection off below, a cut in the content does not add one.
    x->i_keyint_max = std::max(p.maxKeyFrameInterval.value_or(250), 1);
    x->i_keyint_min = 1;
    x->i_scenecut_threshold = 0;
    const int fps = std::max(p.expectedFrameRate.value_or(15), 1);
    x->i_fps_num = static_cast<uint32_t>(fps);
    x->i_fps_den = 1;
    x->rc.i_rc_method = X264_RC_ABR;
    // The library counts in kilobits: the default 500000 gives 500, and rates under 1000 are
    // raised to 1, since a bit rate of 0 is no usable target.
    const int kbps = std::max(p.averageBitRate.value_or(500000) / 1000, 1);
    x->rc.i_bitrate = kbps;
    if (p.dataRateLimitBytes && p.dataRateLimitSeconds && *p.dataRateLimitSeconds > 0) {
      // Bytes per window become kilobits per second: 64000 bytes in 1 s give 64000 * 8 / 1 / 1000
      // = 512, in 2 s they give 256. The buffer gets the same number, which is one second at that
      // rate. The cap applies only when both values are set.
      const double limit = *p.dataRateLimitBytes * 8.0 / *p.dataRateLimitSeconds / 1000.0;
      x->rc.i_vbv_max_bitrate = std::max(static_cast<int>(limit), 1);
      x->rc.i_vbv_buffer_size = x->rc.i_vbv_max_bitrate;
    }
    if (p.profileHighAutoLevel.value_or(false)) x264_param_apply_profile(x, "high");
  }

  // Opens or reconfigures the library with the current properties.
  bool configure() {
    VideoCompressionProperties p;
    {
      // Copies the properties and clears the flag under the lock, then works without it, so
      // setProperties() never waits for the library. A change arriving meanwhile sets the flag
      // again and is picked up by the next picture.
      std::lock_guard<std::mutex> lock(mutex);
      if (!changed && encoder) return true;
      p = props;
      changed = false;
    }
    x264_param_t x;
    buildParam(p, &x);
    if (encoder) return x264_encoder_reconfig(encoder, &x) == 0;
    encoder = x264_encoder_open(&x);
    if (!encoder) return false;
    // Runs only when the encoder is first opened; the format made here is shared by the session's
    // samples.
    x264_nal_t* nals = nullptr;
    int count = 0;
    if (x264_encoder_headers(encoder, &nals, &count) < 0) return false;
    std::vector<VideoBytes> sets;
    for (int i = 0; i < count; ++i) {
      // The headers can include an SEI unit, which is no parameter set and would be refused by the
      // format description.
      if (nals[i].i_type != NAL_SPS && nals[i].i_type != NAL_PPS) continue;
      // Each unit is behind its 4-byte length.
      sets.emplace_back(nals[i].p_payload + 4, nals[i].p_payload + nals[i].i_payload);
    }
    return VideoFormatDescription::createFromH264ParameterSets(sets, 4, &format) == kVideoNoErr;
  }

  void encode(const std::shared_ptr<VideoPixelBuffer>& picture, VideoTime pts, bool key) {
    // Taken before the encoder is touched, so an injected failure loses the picture without
    // changing the encoder's state.
    const VideoStatus injected = g_encodeOutput.take();
    if (injected != kVideoNoErr) {
      output(injected, 0, nullptr);
      return;
    }
    if (!configure()) {
      output(kVideoEncoderFailed, 0, nullptr);
      return;
    }
    x264_picture_t in;
    x264_picture_init(&in);
    in.img.i_csp = X264_CSP_I420;
    in.img.i_plane = 3;
    for (int i = 0; i < 3; ++i) {
      // The encoder reads straight from the caller's buffer, which was queued by reference. Its
      // pixels must stay unchanged until the output for this picture has arrived.
      in.img.plane[i] = picture->planeBaseAddress(static_cast<size_t>(i));
      in.img.i_stride[i] = picture->planeBytesPerRow(static_cast<size_t>(i));
    }
    in.i_type = key ? X264_TYPE_IDR : X264_TYPE_AUTO;
    in.i_pts = pts.value;
    x264_picture_t out;
    x264_nal_t* nals = nullptr;
    int count = 0;
    const int size = x264_encoder_encode(encoder, &nals, &count, &in, &out);
    if (size <= 0 || count <= 0) {
      output(kVideoEncoderFailed, 0, nullptr);
      return;
    }
    // The library lays the payloads of one picture end to end, so a single copy of size bytes from
    // the first unit takes them all with their length fields.
    VideoBytes bytes(nals[0].p_payload, nals[0].p_payload + size);
    bool referenced = false;
    for (int i = 0; i < count; ++i) {
      if ((nals[i].i_type == NAL_SLICE || nals[i].i_type == NAL_SLICE_IDR) &&
          nals[i].i_ref_idc != NAL_PRIORITY_DISPOSABLE) {
        referenced = true;
      }
    }
    std::optional<VideoSampleAttachments> att;
    // A due fault shows as a status other than kVideoNoErr; the sample then goes out with no
    // attachments at all.
    if (g_dropAttachments.take() == kVideoNoErr) {
      VideoSampleAttachments a;
      a.notSync = !out.b_keyframe;
      // For a key picture both dependency values stay unset, which readers see as absent, not as
      // false.
      if (!out.b_keyframe) {
        a.dependsOnOthers = true;
        a.isDependedOnByOthers = referenced;
      }
      att = a;
    }
    output(kVideoNoErr, 0, VideoSampleBuffer::makeOwned(std::move(bytes), format, att, pts));
  }
};

VideoStatus VideoCompressionSession::create(int32_t width, int32_t height, uint32_t codec, Output output,
                                            std::shared_ptr<VideoCompressionSession>* out) {
  // Odd sizes are refused because the chroma planes have half the width and height.
  if (!out || width <= 0 || height <= 0 || width % 2 || height % 2 || codec != kVideoCodecH264 || !output) {
    return kVideoParamErr;
  }
  auto session = std::shared_ptr<VideoCompressionSession>(new VideoCompressionSession());
  session->state_ = std::make_shared<State>();
  session->state_->width = width;
  session->state_->height = height;
  session->state_->output = std::move(output);
  ++g_liveCompression;
  *out = std::move(session);
  return kVideoNoErr;
}

VideoCompressionSession::~VideoCompressionSession() {
  // Delivers the queued pictures before it returns, so whatever the output function uses must
  // outlive the session.
  invalidate();
  --g_liveCompression;
}

VideoStatus VideoCompressionSession::setProperties(const VideoCompressionProperties& p) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->invalid) return kVideoInvalidSession;
  // Both checks come before the first assignment, so a refused call changes nothing.
  if (p.maxKeyFrameInterval && *p.maxKeyFrameInterval <= 0) return kVideoParamErr;
  if (p.averageBitRate && *p.averageBitRate <= 0) return kVideoParamErr;
  VideoCompressionProperties& s = state_->props;
  // Merges: a value left unset keeps its earlier setting. The worker reads the result when it
  // reaches its next picture, so a change can also affect pictures that were queued before it.
  if (p.maxKeyFrameInterval) s.maxKeyFrameInterval = p.maxKeyFrameInterval;
  if (p.allowFrameReordering) s.allowFrameReordering = p.allowFrameReordering;
  if (p.profileHighAutoLevel) s.profileHighAutoLevel = p.profileHighAutoLevel;
  if (p.expectedFrameRate) s.expectedFrameRate = p.expectedFrameRate;
  if (p.averageBitRate) s.averageBitRate = p.averageBitRate;
  if (p.dataRateLimitBytes) s.dataRateLimitBytes = p.dataRateLimitBytes;
  if (p.dataRateLimitSeconds) s.dataRateLimitSeconds = p.dataRateLimitSeconds;
  state_->changed = true;
  return kVideoNoErr;
}

VideoCompressionProperties VideoCompressionSession::properties() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->props;
}

VideoStatus VideoCompressionSession::prepareToEncodeFrames() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Reports only whether the session is usable; the encoder is opened by the first picture's job,
  // and a failure to open it arrives as kVideoEncoderFailed in the output.
  return state_->invalid ? kVideoInvalidSession : kVideoNoErr;
}

VideoStatus VideoCompressionSession::encodeFrame(std::shared_ptr<VideoPixelBuffer> picture, VideoTime presentation,
                                                 VideoTime, const VideoCompressionProperties* frameProperties) {
  // Checked ahead of the injected fault, so a call with a wrong picture does not use one up.
  if (!picture || picture->width() != state_->width || picture->height() != state_->height) return kVideoParamErr;
  const VideoStatus injected = g_encodeCall.take();
  if (injected != kVideoNoErr) return injected;
  {
    // This scope ends before setProperties(), which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->invalid) return kVideoInvalidSession;
  }
  if (frameProperties) {
    // The values given with a frame are merged into the session's and stay in force for later
    // frames. Only the key-frame request belongs to this picture; it travels with the job.
    VideoCompressionProperties rates = *frameProperties;
    rates.forceKeyFrame = false;
    const VideoStatus s = setProperties(rates);
    if (s != kVideoNoErr) return s;
  }
  const bool key = frameProperties && frameProperties->forceKeyFrame;
  State* st = state_.get();
  const bool queued = st->thread.post([st, picture, presentation, key] { st->encode(picture, presentation, key); });
  // The post can still be refused if the session was invalidated after the check above.
  return queued ? kVideoNoErr : kVideoInvalidSession;
}

VideoStatus VideoCompressionSession::completeFrames() {
  state_->thread.drain();
  return kVideoNoErr;
}

void VideoCompressionSession::invalidate() {
  {
    // The lock is released before the stop: remaining jobs take the same mutex in configure(), and
    // joining while holding it would deadlock.
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->invalid = true;
  }
  state_->thread.stop();
}

int32_t VideoCompressionSession::liveCount() { return g_liveCompression.load(); }

// ---- Decompression ----

struct VideoDecompressionSession::State {
  std::shared_ptr<VideoFormatDescription> format;
  uint32_t pixelFormat = kPixelFormat420Planar;
  Output output;
  std::atomic<bool> invalid{false};
  // Touched only on the output thread.
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  VideoBytes annexB;
  OutputThread thread;

  ~State() {
    thread.stop();
    // These calls accept null pointers, so a state whose open() failed halfway is released here as
    // well.
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  static void appendUnit(VideoBytes* to, const uint8_t* unit, size_t length) {
    static const uint8_t kStart[4] = {0, 0, 0, 1};
    to->insert(to->end(), kStart, kStart + 4);
    to->insert(to->end(), unit, unit + length);
  }

  bool open() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) return false;
    context = avcodec_alloc_context3(codec);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!context || !frame || !packet) return false;
    // Low delay and a single thread make the decoder hand back a picture without first collecting
    // later samples, which decode() needs to pair one output with each sample.
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->thread_count = 1;
    // The largest picture a phone's decoder takes.
    context->max_pixels = 4096 * 2304;
    return avcodec_open2(context, codec, nullptr) >= 0;
  }

  bool send(const VideoBytes& bytes) {
    // The library may read past the end of its input, so zeroed padding must follow the data. The
    // buffer is reused, and resize() zeroes only added bytes; the memset clears what a longer
    // earlier sample left there.
    annexB.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(annexB.data(), bytes.data(), bytes.size());
    std::memset(annexB.data() + bytes.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet->data = annexB.data();
    packet->size = static_cast<int>(bytes.size());
    const int r = avcodec_send_packet(context, packet);
    // The packet only borrows annexB, whose storage may move at the next resize, so the pointer is
    // dropped right after the call.
    packet->data = nullptr;
    packet->size = 0;
    return r >= 0;
  }

  void decode(const VideoBytes& sample) {
    const VideoStatus injected = g_decodeOutput.take();
    if (injected != kVideoNoErr) {
      output(injected, 0, nullptr);
      return;
    }
    // The parameter sets go in front of every sample: the library keeps
    // them once it has seen them, and a re-sent set changes nothing.
    VideoBytes units;
    for (size_t i = 0; i < format->parameterSetCount(); ++i) {
      const VideoBytes& set = format->parameterSet(i);
      appendUnit(&units, set.data(), set.size());
    }
    // Marks where the parameter sets end. If nothing is appended after it, the sample held no
    // usable unit and is reported as bad data without reaching the decoder.
    const size_t headerEnd = units.size();
    const size_t field = static_cast<size_t>(format->nalLengthSize());
    size_t at = 0;
    // Turns length fields into start codes. With a 4-byte field, 00 00 00 05 gives length 5, and
    // at moves from 0 to 4 and then to 9, the next field. A zero length or one beyond the
    // remaining bytes ends the walk; units found before it are still decoded.
    while (at + field <= sample.size()) {
      size_t length = 0;
      for (size_t i = 0; i < field; ++i) length = length << 8 | sample[at + i];
      at += field;
      if (length == 0 || length > sample.size() - at) break;
      appendUnit(&units, sample.data() + at, length);
      at += length;
    }
    if (units.size() == headerEnd || !send(units) || avcodec_receive_frame(context, frame) < 0) {
      output(kVideoBadDataErr, 0, nullptr);
      return;
    }
    // Both formats have the same three-plane layout and differ in sample range, so one copy loop
    // serves both.
    const bool planar = frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
    if (!planar || frame->width <= 0 || frame->height <= 0) {
      av_frame_unref(frame);
      output(kVideoBadDataErr, 0, nullptr);
      return;
    }
    // The size comes from the decoded picture, so it can change within a session. The luma stride
    // is the width raised to a multiple of 16: 180 gives (180 + 15) / 16 * 16 = 192.
    auto picture = std::make_shared<VideoPixelBuffer>(frame->width, frame->height, pixelFormat,
                                                      (frame->width + 15) / 16 * 16);
    for (size_t p = 0; p < 3; ++p) {
      const int rows = p == 0 ? frame->height : frame->height / 2;
      const int bytes = p == 0 ? frame->width : frame->width / 2;
      // Copies row by row because the decoder's line size and the buffer's stride can differ; only
      // the visible bytes of a row are taken.
      for (int r = 0; r < rows; ++r) {
        std::memcpy(picture->planeBaseAddress(p) + static_cast<size_t>(r) * picture->planeBytesPerRow(p),
                    frame->data[p] + static_cast<ptrdiff_t>(r) * frame->linesize[p], static_cast<size_t>(bytes));
      }
    }
    av_frame_unref(frame);
    output(kVideoNoErr, 0, std::move(picture));
  }
};

VideoStatus VideoDecompressionSession::create(std::shared_ptr<VideoFormatDescription> format,
                                              uint32_t destinationPixelFormat, Output output,
                                              std::shared_ptr<VideoDecompressionSession>* out) {
  if (!out || !format || !output || destinationPixelFormat != kPixelFormat420Planar) return kVideoParamErr;
  // This silences the library's log for the whole process, not just for this session.
  av_log_set_level(AV_LOG_QUIET);
  auto state = std::make_shared<State>();
  state->format = std::move(format);
  state->pixelFormat = destinationPixelFormat;
  state->output = std::move(output);
  if (!state->open()) return kVideoAllocationFailed;
  // Made only after the decoder opened: the session's destructor uses state_ and lowers the live
  // count, so a session must have both.
  auto session = std::shared_ptr<VideoDecompressionSession>(new VideoDecompressionSession());
  session->state_ = std::move(state);
  ++g_liveDecompression;
  ++g_madeDecompression;
  *out = std::move(session);
  return kVideoNoErr;
}

VideoDecompressionSession::~VideoDecompressionSession() {
  invalidate();
  --g_liveDecompression;
}

VideoStatus VideoDecompressionSession::decodeFrame(const VideoSampleBuffer& sample, bool asynchronous) {
  if (state_->invalid) return kVideoInvalidSession;
  if (!sample.data() || sample.length() == 0) return kVideoParamErr;
  const VideoStatus injected = g_decodeCall.take();
  if (injected != kVideoNoErr) return injected;
  State* st = state_.get();
  // The bytes are copied because the sample may only refer to the caller's memory. The sample's
  // own format description is not consulted; the one given at creation supplies the field size and
  // parameter sets.
  VideoBytes copy(sample.data(), sample.data() + sample.length());
  if (!st->thread.post([st, copy = std::move(copy)] { st->decode(copy); })) return kVideoInvalidSession;
  // Waits for the whole queue, this sample included. Called from the output function it does not
  // wait, and the result follows later.
  if (!asynchronous) st->thread.drain();
  return kVideoNoErr;
}

VideoStatus VideoDecompressionSession::finishDelayedFrames() {
  state_->thread.drain();
  return kVideoNoErr;
}

VideoStatus VideoDecompressionSession::waitForAsynchronousFrames() {
  state_->thread.drain();
  return kVideoNoErr;
}

void VideoDecompressionSession::invalidate() {
  // Set before the stop so that new calls fail at once, while the queued samples are still decoded
  // and delivered.
  state_->invalid = true;
  state_->thread.stop();
}

int32_t VideoDecompressionSession::liveCount() { return g_liveDecompression.load(); }
int64_t VideoDecompressionSession::madeCount() { return g_madeDecompression.load(); }

// ---- Faults ----

void VideoCodecFaults::failEncodeCalls(int32_t count, VideoStatus status) { g_encodeCall.set(count, status); }
void VideoCodecFaults::failDecodeCalls(int32_t count, VideoStatus status) { g_decodeCall.set(count, status); }
void VideoCodecFaults::failEncodeOutputs(int32_t count, VideoStatus status) { g_encodeOutput.set(count, status); }
void VideoCodecFaults::failDecodeOutputs(int32_t count, VideoStatus status) { g_decodeOutput.set(count, status); }
// The status is never delivered; it only has to differ from kVideoNoErr, or the counter would run
// down without dropping anything.
void VideoCodecFaults::dropAttachments(int32_t count) { g_dropAttachments.set(count, kVideoBadDataErr); }

void VideoCodecFaults::holdOutputs(bool hold) {
  std::lock_guard<std::mutex> lock(g_holdMutex);
  g_hold = hold;
  g_holdChanged.notify_all();
}

void VideoCodecFaults::reset() {
  // The counters are cleared before the hold is lifted, so the jobs it releases do not meet
  // leftover faults.
  for (Fault* f : {&g_encodeCall, &g_decodeCall, &g_encodeOutput, &g_decodeOutput, &g_dropAttachments}) f->set(0, 0);
  holdOutputs(false);
}

}  // namespace plat
