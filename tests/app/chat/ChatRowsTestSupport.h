// Messages for the chat rows' tests, built over core messages the way the
// IM kit stores and receives them: a server time, the own/received flag, a
// sender and elements written straight into the core's record (received
// pictures carry addresses but no local path, which the public elements
// could not add).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatViewController.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "platform/ui/Font.h"

namespace chatrowstest {

using Record = imcore::pb::Msg;
using ElemFill = std::function<void(imcore::pb::Msg_Elem&)>;

inline std::shared_ptr<ZELMessage> message(int64_t serverTime, bool isSelf, const std::string& sender,
                                           const std::vector<ElemFill>& elems, int status = 2) {
  auto msg = std::make_shared<ZELMessage>();
  msg->getMessagePtr()->GetMsgNode()->Write([&](Record& r) {
    r.set_server_time(serverTime);
    r.set_is_self(isSelf);
    r.set_sender(sender);
    r.set_status(status);
    for (const ElemFill& fill : elems) fill(*r.add_elems());
  });
  return msg;
}

inline ElemFill text(const std::string& body) {
  return [body](imcore::pb::Msg_Elem& e) {
    e.set_type(imcore::kElemText);
    e.mutable_text()->set_text(body);
  };
}

inline ElemFill custom() {
  return [](imcore::pb::Msg_Elem& e) {
    e.set_type(imcore::kElemCustom);
    e.mutable_custom()->set_data("x");
  };
}

struct Picture {
  int type;  // 1 as sent, 2 thumbnail, 4 large
  std::string url;
  int width;
  int height;
};

inline ElemFill image(const std::string& localPath, const std::vector<Picture>& pictures) {
  return [localPath, pictures](imcore::pb::Msg_Elem& e) {
    e.set_type(imcore::kElemImage);
    e.set_path(localPath);
    auto* image = e.mutable_image();
    image->set_uuid("u1");
    for (const Picture& p : pictures) {
      if (p.type == 1) {
        image->set_source_url(p.url);
        image->set_source_width(p.width);
        image->set_source_height(p.height);
      } else if (p.type == 2) {
        image->set_thumb_url(p.url);
        image->set_thumb_width(p.width);
        image->set_thumb_height(p.height);
      } else {
        image->set_large_url(p.url);
        image->set_large_width(p.width);
        image->set_large_height(p.height);
      }
    }
  };
}

inline ElemFill sound(int seconds) {
  return [seconds](imcore::pb::Msg_Elem& e) {
    e.set_type(imcore::kElemSound);
    e.mutable_sound()->set_second(seconds);
    e.mutable_sound()->set_uuid("voice-1");
  };
}

// A group event; `changes` fills the changed group fields.
inline ElemFill tips(int type, const std::vector<std::string>& users, const std::string& groupName,
                     std::function<void(imcore::pb::Msg_GroupTipsElem_GroupInfo&)> changes = {}) {
  return [=](imcore::pb::Msg_Elem& e) {
    e.set_type(imcore::kElemGroupTips);
    auto* t = e.mutable_group_tips();
    t->set_type(type);
    t->set_group_id("g1");
    if (!groupName.empty()) t->set_group_name(groupName);
    for (const std::string& u : users) t->add_user_list(u);
    if (changes) changes(*t->mutable_group_info());
  };
}

// The kinds and texts of rows, for comparing whole results.
// `count` ten-letter words with a space between them, for texts of a known
// number of lines.
inline std::string tenLetterWords(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? " " : "") + std::string("abcdefghij");
  return out;
}

// How many of those words a line `width` wide takes in `font` (one at least).
inline int tenLetterWordsPerLine(const plat::ui::Font& font, double width) {
  int words = 1;
  while (font.widthOfText(tenLetterWords(words + 1)) <= width) ++words;
  return words;
}

inline std::vector<std::string> describe(const BQChatRows& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    if (auto t = std::dynamic_pointer_cast<BQChatTextModel>(row)) {
      out.push_back("text:" + t->msgText);
    } else if (std::dynamic_pointer_cast<BQChatTimeModel>(row)) {
      out.push_back("time");
    } else if (std::dynamic_pointer_cast<BQChatImageModel>(row)) {
      out.push_back("image");
    } else if (std::dynamic_pointer_cast<BQChatSoundModel>(row)) {
      out.push_back("sound");
    } else if (auto l = std::dynamic_pointer_cast<BQChatLivingModel>(row)) {
      out.push_back("living:" + l->msgText);
    } else if (auto a = std::dynamic_pointer_cast<BQChatAdvertModel>(row)) {
      out.push_back("advert:" + a->title);
    } else {
      out.push_back("system");
    }
  }
  return out;
}

// The chat screen with its stand-ins counted.
class CountingChatScreen : public BQChatViewController {
 public:
  void updateGroupInfo() override { ++groupRefreshes; }
  void updateRecentList() override { ++recentReports; }
  void reloadData() override { ++reloads; }
  int groupRefreshes = 0;
  int recentReports = 0;
  int reloads = 0;
};

}  // namespace chatrowstest
