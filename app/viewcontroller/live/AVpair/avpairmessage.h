// avpairmessage: one signal or chat text between the two lesson screens, as
// it travels in the lesson's IM group: a JSON object with "text", "type"
// ("text" for a chat text, "system" for a signal named by its text),
// "senderid", "toid" and "tra" (the text already holds its translation).
// A plain record; the translation list keeps them shared and marks `tra`.
#pragma once

#include <string>

#include "app/core/BaseModel.h"

// The two types of a lesson record and the signal names, as the partner's
// screen sends them.
inline constexpr const char* kAvpairTypeText = "text";
inline constexpr const char* kAvpairTypeSystem = "system";
inline constexpr const char* kAvpairSignalPlant = "plant";
inline constexpr const char* kAvpairSignalClosePlant = "closeplant";
inline constexpr const char* kAvpairSignalContextStart = "contextsatrtcomplete";
inline constexpr const char* kAvpairSignalOpenCamera = "opencammer";
inline constexpr const char* kAvpairSignalCloseCamera = "closecammer";
inline constexpr const char* kAvpairSignalBecomeVip = "becomVIP";
inline constexpr const char* kAvpairSignalLeave = "leave";
inline constexpr const char* kAvpairSignalComeBack = "comeback";

class avpairmessage : public BaseModel {
  PLAT_RECORD(avpairmessage)

  avpairmessage() = default;
  // initWithType:text:senderid:toid:tr:
  avpairmessage(std::string type, std::string text, std::string senderid, std::string toid, bool tr);
  // initWithJsonStr: the fields of a JSON object, read as the model base
  // reads them; any other text (not JSON, an array, a number) gives four
  // empty texts and `tra` false.
  static avpairmessage initWithJsonStr(const std::string& json);
  // The record as pretty-printed JSON, `tra` a boolean.
  std::string getJsonStr() const;

  std::string text;
  std::string type;
  std::string senderid;
  std::string toid;
  bool tra = false;
};
