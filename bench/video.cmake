# Colour conversion against libyuv, H.264 decoding against plain libavcodec, MPEG-4 encoding
# against the ffmpeg command.

find_library(TARNWELL_LIBYUV yuv)
if(TARNWELL_LIBYUV)
  tarnwell_add_bench(colour_convert_bench SOURCES colour_convert_bench.cpp LIBS tarnwell_media ${TARNWELL_LIBYUV})
endif()
tarnwell_add_bench(video_decode_bench SOURCES video_decode_bench.cpp LIBS tarnwell_media tarnwell_ssfgen)
tarnwell_add_bench(video_encode_bench SOURCES video_encode_bench.cpp LIBS tarnwell_media tarnwell_ssfgen)
