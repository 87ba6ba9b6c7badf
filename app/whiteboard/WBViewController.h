// WBViewController: the whiteboard screen of a group (or of a lesson with
// one peer), opened in a role ("teacher" draws). Drawing, pages and the
// whiteboard data come with the whiteboard subsystem; until then the screen
// keeps the ids and the role it is opened with and shows its title only.
// Main thread.
#pragma once

#include <optional>
#include <string>

#include "app/core/BaseViewController.h"

class WBViewController : public BaseViewController {
 public:
  // The group, the peer (none for a group's board) and the role.
  void setIds(const std::string& gid, const std::optional<std::string>& peerid, const std::string& master);
  const std::string& gid() const { return gid_; }
  const std::optional<std::string>& peerid() const { return peerid_; }
  const std::string& master() const { return master_; }

 private:
  std::string gid_;
  std::optional<std::string> peerid_;
  std::string master_;
};
