add_executable(bench_loudness ${CMAKE_CURRENT_LIST_DIR}/bench_loudness.cpp)
target_compile_options(bench_loudness PRIVATE ${SONO_WARNINGS})
target_include_directories(bench_loudness PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_loudness PRIVATE sono_playback sono_test_audio_support Qt6::Test)
