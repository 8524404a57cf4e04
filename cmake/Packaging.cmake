# A Debian package of what Install.cmake installs, under /usr:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_TESTS=OFF
#   cmake --build build-rel && (cd build-rel && cpack -G DEB)
# The libraries' packages are found by dpkg-shlibdeps; the rest of what the program needs at run
# time (the Qt platform plugins, fonts, Qt's own translations, the desktop's MIME and entry
# databases) is named here.
set(CPACK_PACKAGE_NAME tarnwell)
set(CPACK_PACKAGE_VENDOR "ZEV")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Player for the backups of CCTV video recorders (.ssf)")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarnwell finds and plays the .ssf backups that CCTV digital video recorders export: up to 16 channels on one time line, with audio, captions and point-of-sale text; it saves and prints stills and exports time ranges to AVI. tarnwell-cli does the same work without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarnwell developers")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, fonts-liberation2, fonts-dejavu-extra, fonts-noto-cjk, qt6-translations-l10n, shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
