# The program's own application object: exceptions leaving handlers become
# the default error report.
sono_add_test(test_error_report
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tst_errorreport.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_app
  LABELS gui)

# A database server that dies, restarts or hangs under the running board:
# a server of the test's own, the test sound server, a second connection.
sono_add_test(test_db_faults
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbfaults/tst_dbfaults.cpp ${CMAKE_CURRENT_LIST_DIR}/app/TerminalFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support Qt6::Network
  LABELS data gui
  TIMEOUT 600)
target_compile_definitions(test_db_faults PRIVATE
  SONO_FIREBIRD_SERVICE="${PROJECT_SOURCE_DIR}/scripts/services/firebird-server")

# A termination signal honoured while a modal box is open.
sono_add_test(test_shutdown_modal
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tst_shutdownmodal.cpp ${CMAKE_CURRENT_LIST_DIR}/board/BoardFixture.h
  LIBS sono_app
  LABELS data gui)

# A second start of the program beside a running one.
sono_add_test(test_single_instance
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tst_instanciaunica.cpp
  LIBS sono_aovivo
  LABELS gui
  ENV "SONO_PROGRAMA=$<TARGET_FILE:Sonopaine>")
add_dependencies(test_single_instance Sonopaine)

# Two terminals on one server database: changes, profiles and options of one
# reach the other live; restarts, modal boxes, sounding buttons and two saves
# of the same button. A server of the test's own and the test sound server.
sono_add_test(test_outros_terminais
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tst_outrosterminais.cpp ${CMAKE_CURRENT_LIST_DIR}/app/TerminalFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support Qt6::Network
  LABELS data gui
  TIMEOUT 600)
target_compile_definitions(test_outros_terminais PRIVATE
  SONO_FIREBIRD_SERVICE="${PROJECT_SOURCE_DIR}/scripts/services/firebird-server")
