if(TARNWELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer for the threaded playback and window tests; a build of its own, since it cannot
# be combined with AddressSanitizer.
option(TARNWELL_TSAN "Build with ThreadSanitizer" OFF)
if(TARNWELL_TSAN)
  if(TARNWELL_SANITIZE)
    message(FATAL_ERROR "TARNWELL_TSAN and TARNWELL_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(TARNWELL_FUZZ)
  # Coverage for everything the fuzz targets link; the targets add the fuzzer main themselves.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
