# Precompiled headers for the Qt Widgets libraries and the tests: parsing Qt, GoogleTest and the
# standard headers is a large part of each of their compiles, above all under the sanitizers. Off
# where a compiler launcher (ccache) is set: ccache cannot cache such compiles.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(tarnwell_pch_default OFF)
else()
  set(tarnwell_pch_default ON)
endif()
option(TARNWELL_PCH "Precompile the Qt, GoogleTest and standard headers" ${tarnwell_pch_default})

# The headers nearly every file of a Qt Widgets library includes, for `target` alone.
function(tarnwell_widgets_pch target)
  if(TARNWELL_PCH)
    target_precompile_headers(${target} PRIVATE
      <QCoreApplication> <QImage> <QPainter> <QString> <QWidget>
      <algorithm> <cstdint> <memory> <string> <vector>)
  endif()
endfunction()
