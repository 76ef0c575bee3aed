sono_add_test(test_update_net
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_net.cpp
  LIBS sono_platform_net sono_updateserver
  LABELS update)

sono_add_test(test_update_zip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_zip.cpp
  LIBS sono_platform_zip sono_platform_crypto sono_pack
  LABELS update)
