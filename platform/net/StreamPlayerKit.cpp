/*
 * Plays streams through the platform's own media player, muted, and records the calls made on each
 * player. Starting a URL closes the stream before it, raises a play token and, when the kit is
 * automatic, opens an item, a media player and a picture layer. Status and end-of-movie callbacks
 * carry the token they were made with and do nothing once it is out of date. A ready or failed
 * item is reported to the delegate, and a movie that ends is started again. Buffer lengths come
 * from the kit's queue if it has any, otherwise from the time played.
 */
#include "platform/net/StreamPlayerKit.h"

#include <cmath>

#include "platform/KitSlot.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/net/MediaPlayer.h"
#include "platform/net/PlayerLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace plat::net {

PLAT_KIT_SLOT(StreamPlayerKit, LocalStreamPlayerKit)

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

// The last length taken stays in force when the queue runs dry: 100 and 200 queued are answered as
// 100, 200, 200 and so on.
std::optional<int64_t> LocalStreamPlayerKit::nextBufferLength() {
  if (!lengths_.empty()) {
    lastSetLength_ = lengths_.front();
    lengths_.pop_front();
  }
  return lastSetLength_;
}

// The layer that shows a player's pictures in the view it renders into. It
// has no size of its own: it draws in its superlayer's bounds (the view's),
// so the pictures follow the view when it is moved or resized.
class LocalStreamPlayerKit::Player::PictureLayer final : public PlayerLayer {
 public:
  // The base class's drawing is left out on purpose: it would use this layer's own bounds, which
  // have no size.
  void drawInContext(ui::GraphicsContext& context) override {
    if (const ui::Layer* view = superlayer()) drawPictureIn(context, view->bounds());
  }
};

LocalStreamPlayerKit::Player::Player(std::weak_ptr<LocalStreamPlayerKit> kit, int number)
    : kit_(std::move(kit)), number_(number), layer_(std::make_shared<PictureLayer>()) {}

LocalStreamPlayerKit::Player::~Player() { close(); }

void LocalStreamPlayerKit::Player::record(const char* op, Json::Value args) {
  auto kit = kit_.lock();
  // A player may outlive its kit; its calls then go unrecorded.
  if (!kit) return;
  args["player"] = number_;
  kit->recorder_.record(op, std::move(args));
}

void LocalStreamPlayerKit::Player::setupVideoWidget(const std::shared_ptr<ui::View>& view, ui::ContentMode mode) {
  view_ = view;
  mode_ = mode;
  Json::Value args(Json::objectValue);
  args["contentMode"] = static_cast<int>(mode);
  record("setupVideoWidget", args);
  switch (mode) {
    case ui::ContentMode::ScaleAspectFill:
      layer_->setVideoGravity(kLayerVideoGravityResizeAspectFill);
      break;
    case ui::ContentMode::ScaleToFill:
      layer_->setVideoGravity(kLayerVideoGravityResize);
      break;
    default:
      layer_->setVideoGravity(kLayerVideoGravityResizeAspect);
      break;
  }
  // The view may come before or after the stream. If the stream is already open, its layer is
  // attached here; otherwise opening it does so.
  if (media_) attachLayer();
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
  close();
  url_ = url;
  // Raised even for an empty URL, so callbacks of the earlier stream no longer match.
  const uint64_t token = ++playToken_;
  if (url.empty()) {
    playing_ = false;
    return -1;
  }
  playing_ = true;
  auto kit = kit_.lock();
  // Without automatic playing the call still succeeds and counts as playing, but there is no item
  // and no event follows from one.
  if (kit && kit->automatic_) open(url, token);
  return 0;
}

void LocalStreamPlayerKit::Player::open(const std::string& url, uint64_t token) {
  item_ = MediaPlayerItem::itemWithURL(url);
  media_ = MediaPlayer::playerWithItem(item_);
  media_->setMuted(true);
  media_->play();
  layer_->setPlayer(media_);
  attachLayer();
  // A weak pointer, so that the callbacks held by the item and the notification center do not keep
  // the player alive.
  std::weak_ptr<Player> weak = weak_from_this();
  // The item tells of its status later on the main loop, never at once.
  statusToken_ = item_->addStatusObserver([weak, token](MediaPlayerItemStatus) {
    if (auto self = weak.lock()) self->statusChanged(token);
  });
  endToken_ = NotificationCenter::defaultCenter().addObserverForName(
      kMediaPlayerItemDidPlayToEndTimeNotification, NotificationObject(item_), [weak, token](const Notification&) {
        auto self = weak.lock();
        if (self && self->playToken_ == token) self->playOn();
      });
}

void LocalStreamPlayerKit::Player::statusChanged(uint64_t token) {
  if (!item_ || playToken_ != token || !playing_) return;
  switch (item_->status()) {
    case MediaPlayerItemStatus::ReadyToPlay:
      report(kStreamEventPlaying, "play begin");
      break;
    case MediaPlayerItemStatus::Failed: {
      // Taken before closing, which lets go of the item. Closing in turn comes before the report,
      // so a delegate that starts a new stream from the event does not have it closed again.
      const std::string why = item_->error();
      // Nothing to show: the view keeps its own look.
      close();
      report(kStreamEventStreamFailed, why);
      break;
    }
    case MediaPlayerItemStatus::Unknown:
      break;
  }
}

void LocalStreamPlayerKit::Player::playOn() {
  if (!media_ || !item_) return;
  const ui::MovieTime length = item_->duration();
  // A movie of no length would end again at once, for ever: it stays.
  if (!length.isValid() || length.value <= 0) return;
  // Keeps the time played growing across repeats, since seeking to the start resets the item's own
  // clock: a length of 1500 at timescale 600 adds 2.5 seconds.
  playedBefore_ += static_cast<double>(length.value) / length.timescale;
  media_->seekToTime(ui::MovieTime{0, MediaPlayerItem::kTimeScale});
  media_->play();
}

void LocalStreamPlayerKit::Player::attachLayer() {
  auto view = view_.lock();
  if (!view) return;
  // Already in this view: it keeps its place among the sublayers.
  if (layer_->superlayer() == &view->layer()) return;
  layer_->removeFromSuperlayer();
  view->layer().addSublayer(layer_);
}

void LocalStreamPlayerKit::Player::close() {
  // The observers go while the item is still held, as removing them needs it. Tokens and pointers
  // are cleared, so a second close finds nothing to undo.
  if (item_ && statusToken_ != 0) item_->removeStatusObserver(statusToken_);
  statusToken_ = 0;
  if (endToken_.isValid()) NotificationCenter::defaultCenter().removeObserver(endToken_);
  endToken_ = ObserverToken{};
  layer_->setPlayer(nullptr);
  layer_->removeFromSuperlayer();
  media_.reset();
  item_.reset();
  playedBefore_ = 0;
}

void LocalStreamPlayerKit::Player::stopPlay() {
  record("stopPlay");
  ++playToken_;
  close();
  playing_ = false;
}

bool LocalStreamPlayerKit::Player::showsPictures() const {
  return media_ && layer_->superlayer() && layer_->isReadyForDisplay();
}

int64_t LocalStreamPlayerKit::Player::getBufferLength() {
  record("getBufferLength");
  auto kit = kit_.lock();
  if (kit) {
    // A queued length wins over real playback, even with no stream open.
    if (auto set = kit->nextBufferLength()) return *set;
    if (!kit->automatic_) return 0;
  }
  if (!item_ || !item_->hasPicture()) return 0;
  const double played = playedBefore_ + item_->currentSeconds();
  // Milliseconds played plus the buffer time: 2.5 seconds from earlier rounds, 0.25 in this one
  // and a buffer time of 300 give 3050.
  return static_cast<int64_t>(std::floor(played * 1000)) + bufferTime_;
}

void LocalStreamPlayerKit::Player::report(int code, const std::string& message) {
  Json::Value args(Json::objectValue);
  args["code"] = code;
  record("report", args);
  // Locking holds the delegate for the length of the call; without one the event is still
  // recorded.
  if (auto delegate = delegate_.lock()) delegate->onPlayEvent(code, message);
}

}  // namespace plat::net
