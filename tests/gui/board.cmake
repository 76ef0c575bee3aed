sono_add_test(test_board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/board/tst_board.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_board
  LABELS board gui)

sono_add_test(test_main_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/board/tst_mainwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_app
  LABELS board gui)

sono_add_test(test_board_widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/board/tst_widgets.cpp
  LIBS sono_platform_widgets sono_platform_skin
  LABELS board gui)

sono_add_test(test_board_commands
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/board/tst_comandos.cpp ${CMAKE_CURRENT_LIST_DIR}/playback/PlaybackFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support
  LABELS board gui)

# Global hotkeys on a virtual X display the test starts (Xvfb), typed
# through XTEST by a second client that holds the focus.
pkg_check_modules(XCB_TEST REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xtest)
sono_add_test(test_global_hotkeys
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/board/tst_atalhosglobais.cpp ${CMAKE_CURRENT_LIST_DIR}/playback/PlaybackFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support PkgConfig::XCB_TEST
  LABELS board gui)
