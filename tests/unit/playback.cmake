sono_add_test(test_horacerta_names
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_horacerta.cpp
  LIBS sono_playback
  LABELS playback)

sono_add_test(test_time_left
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_temporestante.cpp
  LIBS sono_playback
  LABELS playback)

sono_add_test(test_loudness_gain
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback/tst_ganholoudness.cpp
  LIBS sono_playback
  LABELS playback audio)
