#include "app/whiteboard/WBViewController.h"

void WBViewController::setIds(const std::string& gid, const std::optional<std::string>& peerid,
                              const std::string& master) {
  gid_ = gid;
  peerid_ = peerid;
  master_ = master;
}
