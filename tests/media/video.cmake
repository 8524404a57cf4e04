# Video decoding, colour conversion, bitmap pictures and the export contexts.

tarnwell_add_test(colour_convert_test
  SOURCES colour_convert_test.cpp picture_ops_test.cpp
  LIBS tarnwell_media)

add_library(tarnwell_video_test_streams STATIC video_test_streams.cpp)
target_link_libraries(tarnwell_video_test_streams PUBLIC PkgConfig::FFMPEG)
target_include_directories(tarnwell_video_test_streams PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
tarnwell_warnings(tarnwell_video_test_streams)

tarnwell_add_test(video_codec_test
  SOURCES h264_decoder_test.cpp mpeg4_codec_test.cpp stream_decoder_ex_test.cpp
  LIBS tarnwell_media tarnwell_video_test_streams)

tarnwell_add_test(video_picture_test
  SOURCES jpeg_decoder_test.cpp video_decoder_test.cpp image_export_test.cpp
  LIBS tarnwell_media tarnwell_video_test_streams)

tarnwell_add_test(dib_picture_test
  SOURCES dib_picture_test.cpp
  LIBS tarnwell_media)

# tarnwell-cli decode, run as a user runs it.
tarnwell_add_test(decode_cli_test SOURCES decode_cli_test.cpp LIBS tarnwell_media tarnwell_ssf)
target_compile_definitions(decode_cli_test PRIVATE
  CLI_PATH="$<TARGET_FILE:tarnwell-cli>"
  SSFGEN_PATH="$<TARGET_FILE:ssfgen>")
add_dependencies(decode_cli_test tarnwell-cli ssfgen)
