sono_add_test(test_update_protocol
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_protocolo.cpp
  LIBS sono_update_logica sono_platform_net sono_platform_zip
  LABELS update)

sono_add_test(tst_HttpResponseParser
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_HttpResponseParser.cpp
  LIBS sono_platform_net
  LABELS update)
