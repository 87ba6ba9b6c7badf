/*
 * Turns a request's fields and an optional body into one encoded frame that stays inside the
 * request. Every prepareData chooses its body (none, the segment's bytes or the report text) and
 * goes through encodeFrame, which alone calls the codec. The kinds that send a body log a codec
 * failure and return kBdhErrEncode in its place; the base returns the codec's code unchanged. The
 * kind each constructor fixes is what RequestWorker later branches on.
 */
#include "imkit/bdh/layerRequest/BdhRequest.h"

#include <string>

#include "imkit/bdh/layerRequest/RequestEncoder.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "imkit/bdh/utils/TransReportStore.h"

namespace openbdh {

namespace {

constexpr const char* kDataUpSource = "projects/imcore/third_party/bdh/layerRequest/dataUpRequest";
constexpr const char* kLogRequestSource = "projects/imcore/third_party/bdh/layerRequest/logRequest";
constexpr const char* kPassThroughSource =
    "projects/imcore/third_party/bdh/layerRequest/passThroughRequest";

// The log lines of the two requests that carry a segment's bytes.
struct SegmentRequestTexts {
  const char* source;
  const char* noInfo;
  const char* noData;
  // Used as the format string itself, so it must keep exactly one %d for the codec's code; the two
  // texts above are printed through "%s".
  const char* encodeFailed;
};

constexpr SegmentRequestTexts kDataUpTexts = {
    kDataUpSource, "dataTransInfo is null for a dataup request.\n", "get segment data error.\n",
    "encode package error:%d\n"};
constexpr SegmentRequestTexts kPassThroughTexts = {
    kPassThroughSource, "dataTransInfo is null for a path through request.\n",
    "get path through segment data error.\n", "encode path through package error:%d\n"};

}  // namespace

// The arguments come by value and are moved from, so the request becomes the sole owner of the
// segment. Counters, ticks and conn_id keep their defaults until the worker sets them.
BdhRequest::BdhRequest(uint32_t requestKind, RequestWorker* requestOwner, BdhRequestArgs args)
    : seq(args.seq),
      tinyid_text(std::move(args.tinyid_text)),
      app_id(args.app_id),
      command(std::move(args.command)),
      business_id(args.business_id),
      info(std::move(args.info)),
      owner(requestOwner),
      trans_id(args.trans_id),
      kind(requestKind) {}

BdhRequest::~BdhRequest() = default;

// The pointer shown points into this request's own frame, so it holds only until the next encode
// or the request's destruction. Either output may be null, and on failure both are left untouched.
int32_t BdhRequest::encodeFrame(RequestEncoder& codec, const uint8_t* body, uint32_t bodyLength,
                                const uint8_t** outFrame, uint32_t* outLength) {
  const int32_t rc = codec.encode(*this, body, bodyLength, &frame);
  if (rc == 0) {
    // An empty frame is shown as null with length 0.
    if (outFrame != nullptr) *outFrame = frame.empty() ? nullptr : frame.data();
    if (outLength != nullptr) *outLength = static_cast<uint32_t>(frame.size());
  }
  return rc;
}

int32_t BdhRequest::prepareData(RequestEncoder& codec, const uint8_t** outFrame,
                                uint32_t* outLength) {
  return encodeFrame(codec, nullptr, 0, outFrame, outLength);
}

namespace {

// Data-up and pass-through: the segment's bytes are the body.
int32_t prepareSegmentRequest(BdhRequest& request, RequestEncoder& codec,
                              const SegmentRequestTexts& texts, const uint8_t** outFrame, uint32_t* outLength) {
  if (!request.info) {
    BDH_LOGE(texts.source, "prepareData", "%s", texts.noInfo);
    return kBdhErrNoSegment;
  }
  const uint8_t* data = nullptr;
  uint64_t length = 0;
  const int32_t rc = request.info->getData(&data, &length);
  if (rc < 0 || length == 0) {
    BDH_LOGE(texts.source, "prepareData", "%s", texts.noData);
    return rc;
  }
  const int32_t encoded =
      request.encodeFrame(codec, data, static_cast<uint32_t>(length), outFrame, outLength);
  // Any non-zero code counts as failure; the codec's own number survives only in the log.
  if (encoded != 0) {
    BDH_LOGE(texts.source, "prepareData", texts.encodeFailed, encoded);
    return kBdhErrEncode;
  }
  return 0;
}

}  // namespace

DetectRequest::DetectRequest(RequestWorker* requestOwner, BdhRequestArgs args)
    : BdhRequest(kReqKindDetect, requestOwner, std::move(args)) {}

HeartBeatRequest::HeartBeatRequest(RequestWorker* requestOwner, BdhRequestArgs args)
    : BdhRequest(kReqKindHeartBeat, requestOwner, std::move(args)) {}

DataUpRequest::DataUpRequest(RequestWorker* requestOwner, BdhRequestArgs args)
    : BdhRequest(kReqKindDataUp, requestOwner, std::move(args)) {}

int32_t DataUpRequest::prepareData(RequestEncoder& codec, const uint8_t** outFrame,
                                   uint32_t* outLength) {
  return prepareSegmentRequest(*this, codec, kDataUpTexts, outFrame, outLength);
}

// Keeps the base prepareData: the frame has no body, although the request does carry a segment in
// info.
DataDownRequest::DataDownRequest(RequestWorker* requestOwner, BdhRequestArgs args)
    : BdhRequest(kReqKindDataDown, requestOwner, std::move(args)) {}

LogRequest::LogRequest(RequestWorker* requestOwner, BdhRequestArgs args)
    : BdhRequest(kReqKindLog, requestOwner, std::move(args)) {}

int32_t LogRequest::prepareData(RequestEncoder& codec, const uint8_t** outFrame,
                                uint32_t* outLength) {
  // The report is read on each call, so a request encoded again carries the lines added since. The
  // local copy has to outlive encodeFrame, which reads its bytes.
  const std::string report = TransReportStore::instance().getReport(trans_id);
  // The body is the text with its terminating zero byte.
  const uint32_t length = static_cast<uint32_t>(report.size() + 1);
  BDH_LOGE(kLogRequestSource, __func__, "get logRequest:%p length:%u to send, data:%s\n",
           static_cast<const void*>(report.c_str()), length, report.c_str());
  const int32_t rc = encodeFrame(codec, reinterpret_cast<const uint8_t*>(report.c_str()), length,
                                 outFrame, outLength);
  if (rc != 0) {
    BDH_LOGE(kLogRequestSource, __func__, "encode log request package error:%d\n", rc);
    return kBdhErrEncode;
  }
  return 0;
}

PassThroughRequest::PassThroughRequest(RequestWorker* requestOwner, BdhRequestArgs args)
    : BdhRequest(kReqKindPassThrough, requestOwner, std::move(args)) {}

// Same body path as a data-up request; the kind, the log texts and the limit of two tries set it
// apart.
int32_t PassThroughRequest::prepareData(RequestEncoder& codec, const uint8_t** outFrame,
                                        uint32_t* outLength) {
  return prepareSegmentRequest(*this, codec, kPassThroughTexts, outFrame, outLength);
}

}  // namespace openbdh
