// HttpHelper: the application's HTTP transport to the application server.
// For now it holds the interface language code that goes into its language
// header; requests, queues and the response cache come with the
// application-server client.
#pragma once

#include <string>

class HttpHelper {
 public:
  static HttpHelper& sharedInstance();

  // The interface language code ("en", "zh-Hans", "zh-Hant") whose server
  // code the requests carry.
  void setLang(const std::string& code);
  const std::string& lang() const { return lang_; }

 private:
  HttpHelper() = default;
  std::string lang_;
};
