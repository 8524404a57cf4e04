# Audio output on SDL2 and the per-channel audio player.
find_package(SDL2 REQUIRED)

target_sources(tarnwell_media PRIVATE
  audio_output.cpp
  audio_output_queue.cpp
  audio_output_ring.cpp
  audio_output_sdl.cpp
  audio_output_silent.cpp
  audio_player.cpp
)
target_link_libraries(tarnwell_media PUBLIC tarnwell_platform SDL2::SDL2)
