# The five focus soundscape loops: synthesized by our own tool, encoded with lame into the
# resource bundle's Soundscapes folder beside the executable, and installed with the bundle.
find_program(LAME_EXECUTABLE lame REQUIRED)
add_executable(pallamo_synthesize_soundscape_loops tools/SynthesizeSoundscapeLoops.cpp)
set(PALLAMO_SOUNDSCAPE_WAV ${CMAKE_CURRENT_BINARY_DIR}/soundscape-wav)
set(PALLAMO_SOUNDSCAPE_OUT ${CMAKE_CURRENT_BINARY_DIR}/Keltari_Keltari.bundle/Soundscapes)
set(PALLAMO_SOUNDSCAPE_STEMS focus_base_pad focus_dark_body focus_bright_air focus_dense_texture focus_soft_pulse)
set(_soundscape_wavs)
set(_soundscape_mp3s)
foreach(_stem IN LISTS PALLAMO_SOUNDSCAPE_STEMS)
  list(APPEND _soundscape_wavs ${PALLAMO_SOUNDSCAPE_WAV}/${_stem}.wav)
  list(APPEND _soundscape_mp3s ${PALLAMO_SOUNDSCAPE_OUT}/${_stem}.mp3)
endforeach()
add_custom_command(OUTPUT ${_soundscape_wavs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PALLAMO_SOUNDSCAPE_WAV}
  COMMAND pallamo_synthesize_soundscape_loops ${PALLAMO_SOUNDSCAPE_WAV}
  DEPENDS pallamo_synthesize_soundscape_loops
  COMMENT "Synthesizing the soundscape loops")
foreach(_stem IN LISTS PALLAMO_SOUNDSCAPE_STEMS)
  add_custom_command(OUTPUT ${PALLAMO_SOUNDSCAPE_OUT}/${_stem}.mp3
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PALLAMO_SOUNDSCAPE_OUT}
    COMMAND ${LAME_EXECUTABLE} --silent --noreplaygain -b 160 ${PALLAMO_SOUNDSCAPE_WAV}/${_stem}.wav
      ${PALLAMO_SOUNDSCAPE_OUT}/${_stem}.mp3
    DEPENDS ${PALLAMO_SOUNDSCAPE_WAV}/${_stem}.wav
    COMMENT "Encoding ${_stem}.mp3")
endforeach()
# The companion's figure, our own SVG, beside the loops.
set(PALLAMO_IVRA_FIGURE_SVG ${CMAKE_CURRENT_SOURCE_DIR}/resources/artwork/IvraSpeakerMark.svg)
add_custom_command(OUTPUT ${PALLAMO_SOUNDSCAPE_OUT}/IvraSpeakerMark.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PALLAMO_SOUNDSCAPE_OUT}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:pallamo_render_icon> --png ${PALLAMO_IVRA_FIGURE_SVG} ${PALLAMO_SOUNDSCAPE_OUT}/IvraSpeakerMark.png 240
  DEPENDS pallamo_render_icon ${PALLAMO_IVRA_FIGURE_SVG}
  COMMENT "Rendering the companion's figure")
list(APPEND _soundscape_mp3s ${PALLAMO_SOUNDSCAPE_OUT}/IvraSpeakerMark.png)
add_custom_target(pallamo_soundscapes ALL DEPENDS ${_soundscape_mp3s})
add_dependencies(pallamo pallamo_soundscapes)
install(FILES ${_soundscape_mp3s} DESTINATION ${CMAKE_INSTALL_DATADIR}/pallamo/Keltari_Keltari.bundle/Soundscapes)

# The first-run resources: our own three silent story movies, painted by our own tool and
# encoded by ffmpeg, the portrait and the application icon as PNGs, all beside the loops.
find_program(FFMPEG_EXECUTABLE ffmpeg)
if(NOT FFMPEG_EXECUTABLE)
  message(FATAL_ERROR "ffmpeg is needed to encode the first-run movies; scripts/bootstrap installs it")
endif()
add_executable(pallamo_render_onboarding_movies tools/RenderOnboardingMovies.cpp)
target_link_libraries(pallamo_render_onboarding_movies PRIVATE Qt6::Gui)
set(PALLAMO_BUNDLE_OUT ${CMAKE_CURRENT_BINARY_DIR}/Keltari_Keltari.bundle)
set(_onboarding_files)
foreach(_scene 1 2 3)
  set(_movie ${PALLAMO_BUNDLE_OUT}/onboarding-scene${_scene}.mp4)
  add_custom_command(OUTPUT ${_movie}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PALLAMO_BUNDLE_OUT}
    COMMAND pallamo_render_onboarding_movies ${FFMPEG_EXECUTABLE} ${_movie} ${_scene}
    DEPENDS pallamo_render_onboarding_movies
    COMMENT "Encoding onboarding-scene${_scene}.mp4")
  list(APPEND _onboarding_files ${_movie})
endforeach()
add_custom_command(OUTPUT ${PALLAMO_BUNDLE_OUT}/PallamoOnboardingPortrait.png ${PALLAMO_BUNDLE_OUT}/PallamoAppIcon.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PALLAMO_BUNDLE_OUT}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:pallamo_render_icon> --portrait ${PALLAMO_BUNDLE_OUT}/PallamoOnboardingPortrait.png 512
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:pallamo_render_icon> --png ${PALLAMO_ICON_SVG} ${PALLAMO_BUNDLE_OUT}/PallamoAppIcon.png 256
  DEPENDS pallamo_render_icon ${PALLAMO_ICON_SVG}
  COMMENT "Rendering the first-run portrait and icon")
list(APPEND _onboarding_files ${PALLAMO_BUNDLE_OUT}/PallamoOnboardingPortrait.png ${PALLAMO_BUNDLE_OUT}/PallamoAppIcon.png)
add_custom_target(pallamo_onboarding_resources ALL DEPENDS ${_onboarding_files})
add_dependencies(pallamo pallamo_onboarding_resources)
install(FILES ${_onboarding_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/pallamo/Keltari_Keltari.bundle)
