tarnwell_add_bench(audio_decoders_bench SOURCES audio_decoders_bench.cpp
  LIBS tarnwell_media PkgConfig::FFMPEG)
