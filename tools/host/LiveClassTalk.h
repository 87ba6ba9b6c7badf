// LiveClassTalk: the chat of a live class going on while the class is
// live, as its stream goes on playing: its teacher's and classmates' lines
// of the local content (the "talk" of the class's chat room in
// seed/im.json), one every so many seconds, in turn and over again. Each
// line goes into the room's chat group from its sender, as the room's own
// chat lines do, so that the viewers in the room see it come and one who
// enters later is caught up on it. While the class is not live (not begun,
// or ended) a turn says nothing and the next line waits for a turn that
// finds it live. Turns follow the platform clock on a work queue of their
// own (a test moves a manual clock, or takes a turn itself). Owned by the
// local server set.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WorkQueue.h"

namespace host {

class LiveClassTalk {
 public:
  struct Line {
    std::string senderIdentifier;  // the sender's IM account
    std::string text;              // the room message
    bool operator==(const Line&) const = default;
  };
  // Sends a line into the room; false when it was not taken.
  using Say = std::function<bool(const Line& line)>;
  // Whether the class is live now.
  using IsLive = std::function<bool()>;

  LiveClassTalk(std::vector<Line> lines, plat::Duration every, IsLive isLive, Say say);
  LiveClassTalk(const LiveClassTalk&) = delete;
  LiveClassTalk& operator=(const LiveClassTalk&) = delete;

  // The first turn comes `every` from now, each next one `every` later.
  void start();
  // One turn now: the next line said, when the class is live and the room
  // took it; none otherwise (the line waits for the next turn).
  std::optional<Line> takeTurn();

 private:
  void scheduleTurn(plat::MonoTime due);

  std::mutex mutex_;
  const std::vector<Line> lines_;
  size_t next_ = 0;
  const plat::Duration every_;
  const IsLive isLive_;
  const Say say_;
  plat::WorkQueue queue_{"live-class-talk"};  // last: its thread is joined first
};

}  // namespace host
