// WebViewController: the in-app web screen; it opens `strurl` when shown.
// Until the web screen is built it keeps the address and shows nothing.
#pragma once

#include <string>

#include "app/core/BaseViewController.h"

class WebViewController : public BaseViewController {
 public:
  const std::string& strurl() const { return strurl_; }
  void setStrurl(const std::string& url) { strurl_ = url; }

 private:
  std::string strurl_;
};
