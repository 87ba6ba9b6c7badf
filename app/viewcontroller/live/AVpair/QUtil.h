// QUtil: the lesson subsystem's holder and starter of the process-wide AV
// context. Main thread.
//
// The context is made on first use from the stored AV settings (UserConfig:
// the service application id, the outside account system's application id,
// the current user's identifier, the account type) and kept until
// destroyShardContext. An AV context starts only for an identifier signed
// in to the IM service, whose channel carries its room commands, so a start
// signs the IM kit in first (with the login record's IM signature) when
// nobody is signed in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "imkit/Vossa/source/ZELLoginParam.h"

// The failure text of a start the AV kit refused.
inline constexpr const char* kQUtilStartRefused = "error";
// A failed IM sign-in: its code and text.
inline constexpr const char* kQUtilSignInFailedFormat = "startContext: code:%ld  errmsg:%s";
// The class a failed IM sign-in is reported under.
inline constexpr const char* kQUtilReportClass = "LoginMgr";

class QUtil {
 public:
  using CompleteBlock = std::function<void()>;
  using FailedBlock = std::function<void(const std::string& text)>;
  using ContextFactory = std::function<std::shared_ptr<HVXContext>(const HVXContextConfig&)>;

  // Made on the first call; the same object afterwards. None when the AV
  // kit cannot make one.
  static std::shared_ptr<HVXContext> sharedContext();
  // Destroys and forgets the context; the next sharedContext makes another.
  static void destroyShardContext();
  // Saves the AV settings, signs the IM kit in when nobody is, then starts
  // the shared context: `complete` when it started, `failed` with the text
  // of what failed. Without a context neither is called.
  static void startContextwithcomplete(CompleteBlock complete, FailedBlock failed);

  // The IM sign-in parameters of a start.
  static ZELLoginParam loginParam();

  // Forgets the context, so that the next call makes one again (tests).
  static void resetForTesting();
  // Makes contexts with `factory` (none: the AV kit's CreateContext).
  static void setContextFactoryForTesting(ContextFactory factory);
};
