#include "app/core/HttpHelper.h"

HttpHelper& HttpHelper::sharedInstance() {
  static HttpHelper* instance = new HttpHelper();
  return *instance;
}

void HttpHelper::setLang(const std::string& code) { lang_ = code; }
