/*
 * Ties a system sound to one object's lifetime: the constructor creates the id, both play calls
 * use it and the destructor disposes of it.
 */
#include "app/ui/QiSysSoundPlayer.h"

QiSysSoundPlayer::QiSysSoundPlayer(const std::string& soundPath)
    : sound_(plat::SystemSound::create(soundPath)) {}

QiSysSoundPlayer::~QiSysSoundPlayer() { plat::SystemSound::dispose(sound_); }

void QiSysSoundPlayer::playSystemSound() { plat::SystemSound::play(sound_); }

void QiSysSoundPlayer::playAlertSound() { plat::SystemSound::playAlert(sound_); }
