sono_add_test(test_db_widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_dbwidgets.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_data sono_platform_widgets
  LABELS editors gui)

sono_add_test(test_button_editor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_botao.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_app sono_test_audio_support
  LABELS editors gui
  ENV SONO_BUILD_DIR=${CMAKE_BINARY_DIR})
add_dependencies(test_button_editor sono_language_file)

sono_add_test(test_db_grid
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_dbgrid.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_data sono_platform_widgets
  LABELS editors gui)

sono_add_test(test_profile_editor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_profileeditor.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_app
  LABELS editors gui
  ENV SONO_BUILD_DIR=${CMAKE_BINARY_DIR})
add_dependencies(test_profile_editor sono_language_file)

sono_add_test(test_options
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_options.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
    ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support
  LABELS editors gui
  ENV SONO_BUILD_DIR=${CMAKE_BINARY_DIR})
add_dependencies(test_options sono_language_file)

sono_add_test(test_terminal_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_ajustesterminal.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
    ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support
  LABELS editors gui
  ENV SONO_BUILD_DIR=${CMAKE_BINARY_DIR})
add_dependencies(test_terminal_settings sono_language_file)
