add_executable(bench_button_editor ${CMAKE_CURRENT_LIST_DIR}/bench_button_editor.cpp)
target_compile_options(bench_button_editor PRIVATE ${SONO_WARNINGS})
target_include_directories(bench_button_editor PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_button_editor PRIVATE sono_editors Qt6::Widgets)
