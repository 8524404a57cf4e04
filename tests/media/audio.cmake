tarnwell_add_test(audio_decoder_test
  SOURCES
    adpcm_decoder_test.cpp
    audio_decoder_test.cpp
    g711_decoder_test.cpp
    g723_decoder_test.cpp
  LIBS tarnwell_media)

# Against FFmpeg's decoders and G.726 encoder as independent references.
tarnwell_add_test(audio_reference_test
  SOURCES
    ffmpeg_audio.cpp
    g711_reference_test.cpp
    g723_reference_test.cpp
    ima_reference_test.cpp
  LIBS tarnwell_media PkgConfig::FFMPEG)
