// The context's controls in one include: the audio control and the video
// control with its device manager, each from its own header.
#pragma once

#include "avkit/client/AVAudioCtrlImpl.h"
#include "avkit/client/AVVideoCtrlImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
