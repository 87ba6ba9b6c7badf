#include "imkit/bdh/codec/TcpCodec.h"

#include <algorithm>
#include <cstring>

#include "imkit/bdh/config/QSCrypt.h"
#include "imkit/bdh/config/ServerConf.h"
#include "imkit/bdh/config/SessionKeys.h"
#include "imkit/bdh/layerConnection/TcpConnection.h"
#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "imkit/bdh/utils/ByteIO.h"
#include "imkit/bdh/utils/HexDump.h"
#include "open_bdh.pb.h"

namespace openbdh {

namespace {

namespace pb = ::corvane::im;

constexpr const char* kTcpCodecSource = "projects/imcore/third_party/bdh/codec/tcpCodec";

// The decipher and parse lines and codes of one upload reply reader.
struct UploadReaderTexts {
  const char* function;
  const char* decryptFailed;
  int32_t decryptCode;
  const char* parseFailed;
  int32_t parseCode;
};

constexpr UploadReaderTexts kPicReader = {"decodePicUpRsp", "decrypt download info error.",
                                          kCodecErrPicDecrypt,
                                          "rspAbstract parse error. raw info:\n%s\n",
                                          kCodecErrPicParse};
constexpr UploadReaderTexts kFileReader = {"decodeFileUpRsp", "decrypt file download info error.",
                                           kCodecErrFileDecrypt,
                                           "file rspAbstract parse error. raw info:\n%s\n",
                                           kCodecErrFileParse};
constexpr UploadReaderTexts kVideoReader = {"decodeVideoUpRsp",
                                            "decrypt video download info error.",
                                            kCodecErrVideoDecrypt,
                                            "video rspAbstract parse error. raw info:\n%s\n",
                                            kCodecErrVideoParse};
constexpr UploadReaderTexts kPttReader = {"decodePttUpRsp", "decrypt ptt download info error.",
                                          kCodecErrPttDecrypt,
                                          "ptt rspAbstract parse error. raw info:\n%s\n",
                                          kCodecErrPttParse};

constexpr uint32_t kUploadStateFinished = 1;
constexpr uint32_t kUploadStateFinishedToo = 2;
constexpr uint32_t kPicFormatFirst = 1;
constexpr uint32_t kPicFormatLast = 4;
constexpr uint32_t kUrlTypeFile = 0;
constexpr uint32_t kUrlTypeVideo = 1;
constexpr uint32_t kUrlTypeThumb = 2;

void fillCommHead(const BdhRequest& request, const std::string& clientCode, pb::CommHead* head) {
  head->set_app_id(request.app_id);
  head->set_tinyid(request.tinyid_text);
  head->set_command(request.command);
  head->set_seq(request.seq);
  head->set_retry_count(request.tries);
  head->set_client_version(kBdhClientVersion);
  head->set_client_code(clientCode);
}

// The fields every upload abstract shares (a picture's also repeats the
// tiny id as field 2).
template <class Abstract>
void fillUploadAbstract(const BdhRequest& request, const DataTransInfo& info, Abstract* abstract) {
  abstract->set_tinyid(request.tinyid_text);
  abstract->set_busi_id(request.business_id);
  if (info.transaction != nullptr) {
    abstract->set_file_md5(info.transaction->getFileDigest());
    abstract->set_session_id(info.transaction->getSessionId());
  } else {
    abstract->set_file_md5(std::string());
    abstract->set_session_id(0);
  }
  abstract->set_file_size(info.total_size);
  abstract->set_data_md5(info.digest);
}

void fillSrvCfg(const ServerConf* servers, pb::CommSrvCfg* cfg) {
  cfg->set_auth_key_version(servers != nullptr ? servers->getDownloadAuthVersion() : 0);
  cfg->set_auth_key(servers != nullptr ? servers->getDownloadAuthKey() : std::string());
}

void fillVideoCfg(const DataTransInfo& info, pb::VideoCfg* cfg) {
  cfg->set_thumb_size(static_cast<uint64_t>(static_cast<int64_t>(info.getThumbSize())));
  cfg->set_video_size(static_cast<uint64_t>(static_cast<int64_t>(info.getVideoSize())));
  cfg->set_file_name(info.getFileName());
  cfg->set_upload_action(info.getUploadAction());
  cfg->set_upload_option(info.getUploadOption());
  cfg->set_number_a(static_cast<uint64_t>(info.getNumberA()));
  cfg->set_number_b(static_cast<uint64_t>(info.getNumberB()));
  cfg->set_text_a(info.getTextA());
  cfg->set_text_b(info.getTextB());
  if (const std::vector<std::string>* texts = info.getTextList()) {
    for (const std::string& text : *texts) cfg->add_text_list(text);
  }
  cfg->set_value_a(static_cast<uint32_t>(info.getValueA()));
  cfg->set_value_b(static_cast<uint32_t>(info.getValueB()));
  cfg->set_value_c(static_cast<uint32_t>(info.getValueC()));
  cfg->set_value_d(static_cast<uint32_t>(info.getValueD()));
  cfg->set_text_c(info.getTextC());
}

// The clear fields of an upload request (every kind but the picture's,
// which also carries its tag).
template <class Req>
void fillUploadReq(const BdhRequest& request, const std::string& sig, const DataTransInfo& info,
                   Req* req) {
  req->set_busi_id(request.business_id);
  req->set_transfer_sig(sig);
  req->set_data_offset(info.offset);
  req->set_data_length(info.length);
  req->set_client_type(kBdhClientType);
}

// The clear fields of the four upload replies.
template <class Rsp>
void readUploadClearFields(const Rsp& rsp, BdhResponse& answer) {
  answer.result_code = rsp.has_result() ? rsp.result() : 0;
  if (rsp.has_error_msg()) answer.error_text = rsp.error_msg();
  answer.finished = rsp.has_upload_state() && (rsp.upload_state() == kUploadStateFinished ||
                                              rsp.upload_state() == kUploadStateFinishedToo);
  if (rsp.has_received_size()) answer.server_offset = rsp.received_size();
  if (rsp.has_no_retry()) answer.no_retry = rsp.no_retry();
}

void addUrl(BdhResponse& answer, uint32_t type, const std::string& url, uint64_t size) {
  BdhUrlInfo entry;
  entry.type = type;
  entry.url = url;
  entry.size = size;
  answer.url_infos.push_back(std::move(entry));
}

void copyAbstract(const pb::PicUploadRspAbstract& abstract, BdhResponse& answer) {
  if (abstract.has_uuid()) answer.file_id = abstract.uuid();
  answer.pic_kind = abstract.has_pic_format() && abstract.pic_format() >= kPicFormatFirst &&
                            abstract.pic_format() <= kPicFormatLast
                        ? abstract.pic_format()
                        : kPicKindUnknown;
  for (const pb::DownloadUrlInfo& url : abstract.url_infos()) {
    BdhUrlInfo entry;
    entry.type = url.type();
    entry.url = url.url();
    entry.size = url.size();
    entry.width = url.width();
    entry.height = url.height();
    answer.url_infos.push_back(std::move(entry));
  }
}

void copyAbstract(const pb::FileUploadRspAbstract& abstract, BdhResponse& answer) {
  if (abstract.has_uuid()) answer.file_id = abstract.uuid();
  addUrl(answer, kUrlTypeFile, abstract.url(), abstract.file_size());
}

void copyAbstract(const pb::VideoUploadRspAbstract& abstract, BdhResponse& answer) {
  if (abstract.has_uuid()) {
    answer.file_id = abstract.uuid();
    addUrl(answer, kUrlTypeVideo, abstract.uuid(), abstract.file_size());
  }
  if (abstract.has_thumb_uuid()) {
    addUrl(answer, kUrlTypeThumb, abstract.thumb_uuid(), abstract.thumb_size());
  }
}

void copyAbstract(const pb::PttUploadRspAbstract& abstract, BdhResponse& answer) {
  if (abstract.has_uuid()) {
    answer.file_id = abstract.uuid();
    addUrl(answer, kUrlTypeFile, abstract.uuid(), abstract.file_size());
  }
}

}  // namespace

TcpCodec::TcpCodec(TcpConnection* connection, const SessionKeys* keys, const ServerConf* servers)
    : connection_(connection), keys_(keys), servers_(servers) {}

TcpCodec::~TcpCodec() = default;

std::string TcpCodec::encipher(const std::string& plain) {
  key_copy_ = keys_ != nullptr ? keys_->getSessionKey() : std::string();
  // The cipher is always keyed with 16 bytes: a shorter key (none before
  // the first key-and-address answer) is filled up with zero bytes.
  uint8_t key[imcore::QSCrypt::kKeySize] = {};
  std::memcpy(key, key_copy_.data(), std::min(key_copy_.size(), sizeof key));
  imcore::QSCrypt crypt;
  crypt.setKey(key, sizeof key);
  crypt.setFlags(false, false);
  std::vector<uint8_t> sealed((plain.size() + 10 + 7) / 8 * 8);
  uint32_t sealedLength = 0;
  crypt.encrypt(reinterpret_cast<const uint8_t*>(plain.data()),
                static_cast<uint32_t>(plain.size()), sealed.data(), &sealedLength);
  return std::string(reinterpret_cast<const char*>(sealed.data()), sealedLength);
}

bool TcpCodec::decipher(const std::string& sealed, std::string* plain) const {
  uint8_t key[imcore::QSCrypt::kKeySize] = {};
  std::memcpy(key, key_copy_.data(), std::min(key_copy_.size(), sizeof key));
  imcore::QSCrypt crypt;
  crypt.setKey(key, sizeof key);
  crypt.setFlags(false, false);
  std::vector<uint8_t> out(sealed.size());
  uint32_t length = static_cast<uint32_t>(out.size());
  if (!crypt.decrypt(reinterpret_cast<const uint8_t*>(sealed.data()),
                     static_cast<uint32_t>(sealed.size()), out.data(), &length)) {
    return false;
  }
  plain->assign(reinterpret_cast<const char*>(out.data()), length);
  return true;
}

int32_t TcpCodec::encode(BdhRequest* request, const uint8_t* body, uint32_t bodyLength,
                         std::vector<uint8_t>* frame) {
  if (request == nullptr) return kCodecErrNoRequest;
  return encode(*request, body, bodyLength, frame);
}

int32_t TcpCodec::encode(BdhRequest& request, const uint8_t* body, uint32_t bodyLength,
                         std::vector<uint8_t>* frame) {
  if (frame == nullptr) return kCodecErrNoRequest;
  pb::BdhReqHead head;
  fillCommHead(request, keys_ != nullptr ? keys_->getClientCode() : std::string(),
               head.mutable_comm_head());
  const std::string sig = keys_ != nullptr ? keys_->getTransferSig() : std::string();
  const DataTransInfo* info = request.info.get();

  switch (request.kind) {
    case kReqKindDataUp: {
      if (info == nullptr) break;
      switch (info->getCommandType()) {
        case kCmdTypePicUp: {
          pb::UploadPicReq* req = head.mutable_upload_pic_req();
          fillUploadReq(request, sig, *info, req);
          req->set_pic_tag(kBdhPicTag);
          pb::UploadPicReqAbstract abstract;
          fillUploadAbstract(request, *info, &abstract);
          abstract.set_alt_tinyid(request.tinyid_text);
          req->set_encrypted_abstract(encipher(abstract.SerializeAsString()));
          break;
        }
        case kCmdTypeFileUp: {
          pb::UploadFileReq* req = head.mutable_upload_file_req();
          fillUploadReq(request, sig, *info, req);
          pb::UploadFileReqAbstract abstract;
          fillUploadAbstract(request, *info, &abstract);
          fillSrvCfg(servers_, abstract.mutable_srv_cfg());
          req->set_encrypted_abstract(encipher(abstract.SerializeAsString()));
          break;
        }
        case kCmdTypeVideoUp: {
          pb::UploadVideoReq* req = head.mutable_upload_video_req();
          fillUploadReq(request, sig, *info, req);
          pb::UploadVideoReqAbstract abstract;
          fillUploadAbstract(request, *info, &abstract);
          fillVideoCfg(*info, abstract.mutable_video_cfg());
          fillSrvCfg(servers_, abstract.mutable_srv_cfg());
          req->set_encrypted_abstract(encipher(abstract.SerializeAsString()));
          break;
        }
        case kCmdTypePttUp: {
          pb::UploadPttReq* req = head.mutable_upload_ptt_req();
          fillUploadReq(request, sig, *info, req);
          pb::UploadPttReqAbstract abstract;
          fillUploadAbstract(request, *info, &abstract);
          fillSrvCfg(servers_, abstract.mutable_srv_cfg());
          req->set_encrypted_abstract(encipher(abstract.SerializeAsString()));
          break;
        }
        default:
          break;  // only the common head
      }
      break;
    }
    case kReqKindDataDown: {
      pb::DownloadPicReq* req = head.mutable_download_pic_req();
      req->set_busi_id(request.business_id);
      req->set_transfer_sig(sig);
      if (info != nullptr) {
        req->set_data_offset(info->offset);
        req->set_data_length(info->length);
      }
      req->set_client_type(kBdhClientType);
      pb::DownloadReqAbstract abstract;
      abstract.set_tinyid(request.tinyid_text);
      abstract.set_busi_id(request.business_id);
      abstract.set_download_key(info != nullptr ? info->getDownloadKey() : std::string());
      req->set_encrypted_abstract(encipher(abstract.SerializeAsString()));
      break;
    }
    case kReqKindPassThrough: {
      pb::PassThroughReq* req = head.mutable_pass_through_req();
      req->set_transfer_sig(sig);
      req->set_client_type(kBdhClientType);
      break;
    }
    default: {
      // Probe, heartbeat and log: the reduced picture request.
      pb::UploadPicReq* req = head.mutable_upload_pic_req();
      req->set_transfer_sig(sig);
      req->set_client_type(kBdhClientType);
      break;
    }
  }

  const size_t headLength = head.ByteSizeLong();
  const uint64_t frameLength = static_cast<uint64_t>(headLength) + bodyLength + kMinPackLen;
  frame->assign(static_cast<size_t>(frameLength), 0);
  uint8_t* position = frame->data();
  writeByte(position, kFrameStart);
  writeUInt32(position, static_cast<uint32_t>(headLength));
  writeUInt32(position, bodyLength);
  if (!head.SerializeToArray(position, static_cast<int>(headLength))) {
    frame->clear();
    return kCodecErrHeadSerialise;
  }
  position += headLength;
  if (bodyLength > 0 && body != nullptr) std::memcpy(position, body, bodyLength);
  position += bodyLength;
  writeByte(position, kFrameEnd);
  return 0;
}

int32_t TcpCodec::decode(const uint8_t* bytes, uint32_t length) {
  responses_.clear();
  if (bytes == nullptr || length == 0) return kCodecErrNoBytes;
  // A pending tail is joined with the new bytes (the one copy); otherwise
  // frames are decoded in place.
  std::vector<uint8_t> joined;
  const uint8_t* rest = bytes;
  size_t left = length;
  if (!pending_.empty()) {
    joined.swap(pending_);
    joined.insert(joined.end(), bytes, bytes + length);
    rest = joined.data();
    left = joined.size();
  }
  while (left > 0) {
    const int32_t rc =
        decodePackage(rest, static_cast<uint32_t>(std::min<size_t>(left, UINT32_MAX)));
    if (rc < 0) {
      BDH_LOGE(kTcpCodecSource, "decode", "decodePackage return %d, will close connection.\n", rc);
      pending_.clear();
      // Answers of earlier frames go with the broken stream.
      responses_.clear();
      return kCodecErrBrokenStream;
    }
    if (rc == 0) {
      pending_.assign(rest, rest + left);
      break;
    }
    rest += rc;
    left -= static_cast<size_t>(rc);
  }
  return 0;
}

int32_t TcpCodec::decodePackage(const uint8_t* bytes, uint32_t length) {
  if (length < kMinPackLen) return 0;
  if (length > kMaxPendingBytes) return kCodecErrTooManyBytes;
  if (bytes[0] != kFrameStart) {
    BDH_LOGE(kTcpCodecSource, "decodePackage", "decode Package error, first byte is not STX_C.\n");
    return kCodecErrFirstByte;
  }
  const uint8_t* position = bytes + 1;
  uint32_t headLength = 0;
  uint32_t bodyLength = 0;
  readUInt32(position, headLength);
  readUInt32(position, bodyLength);
  const uint64_t frameLength = static_cast<uint64_t>(headLength) + bodyLength + kMinPackLen;
  if (frameLength > length) {
    BDH_LOGE(kTcpCodecSource, "decodePackage", "recved length <= minPackLen(10)\n");
    return 0;
  }
  pb::BdhRspHead head;
  if (!head.ParseFromArray(position, static_cast<int>(headLength))) return kCodecErrHeadParse;
  if (bytes[frameLength - 1] != kFrameEnd) return kCodecErrLastByte;
  if (!head.has_comm_head()) return kCodecErrNoCommHead;

  auto answer = std::make_unique<BdhResponse>();
  const pb::CommHead& comm = head.comm_head();
  if (comm.has_seq()) answer->seq = comm.seq();
  answer->conn_id = connection_ != nullptr ? connection_->getId() : 0;
  const std::string command = comm.has_command() ? comm.command() : std::string();

  int32_t rc = 0;
  if (head.has_upload_pic_rsp() &&
      (command == kCmdPicUp || command == kCmdEcho || command == kCmdDetect ||
       command == kCmdLogUp)) {
    rc = decodePicUpRsp(head, *answer);
  } else if (head.has_download_pic_rsp() && command == kCmdPicDown) {
    rc = decodePicDownRsp(head, *answer);
  } else if (head.has_upload_file_rsp() && command == kCmdFileUp) {
    rc = decodeFileUpRsp(head, *answer);
  } else if (head.has_upload_video_rsp() && command == kCmdVideoUp) {
    rc = decodeVideoUpRsp(head, *answer);
  } else if (head.has_upload_ptt_rsp() && command == kCmdPttUp) {
    rc = decodePttUpRsp(head, *answer);
  } else if (head.has_pass_through_rsp()) {
    rc = decodePassThroughRsp(head, *answer);
  }
  if (rc < 0) return rc;

  const uint8_t* body = position + headLength;
  answer->body.assign(reinterpret_cast<const char*>(body), bodyLength);
  responses_.push_back(std::move(answer));
  return static_cast<int32_t>(frameLength);
}

namespace {

// Reads an upload reply: its clear fields, then its abstract when it has
// one. Decipher failures show the ciphertext, parse failures the
// plaintext; never the key.
template <class Rsp, class Abstract, class Decipher>
int32_t readUploadReply(const Rsp& rsp, BdhResponse& answer, const UploadReaderTexts& texts,
                        const Decipher& decipher) {
  readUploadClearFields(rsp, answer);
  if (!rsp.has_encrypted_abstract()) return 0;
  std::string plain;
  if (!decipher(rsp.encrypted_abstract(), &plain)) {
    BDH_LOGE(kTcpCodecSource, texts.function, "%s raw info:\n%s\n", texts.decryptFailed,
             hexDump(rsp.encrypted_abstract()).c_str());
    return texts.decryptCode;
  }
  Abstract abstract;
  if (!abstract.ParseFromString(plain)) {
    BDH_LOGE(kTcpCodecSource, texts.function, texts.parseFailed, hexDump(plain).c_str());
    return texts.parseCode;
  }
  copyAbstract(abstract, answer);
  return 0;
}

}  // namespace

int32_t TcpCodec::decodePicUpRsp(const pb::BdhRspHead& head, BdhResponse& answer) {
  return readUploadReply<pb::UploadPicRsp, pb::PicUploadRspAbstract>(
      head.upload_pic_rsp(), answer, kPicReader,
      [this](const std::string& sealed, std::string* plain) { return decipher(sealed, plain); });
}

int32_t TcpCodec::decodeFileUpRsp(const pb::BdhRspHead& head, BdhResponse& answer) {
  return readUploadReply<pb::UploadFileRsp, pb::FileUploadRspAbstract>(
      head.upload_file_rsp(), answer, kFileReader,
      [this](const std::string& sealed, std::string* plain) { return decipher(sealed, plain); });
}

int32_t TcpCodec::decodeVideoUpRsp(const pb::BdhRspHead& head, BdhResponse& answer) {
  return readUploadReply<pb::UploadVideoRsp, pb::VideoUploadRspAbstract>(
      head.upload_video_rsp(), answer, kVideoReader,
      [this](const std::string& sealed, std::string* plain) { return decipher(sealed, plain); });
}

int32_t TcpCodec::decodePttUpRsp(const pb::BdhRspHead& head, BdhResponse& answer) {
  return readUploadReply<pb::UploadPttRsp, pb::PttUploadRspAbstract>(
      head.upload_ptt_rsp(), answer, kPttReader,
      [this](const std::string& sealed, std::string* plain) { return decipher(sealed, plain); });
}

int32_t TcpCodec::decodePicDownRsp(const pb::BdhRspHead& head, BdhResponse& answer) {
  const pb::DownloadPicRsp& rsp = head.download_pic_rsp();
  answer.result_code = rsp.has_result() ? rsp.result() : 0;
  if (rsp.has_error_msg()) answer.error_text = rsp.error_msg();
  if (rsp.has_no_retry()) answer.no_retry = rsp.no_retry();
  if (rsp.has_total_size()) answer.download_size = rsp.total_size();
  return 0;
}

int32_t TcpCodec::decodePassThroughRsp(const pb::BdhRspHead& head, BdhResponse& answer) {
  const pb::PassThroughRsp& rsp = head.pass_through_rsp();
  answer.result_code = rsp.has_result() ? rsp.result() : 0;
  if (rsp.has_error_msg()) answer.error_text = rsp.error_msg();
  if (rsp.has_no_retry()) answer.no_retry = rsp.no_retry();
  return 0;
}

}  // namespace openbdh
