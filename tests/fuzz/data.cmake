sono_add_fuzzer(fuzz_sqltext
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data/fuzz_sqltext.cpp
  LIBS sono_platform_firebird sono_platform_ini
  LABELS data
  # The seeds: the corpus folder plus the real schema and demo scripts.
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/sql ${PROJECT_SOURCE_DIR}/data/schema.sql
         ${PROJECT_SOURCE_DIR}/assets/demo/demo.sql)
