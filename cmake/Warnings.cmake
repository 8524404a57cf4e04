# Our own targets build with warnings as errors; third-party code is not touched.
function(tarnwell_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
