# `cpack -G DEB` in a build folder makes a Debian package of what `cmake --install` installs.
# The shared libraries the executable links give most dependencies; what it loads at run time
# (GStreamer's plugins, Qt's Japanese texts) is named here.
set(CPACK_PACKAGE_NAME tavio)
set(CPACK_PACKAGE_VENDOR tavio)
set(CPACK_PACKAGE_CONTACT "tavio developers <tavio@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Media player for music and video files and playlists")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-x, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, qt6-translations-l10n, fonts-noto-cjk")
include(CPack)
