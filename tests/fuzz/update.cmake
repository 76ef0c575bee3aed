sono_add_fuzzer(fuzz_update_answers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/fuzz_update_answers.cpp
  LIBS sono_update_logica sono_platform_net
  LABELS update
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/update-answers)

sono_add_fuzzer(fuzz_zip_names
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/fuzz_zip_names.cpp
  LIBS sono_platform_zip
  LABELS update
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/zip ${PROJECT_SOURCE_DIR}/tests/fixtures/update/bomba-1gib.zip)

sono_add_fuzzer(fuzz_update_manifest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/fuzz_manifest.cpp
  LIBS sono_update_logica sono_platform_crypto
  LABELS update
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/manifest)

sono_add_fuzzer(fuzz_trigger_request
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/fuzz_trigger_request.cpp
  LIBS sono_aovivo_logica
  LABELS update
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/trigger)

sono_add_fuzzer(fuzz_http_response
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update/fuzz_http_response.cpp
  LIBS sono_platform_net
  LABELS update
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/http-response)
