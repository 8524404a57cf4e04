# Video side of the media library: codec shims over libavcodec, libjpeg-turbo and libpng, the
# video decoder family, colour conversion, bitmap pictures and the export contexts.

pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(JPEG REQUIRED)

target_sources(tarnwell_media PRIVATE
  avcodec_video.cpp
  colour_convert.cpp
  colour_kernels.cpp
  colour_kernels_scalar.cpp
  colour_tables.cpp
  dib_painter.cpp
  dib_picture.cpp
  fault_guard.cpp
  h264_decoder.cpp
  image_export.cpp
  jpeg_decoder.cpp
  mmx_detector.cpp
  mpeg4_decoder.cpp
  mpeg4_encoder.cpp
  mpeg4_handles.cpp
  picture_ops.cpp
  stream_decoder_ex.cpp
  stream_encoder_ex.cpp
  video_decoder.cpp
  video_decoder_h264.cpp
  video_decoder_mpeg4.cpp
)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i[3-6]86")
  target_sources(tarnwell_media PRIVATE colour_convert_sse2.cpp colour_convert_avx2.cpp)
  set_source_files_properties(colour_convert_sse2.cpp PROPERTIES COMPILE_OPTIONS "-msse2")
  set_source_files_properties(colour_convert_avx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2")
endif()

target_link_libraries(tarnwell_media PUBLIC PkgConfig::FFMPEG PkgConfig::TURBOJPEG PkgConfig::PNG
  JPEG::JPEG Threads::Threads)

# The built-in bitmaps, compiled in with their resource numbers.
set(_tarnwell_bitmaps
  132=${PROJECT_SOURCE_DIR}/res/channel_logo.bmp
  337=${PROJECT_SOURCE_DIR}/res/print_header.bmp
  338=${PROJECT_SOURCE_DIR}/res/print_footer.bmp
  355=${PROJECT_SOURCE_DIR}/res/print_separator.bmp
)
set(_tarnwell_bitmap_files "")
foreach(_entry IN LISTS _tarnwell_bitmaps)
  string(REGEX REPLACE "^[0-9]+=" "" _file "${_entry}")
  list(APPEND _tarnwell_bitmap_files "${_file}")
endforeach()
set(_tarnwell_bitmap_cpp ${CMAKE_CURRENT_BINARY_DIR}/dib_resources_data.cpp)
add_custom_command(
  OUTPUT ${_tarnwell_bitmap_cpp}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${_tarnwell_bitmap_cpp} "-DENTRIES=${_tarnwell_bitmaps}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/embed_bitmaps.cmake
  DEPENDS ${_tarnwell_bitmap_files} ${CMAKE_CURRENT_SOURCE_DIR}/embed_bitmaps.cmake
  COMMENT "Embedding the built-in bitmaps"
  VERBATIM)
target_sources(tarnwell_media PRIVATE ${_tarnwell_bitmap_cpp})
