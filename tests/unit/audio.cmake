# The engine's pure pieces: the limiter, the sample guard, the lock-free
# rings and the WAVE chunk walker.
sono_add_test(tst_audio_logic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/tst_audio_logic.cpp
  LIBS sono_platform_audio
  LABELS audio)

# The true-peak interpolator against libebur128's.
sono_add_test(tst_truepeak
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/tst_truepeak.cpp
  LIBS sono_platform_audio
  LABELS audio)

# The mix bus without a device: voices fed from memory, mixed period by
# period and compared with the golden buffers in tests/golden
# (SONO_REGENERATE_GOLDEN=1 writes them anew).
sono_add_test(tst_audio_bus
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/tst_audio_bus.cpp
  LIBS sono_platform_audio
  LABELS audio unit)
target_compile_definitions(tst_audio_bus PRIVATE SONO_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden")
