sono_add_test(test_db_widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_dbwidgets.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_data sono_platform_widgets
  LABELS editors gui)

sono_add_test(test_button_editor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_botao.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_app
  LABELS editors gui
  ENV SONO_BUILD_DIR=${CMAKE_BINARY_DIR})
add_dependencies(test_button_editor sono_language_file)
