# The window shell's build pieces: the build's information entries, the icon resources
# and the desktop integration (install rules and the Debian package).

set(PALLAMO_BUILD_NUMBER "" CACHE STRING "Build number shown beside the version")
set(PALLAMO_UPDATE_FEED_URL "" CACHE STRING "https address of the update feed; empty: updates not configured")
set(PALLAMO_UPDATE_PUBLIC_KEY "" CACHE STRING "base64 EdDSA public key that signs updates")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/app/update/AppBundleInfoValues.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/app/update/AppBundleInfoValues.h @ONLY)
target_include_directories(pallamo_app PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

target_link_libraries(pallamo_ui PUBLIC Qt6::Svg)
set_property(TARGET pallamo_ui PROPERTY AUTORCC ON)
target_sources(pallamo_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons.qrc)

# The application icon in the desktop's hicolor theme, rendered from the one SVG.
set(PALLAMO_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(PALLAMO_ICON_SVG ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/app/app.pallamo.Pallamo.svg)
set(PALLAMO_ICON_OUT ${CMAKE_CURRENT_BINARY_DIR}/hicolor)
add_executable(pallamo_render_icon tools/RenderIcon.cpp)
target_link_libraries(pallamo_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(_icon_pngs)
foreach(_size IN LISTS PALLAMO_ICON_SIZES)
  list(APPEND _icon_pngs ${PALLAMO_ICON_OUT}/${_size}x${_size}/apps/app.pallamo.Pallamo.png)
endforeach()
add_custom_command(OUTPUT ${_icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:pallamo_render_icon> ${PALLAMO_ICON_SVG} ${PALLAMO_ICON_OUT} ${PALLAMO_ICON_SIZES}
  DEPENDS pallamo_render_icon ${PALLAMO_ICON_SVG}
  COMMENT "Rendering the application icon")
add_custom_target(pallamo_icons ALL DEPENDS ${_icon_pngs})
# The window icon: the icon's pixels at the sizes the X11 platform asks of a scalable icon,
# raw, so a window's creation neither draws the SVG four times nor starts an image decoder.
set(_window_icon_out ${CMAKE_CURRENT_BINARY_DIR}/window-icon)
set(_window_icon_files)
foreach(_size IN ITEMS 16 32 64 128)
  list(APPEND _window_icon_files ${_window_icon_out}/${_size}.argb32)
endforeach()
add_custom_command(OUTPUT ${_window_icon_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:pallamo_render_icon> --raw ${PALLAMO_ICON_SVG} ${_window_icon_out} 16 32 64 128
  DEPENDS pallamo_render_icon ${PALLAMO_ICON_SVG}
  COMMENT "Rendering the window icon")
qt_add_resources(pallamo_ui pallamo_window_icon PREFIX /icons/window BASE ${_window_icon_out}
  FILES ${_window_icon_files} OPTIONS -no-compress)

# Install: the program, its desktop entry (which also registers the pallamo: callback
# scheme), the icons, the AppStream metadata and the resource bundle.
include(GNUInstallDirs)
# The "program" component alone is what a staged test install of the process roads needs.
install(TARGETS pallamo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS pallamo_window RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR} COMPONENT program)
install(FILES resources/desktop/app.pallamo.Pallamo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT program)
install(FILES resources/desktop/app.pallamo.Pallamo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PALLAMO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${PALLAMO_ICON_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(DIRECTORY resources/Keltari_Keltari.bundle DESTINATION ${CMAKE_INSTALL_DATADIR}/pallamo)

# A Debian package of the same tree: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pallamo)
set(CPACK_PACKAGE_VENDOR Pallamo)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Local-first time awareness: your day as a reviewable timeline")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pallamo <packages@pallamo.app>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 and Wayland platform plugins are a package of their own.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "dbus, fonts-noto-cjk, qt6-qpa-plugins, tesseract-ocr-eng, tesseract-ocr-chi-sim, gstreamer1.0-plugins-good, gstreamer1.0-libav")
include(CPack)

if(PALLAMO_BUILD_TESTS)
  # The desktop entry and the metadata must pass the desktop's own validators.
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(APPSTREAMCLI appstreamcli)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME packaging.desktop_entry_is_valid
      COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop/app.pallamo.Pallamo.desktop)
    set_tests_properties(packaging.desktop_entry_is_valid PROPERTIES TIMEOUT 60)
  endif()
  if(APPSTREAMCLI)
    add_test(NAME packaging.metainfo_is_valid
      COMMAND ${APPSTREAMCLI} validate --no-net ${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop/app.pallamo.Pallamo.metainfo.xml)
    set_tests_properties(packaging.metainfo_is_valid PROPERTIES TIMEOUT 60)
  endif()
  # A staged install holds every piece, and the program starts from its desktop entry.
  add_test(NAME packaging.staged_install_starts
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/check-install ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(packaging.staged_install_starts PROPERTIES TIMEOUT 120)
endif()

# The screenshot helper of scripts/screenshots (not installed).
add_executable(pallamo_screenshots tools/Screenshots.cpp)
target_link_libraries(pallamo_screenshots PRIVATE pallamo_ui)
