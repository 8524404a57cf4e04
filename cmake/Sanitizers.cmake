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

# The sanitizer builds are the test builds: line tables are all their reports need, and LLVM's
# linker, where installed, links their large executables several times faster than GNU ld.
if(TARNWELL_SANITIZE OR TARNWELL_TSAN)
  add_compile_options(-g1)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TARNWELL_HAVE_LLD)
  if(TARNWELL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
