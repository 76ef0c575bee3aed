sono_add_test(test_update_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_atualizacao.cpp ${CMAKE_CURRENT_LIST_DIR}/update/UpdateTestSupport.h
  LIBS sono_update sono_updateserver
  LABELS update gui
  ENV SONO_BUILD_DIR=${CMAKE_BINARY_DIR})
add_dependencies(test_update_window sono_language_file)

sono_add_test(test_update_install
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_instalacao.cpp ${CMAKE_CURRENT_LIST_DIR}/update/UpdateTestSupport.h
  LIBS sono_update sono_updateserver sono_pack
  LABELS update gui)

sono_add_test(test_update_origin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_autenticacao.cpp ${CMAKE_CURRENT_LIST_DIR}/update/UpdateTestSupport.h
  LIBS sono_update sono_updateserver sono_pack
  LABELS update gui)

# Two builds of a small program, as the executable a package replaces.
foreach(v 1 2)
  add_executable(sono_test_programa_v${v} ${PROJECT_SOURCE_DIR}/tests/support/update/ProgramaVersao.cpp)
  target_compile_definitions(sono_test_programa_v${v} PRIVATE SONO_VERSAO_PROGRAMA="${v}")
endforeach()
sono_add_test(test_update_executable
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_executavel.cpp ${CMAKE_CURRENT_LIST_DIR}/update/UpdateTestSupport.h
  LIBS sono_update sono_updateserver
  LABELS update gui)
target_compile_definitions(test_update_executable PRIVATE SONO_PROGRAMA_V1="$<TARGET_FILE:sono_test_programa_v1>"
                                                          SONO_PROGRAMA_V2="$<TARGET_FILE:sono_test_programa_v2>")
add_dependencies(test_update_executable sono_test_programa_v1 sono_test_programa_v2)

sono_add_test(test_update_startup_check
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_verificacao.cpp ${CMAKE_CURRENT_LIST_DIR}/update/UpdateTestSupport.h
  LIBS sono_app sono_update sono_updateserver
  LABELS update gui)

sono_add_test(test_update_history
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_historico.cpp ${CMAKE_CURRENT_LIST_DIR}/update/UpdateTestSupport.h
  LIBS sono_update sono_updateserver
  LABELS update gui)

sono_add_test(test_update_run
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/tst_execucao.cpp ${CMAKE_CURRENT_LIST_DIR}/update/UpdateTestSupport.h
  LIBS sono_update sono_updateserver
  LABELS update gui)
