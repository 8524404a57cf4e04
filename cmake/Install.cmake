# Installing like a Linux program: the two programs in bin, the desktop entry, the MIME type of
# backup files and the application icon in their XDG places under the prefix, and the
# translations in the program's data folder. `cmake --install <build> --prefix <dir>` lays them
# out; cpack builds a Debian package of the same files (Packaging.cmake).
include(GNUInstallDirs)

install(TARGETS tarnwell tarnwell-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# An installed entry runs the program found on PATH.
file(READ ${PROJECT_SOURCE_DIR}/res/desktop/tarnwell.desktop.in _tarnwell_entry)
string(REPLACE "{EXEC}" "tarnwell" _tarnwell_entry "${_tarnwell_entry}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/desktop/tarnwell.desktop CONTENT "${_tarnwell_entry}")
install(FILES ${PROJECT_BINARY_DIR}/desktop/tarnwell.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/desktop/tarnwell-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tarnwell.xml)

# The application icon, one file per size of the hicolor theme ("app_icon_48.png" goes to
# 48x48, its "@2x" file to 48x48@2).
file(GLOB _tarnwell_icons CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/pictures/app_icon_*.png)
foreach(_icon IN LISTS _tarnwell_icons)
  get_filename_component(_name ${_icon} NAME)
  if(_name MATCHES "^app_icon_([0-9]+)(@2x)?\\.png$")
    set(_folder "${CMAKE_MATCH_1}x${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_2)
      string(APPEND _folder "@2")
    endif()
    install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_folder}/apps
      RENAME tarnwell.png)
  endif()
endforeach()

# The compiled translations (.qm) of the build, beside the program's other data.
set(TARNWELL_TRANSLATIONS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tarnwell/translations)
install(DIRECTORY DESTINATION ${TARNWELL_TRANSLATIONS_INSTALL_DIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/res/translations/
  DESTINATION ${TARNWELL_TRANSLATIONS_INSTALL_DIR} OPTIONAL FILES_MATCHING PATTERN "*.qm")
