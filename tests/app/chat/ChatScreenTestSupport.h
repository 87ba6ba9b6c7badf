// Fixtures of the chat screen's tests, with the IM kit signed in against
// the loopback access point: a person chat with the peer's stored texts,
// and a group chat with a group record given by the opener.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQGroupInfoModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace chatscreentest {

using chatsignedintest::ChatSignedInTest;

class ChatScreenTest : public ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    screen_.reset();
    window_.reset();
    ChatSignedInTest::TearDown();
  }
  std::shared_ptr<ZELConversation> peerChat() {
    return ZELManager::sharedInstance().getConversation(1, std::string(chatsignedintest::kPeer));
  }
  // `count` received texts, each `gap` seconds after the one before.
  void store(int count, double gap) {
    auto chat = peerChat();
    for (int i = 0; i < count; ++i) {
      clock_->advanceSeconds(gap);
      storeText(*chat, chatsignedintest::kPeer, "old " + std::to_string(i));
    }
    Settle();
  }
  // One text element from `sender`, stored as read.
  static void storeText(ZELConversation& chat, const std::string& sender, const std::string& text) {
    auto msg = std::make_shared<ZELMessage>();
    auto elem = std::make_shared<ZELTextElem>();
    elem->text = text;
    msg->addElem(elem);
    ASSERT_EQ(chat.saveMessage(msg, sender, true), 0);
  }
  // Signed in, the peer's 25 texts 61 s apart stored, the chat opened.
  void openTwentyFiveApart() {
    signInOrFail();
    store(25, 61);
    open();
  }
  void open() {
    screen_ = std::make_shared<BQChatViewController>();
    screen_->setUid(chatsignedintest::kPeer);
    window_->setRootViewController(screen_);
    screen_->view()->setFrame(window_->bounds());
    ASSERT_TRUE(PumpUntil([&] { return screen_->isFristConeIn() && !screen_->isRefreshing(); }));
  }
  size_t countOf(bool separators) {
    size_t n = 0;
    for (const auto& row : screen_->dataArray()) {
      if ((std::dynamic_pointer_cast<BQChatTimeModel>(row) != nullptr) == separators) ++n;
    }
    return n;
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<BQChatViewController> screen_;
};

class ChatGroupScreenTest : public ChatScreenTest {
 protected:
  std::shared_ptr<BQGroupInfoModel> group(const std::string& owner, bool expired = false) {
    auto info = std::make_shared<BQGroupInfoModel>();
    info->group_id = "g-1";
    info->uid = owner;
    info->name = "Readers";
    info->nickname = "Ms Wu";
    info->group_number_count = 12;
    info->is_expired = expired;
    return info;
  }
  // The group "g-1" at the access point, owned by the peer, with the
  // signed-in user a member: the kit learns of it as it signs in.
  void imGroupOfPeer() {
    testnet::GroupRecord im;
    im.name = "Readers";
    im.owner = chatsignedintest::kPeerTinyId;
    for (const auto& [tinyId, role] : {std::pair<uint64_t, uint32_t>{chatsignedintest::kPeerTinyId, 400},
                                       {chatsignedintest::kTinyId, 200}}) {
      testnet::GroupMemberRecord member;
      member.tinyId = tinyId;
      member.role = role;
      im.members.push_back(member);
    }
    server.setGroup("g-1", im);
  }
  // The group's history at the access point, as the peer sent it: `texts`
  // `gap` seconds (two minutes) apart from five minutes ago, under seqs
  // from 1.
  void storeGroupHistory(const std::vector<std::string>& texts, uint32_t gap = 120) {
    for (uint32_t seq = 1; seq <= texts.size(); ++seq) {
      testnet::ServerMessageFields fields;
      fields.groupId = "g-1";
      fields.groupSeq = fields.seq = seq;
      fields.random = 0x42000000u + seq;
      fields.time = static_cast<uint32_t>(clock_->unixSeconds()) - 300 + gap * seq;
      fields.fromTinyId = chatsignedintest::kPeerTinyId;
      fields.text = texts[seq - 1];
      server.storeGroupMessage("g-1", seq, testnet::buildServerMessage(fields));
    }
    server.setGroupSeq("g-1", static_cast<uint32_t>(texts.size()));
  }
  void openGroup(const std::shared_ptr<BQGroupInfoModel>& info) {
    screen_ = std::make_shared<BQChatViewController>();
    screen_->setGid("g-1");
    screen_->setGroupInfo(info);
    nav_ = plat::ui::NavigationController::withRootViewController(std::make_shared<plat::ui::ViewController>());
    window_->setRootViewController(nav_);
    nav_->pushViewController(screen_, false);
    screen_->view();
    ASSERT_TRUE(PumpUntil([&] { return screen_->isFristConeIn() && !screen_->isRefreshing(); }));
  }
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

}  // namespace chatscreentest
