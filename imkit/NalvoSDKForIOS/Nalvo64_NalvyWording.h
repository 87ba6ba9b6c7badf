// Nalvo64_NalvyWording: the login kit's user-visible texts in the language
// of the platform record (1033 English, 1028 Traditional Chinese, else
// Simplified Chinese). A key without a text answers itself.
#pragma once

#include <cstdint>
#include <string>

class Nalvo64_NalvyWording {
 public:
  // Keys the kit's failures are worded by.
  static constexpr const char* kNetTimeOutAndTry = "Nalvo64_kWordingNetTimeOutAndTry";
  static constexpr const char* kReturnPkgErr = "Nalvo64_kWordingReturnPkgErr";

  static Nalvo64_NalvyWording& singleton();
  std::string wording(const std::string& key) const;
  // The suffix of a language: "EN", "ZHTW" or "ZHCN".
  static const char* suffixForLanguage(uint32_t lang);

 private:
  Nalvo64_NalvyWording() = default;
};
