# Installing like a Linux program: the two programs in bin, their manual pages, shell completion,
# the desktop entry, the AppStream metainfo, the MIME type of backup files and the application
# icon in their XDG places under the prefix, the translations in the program's data folder and
# the licence, copyright and changelog in its documentation folder.
# `cmake --install <build> --prefix <dir>` lays them out; cpack builds a Debian package of the
# same files (Packaging.cmake).
include(GNUInstallDirs)

set(TARNWELL_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  CACHE STRING "Where bash-completion looks for completions, under the prefix")
set(TARNWELL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
  CACHE STRING "Where zsh looks for completion functions, under the prefix")

install(TARGETS tarnwell tarnwell-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cpack's, or cmake --install --strip) also drops the compiler's notes, as
# Debian's own packages do.
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_program tarnwell tarnwell-cli)
      execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note
        "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${_program}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]])

# Manual pages, compressed as Debian keeps them: tarnwell(1) as written, tarnwell-cli(1) made
# from the program's table of commands.
set(_tarnwell_man_dir ${PROJECT_BINARY_DIR}/man)
add_custom_command(OUTPUT ${_tarnwell_man_dir}/tarnwell.1.gz ${_tarnwell_man_dir}/tarnwell-cli.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_tarnwell_man_dir}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/res/man/tarnwell.1 > ${_tarnwell_man_dir}/tarnwell.1.gz
  COMMAND gzip -9nc ${_tarnwell_man_dir}/tarnwell-cli.1 > ${_tarnwell_man_dir}/tarnwell-cli.1.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/res/man/tarnwell.1 ${_tarnwell_man_dir}/tarnwell-cli.1
  VERBATIM)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/res/package/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/res/package/changelog
  VERBATIM)
add_custom_target(tarnwell_install_files ALL
  DEPENDS ${_tarnwell_man_dir}/tarnwell.1.gz ${_tarnwell_man_dir}/tarnwell-cli.1.gz
    ${PROJECT_BINARY_DIR}/doc/changelog.gz)
# The page made in tools/tarnwell-cli: a file of another folder is waited for through its target.
add_dependencies(tarnwell_install_files tarnwell_cli_man)
install(FILES ${_tarnwell_man_dir}/tarnwell.1.gz ${_tarnwell_man_dir}/tarnwell-cli.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Completion: bash loads a command's file by the command's name; zsh reads _tarnwell-cli, which
# serves both commands.
install(FILES ${PROJECT_SOURCE_DIR}/res/completion/tarnwell-cli.bash
  DESTINATION ${TARNWELL_BASH_COMPLETION_DIR} RENAME tarnwell-cli)
install(FILES ${PROJECT_SOURCE_DIR}/res/completion/tarnwell-cli.bash
  DESTINATION ${TARNWELL_BASH_COMPLETION_DIR} RENAME tarnwell)
install(FILES ${PROJECT_SOURCE_DIR}/res/completion/_tarnwell-cli
  DESTINATION ${TARNWELL_ZSH_COMPLETION_DIR})

# An installed entry runs the program found on PATH.
file(READ ${PROJECT_SOURCE_DIR}/res/desktop/tarnwell.desktop.in _tarnwell_entry)
string(REPLACE "{EXEC}" "tarnwell" _tarnwell_entry "${_tarnwell_entry}")
string(REPLACE "{TRYEXEC}" "tarnwell" _tarnwell_entry "${_tarnwell_entry}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/desktop/tarnwell.desktop CONTENT "${_tarnwell_entry}")
install(FILES ${PROJECT_BINARY_DIR}/desktop/tarnwell.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/desktop/tarnwell-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tarnwell.xml)
install(FILES ${PROJECT_SOURCE_DIR}/res/desktop/com.zev.tarnwell.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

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

# The compiled translations (.qm) of the build, one per catalogue, beside the program's other
# data (only the files: the build's own folders there stay out).
set(TARNWELL_TRANSLATIONS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tarnwell/translations)
file(GLOB _tarnwell_catalogues CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/translations/*.ts)
foreach(_catalogue IN LISTS _tarnwell_catalogues)
  get_filename_component(_name ${_catalogue} NAME_WE)
  install(FILES ${PROJECT_BINARY_DIR}/res/translations/${_name}.qm
    DESTINATION ${TARNWELL_TRANSLATIONS_INSTALL_DIR})
endforeach()

# The licence and the package's copyright and changelog, where Debian keeps them.
install(FILES ${PROJECT_SOURCE_DIR}/res/package/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarnwell)
