sono_add_test(test_editors_rules
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/tst_regrasopcoes.cpp
  LIBS sono_editors
  LABELS editors)
