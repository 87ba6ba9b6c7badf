/*
 * Collects form fields and file parts for a POST request and turns them into the bytes to send.
 * The setters only change the two lists; buildPostBody() reads both and fills in the body and its
 * content type together. HttpQueue::addOperation() calls it when it accepts the request, so a
 * field set after that does not reach the body. Nothing here takes a lock.
 */
#include "platform/net/HttpFormRequest.h"

#include <algorithm>
#include <random>

namespace plat::net {
namespace {

void append(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A name or file name inside a quoted header parameter: quotes and line
// breaks are escaped so that no text can end the header early.
std::string quotedParameter(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

bool contains(const std::vector<uint8_t>& data, const std::string& needle) {
  return std::search(data.begin(), data.end(), needle.begin(), needle.end()) != data.end();
}

// Twenty fixed characters and 24 random hex digits make 44, within the 70 that multipart allows.
// None of them needs quoting in the Content-Type header.
std::string randomBoundary() {
  static const char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::mt19937_64 rng(device());
  std::string boundary = "----PlatFormBoundary";
  for (int i = 0; i < 24; ++i) boundary += kHex[rng() % 16];
  return boundary;
}

}  // namespace

std::string httpFormEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a byte from 0x80 up could be negative as a plain char and c >> 4 would then
  // index before kHex. The byte 0xC3 gives 12 and 3, so "%C3"; a space becomes "%20", not "+".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

HttpFormRequest::HttpFormRequest(std::string url) : HttpRequest(std::move(url)) {
  setRequestMethod("POST");
}

std::shared_ptr<HttpFormRequest> HttpFormRequest::requestWithURL(const std::string& url) {
  // std::make_shared cannot reach the private constructor, so the object is made with new.
  return std::shared_ptr<HttpFormRequest>(new HttpFormRequest(url));
}

void HttpFormRequest::setPostValue(const std::string& key, const std::string& value) {
  // The new value goes to the end, not to the old one's place: with a=1, b=2, setting a to 3
  // leaves b=2, a=3.
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                               [&](const auto& field) { return field.first == key; }),
                fields_.end());
  fields_.emplace_back(key, value);
}

void HttpFormRequest::addPostValue(const std::string& key, const std::string& value) {
  fields_.emplace_back(key, value);
}

void HttpFormRequest::setData(std::vector<uint8_t> data, const std::string& fileName,
                              const std::string& contentType, const std::string& key) {
  files_.erase(std::remove_if(files_.begin(), files_.end(),
                              [&](const FilePart& part) { return part.key == key; }),
               files_.end());
  addData(std::move(data), fileName, contentType, key);
}

void HttpFormRequest::addData(std::vector<uint8_t> data, const std::string& fileName,
                              const std::string& contentType, const std::string& key) {
  files_.push_back(FilePart{key, fileName,
                            contentType.empty() ? "application/octet-stream" : contentType,
                            std::move(data)});
}

void HttpFormRequest::buildPostBody() {
  // Everything below appends, so a repeated build has to begin empty.
  body_.clear();
  if (files_.empty()) {
    std::string text;
    for (const auto& [key, value] : fields_) {
      // Each field adds at least "=", so the text is empty only before the first one, even if that
      // has an empty name and value.
      if (!text.empty()) text += '&';
      text += httpFormEncode(key) + "=" + httpFormEncode(value);
    }
    append(body_, text);
    bodyContentType_ = "application/x-www-form-urlencoded; charset=utf-8";
    return;
  }
  std::string boundary = randomBoundary();
  // A boundary must not occur inside a part.
  for (;;) {
    bool clash = false;
    for (const auto& part : files_) clash = clash || contains(part.data, boundary);
    for (const auto& [key, value] : fields_) {
      clash = clash || value.find(boundary) != std::string::npos;
    }
    if (!clash) break;
    boundary = randomBoundary();
  }
  const std::string dash = "--" + boundary + "\r\n";
  for (const auto& [key, value] : fields_) {
    append(body_, dash);
    append(body_, "Content-Disposition: form-data; name=\"" + quotedParameter(key) + "\"\r\n\r\n");
    append(body_, value);
    // This line break belongs to the next boundary line, not to the value, which is sent as it
    // stands.
    append(body_, "\r\n");
  }
  for (const auto& part : files_) {
    append(body_, dash);
    append(body_, "Content-Disposition: form-data; name=\"" + quotedParameter(part.key) +
                      "\"; filename=\"" + quotedParameter(part.fileName) + "\"\r\n");
    append(body_, "Content-Type: " + quotedParameter(part.contentType) + "\r\n\r\n");
    body_.insert(body_.end(), part.data.begin(), part.data.end());
    append(body_, "\r\n");
  }
  // The two hyphens after the boundary mark the end of the whole body.
  append(body_, "--" + boundary + "--\r\n");
  bodyContentType_ = "multipart/form-data; charset=utf-8; boundary=" + boundary;
}

}  // namespace plat::net
