// HttpFormRequest: a POST request with form fields and file parts.
//
// Without file parts the fields travel URL-encoded (UTF-8, every byte but
// the unreserved characters percent-escaped); with file parts as
// multipart/form-data: the fields first in the order they were added, then
// the file parts in order, each with its field name, file name and content
// type. Setting a field replaces every earlier field of that name; adding
// keeps repeats. The same holds for data parts.
#pragma once

#include "platform/net/HttpRequest.h"

namespace plat::net {

class HttpFormRequest final : public HttpRequest {
 public:
  static std::shared_ptr<HttpFormRequest> requestWithURL(const std::string& url);

  void setPostValue(const std::string& key, const std::string& value);
  void addPostValue(const std::string& key, const std::string& value);
  void setData(std::vector<uint8_t> data, const std::string& fileName,
               const std::string& contentType, const std::string& key);
  void addData(std::vector<uint8_t> data, const std::string& fileName,
               const std::string& contentType, const std::string& key);

  struct FilePart {
    std::string key;
    std::string fileName;
    std::string contentType;
    std::vector<uint8_t> data;
  };
  const std::vector<std::pair<std::string, std::string>>& postValues() const { return fields_; }
  const std::vector<FilePart>& fileParts() const { return files_; }

  // The body and its content type as they will be sent (built on start).
  const std::vector<uint8_t>& postBody() const { return body_; }
  const std::string& postBodyContentType() const { return bodyContentType_; }
  void buildPostBody() override;

 private:
  explicit HttpFormRequest(std::string url);
  std::vector<std::pair<std::string, std::string>> fields_;
  std::vector<FilePart> files_;
};

// Percent-escapes every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~".
std::string httpFormEncode(const std::string& text);

}  // namespace plat::net
