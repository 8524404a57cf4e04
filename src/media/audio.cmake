# Audio side of the media library: the audio decoder family.
target_sources(tarnwell_media PRIVATE
  adpcm_decoder.cpp
  adpcm_hi_decoder.cpp
  adpcm_ivn_decoder.cpp
  adpcm_tw_decoder.cpp
  audio_decoder.cpp
  g711_decoder.cpp
  g723_codec.cpp
  g723_decoder.cpp
  ima_adpcm.cpp
)
