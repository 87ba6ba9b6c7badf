#include "platform/net/StreamPlayerKit.h"

#include "platform/KitSlot.h"
#include "platform/MainLoop.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/ui/View.h"

namespace plat::net {

PLAT_KIT_SLOT(StreamPlayerKit, LocalStreamPlayerKit)

// A deep green that no picture of the application's own uses, so a picture
// test can tell the player's area.
const ui::Color LocalStreamPlayerKit::kPlayingColor = ui::Color::rgba(0.0, 0.6, 0.3, 1.0);

std::shared_ptr<StreamPlayer> LocalStreamPlayerKit::makePlayer() {
  auto player = std::make_shared<Player>(weak_from_this(), static_cast<int>(players_.size()) + 1);
  players_.push_back(player);
  Json::Value args(Json::objectValue);
  args["player"] = player->number();
  recorder_.record("makePlayer", args);
  return player;
}

void LocalStreamPlayerKit::queueBufferLengths(std::vector<int64_t> lengths) {
  for (int64_t length : lengths) lengths_.push_back(length);
}

std::vector<std::shared_ptr<LocalStreamPlayerKit::Player>> LocalStreamPlayerKit::players() const { return players_; }

std::shared_ptr<LocalStreamPlayerKit::Player> LocalStreamPlayerKit::lastPlayer() const {
  return players_.empty() ? nullptr : players_.back();
}

std::optional<int64_t> LocalStreamPlayerKit::nextBufferLength() {
  if (!lengths_.empty()) {
    lastSetLength_ = lengths_.front();
    lengths_.pop_front();
  }
  return lastSetLength_;
}

void LocalStreamPlayerKit::Player::record(const char* op, Json::Value args) {
  auto kit = kit_.lock();
  if (!kit) return;
  args["player"] = number_;
  kit->recorder_.record(op, std::move(args));
}

void LocalStreamPlayerKit::Player::setupVideoWidget(const std::shared_ptr<ui::View>& view, ui::ContentMode mode) {
  const bool painted = viewColor_.has_value();
  paint(false);
  view_ = view;
  Json::Value args(Json::objectValue);
  args["contentMode"] = static_cast<int>(mode);
  record("setupVideoWidget", args);
  if (painted) paint(true);
}

void LocalStreamPlayerKit::Player::setBufferTime(int64_t bufferTime) {
  bufferTime_ = bufferTime;
  Json::Value args(Json::objectValue);
  args["value"] = Json::Int64(bufferTime);
  record("setBufferTime", args);
}

void LocalStreamPlayerKit::Player::setMaxBufferTime(int64_t maxBufferTime) {
  maxBufferTime_ = maxBufferTime;
  Json::Value args(Json::objectValue);
  args["value"] = Json::Int64(maxBufferTime);
  record("setMaxBufferTime", args);
}

int LocalStreamPlayerKit::Player::startPlay(const std::string& url) {
  Json::Value args(Json::objectValue);
  args["url"] = url;
  record("startPlay", args);
  url_ = url;
  const uint64_t token = ++playToken_;
  if (url.empty()) return -1;
  playing_ = true;
  auto kit = kit_.lock();
  if (kit && kit->automatic_) {
    std::weak_ptr<Player> weak = weak_from_this();
    postToMain([weak, token] {
      auto self = weak.lock();
      if (self && self->playing_ && self->playToken_ == token) self->report(kStreamEventPlaying, "play begin");
    });
  }
  return 0;
}

void LocalStreamPlayerKit::Player::stopPlay() {
  record("stopPlay");
  ++playToken_;
  paint(false);
  playing_ = false;
}

int64_t LocalStreamPlayerKit::Player::getBufferLength() {
  record("getBufferLength");
  auto kit = kit_.lock();
  if (kit) {
    if (auto set = kit->nextBufferLength()) return *set;
    if (!kit->automatic_) return 0;
  }
  return playing_ ? ++autoLength_ : 0;
}

void LocalStreamPlayerKit::Player::report(int code, const std::string& message) {
  Json::Value args(Json::objectValue);
  args["code"] = code;
  record("report", args);
  // Pictures show from the playing event on.
  if (code == kStreamEventPlaying && playing_) paint(true);
  if (auto delegate = delegate_.lock()) delegate->onPlayEvent(code, message);
}

void LocalStreamPlayerKit::Player::paint(bool playing) {
  auto view = view_.lock();
  if (!view) return;
  if (playing) {
    if (!viewColor_) viewColor_ = view->backgroundColor();
    view->setBackgroundColor(kPlayingColor);
  } else if (viewColor_) {
    view->setBackgroundColor(*viewColor_);
    viewColor_.reset();
  }
}

}  // namespace plat::net
