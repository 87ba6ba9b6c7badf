// A small transfer client for the big-data server's tests, made of the
// generated transfer messages and the kit's one TEA cipher; frames are
// written and read here by hand from the frame layout, not with the
// server's cutter, so that each side checks the other. Blocking loopback
// sockets whose every wait is bounded.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "open_bdh.pb.h"
#include "platform/Crypto.h"
#include "tests/testnet/imserver/SsoTestClient.h"

namespace bdhtest {

namespace pb = corvane::im;

inline constexpr const char* kTinyId = "144115198000000001";
inline constexpr uint32_t kAppId = 1400000001;
inline constexpr const char* kClientCode = "0123456789ABCDEF";
inline constexpr uint32_t kBlock = 4096;

inline std::string md5Of(const std::string& bytes) {
  const auto digest = plat::Crypto::md5(bytes);
  return std::string(digest.begin(), digest.end());
}

// "(", H and B big-endian, the head, the body, ")".
inline std::string frame(const std::string& head, const std::string& body) {
  return "(" + ssotest::be32(static_cast<uint32_t>(head.size())) +
         ssotest::be32(static_cast<uint32_t>(body.size())) + head + body + ")";
}

// The common head as the client fills it: fields 1 to 7.
inline void fillCommHead(pb::CommHead* h, const std::string& command, uint32_t seq,
                         uint32_t retry = 0) {
  h->set_app_id(kAppId);
  h->set_tinyid(kTinyId);
  h->set_command(command);
  h->set_seq(seq);
  h->set_retry_count(retry);
  h->set_client_version("1.9");
  h->set_client_code(kClientCode);
}

// One file being uploaded by one transaction.
struct Upload {
  std::string command;  // "IMBDH.PicUp", "IMBDH.FileUp", "IMBDH.VideoUp", "IMBDH.PttUp"
  std::string bytes;
  uint64_t sessionId = 7001;
  uint64_t thumbSize = 0;  // videos
  uint64_t videoSize = 0;
};

// What one segment's request says; the defaults are what a sound client
// sends, tests change one thing at a time.
struct SegmentRequest {
  uint64_t offset = 0;
  uint64_t length = 0;
  uint32_t seq = 1;
  uint32_t retry = 0;
  std::string sig;         // the server's unless changed
  std::string sessionKey;  // the server's unless changed
  std::optional<std::string> body;     // the segment's bytes unless set
  std::optional<std::string> dataMd5;  // the body's digest unless set
  std::optional<std::string> fileMd5;  // the file's digest unless set
  std::optional<uint64_t> dataLength;  // the segment's length unless set
  // Changes the head last, after every field is filled.
  std::function<void(pb::BdhReqHead*)> editHead;
};

template <class Abstract>
void fillUploadAbstract(Abstract* a, const Upload& up, const SegmentRequest& r,
                        const std::string& body) {
  a->set_tinyid(kTinyId);
  a->set_busi_id(1);
  a->set_file_md5(r.fileMd5.value_or(md5Of(up.bytes)));
  a->set_file_size(up.bytes.size());
  a->set_session_id(up.sessionId);
  a->set_data_md5(r.dataMd5.value_or(md5Of(body)));
}

template <class Request>
void fillUploadRequest(Request* q, const SegmentRequest& r, const std::string& abstract) {
  q->set_busi_id(1);
  q->set_transfer_sig(r.sig);
  q->set_encrypted_abstract(ssotest::seal(abstract, r.sessionKey));
  q->set_data_offset(r.offset);
  q->set_data_length(r.dataLength.value_or(r.length));
}

// The request head and body of one segment, as the client's codec builds
// them.
inline std::pair<std::string, std::string> segmentFrame(const Upload& up, const SegmentRequest& r) {
  const std::string body = r.body.value_or(up.bytes.substr(r.offset, r.length));
  pb::BdhReqHead head;
  fillCommHead(head.mutable_comm_head(), up.command, r.seq, r.retry);
  if (up.command == "IMBDH.PicUp") {
    pb::UploadPicReqAbstract a;
    fillUploadAbstract(&a, up, r, body);
    a.set_alt_tinyid(kTinyId);
    fillUploadRequest(head.mutable_upload_pic_req(), r, a.SerializeAsString());
    head.mutable_upload_pic_req()->set_pic_tag(1);
    head.mutable_upload_pic_req()->set_client_type(2);
  } else if (up.command == "IMBDH.FileUp") {
    pb::UploadFileReqAbstract a;
    fillUploadAbstract(&a, up, r, body);
    a.mutable_srv_cfg()->set_auth_key_version(1);
    fillUploadRequest(head.mutable_upload_file_req(), r, a.SerializeAsString());
    head.mutable_upload_file_req()->set_client_type(2);
  } else if (up.command == "IMBDH.VideoUp") {
    pb::UploadVideoReqAbstract a;
    fillUploadAbstract(&a, up, r, body);
    a.mutable_video_cfg()->set_thumb_size(up.thumbSize);
    a.mutable_video_cfg()->set_video_size(up.videoSize);
    a.mutable_video_cfg()->set_upload_action("MultipartUploadVodFile");
    a.mutable_video_cfg()->set_upload_option("gz");
    fillUploadRequest(head.mutable_upload_video_req(), r, a.SerializeAsString());
    head.mutable_upload_video_req()->set_client_type(2);
  } else {
    pb::UploadPttReqAbstract a;
    fillUploadAbstract(&a, up, r, body);
    fillUploadRequest(head.mutable_upload_ptt_req(), r, a.SerializeAsString());
    head.mutable_upload_ptt_req()->set_client_type(2);
  }
  if (r.editHead) r.editHead(&head);
  return {head.SerializeAsString(), body};
}

// A heartbeat, probe or log request: the reduced picture request.
inline std::string reducedFrame(const std::string& command, uint32_t seq, const std::string& sig,
                                const std::string& body = "") {
  pb::BdhReqHead head;
  fillCommHead(head.mutable_comm_head(), command, seq);
  head.mutable_upload_pic_req()->set_transfer_sig(sig);
  head.mutable_upload_pic_req()->set_client_type(2);
  return frame(head.SerializeAsString(), body);
}

struct Reply {
  std::string bytes;  // the whole frame
  pb::BdhRspHead head;
  std::string body;
};

// Reads one reply frame; nothing when none comes within the wait, the
// connection ends, or the frame is malformed.
inline std::optional<Reply> readReply(ssotest::Socket& socket, int ms = ssotest::kWaitMs) {
  std::string lengths, rest;
  if (!socket.read(9, &lengths, ms) || lengths[0] != '(') return std::nullopt;
  auto be = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(lengths[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(lengths[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(lengths[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(lengths[at + 3]));
  };
  const uint32_t h = be(1), b = be(5);
  if (!socket.read(size_t{h} + b + 1, &rest, ms) || rest.back() != ')') return std::nullopt;
  Reply reply;
  reply.bytes = lengths + rest;
  if (!reply.head.ParseFromString(rest.substr(0, h))) return std::nullopt;
  reply.body = rest.substr(h, b);
  return reply;
}

// The clear fields that every upload reply message shares.
struct UploadAnswer {
  bool present = false;
  int32_t result = 0;
  std::string error;
  bool hasUploadState = false;
  uint32_t uploadState = 0;
  bool hasReceivedSize = false;
  uint64_t receivedSize = 0;
  std::string cipheredAbstract;
  bool noRetry = false;
};

template <class Rsp>
UploadAnswer uploadAnswerOf(const Rsp& rsp) {
  UploadAnswer a;
  a.present = true;
  a.result = rsp.result();
  a.error = rsp.error_msg();
  a.hasUploadState = rsp.has_upload_state();
  a.uploadState = rsp.upload_state();
  a.hasReceivedSize = rsp.has_received_size();
  a.receivedSize = rsp.received_size();
  a.cipheredAbstract = rsp.encrypted_abstract();
  a.noRetry = rsp.no_retry();
  return a;
}

// The reply message of an upload command, read as the client reads it.
inline UploadAnswer uploadAnswer(const Reply& reply, const std::string& command) {
  const pb::BdhRspHead& h = reply.head;
  if (command == "IMBDH.FileUp") return h.has_upload_file_rsp() ? uploadAnswerOf(h.upload_file_rsp()) : UploadAnswer{};
  if (command == "IMBDH.VideoUp") return h.has_upload_video_rsp() ? uploadAnswerOf(h.upload_video_rsp()) : UploadAnswer{};
  if (command == "IMBDH.PttUp") return h.has_upload_ptt_rsp() ? uploadAnswerOf(h.upload_ptt_rsp()) : UploadAnswer{};
  return h.has_upload_pic_rsp() ? uploadAnswerOf(h.upload_pic_rsp()) : UploadAnswer{};
}

struct HttpResponse {
  int status = 0;
  std::string head;
  std::optional<size_t> contentLength;
  std::string body;  // what came of it before the answer ended
  bool whole = false;  // the body has its Content-Length
};

// Reads one answer: the head, then the body by its Content-Length (what
// arrives of it when the connection ends first).
inline std::optional<HttpResponse> httpRead(ssotest::Socket& socket, int ms = ssotest::kWaitMs) {
  HttpResponse r;
  std::string byte;
  while (r.head.size() < 4 || r.head.compare(r.head.size() - 4, 4, "\r\n\r\n") != 0) {
    if (!socket.read(1, &byte, ms)) return std::nullopt;
    r.head += byte;
  }
  if (r.head.rfind("HTTP/1.1 ", 0) != 0) return std::nullopt;
  r.status = std::stoi(r.head.substr(9, 3));
  const size_t at = r.head.find("Content-Length: ");
  if (at != std::string::npos) r.contentLength = std::stoul(r.head.substr(at + 16));
  // A failed read keeps what arrived.
  r.whole = socket.read(r.contentLength.value_or(0), &r.body, ms);
  return r;
}

// One GET on `socket` and its answer.
inline std::optional<HttpResponse> httpGet(ssotest::Socket& socket, const std::string& target,
                                           const std::string& headers = "") {
  if (!socket.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n")) {
    return std::nullopt;
  }
  return httpRead(socket);
}

}  // namespace bdhtest
