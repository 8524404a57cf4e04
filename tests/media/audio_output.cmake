# Audio output (the pump against a fake device, and SDL's disk driver) and the audio player.
tarnwell_add_test(audio_output_test
  SOURCES audio_output_test.cpp
  LIBS tarnwell_media)
