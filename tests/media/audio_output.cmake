# Audio output (the pump against a fake device, and SDL's disk driver) and the audio player.
tarnwell_add_test(audio_output_test
  SOURCES audio_output_test.cpp audio_output_player_test.cpp
  LIBS tarnwell_media)

# The disk driver writes what the device plays to a file; each test points it at its own file.
tarnwell_add_test(audio_output_disk_test
  SOURCES audio_output_disk_test.cpp
  LIBS tarnwell_media)
