# The program's own application object: exceptions leaving handlers become
# the default error report.
sono_add_test(test_error_report
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tst_errorreport.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_app
  LABELS gui)

# A termination signal honoured while a modal box is open.
sono_add_test(test_shutdown_modal
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tst_shutdownmodal.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_app
  LABELS data gui)
