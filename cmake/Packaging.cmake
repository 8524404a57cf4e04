# A Debian package of what Install.cmake installs, under /usr:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_TESTS=OFF
#   cmake --build build-rel && (cd build-rel && cpack -G DEB)
#   lintian build-rel/tarnwell_*.deb
# The libraries' packages are found by dpkg-shlibdeps; the Qt platform plugins, which the
# programs load rather than link, are named here, and what only makes it better (the fonts, Qt's
# own translations, Wayland) is recommended.
set(TARNWELL_MAINTAINER "Tarnwell developers <tarnwell@users.noreply.github.com>"
  CACHE STRING "The package's Maintainer field: a name and an address")
set(CPACK_PACKAGE_NAME tarnwell)
set(CPACK_PACKAGE_VENDOR "ZEV")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Player for the backups of CCTV video recorders (.ssf)")
# The extended description (below the summary), in lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [=[Tarnwell finds and plays the .ssf backups that CCTV digital video recorders
export: up to 16 channels on one time line, with audio, captions and
point-of-sale text. It saves and prints stills and exports time ranges to AVI,
or losslessly to Matroska with a hash manifest.
.
tarnwell-cli does the same work without a display.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWELL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "fonts-liberation2, fonts-dejavu-extra, fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
include(CPack)
