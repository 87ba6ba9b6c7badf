# Every outside library, found once for the whole tree. Targets link the
# imported names below (Tavolen::<name>), never raw paths.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(Protobuf REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(LIBUV REQUIRED IMPORTED_TARGET libuv)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# Zip archives of the access layer's log upload.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

add_library(Tavolen::jsoncpp ALIAS PkgConfig::JSONCPP)
add_library(Tavolen::uv ALIAS PkgConfig::LIBUV)
add_library(Tavolen::curl ALIAS PkgConfig::CURL)
# XML trees of the AV configuration values (the AV log configuration file).
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
add_library(Tavolen::tinyxml ALIAS PkgConfig::TINYXML)

# mbed TLS ships no pkg-config file on Debian bookworm.
find_path(MBEDTLS_INCLUDE_DIR mbedtls/md5.h REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
find_library(MBEDTLS_LIBRARY mbedtls REQUIRED)
find_library(MBEDX509_LIBRARY mbedx509 REQUIRED)
add_library(Tavolen::mbedcrypto INTERFACE IMPORTED)
set_target_properties(Tavolen::mbedcrypto PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${MBEDTLS_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${MBEDCRYPTO_LIBRARY}")
add_library(Tavolen::mbedtls INTERFACE IMPORTED)
set_target_properties(Tavolen::mbedtls PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${MBEDTLS_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${MBEDTLS_LIBRARY};${MBEDX509_LIBRARY};${MBEDCRYPTO_LIBRARY}")

add_library(Tavolen::protobuf_lite INTERFACE IMPORTED)
set_target_properties(Tavolen::protobuf_lite PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${Protobuf_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "${Protobuf_LITE_LIBRARIES}")
add_library(Tavolen::protobuf INTERFACE IMPORTED)
set_target_properties(Tavolen::protobuf PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${Protobuf_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "${Protobuf_LIBRARIES}")

# The embedded HTTP server of the loopback application server (testnet/).
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
add_library(Tavolen::microhttpd ALIAS PkgConfig::MICROHTTPD)

# Drawing and pictures of the headless interface layer (platform/ui).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
add_library(Tavolen::cairo ALIAS PkgConfig::CAIRO)
add_library(Tavolen::png ALIAS PkgConfig::LIBPNG)
add_library(Tavolen::turbojpeg ALIAS PkgConfig::TURBOJPEG)
# The text engine of the interface layer: Pango over HarfBuzz on cairo, with
# a fontconfig configuration of its own.
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
add_library(Tavolen::pango ALIAS PkgConfig::PANGO)
# The web view's page layout (HTML and CSS): litehtml over the gumbo parser.
# Its package's CMake file names the shared library without its headers'
# folder, so the target is made here.
find_package(litehtml CONFIG REQUIRED)
add_library(Tavolen::litehtml INTERFACE IMPORTED)
set_target_properties(Tavolen::litehtml PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS "LITEHTML_UTF8"
  INTERFACE_LINK_LIBRARIES litehtml)
# The same parser read directly: a page's depth is measured on its tree
# before the engine builds its own (in the web view's page process).
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
add_library(Tavolen::gumbo ALIAS PkgConfig::GUMBO)
# The web view's page process confines itself with a system-call filter.
pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
add_library(Tavolen::seccomp ALIAS PkgConfig::SECCOMP)

# Voice clips of the platform layer (AAC in MP4: encoder, decoder, container).
pkg_check_modules(FFMPEG_AUDIO REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
add_library(Tavolen::ffmpeg_audio ALIAS PkgConfig::FFMPEG_AUDIO)
# The audio engine's speech and wide-band codec members.
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
add_library(Tavolen::opus ALIAS PkgConfig::OPUS)
# The audio engine's speech kernels: noise suppression, gain, voice detection.
pkg_check_modules(WEBRTC_APM REQUIRED IMPORTED_TARGET webrtc-audio-processing)
add_library(Tavolen::webrtc_apm ALIAS PkgConfig::WEBRTC_APM)
# Movies of the interface layer's pickers: first frames and conversion.
pkg_check_modules(FFMPEG_VIDEO REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
add_library(Tavolen::ffmpeg_video ALIAS PkgConfig::FFMPEG_VIDEO)

# OpenGL ES 2.0 and EGL of the video views (Mesa's software rasteriser here).
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
add_library(Tavolen::egl ALIAS PkgConfig::EGL)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
add_library(Tavolen::glesv2 ALIAS PkgConfig::GLESV2)

# Property-list files of the platform layer (the AV settings' user list).
pkg_check_modules(LIBPLIST REQUIRED IMPORTED_TARGET libplist-2.0)
add_library(Tavolen::plist ALIAS PkgConfig::LIBPLIST)

# The software H.264 encoder of the video engine.
pkg_check_modules(X264 REQUIRED IMPORTED_TARGET x264)
add_library(Tavolen::x264 ALIAS PkgConfig::X264)

# Pixel-format conversion and scaling of the video engine (libyuv ships no
# pkg-config file on Debian bookworm).
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(Tavolen::yuv INTERFACE IMPORTED)
set_target_properties(Tavolen::yuv PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${LIBYUV_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${LIBYUV_LIBRARY}")
