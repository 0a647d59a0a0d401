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
add_custom_target(pallamo_soundscapes ALL DEPENDS ${_soundscape_mp3s})
add_dependencies(pallamo pallamo_soundscapes)
install(FILES ${_soundscape_mp3s} DESTINATION ${CMAKE_INSTALL_DATADIR}/pallamo/Keltari_Keltari.bundle/Soundscapes)
