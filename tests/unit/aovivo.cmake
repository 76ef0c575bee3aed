# The remote trigger's requests and the as-run log's lines.
sono_add_test(test_remote_request
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aovivo/tst_pedidotocar.cpp
  LIBS sono_aovivo
  LABELS playback)
