sono_add_fuzzer(fuzz_remote_api
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/remoto/fuzz_remote_api.cpp
  LIBS sono_remoto_logica
  LABELS remote
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/remote-api)
