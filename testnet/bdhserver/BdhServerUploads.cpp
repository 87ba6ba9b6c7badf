// The big-data server's transfer frames: request heads read and checked,
// upload segments gathered per session and files stored once whole, and
// every answer built, faults applied, and sent.
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

#include "imkit/imcore/src/SsoListCipher.h"
#include "open_bdh.pb.h"
#include "platform/Crypto.h"
#include "testnet/bdhserver/BdhServerImpl.h"

namespace testnet {

namespace {

namespace bdhserver_uploads {

namespace pb = corvane::im;

constexpr size_t kDigestSize = 16;
constexpr uint32_t kUploadFinished = 1;
// Fewer bytes than a cipher text can have: deciphering it fails for sure.
constexpr size_t kGarbledAbstractSize = 12;

struct UploadCommand {
  const char* const* command;
  BdhFileKind kind;
};

constexpr UploadCommand kUploadCommands[] = {
    {&kBdhCmdPicUp, BdhFileKind::Picture},
    {&kBdhCmdFileUp, BdhFileKind::File},
    {&kBdhCmdVideoUp, BdhFileKind::Video},
    {&kBdhCmdPttUp, BdhFileKind::Voice},
};

const UploadCommand* uploadCommandOf(const std::string& command) {
  for (const UploadCommand& c : kUploadCommands) {
    if (command == *c.command) return &c;
  }
  return nullptr;
}

struct Refusal {
  int32_t code = 0;
  std::string text;
  bool noRetry = false;
};

// What the request message and its abstract say about one segment.
struct Segment {
  std::string sig;
  std::string cipheredAbstract;
  bool hasOffset = false;
  uint64_t offset = 0;
  bool hasLength = false;
  uint64_t length = 0;
  std::string tinyid;
  std::string fileMd5;
  uint64_t fileSize = 0;
  uint64_t sessionId = 0;
  std::string dataMd5;
  uint64_t thumbSize = 0;  // videos
  uint64_t videoSize = 0;
};

// The clear fields of an upload answer and its enciphered abstract.
struct Answer {
  int32_t result = 0;
  std::string error;
  bool noRetry = false;
  bool finished = false;
  std::optional<uint64_t> receivedSize;
  std::string cipheredAbstract;
};

Answer refused(const Refusal& refusal) {
  Answer a;
  a.result = refusal.code;
  a.error = refusal.text;
  a.noRetry = refusal.noRetry;
  return a;
}

bool commHeadComplete(const pb::CommHead& h) {
  return h.has_app_id() && h.has_tinyid() && h.has_command() && h.has_seq() &&
         h.has_retry_count() && h.has_client_version() && h.has_client_code() &&
         h.client_version() == kBdhClientVersion;
}

template <class Request>
void readRequest(const Request& request, Segment* s) {
  s->sig = request.transfer_sig();
  s->cipheredAbstract = request.encrypted_abstract();
  s->hasOffset = request.has_data_offset();
  s->offset = request.data_offset();
  s->hasLength = request.has_data_length();
  s->length = request.data_length();
}

template <class Abstract>
bool readAbstract(const std::string& plain, Segment* s, Abstract* abstract) {
  if (!abstract->ParseFromString(plain)) return false;
  s->tinyid = abstract->tinyid();
  s->fileMd5 = abstract->file_md5();
  s->fileSize = abstract->file_size();
  s->sessionId = abstract->session_id();
  s->dataMd5 = abstract->data_md5();
  return true;
}

bool readAbstractOf(BdhFileKind kind, const std::string& plain, Segment* s) {
  switch (kind) {
    case BdhFileKind::Picture: {
      pb::UploadPicReqAbstract a;
      return readAbstract(plain, s, &a);
    }
    case BdhFileKind::File: {
      pb::UploadFileReqAbstract a;
      return readAbstract(plain, s, &a);
    }
    case BdhFileKind::Video: {
      pb::UploadVideoReqAbstract a;
      if (!readAbstract(plain, s, &a)) return false;
      s->thumbSize = a.video_cfg().thumb_size();
      s->videoSize = a.video_cfg().video_size();
      return true;
    }
    case BdhFileKind::Voice:
    case BdhFileKind::Snapshot: {
      pb::UploadPttReqAbstract a;
      return readAbstract(plain, s, &a);
    }
  }
  return false;
}

// The request message of an upload command; false when the head lacks it.
bool readRequestOf(BdhFileKind kind, const pb::BdhReqHead& head, Segment* s) {
  switch (kind) {
    case BdhFileKind::Picture:
      if (!head.has_upload_pic_req()) return false;
      readRequest(head.upload_pic_req(), s);
      return true;
    case BdhFileKind::File:
      if (!head.has_upload_file_req()) return false;
      readRequest(head.upload_file_req(), s);
      return true;
    case BdhFileKind::Video:
      if (!head.has_upload_video_req()) return false;
      readRequest(head.upload_video_req(), s);
      return true;
    case BdhFileKind::Voice:
    case BdhFileKind::Snapshot:
      if (!head.has_upload_ptt_req()) return false;
      readRequest(head.upload_ptt_req(), s);
      return true;
  }
  return false;
}

template <class Reply>
void fillAnswer(const Answer& a, Reply* reply) {
  reply->set_result(a.result);
  if (!a.error.empty()) reply->set_error_msg(a.error);
  if (a.finished) reply->set_upload_state(kUploadFinished);
  if (a.receivedSize) reply->set_received_size(*a.receivedSize);
  if (!a.cipheredAbstract.empty()) reply->set_encrypted_abstract(a.cipheredAbstract);
  if (a.noRetry) reply->set_no_retry(true);
}

void fillAnswerOf(BdhFileKind kind, const Answer& a, pb::BdhRspHead* reply) {
  switch (kind) {
    case BdhFileKind::Picture:
      fillAnswer(a, reply->mutable_upload_pic_rsp());
      return;
    case BdhFileKind::File:
      fillAnswer(a, reply->mutable_upload_file_rsp());
      return;
    case BdhFileKind::Video:
      fillAnswer(a, reply->mutable_upload_video_rsp());
      return;
    case BdhFileKind::Voice:
    case BdhFileKind::Snapshot:
      fillAnswer(a, reply->mutable_upload_ptt_rsp());
      return;
  }
}

void noteAnswer(const Answer& a, BdhRequestRecord* record) {
  record->result = a.result;
  record->error = a.error;
  record->noRetry = a.noRetry;
  record->finished = a.finished;
  record->receivedSize = a.receivedSize.value_or(0);
}

std::string md5Of(std::string_view bytes) {
  const auto digest = plat::Crypto::md5(bytes);
  return std::string(digest.begin(), digest.end());
}

// A JPEG's width and height from its header; nothing for other bytes.
std::optional<std::pair<uint32_t, uint32_t>> jpegSize(const std::string& bytes) {
  tjhandle decoder = tjInitDecompress();
  if (!decoder) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  const int rc = tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<unsigned long>(bytes.size()), &width, &height,
                                     &subsampling, &colorspace);
  tjDestroy(decoder);
  if (rc != 0 || width <= 0 || height <= 0) return std::nullopt;
  return std::make_pair(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

void garbleAbstract(pb::BdhRspHead* reply) {
  const std::string garbage(kGarbledAbstractSize, '\x5a');
  if (reply->has_upload_pic_rsp()) reply->mutable_upload_pic_rsp()->set_encrypted_abstract(garbage);
  if (reply->has_upload_file_rsp()) reply->mutable_upload_file_rsp()->set_encrypted_abstract(garbage);
  if (reply->has_upload_video_rsp()) reply->mutable_upload_video_rsp()->set_encrypted_abstract(garbage);
  if (reply->has_upload_ptt_rsp()) reply->mutable_upload_ptt_rsp()->set_encrypted_abstract(garbage);
}

// Checks one upload segment, takes its bytes into its session, and
// finishes the session once every byte is held.
Answer answerUpload(BdhServer::Impl& d, BdhFileKind kind, const pb::BdhReqHead& head,
                    const std::string& body, BdhRequestRecord* record) {
  const pb::CommHead& common = head.comm_head();
  Segment s;
  if (!commHeadComplete(common)) {
    return refused({kBdhRefusedHead, "comm head incomplete", true});
  }
  if (!readRequestOf(kind, head, &s)) {
    return refused({kBdhRefusedHead, "no upload request in the head", true});
  }
  if (s.sig != d.transferSig) return refused({kBdhRefusedSignature, "wrong transfer signature", true});
  std::string plain;
  if (!imcore::SsoListCipher::Instance().Decrypt(s.cipheredAbstract.data(),
                                                 s.cipheredAbstract.size(),
                                                 reinterpret_cast<const uint8_t*>(d.sessionKey.data()),
                                                 &plain)) {
    return refused({kBdhRefusedAbstract, "abstract does not decipher", true});
  }
  if (!readAbstractOf(kind, plain, &s)) {
    return refused({kBdhRefusedAbstract, "abstract does not parse", true});
  }
  record->offset = s.offset;
  record->length = s.length;
  record->sessionId = s.sessionId;
  record->fileSize = s.fileSize;
  if (s.tinyid != common.tinyid() || s.fileMd5.size() != kDigestSize ||
      s.dataMd5.size() != kDigestSize) {
    return refused({kBdhRefusedAbstract, "abstract does not fit the request", true});
  }
  // A body cut short in transit, or bytes changed on the way, may come
  // right when sent again.
  if (!s.hasOffset || !s.hasLength || s.length != body.size()) {
    return refused({kBdhRefusedBody, "data_length is not the body's length", false});
  }
  if (md5Of(body) != s.dataMd5) {
    return refused({kBdhRefusedDataMd5, "data_md5 is not the body's digest", false});
  }
  if (s.fileSize > d.options.maxFileSize) {
    return refused({kBdhRefusedTooLarge, "file larger than the server takes", true});
  }
  if (s.offset > s.fileSize || s.length > s.fileSize - s.offset) {
    return refused({kBdhRefusedRange, "segment runs past the file", true});
  }
  if (kind == BdhFileKind::Video && s.thumbSize != 0 && s.thumbSize + s.videoSize != s.fileSize) {
    return refused({kBdhRefusedVideoSizes, "snapshot and video sizes are not the file's", true});
  }
  if (const auto fault = d.takeFault(BdhFaultKind::RefuseSegment, common.command(), s.offset)) {
    return refused({kBdhRefusedByFault, "segment refused (fault)", fault->noRetry});
  }

  const std::pair<std::string, uint64_t> key{s.tinyid, s.sessionId};
  if (auto done = d.finished.find(key); done != d.finished.end()) {
    if (done->second.fileMd5 != s.fileMd5) {
      return refused({kBdhRefusedSession, "session names another file", true});
    }
    Answer answer;
    answer.finished = true;
    answer.receivedSize = s.fileSize;
    answer.cipheredAbstract = d.encipher(done->second.abstract);
    return answer;
  }
  auto it = d.uploads.find(key);
  if (it == d.uploads.end()) {
    if (d.uploads.size() >= d.options.maxUploads) {
      return refused({kBdhRefusedFull, "too many uploads open", true});
    }
    uint64_t storedNow = 0;
    {
      std::lock_guard<std::mutex> lock(d.mutex);
      storedNow = d.storedBytes;
    }
    if (storedNow + d.uploadingBytes + s.fileSize > d.options.maxStoredBytes) {
      return refused({kBdhRefusedFull, "store full", true});
    }
    BdhUpload upload;
    upload.kind = kind;
    upload.tinyid = s.tinyid;
    upload.sessionId = s.sessionId;
    upload.fileMd5 = s.fileMd5;
    upload.fileSize = s.fileSize;
    upload.thumbSize = s.thumbSize;
    upload.videoSize = s.videoSize;
    // Room for the whole file, filled as segments come: memory is touched
    // once, by the bytes themselves.
    upload.bytes.reserve(s.fileSize);
    d.uploadingBytes += s.fileSize;
    it = d.uploads.emplace(key, std::move(upload)).first;
  } else if (it->second.kind != kind || it->second.fileSize != s.fileSize ||
             it->second.fileMd5 != s.fileMd5) {
    return refused({kBdhRefusedSession, "session names another file", true});
  }
  BdhUpload& upload = it->second;
  upload.take(s.offset, body);
  const uint64_t held = upload.gapFree();

  Answer answer;
  if (const auto fewer = d.takeFault(BdhFaultKind::ReportFewerBytes, common.command())) {
    answer.receivedSize = held > fewer->bytes ? held - fewer->bytes : 0;
    d.log("reporting " + std::to_string(*answer.receivedSize) + " of " + std::to_string(held) +
        " bytes held (fault)");
    return answer;
  }
  answer.receivedSize = held;
  if (held < upload.fileSize) return answer;
  if (upload.fileDigest() != upload.fileMd5) {
    d.dropUpload(key);
    return refused({kBdhRefusedFileMd5, "file_md5 is not the file's digest", true});
  }
  BdhFinishedUpload done;
  done.fileMd5 = upload.fileMd5;
  done.abstract = d.finishUpload(upload);
  answer.finished = true;
  answer.cipheredAbstract = d.encipher(done.abstract);
  d.rememberFinished(key, std::move(done));
  d.dropUpload(key);
  return answer;
}

}  // namespace bdhserver_uploads

}  // namespace

namespace bu = bdhserver_uploads;

// --- upload sessions --------------------------------------------------------

void BdhUpload::hold(uint64_t offset, uint64_t length) {
  if (length == 0) return;
  uint64_t start = offset;
  uint64_t end = offset + length;
  auto it = held.upper_bound(start);
  if (it != held.begin()) {
    auto before = std::prev(it);
    if (before->second >= start) it = before;
  }
  while (it != held.end() && it->first <= end) {
    start = std::min(start, it->first);
    end = std::max(end, it->second);
    it = held.erase(it);
  }
  held[start] = end;
}

uint64_t BdhUpload::gapFree() const {
  if (held.empty() || held.begin()->first != 0) return 0;
  return held.begin()->second;
}

void BdhUpload::take(uint64_t offset, std::string_view segment) {
  // A resend that changes bytes already digested makes the digest start
  // over; the same bytes again (the usual resend) change nothing.
  if (offset < digested) {
    const size_t overlap = static_cast<size_t>(std::min<uint64_t>(segment.size(), digested - offset));
    if (std::memcmp(bytes.data() + offset, segment.data(), overlap) != 0) {
      digest.restart();
      digested = 0;
    }
  }
  const uint64_t end = offset + segment.size();
  // Bytes not yet come (before an early segment) stay zero until theirs do.
  if (bytes.size() < end) bytes.resize(end);
  bytes.replace(offset, segment.size(), segment);
  hold(offset, segment.size());
  const uint64_t prefix = gapFree();
  if (prefix > digested) {
    digest.update(plat::ByteView(bytes.data() + digested, prefix - digested));
    digested = prefix;
  }
}

std::string BdhUpload::fileDigest() {
  if (digested < fileSize) {
    digest.update(plat::ByteView(bytes.data() + digested, fileSize - digested));
    digested = fileSize;
  }
  const auto out = digest.finish();
  return std::string(out.begin(), out.end());
}

// --- frames -----------------------------------------------------------------

void BdhServer::Impl::readFrames(BdhConnection* conn, std::string_view bytes) {
  std::vector<BdhFrameCutter::Frame> frames;
  const bool ok = conn->frames.append(bytes, &frames);
  // One write for the answers of all frames of this read: fewer writes,
  // and fewer wake-ups of a client that sends its next segments on them.
  conn->batching = true;
  for (BdhFrameCutter::Frame& frame : frames) {
    if (conn->closing) return;
    if (conn->paused) {
      conn->waiting.push_back(std::move(frame));
    } else {
      processFrame(conn, frame);
    }
  }
  flushAnswers(conn);
  if (!ok && !conn->closing) badFrame(conn, BdhFrameCutter::describe(conn->frames.error()));
}

bool BdhServer::Impl::answerFrame(const BdhFrameCutter::Frame& frame, uint64_t connectionId,
                                  BdhRequestRecord* record, corvane::im::BdhRspHead* reply,
                                  std::string* why) {
  corvane::im::BdhReqHead head;
  if (!head.ParseFromString(frame.head)) {
    *why = "request head does not parse";
    return false;
  }
  if (!head.has_comm_head()) {
    *why = "request head has no comm_head";
    return false;
  }
  const corvane::im::CommHead& common = head.comm_head();
  record->connectionId = connectionId;
  record->command = common.command();
  record->seq = common.seq();
  record->retryCount = common.retry_count();
  record->tinyid = common.tinyid();
  record->appId = common.app_id();
  reply->mutable_comm_head()->set_command(common.command());
  reply->mutable_comm_head()->set_seq(common.seq());
  answerRequest(head, frame.body, record, reply);
  return true;
}

void BdhServer::Impl::processFrame(BdhConnection* conn, const BdhFrameCutter::Frame& frame) {
  BdhRequestRecord record;
  corvane::im::BdhRspHead reply;
  std::string why;
  if (!answerFrame(frame, conn->id, &record, &reply, &why)) {
    badFrame(conn, why);
    return;
  }
  const bool dataFrame = bu::uploadCommandOf(record.command) != nullptr;
  const std::string command = record.command;
  keepRecord(std::move(record));
  if (dataFrame && closeFaultFires(command)) {
    log("closing connection " + std::to_string(conn->id) + " at a " + command + " frame (fault)");
    close(conn);
    return;
  }
  sendAnswer(conn, command, reply);
}

void BdhServer::Impl::sendAnswer(BdhConnection* conn, const std::string& command,
                                 corvane::im::BdhRspHead& reply) {
  if (takeFault(BdhFaultKind::DropAnswer, command)) {
    log("dropping the answer to " + command + " (fault)");
  } else {
    if (takeFault(BdhFaultKind::NoCommHead, command)) reply.clear_comm_head();
    if (takeFault(BdhFaultKind::UndecipherableAbstract, command)) bu::garbleAbstract(&reply);
    std::string bytes = BdhFrameCutter::frame(reply.SerializeAsString(), "");
    if (takeFault(BdhFaultKind::BadFirstByte, command)) bytes.front() = '[';
    if (takeFault(BdhFaultKind::BadLastByte, command)) bytes.back() = ']';
    if (const auto delay = takeFault(BdhFaultKind::DelayAnswer, command)) {
      writeLater(conn, std::move(bytes), delay->delay);
    } else {
      write(conn, std::move(bytes));
    }
  }
  if (!conn->closing && takeFault(BdhFaultKind::PauseReading, command)) {
    log("pausing reads on connection " + std::to_string(conn->id) + " (fault)");
    conn->paused = true;
    uv_read_stop(reinterpret_cast<uv_stream_t*>(&conn->handle));
  }
}

// --- answers ----------------------------------------------------------------

std::string BdhServer::Impl::encipher(const std::string& plain) const {
  return imcore::SsoListCipher::Instance().Encrypt(
      plain.data(), plain.size(), reinterpret_cast<const uint8_t*>(sessionKey.data()));
}

std::string BdhServer::Impl::storedAddress(const std::string& uuid, uint32_t variant) const {
  std::string address = "http://" + options.bindAddress + ":" + std::to_string(httpPort) +
                        kBdhStoredPath + uuid;
  if (variant != 0) address += "/" + std::to_string(variant);
  return address;
}

std::string BdhServer::Impl::storeFile(BdhFileKind kind, const BdhUpload& upload, std::string bytes,
                                       uint32_t* width, uint32_t* height) {
  BdhStoredFile file;
  file.uuid = plat::Crypto::uuidString();
  file.kind = kind;
  file.tinyid = upload.tinyid;
  file.sessionId = upload.sessionId;
  file.bytes = std::move(bytes);
  if (kind == BdhFileKind::Picture || kind == BdhFileKind::Snapshot) {
    if (const auto size = bu::jpegSize(file.bytes)) {
      file.width = size->first;
      file.height = size->second;
    }
  }
  if (width) *width = file.width;
  if (height) *height = file.height;
  const std::string uuid = file.uuid;
  std::lock_guard<std::mutex> lock(mutex);
  storedBytes += file.bytes.size();
  stored[uuid] = std::move(file);
  return uuid;
}

void BdhServer::Impl::dropUpload(const std::pair<std::string, uint64_t>& key) {
  auto it = uploads.find(key);
  if (it == uploads.end()) return;
  uploadingBytes -= it->second.fileSize;
  uploads.erase(it);
}

void BdhServer::Impl::rememberFinished(const std::pair<std::string, uint64_t>& key,
                                       BdhFinishedUpload done) {
  if (finished.emplace(key, std::move(done)).second) finishedOrder.push_back(key);
  // Answers kept for late resends are bounded like the open sessions.
  while (finishedOrder.size() > options.maxUploads) {
    finished.erase(finishedOrder.front());
    finishedOrder.pop_front();
  }
}

std::string BdhServer::Impl::finishUpload(BdhUpload& upload) {
  const uint64_t size = upload.fileSize;
  switch (upload.kind) {
    case BdhFileKind::Picture: {
      uint32_t width = 0, height = 0;
      const std::string uuid =
          storeFile(BdhFileKind::Picture, upload, std::move(upload.bytes), &width, &height);
      corvane::im::PicUploadRspAbstract abstract;
      abstract.set_uuid(uuid);
      for (uint32_t variant : kBdhPictureVariants) {
        auto* info = abstract.add_url_infos();
        info->set_type(variant);
        info->set_url(storedAddress(uuid, variant));
        info->set_size(size);
        info->set_width(width);
        info->set_height(height);
      }
      return abstract.SerializeAsString();
    }
    case BdhFileKind::File: {
      const std::string uuid =
          storeFile(BdhFileKind::File, upload, std::move(upload.bytes), nullptr, nullptr);
      corvane::im::FileUploadRspAbstract abstract;
      abstract.set_uuid(uuid);
      abstract.set_url(storedAddress(uuid, 0));
      abstract.set_file_size(size);
      return abstract.SerializeAsString();
    }
    case BdhFileKind::Video: {
      corvane::im::VideoUploadRspAbstract abstract;
      const uint64_t thumb = upload.thumbSize;
      if (thumb != 0) {
        abstract.set_thumb_uuid(storeFile(BdhFileKind::Snapshot, upload,
                                          upload.bytes.substr(0, thumb), nullptr, nullptr));
        abstract.set_thumb_size(thumb);
      }
      std::string video = std::move(upload.bytes);
      video.erase(0, thumb);
      abstract.set_uuid(storeFile(BdhFileKind::Video, upload, std::move(video), nullptr, nullptr));
      abstract.set_file_size(size - thumb);
      return abstract.SerializeAsString();
    }
    case BdhFileKind::Voice:
    case BdhFileKind::Snapshot: {
      corvane::im::PttUploadRspAbstract abstract;
      abstract.set_uuid(
          storeFile(BdhFileKind::Voice, upload, std::move(upload.bytes), nullptr, nullptr));
      abstract.set_file_size(size);
      return abstract.SerializeAsString();
    }
  }
  return {};
}

void BdhServer::Impl::answerRequest(const corvane::im::BdhReqHead& head, const std::string& body,
                                    BdhRequestRecord* record, corvane::im::BdhRspHead* reply) {
  const corvane::im::CommHead& common = head.comm_head();
  const std::string& command = common.command();
  if (const bu::UploadCommand* upload = bu::uploadCommandOf(command)) {
    const bu::Answer answer = bu::answerUpload(*this, upload->kind, head, body, record);
    bu::noteAnswer(answer, record);
    bu::fillAnswerOf(upload->kind, answer, reply);
    if (answer.result != 0) log(command + " refused: " + answer.error);
    return;
  }
  if (command == kBdhCmdEcho || command == kBdhCmdDetect || command == kBdhCmdLogUp) {
    bu::Answer answer;
    if (!bu::commHeadComplete(common) || !head.has_upload_pic_req()) {
      answer = bu::refused({kBdhRefusedHead, "comm head incomplete or no request", true});
    } else if (head.upload_pic_req().transfer_sig() != transferSig) {
      answer = bu::refused({kBdhRefusedSignature, "wrong transfer signature", true});
    } else if (command == kBdhCmdLogUp) {
      // The report travels with its terminating zero byte.
      std::string text = body;
      if (!text.empty() && text.back() == '\0') text.pop_back();
      keepLogText(std::move(text));
    }
    bu::noteAnswer(answer, record);
    bu::fillAnswer(answer, reply->mutable_upload_pic_rsp());
    if (answer.result != 0) log(command + " refused: " + answer.error);
    return;
  }
  const bu::Answer answer =
      bu::refused({kBdhRefusedCommand, "command not served: " + command, true});
  bu::noteAnswer(answer, record);
  log(answer.error);
  // A download has a reply message of its own; the pass-through reply is
  // read whatever the command.
  if (command == kBdhCmdPicDown) {
    auto* rsp = reply->mutable_download_pic_rsp();
    rsp->set_result(answer.result);
    rsp->set_error_msg(answer.error);
    rsp->set_no_retry(true);
  } else {
    auto* rsp = reply->mutable_pass_through_rsp();
    rsp->set_result(answer.result);
    rsp->set_error_msg(answer.error);
    rsp->set_no_retry(true);
  }
}

}  // namespace testnet
