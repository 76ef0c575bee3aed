sono_add_test(test_db_widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_dbwidgets.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_data sono_platform_widgets
  LABELS editors gui)

sono_add_test(test_db_grid
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_dbgrid.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_data sono_platform_widgets
  LABELS editors gui)
