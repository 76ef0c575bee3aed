# Audio engine: the file reader, the wave-out output and TocarArquivo,
# played through the test sound server and recorded from its monitor.
pkg_check_modules(SONO_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SONO_TEST_TWOLAME REQUIRED IMPORTED_TARGET twolame)
pkg_check_modules(SONO_TEST_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(SONO_TEST_EBUR128 REQUIRED IMPORTED_TARGET libebur128)

add_library(sono_test_audio_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/LoudnessFiles.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/MonitorRecorder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/TestDevices.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/TestSoundServer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/ToneAnalysis.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/ToneFiles.cpp)
target_include_directories(sono_test_audio_support PUBLIC ${PROJECT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(sono_test_audio_support PRIVATE ${SONO_WARNINGS})
target_link_libraries(sono_test_audio_support PUBLIC sono_platform_audio Qt6::Test
  PkgConfig::SONO_TEST_SNDFILE PkgConfig::SONO_TEST_TWOLAME PkgConfig::SONO_TEST_ALSA
  PkgConfig::SONO_TEST_EBUR128)


sono_add_test(tst_audio_file
  SOURCES integration/audio/tst_audio_file.cpp support/audio/SanitizerDefaults.cpp
  LIBS sono_test_audio_support
  LABELS audio)

sono_add_test(tst_audio_playback
  SOURCES integration/audio/tst_audio_playback.cpp support/audio/SanitizerDefaults.cpp
  LIBS sono_test_audio_support sono_playback
  LABELS audio)

sono_add_test(tst_audio_noserver
  SOURCES integration/audio/tst_audio_noserver.cpp support/audio/SanitizerDefaults.cpp
  LIBS sono_test_audio_support sono_playback
  LABELS audio)

sono_add_test(tst_audio_mixer
  SOURCES integration/audio/tst_audio_mixer.cpp support/audio/SanitizerDefaults.cpp
  LIBS sono_test_audio_support
  LABELS audio
  TIMEOUT 600)

sono_add_test(tst_audio_formats
  SOURCES integration/audio/tst_audio_formats.cpp support/audio/SanitizerDefaults.cpp
  LIBS sono_test_audio_support
  LABELS audio)

sono_add_test(tst_audio_callback_alloc
  SOURCES integration/audio/tst_audio_callback_alloc.cpp support/audio/SanitizerDefaults.cpp
  LIBS sono_test_audio_support
  LABELS audio)

sono_add_test(tst_audio_rest
  SOURCES integration/audio/tst_audio_rest.cpp support/audio/SanitizerDefaults.cpp
  LIBS sono_test_audio_support
  LABELS audio
  TIMEOUT 300)
