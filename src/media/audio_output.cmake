# Audio output on SDL2.
find_package(SDL2 REQUIRED)

target_sources(tarnwell_media PRIVATE
  audio_output.cpp
  audio_output_queue.cpp
  audio_output_ring.cpp
  audio_output_sdl.cpp
  audio_output_silent.cpp
)
target_link_libraries(tarnwell_media PUBLIC tarnwell_platform SDL2::SDL2)
