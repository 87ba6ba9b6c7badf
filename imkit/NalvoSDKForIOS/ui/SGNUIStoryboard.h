// SGNUIStoryboard: the kit's storyboard "SGNUI": its table of screens by
// identifier, each laid out from the interface file named after it, and
// the navigation controller the flow starts in. It lives in the resource
// bundle "SGNUI" of type "bundle" of the main bundle; without that bundle
// there is no storyboard.
#pragma once

#include <memory>
#include <optional>
#include <string>

class SGNUINavigationController;
class SGNUIViewController;

class SGNUIStoryboard {
 public:
  static constexpr const char* kName = "SGNUI";
  static constexpr const char* kBundleType = "bundle";
  // Identifiers of the screens.
  static constexpr const char* kLoginView = "LoginView";
  static constexpr const char* kCountryView = "CountryView";
  static constexpr const char* kRegView = "RegView";
  static constexpr const char* kStrPwdLoginView = "StrPwdLoginView";
  static constexpr const char* kStrPwdRegView = "StrPwdRegView";
  static constexpr const char* kStrPwdVerifyView = "StrPwdVerifyView";

  // The resource bundle's folder, or nothing when the main bundle has none.
  static std::optional<std::string> bundlePath();
  // The storyboard of that name in the bundle folder; null for another
  // name or a folder that is not there.
  static std::shared_ptr<SGNUIStoryboard> storyboardWithName(const std::string& name,
                                                             const std::string& bundle);
  // The main bundle's storyboard "SGNUI"; null without the bundle.
  static std::shared_ptr<SGNUIStoryboard> main();

  // A new screen of the identifier; null for an unknown one.
  std::shared_ptr<SGNUIViewController> instantiateViewControllerWithIdentifier(
      const std::string& identifier) const;
  // The flow's navigation controller with a new sign-in screen as root.
  std::shared_ptr<SGNUINavigationController> instantiateInitialViewController() const;

  // The interface file a screen's view is loaded from.
  static std::string interfaceFileFor(const std::string& identifier);
  // Registers the screens' interface files (once per process and after a
  // reset of the files).
  static void registerInterfaceFiles();
};
