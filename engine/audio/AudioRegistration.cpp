/*
 * Registers the listener, low-pass filter and source component types with the engine in a single
 * call.
 */
#include "engine/audio/AudioRegistration.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"

namespace engine {

void RegisterAudioTypes() {
  RegisterComponent<AudioListener>();
  RegisterComponent<AudioLowPassFilter>();
  RegisterComponent<AudioSource>();
}

}  // namespace engine
