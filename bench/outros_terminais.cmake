add_executable(bench_outros_terminais ${CMAKE_CURRENT_LIST_DIR}/bench_outros_terminais.cpp)
target_compile_options(bench_outros_terminais PRIVATE ${SONO_WARNINGS})
target_include_directories(bench_outros_terminais PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_outros_terminais PRIVATE sono_app Qt6::Test)
