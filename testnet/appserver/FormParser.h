// Parsers of what a request carries: query texts, URL-encoded forms and
// multipart/form-data bodies. Every one keeps the order of the fields and
// repeated names. Used by the app server; pure functions.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testnet {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct FilePart {
  std::string fieldName;
  std::string fileName;
  std::string contentType;
  std::string data;
};

// Removes percent escapes (a broken escape stays as it is); with
// `plusIsSpace` a "+" becomes a space, as in form bodies.
std::string percentDecode(const std::string& text, bool plusIsSpace);

// "a=1&b=2": pieces split at "&", empty pieces skipped, each split at its
// first "="; a piece without "=" is a key with an empty value. Queries keep
// "+" as it is; form bodies read it as a space.
Fields parseQuery(const std::string& query);
Fields parseUrlEncodedForm(const std::string& body);

struct MultipartBody {
  Fields fields;
  std::vector<FilePart> files;
};
// The boundary parameter of a multipart Content-Type value, if any.
std::optional<std::string> multipartBoundary(const std::string& contentType);
// Parts without a file name are fields, the others file parts, each in the
// order of the body. Nothing when the body is not well formed.
std::optional<MultipartBody> parseMultipart(const std::string& body, const std::string& boundary);

}  // namespace testnet
