# Our own targets build with warnings as errors; third-party code is not touched. The errors come
# from CMake's COMPILE_WARNING_AS_ERROR, so -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF (or
# cmake --compile-no-warning-as-error) lets a build with warnings through.
function(tarnwell_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(DEFINED CMAKE_COMPILE_WARNING_AS_ERROR)
    set(as_error ${CMAKE_COMPILE_WARNING_AS_ERROR})
  else()
    set(as_error ON)
  endif()
  set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ${as_error})
endfunction()
