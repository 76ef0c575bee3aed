# Button playback, the time announcement and the sequences on the main
# window over a real database, played through the test sound server and
# recorded from its monitor.
sono_add_test(test_playback
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_playback.cpp ${CMAKE_CURRENT_LIST_DIR}/playback/PlaybackFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support sono_platform_pe
  LABELS playback gui
  TIMEOUT 600)


sono_add_test(test_playback_stress
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_playback_stress.cpp ${CMAKE_CURRENT_LIST_DIR}/playback/PlaybackFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support
  LABELS playback gui
  TIMEOUT 1500)

# On air: stop all, the time left, the as-run log, pre-listen, the remote
# trigger and the missing-file marks.
sono_add_test(test_on_air
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_aovivo.cpp ${CMAKE_CURRENT_LIST_DIR}/playback/PlaybackFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support
  LABELS playback board gui
  ENV "SONO_PROGRAMA=$<TARGET_FILE:Sonopaine>"
  TIMEOUT 600)
# The remote trigger is sent by the program itself.
add_dependencies(test_on_air Sonopaine)

# The station's logs on a full disk (a tmpfs the test mounts, as root) and
# on a file that does not answer; the top bar's mark while lines wait.
sono_add_test(test_log_writer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_escritorlinhas.cpp
  LIBS sono_aovivo
  LABELS playback gui)
# Outside faults on air: a network share that stops answering (a FUSE file
# system of the test's own) and the sound server going away and coming
# back (a sound server of the test's own, stopped and started again).
sono_add_test(test_outside_faults
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_foradoar.cpp ${CMAKE_CURRENT_LIST_DIR}/playback/PlaybackFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support
  LABELS playback board gui
  ENV "SONO_PROGRAMA=$<TARGET_FILE:Sonopaine>"
  TIMEOUT 300)
add_dependencies(test_outside_faults Sonopaine)

# Every button at one loudness: a table of files played with a target and
# measured on the recording; a file changed on disk.
sono_add_test(test_loudness
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_loudness.cpp ${CMAKE_CURRENT_LIST_DIR}/playback/PlaybackFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support
  LABELS playback audio gui
  TIMEOUT 600)
