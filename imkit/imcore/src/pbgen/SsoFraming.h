// SsoFraming: the 4-byte length prefix of SSO request, reply and push bodies.
//
// A request body travels behind a big-endian 32-bit length that counts the
// prefix itself (body size + 4); a reply body or a push is read after its
// first 4 bytes. The prefix is added exactly once: by the IM core's
// environment on the core path, and by the caller on the interface layer's
// bridge path. Used by the IM core and the public layer alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace google::protobuf {
class MessageLite;
}

namespace imcore {

inline constexpr std::size_t kSsoLengthPrefixSize = 4;

// The body behind its length prefix; nothing when the framed size does not
// fit the 32-bit prefix.
std::optional<std::string> frameSsoBody(std::string_view body);

// The message's bytes; nothing when the serialisation does not write
// exactly the size the message computed beforehand, or when that size is
// beyond what the protobuf library can write in one piece.
std::optional<std::string> serializeExactly(const google::protobuf::MessageLite& message);

// Serialises the message and frames it. Nothing when the serialisation does
// not write exactly the size the message computed beforehand, or when the
// framed size does not fit the prefix.
std::optional<std::string> frameSsoMessage(const google::protobuf::MessageLite& message);

// The body behind the first 4 bytes; nothing when the input is shorter than
// the prefix. The prefix's value is not checked.
std::optional<std::string_view> unframeSsoBody(std::string_view framed);

// Unframes and parses into the message; false when the input is shorter
// than the prefix or the body does not parse.
bool parseFramedSsoMessage(std::string_view framed, google::protobuf::MessageLite& message);

}  // namespace imcore
