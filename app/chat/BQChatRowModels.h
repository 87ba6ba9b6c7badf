// The chat screen's rows: one small record per row of a conversation's
// table, saying what it shows. BQChatBaseModel is the base of every row
// with an avatar and a bubble (text, picture, voice, live class, advert);
// BQChatTimeModel is the time separator; the parsed application message
// BQImTextTypeModel is itself the centred system row. The screen makes the
// rows (BQChatViewController modelFromMessage and its own sends), the cells
// read them and keep in them what must outlive a reused cell. Plain
// records; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Record.h"

class ZELElem;
class ZELMessage;

// The string table of the rows' texts.
inline constexpr const char* kChatRowsTable = "Tolvar";

// A conversation's rows in display order.
using BQChatRows = std::vector<std::shared_ptr<plat::Record>>;

class BQChatBaseModel : public plat::Record {
  PLAT_RECORD(BQChatBaseModel)

  // YES for a message the signed-in user received.
  bool inMsg = false;
  std::shared_ptr<ZELMessage> msg;
  // The voice element, for voice rows only.
  std::shared_ptr<ZELElem> elem;
  // When not empty, the row shows this user as its sender (group notices).
  std::string sender;
  // A received row shows its sender's name (group chats).
  bool isShowNickName = false;
  std::string groupId;
  std::string groupName;
  std::string groupOwnerId;
  std::string groupOwnerName;
};

class BQChatTextModel : public BQChatBaseModel {
  PLAT_RECORD(BQChatTextModel)

  std::string msgText;
  // The text before its translation was added; empty until then.
  std::string msgTextOld;
  bool tra = false;
};

class BQChatImageModel : public BQChatBaseModel {
  PLAT_RECORD(BQChatImageModel)

  // Local path or address of the picture in the bubble, and of the
  // enlarged one.
  std::string path;
  std::string pathBig;
  double picWidth = 0;
  double picHeight = 0;
};

class BQChatSoundModel : public BQChatBaseModel {
  PLAT_RECORD(BQChatSoundModel)

  std::string data;
  int32_t second = 0;
  bool isRead = false;
  bool isPlaying = false;
  bool isPlayed = false;
};

class BQChatTimeModel : public plat::Record {
  PLAT_RECORD(BQChatTimeModel)

  std::string timeStr;
};

class BQChatLivingModel : public BQChatBaseModel {
  PLAT_RECORD(BQChatLivingModel)

  // The live class's title, picture and course id.
  std::string msgText;
  std::string image;
  std::string live_id;
};

class BQChatAdvertModel : public BQChatBaseModel {
  PLAT_RECORD(BQChatAdvertModel)

  // Fills the fields from the advert's dictionary, given as the JSON text
  // an advert message carries, by property name (the application's
  // fill-from-dictionary); a text that is no dictionary changes nothing.
  void setAttributesFromText(const std::string& text);

  // Filled from the advert's dictionary by these keys.
  std::string title;
  std::string link;
  std::string image;
  double width = 0;
  double height = 0;
};
