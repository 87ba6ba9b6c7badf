// Fuzz target: the transfer client's reading of what a big-data server
// answers: the stream read frame by frame with the byte reader ("(", head
// and body lengths, head, body, ")"), each head parsed as a reply, and the
// enciphered abstract of an upload reply deciphered under the session key
// and parsed as its kind's abstract. A decipher that fails leaves its
// output and length as they were; one that succeeds gives fewer bytes than
// it took, and they encipher and decipher back to themselves.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imkit/bdh/config/QSCrypt.h"
#include "imkit/bdh/utils/ByteIO.h"
#include "open_bdh.pb.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace bdh_replies_fuzz {

constexpr char kSessionKey[] = "0123456789abcdef";
constexpr uint8_t kSentinel = 0xa5;

// Deciphers `sealed` and checks what must hold of the outcome; the plain
// text when it deciphered.
bool decipher(const imcore::QSCrypt& crypt, const std::string& sealed, std::string* plain) {
  std::vector<uint8_t> out(sealed.size() + 1, kSentinel);
  const uint32_t room = static_cast<uint32_t>(sealed.size());
  uint32_t length = room;
  const bool ok = crypt.decrypt(reinterpret_cast<const uint8_t*>(sealed.data()),
                                static_cast<uint32_t>(sealed.size()), out.data(), &length);
  if (!ok) {
    FUZZ_CHECK(length == room);
    for (uint8_t b : out) FUZZ_CHECK(b == kSentinel);
    return false;
  }
  // At least a padding byte, two salt bytes and seven zero bytes surround
  // the plain text.
  FUZZ_CHECK(sealed.size() >= 16 && sealed.size() % 8 == 0);
  FUZZ_CHECK(length + 10 <= sealed.size());
  FUZZ_CHECK(out[sealed.size()] == kSentinel);
  plain->assign(reinterpret_cast<const char*>(out.data()), length);

  std::vector<uint8_t> again(length + 17);
  uint32_t againLength = 0;
  crypt.encrypt(out.data(), length, again.data(), &againLength);
  FUZZ_CHECK(againLength >= length + 10 && againLength <= length + 17 && againLength % 8 == 0);
  std::vector<uint8_t> back(againLength);
  uint32_t backLength = againLength;
  FUZZ_CHECK(crypt.decrypt(again.data(), againLength, back.data(), &backLength));
  FUZZ_CHECK(backLength == length && std::memcmp(back.data(), out.data(), length) == 0);
  return true;
}

template <class Rsp, class Abstract>
void readUpload(const imcore::QSCrypt& crypt, const Rsp& rsp) {
  if (!rsp.has_encrypted_abstract()) return;
  std::string plain;
  if (!decipher(crypt, rsp.encrypted_abstract(), &plain)) return;
  Abstract abstract;
  if (abstract.ParseFromString(plain)) {
    FUZZ_CHECK(abstract.ByteSizeLong() <= plain.size() * 2 + 16);
  }
}

// One frame's head as a reply.
void readReply(const imcore::QSCrypt& crypt, const std::string& head) {
  namespace pb = corvane::im;
  pb::BdhRspHead reply;
  if (!reply.ParseFromString(head)) return;
  if (reply.has_upload_pic_rsp()) {
    readUpload<pb::UploadPicRsp, pb::PicUploadRspAbstract>(crypt, reply.upload_pic_rsp());
  }
  if (reply.has_upload_file_rsp()) {
    readUpload<pb::UploadFileRsp, pb::FileUploadRspAbstract>(crypt, reply.upload_file_rsp());
  }
  if (reply.has_upload_video_rsp()) {
    readUpload<pb::UploadVideoRsp, pb::VideoUploadRspAbstract>(crypt, reply.upload_video_rsp());
  }
  if (reply.has_upload_ptt_rsp()) {
    readUpload<pb::UploadPttRsp, pb::PttUploadRspAbstract>(crypt, reply.upload_ptt_rsp());
  }
  // The download and pass-through replies carry clear fields only; they
  // parsed with the head.
  FUZZ_CHECK(reply.ByteSizeLong() <= head.size() * 2 + 16);
}

}  // namespace bdh_replies_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace brf = bdh_replies_fuzz;
  static const bool quiet = (FuzzQuietProtobuf(), true);
  (void)quiet;
  static imcore::QSCrypt crypt;
  static const bool keyed = (crypt.setKey(reinterpret_cast<const uint8_t*>(brf::kSessionKey), 16),
                             crypt.setFlags(false, false), true);
  (void)keyed;

  // Whatever the input is, as an abstract on its own.
  std::string plain;
  brf::decipher(crypt, std::string(reinterpret_cast<const char*>(data), size), &plain);

  const uint8_t* position = data;
  int32_t room = size > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(size);
  while (room > 0) {
    if (*position != '(') break;
    ++position;
    --room;
    uint32_t headLength = 0;
    uint32_t bodyLength = 0;
    const uint8_t* before = position;
    const int32_t roomBefore = room;
    if (openbdh::readUInt32(position, headLength, &room) != 0) {
      FUZZ_CHECK(position == before && room == roomBefore);
      break;
    }
    FUZZ_CHECK(position == before + 4 && room == roomBefore - 4);
    if (openbdh::readUInt32(position, bodyLength, &room) != 0) break;
    if (static_cast<uint64_t>(headLength) + bodyLength + 1 > static_cast<uint64_t>(room)) break;
    const std::string head(reinterpret_cast<const char*>(position), headLength);
    position += static_cast<size_t>(headLength) + bodyLength;
    room -= static_cast<int32_t>(headLength + bodyLength);
    if (*position != ')') break;
    ++position;
    --room;
    brf::readReply(crypt, head);
  }
  FUZZ_CHECK(position >= data && position <= data + size);
  return 0;
}
