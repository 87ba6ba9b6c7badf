#include "tools/host/LiveClassTalk.h"

#include <utility>

namespace host {

LiveClassTalk::LiveClassTalk(std::vector<Line> lines, plat::Duration every, IsLive isLive, Say say)
    : lines_(std::move(lines)), every_(every), isLive_(std::move(isLive)), say_(std::move(say)) {}

void LiveClassTalk::start() {
  if (lines_.empty() || every_ <= plat::Duration::zero()) return;
  scheduleTurn(plat::Clock::current().monotonicNow() + every_);
}

void LiveClassTalk::scheduleTurn(plat::MonoTime due) {
  // Each turn names its own time, so the turns keep their pace however
  // long one takes.
  queue_.at(due, [this, due] {
    takeTurn();
    scheduleTurn(due + every_);
  });
}

std::optional<LiveClassTalk::Line> LiveClassTalk::takeTurn() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lines_.empty() || !isLive_ || !isLive_()) return std::nullopt;
  const Line& line = lines_[next_];
  if (!say_ || !say_(line)) return std::nullopt;
  next_ = (next_ + 1) % lines_.size();
  return line;
}

}  // namespace host
