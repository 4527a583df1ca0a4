# The Debian package, built by CPack's DEB generator from the install rules (scripts/package.sh).
# The names and addresses come from orvex_packaging_values.cmake, included before the subfolders.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVEX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${ORVEX_DEVELOPER})
set(CPACK_PACKAGE_CONTACT ${ORVEX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder for the ORVEX satellite's telemetry beacon")
set(CPACK_PACKAGE_DESCRIPTION
    "Radio amateurs receive the ORVEX satellite's AX.25 packets with a sound-card
modem, and a KISS logger writes them into a capture file (.kss). This package
finds the satellite's frames in such a capture and shows each one decoded:
the reception time, the radio board's TRX beacon, the on-board computer's OBC
beacon or a free-text message, every value with its unit. It can also write
the frames out as hexadecimal text.

It holds the desktop program orvex-decoder (Qt) and the command line program
orvex-decode.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVEX_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORVEX_MAINTAINER})
# Dependencies come from the libraries the programs link, as dpkg-shlibdeps finds them, and
# libssl3: sharing frames goes over HTTPS through Qt's OpenSSL backend, which loads libssl only
# when the program runs, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3")
# Japanese, Chinese and Korean locales write reception dates in their own characters.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)
