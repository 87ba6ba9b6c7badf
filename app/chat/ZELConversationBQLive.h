// The application's one road for chat messages: every screen and manager
// sends through sendBQMessage on the IM kit's conversation (the phone's
// category on the conversation class). It adds the application's notice of
// a sign-in that the service refused while sending. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

class ZELConversation;
class ZELMessage;

// Send failures that mean the user's signature is no longer accepted;
// either also posts "IM_SEND_MSG_ERROR_SIGN_ERROR".
inline constexpr int kIMSendSignatureRefused = 20002;
inline constexpr int kIMSendSignatureInvalid = 10001;

// Sends `msg` with the conversation's sendMessage and answers what it
// answers. Success calls `succ`; a failure calls `fail` with the kit's code
// and text, then posts the notice for the two signature codes. Empty
// blocks are skipped.
int sendBQMessage(ZELConversation& conversation, const std::shared_ptr<ZELMessage>& msg,
                  std::function<void()> succ, std::function<void(int code, const std::string& text)> fail);
